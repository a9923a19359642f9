// TCustomRichEditCtl: the platform's rich-edit control. Its content is a
// QTextDocument that lives as long as the control, window or not, so that
// hidden controls (renderers) load, measure and draw without a window; a
// window shows the same document in a QTextEdit. It answers the rich-edit
// messages for the selection, text ranges, paragraph formats and
// EM_FORMATRANGE drawing into any device context at its resolution.
// Character positions are the document's: a paragraph break counts one.
#pragma once

#include "platform/rtl/Export.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/RichEditTypes.h"
#include "platform/controls/WinControl.h"

class QTextDocument;

namespace kelbox {

class TRichEditInput;
class TRichUndoHistory;

// The look of a link the control found itself (blue, underlined) over the
// text it covers: drawn, never part of the content, whose own format the
// text keeps.
struct TFoundLinkLook {
  QTextCursor Cursor;
  QTextCharFormat Format;
};
KELBOX_API std::vector<TFoundLinkLook> FoundLinkLooks(const QTextDocument& Doc);
// That look merged over a format.
KELBOX_API QTextCharFormat WithFoundLinkLook(QTextCharFormat Format);
// A format without the mark of a found link: the text's own format, as
// before the link was found.
KELBOX_API QTextCharFormat WithoutFoundLink(QTextCharFormat Format);

class KELBOX_API TCustomRichEditCtl : public TWinControl {
 public:
  explicit TCustomRichEditCtl(TComponent* AOwner);
  ~TCustomRichEditCtl() override;

  // The document to read. It may be shared with other controls that loaded
  // the same content; change it only through EditDocument.
  QTextDocument* GetDocument() const { return FDoc.get(); }
  // The document to change: a shared one is copied first.
  QTextDocument* EditDocument();
  // Shows Doc, shared with whoever else holds it, until the next change
  // (a control with a window takes a copy).
  void ShareDocument(std::shared_ptr<QTextDocument> Doc);
  // The shown editor while the window exists, else nullptr.
  QTextEdit* GetEditorWidget() const { return FEditor.data(); }

  // ---- text and selection
  int32_t GetTextLength() const;
  // The characters [Start, End) clamped to the text; End -1 is the end.
  // Paragraph breaks come back as CR, line breaks as VT.
  String GetTextRange(int32_t Start, int32_t End) const;
  void GetSelection(int32_t& Start, int32_t& End) const;
  void SetSelection(int32_t Start, int32_t End);
  // EM_EXSETSEL: the selection, with the shown part of the text left where
  // it is; EM_SCROLLCARET_RICH then brings the caret into view.
  void SetSelectionInPlace(int32_t Start, int32_t End);
  void ScrollCaret();
  // Replaces the selection with plain text in the selection's format (an
  // undo step when the undo limit is above 1). False when the selection
  // holds protected text and ProtectChange refused.
  bool ReplaceSel(const String& Text);
  // All text; paragraphs end with CR LF except the last.
  String GetText() override;
  void ClearText();

  // ---- formats of the selection (the caret's when nothing is selected)
  QTextCharFormat GetSelCharFormat() const;
  void MergeSelCharFormat(const QTextCharFormat& Format);
  // The format of text typed into an empty control and of text without
  // a format of its own.
  void SetDefaultCharFormat(const QTextCharFormat& Format);
  QTextCharFormat GetDefaultCharFormat() const { return FDefaultFormat; }
  QTextBlockFormat GetParaFormat() const;
  void MergeParaFormat(const QTextBlockFormat& Format);
  // EM_GETPARAFORMAT: the format of the paragraph at the selection's start
  // (first-line start and the other lines' offset from it, indents, tabs
  // and spacing in twips; numbering 0 none, 1 bullet, 2 to 6 numbers,
  // lower and upper letters, lower and upper roman); answers the mask.
  DWORD GetParaFormat2(PARAFORMAT2& Format) const;
  // EM_SETPARAFORMAT: the masked members to every selected paragraph, each
  // keeping what the mask leaves out (a new first-line start keeps the
  // paragraph's offset, and the reverse).
  bool SetParaFormat2(const PARAFORMAT2& Format);
  // Line spacing of the selected paragraphs in twips: at least Twips per
  // line (rule 3); 0 is single spacing.
  void SetLineSpacing(int32_t Twips);

  // ---- character formats (EM_GETCHARFORMAT / EM_SETCHARFORMAT)
  // Which is SCF_DEFAULT or SCF_SELECTION. Fills every member and answers
  // the mask of the attributes that are the same over the whole selection.
  DWORD GetCharFormat(WPARAM Which, CHARFORMAT2W& Format) const;
  // Applies the masked members to the default format, the selection, the
  // words of the selection (SCF_WORD | SCF_SELECTION) or all text; false
  // for a request that names none of them.
  bool SetCharFormat(WPARAM Which, const CHARFORMAT2W& Format);

  // ---- streaming (EM_STREAMIN / EM_STREAMOUT)
  // Reads the callback's chunks to their end and loads them as the format
  // says (SF_TEXT, SF_TEXT | SF_UNICODE, SF_RTF; SFF_SELECTION replaces the
  // selection only). An error of the callback, or RTF bytes that are not
  // RTF, leaves the content as it was and lands in dwError. Answers the
  // number of characters read.
  int32_t StreamIn(WPARAM Format, EDITSTREAM& Stream);
  // Hands the content (or the selection) to the callback in chunks; a
  // chunk it takes only in part is offered again from where it stopped.
  // Answers the number of bytes written.
  int32_t StreamOut(WPARAM Format, EDITSTREAM& Stream);

  // ---- words and positions
  // EM_FINDWORDBREAK: WB_LEFT / WB_RIGHT the start / end of the word at
  // Pos, WB_MOVEWORDLEFT / WB_MOVEWORDRIGHT the start of the previous /
  // next word, WB_LEFTBREAK / WB_RIGHTBREAK the break before / after Pos,
  // WB_ISDELIMITER whether the character at Pos is no word character.
  int32_t FindWordBreak(WPARAM Code, int32_t Pos) const;
  // EM_POSFROMCHAR: the client point of the character's top-left corner
  // as laid out at the control's width; past the end, the end's.
  TPoint PosFromChar(int32_t CharIndex);

  // ---- lines (as laid out at the current width)
  int32_t GetLineCount();
  int32_t LineFromChar(int32_t CharIndex);
  int32_t LineIndex(int32_t Line);
  int32_t LineLength(int32_t CharIndex);

  // ---- undo. While the window exists the control keeps undo steps of
  // the user's edits and of changes through the selection, the formats and
  // the replacing messages; loading content (text, streams) forgets them.
  bool CanUndo() const;
  bool CanRedo() const;
  // Answer whether there was a step.
  bool UndoStep();
  bool RedoStep();
  // Why the step to undo (redo) was made: a UID_ value.
  LRESULT GetUndoName() const;
  LRESULT GetRedoName() const;
  void EmptyUndoBuffer();
  // At most Value steps (0: no undo), the oldest dropped; answers the
  // limit now in force.
  int32_t SetUndoLimit(int32_t Value);
  int32_t GetUndoLimit() const { return FUndoLimit; }
  // The next typing is a step of its own.
  void StopGroupTyping();

  // ---- protection: a change of characters with the protected effect is
  // made only when ProtectChange allows it. Inserting at a point counts as
  // changing protected text when both neighbours are protected.
  bool IsProtected(int32_t Start, int32_t End) const;

  // ---- links: with detection on, URLs in the text (a scheme such as
  // http: or mailto:, or www.) carry the link effect and follow edits; a
  // click on a link (press and release of the same button over it) calls
  // URLClick with its address: a detected URL's text, or the address a
  // link of the content's own (an anchor) points to. Detection leaves
  // such links alone.
  bool GetAutoURLDetect() const { return FAutoURLDetect; }
  void SetAutoURLDetect(bool Value);

  // ---- options (EM_SETOPTIONS): ECO_AUTOWORDSELECTION, a mouse selection
  // that reaches past a word grows by whole words; ECO_READONLY, the user
  // selects and copies but changes nothing (EM_SETREADONLY too; the
  // program still does); ECO_SELECTIONBAR, a strip left of the text where
  // a click selects a line and a double click a paragraph.
  LPARAM GetOptions() const { return FOptions; }
  void SetOptions(WPARAM Operation, LPARAM Options);
  bool GetReadOnly() const { return (FOptions & ECO_READONLY) != 0; }

  // ---- the text limit (EM_EXLIMITTEXT, EM_GETLIMITTEXT): what the user
  // types, pastes or drops stops at this many characters (a key that
  // would pass it does nothing, a paste or drop keeps what fits); text the
  // program sets or streams is not held to it. 32,767 at first; 0 is
  // 65,536.
  int32_t GetTextLimit() const { return FTextLimit; }
  void SetTextLimit(int32_t Value);

  // ---- Tab and Enter. Without WantTabs, Tab (Shift+Tab) moves the focus
  // to the next (previous) tab stop of the form instead of typing a tab;
  // without WantReturns, Enter goes to the form (CM_DIALOGKEY) instead of
  // breaking the paragraph. WM_GETDLGCODE answers DLGC_WANTTAB with
  // WantTabs; a descendant that always wants Tab answers it there. Both on
  // at first.
  bool GetWantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool GetWantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }

  // ---- the look of the shown editor. HideSelection (EM_HIDESELECTION):
  // the selection is not shown while another control has the focus.
  // Scroll bars: each shown when the text needs it, never, or always
  // (DisableNoScroll: shown disabled while there is nothing to scroll);
  // the horizontal one only without word wrap.
  bool GetHideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  void SetScrollBarStyle(bool Vertical, bool Horizontal, bool DisableNoScroll);
  // Width of the selection strip in pixels.
  static constexpr int kSelectionBarWidth = 8;
  // EM_SELECTIONTYPE: SEL_ bits of what the selection holds.
  LRESULT GetSelectionType() const;
  // EM_SETLANGOPTIONS: IMF_AUTOFONT only (see RichEditTypes.h).
  LPARAM GetLangOptions() const { return FLangOptions; }
  void SetLangOptions(LPARAM Value);

  // ---- layout and drawing
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  // Laid out at WidthPx screen pixels, the height the content needs.
  int32_t GetHeightAtWidth(int32_t WidthPx);
  // The height of the content at the control's own width (word wrap on)
  // or unwrapped: what the vertical scroll range covers.
  int32_t GetContentHeight();
  // EM_FORMATRANGE: lays the range out in Range.rc (twips of Range.hdc),
  // draws what fits when Render, and answers the first character that did
  // not fit. A rectangle too small for one line still takes one line, so
  // paging always moves on.
  int32_t FormatRange(const FORMATRANGE& Range, bool Render);

  void WndProc(TMessage& Message) override;
  String ClassName() const override { return u"TCustomRichEditCtl"; }

 protected:
  void CreateWnd() override;
  void DestroyWnd() override;
  void WMSize(TWMSize& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void SetTextValue(const String& Value) override;
  // The document has changed (content or format).
  virtual void DocumentChanged() {}
  // The selection or the caret has moved (EN_SELCHANGE).
  virtual void SelectionChange() {}
  // The user asked for the context menu at a screen point (the right
  // button released over the shown editor).
  virtual void ContextPopup(const TPoint&) {}
  // Rich text through the streams: the reader and writer live above this
  // layer. ReadRichText loads Bytes (in place of the selection when
  // Selection) and answers false for bytes it cannot take as rich text;
  // WriteRichText gives the content or the selection. Without them rich
  // text is refused and written as nothing.
  virtual bool ReadRichText(const std::string& /*Bytes*/, bool /*Selection*/) { return false; }
  virtual std::string WriteRichText(bool /*Selection*/, bool /*NoObjects*/) { return std::string(); }
  // A change would touch protected text [Start, End) (EN_PROTECTED): Msg,
  // WParam and LParam are what asked for it (WM_CHAR with the character,
  // WM_KEYDOWN with the key, WM_CUT, WM_PASTE, EM_REPLACESEL, WM_IME_CHAR;
  // a drop is WM_PASTE with wParam 1). True lets it happen.
  virtual bool ProtectChange(UINT /*Msg*/, WPARAM /*WParam*/, LPARAM /*LParam*/, int32_t /*Start*/, int32_t /*End*/) {
    return false;
  }
  // True when [Start, End) may change: it is not protected or
  // ProtectChange allows it.
  bool AllowChange(UINT Msg, WPARAM WParam, LPARAM LParam, int32_t Start, int32_t End);
  // ReplaceSel for a change already allowed.
  void ReplaceAllowedSel(const String& Text);
  // How many characters the user may still put in place of [Start, End)
  // under the text limit.
  int32_t Room(int32_t Start, int32_t End) const;
  // Cuts what an insertion ending at InsertedEnd put past the text limit,
  // from its end, and leaves the caret there; false when all of it fits.
  bool CutToLimit(int32_t InsertedEnd);
  // A link was clicked (EN_LINK).
  virtual void URLClick(const String& /*URL*/, TMouseButton /*Button*/) {}
  // Changes made from here on until the guard goes are undo steps with
  // this name.
  struct TUndoCause {
    TUndoCause(TCustomRichEditCtl* Ctl, LRESULT Name) : FCtl(Ctl), FOld(Ctl->FUndoCause) { Ctl->FUndoCause = Name; }
    ~TUndoCause() { FCtl->FUndoCause = FOld; }
    TUndoCause(const TUndoCause&) = delete;
    TUndoCause& operator=(const TUndoCause&) = delete;

   private:
    TCustomRichEditCtl* FCtl;
    LRESULT FOld;
  };

 private:
  friend class TRichEditInput;
  void WatchDocument();
  void ContentsChange(int Pos, int Removed, int Added);
  void ContentsChanged();
  // Marks the URLs of the paragraphs over [From, To) as links and takes
  // the mark from text that is no URL any more.
  void DetectLinks(int32_t From, int32_t To);
  void ClearLinks();
  // The shown editor draws the found links' look over their text.
  void ShowFoundLinks();
  // The link range and its URL at a client point of the shown editor.
  bool LinkAt(const QPoint& ViewportPos, CHARRANGE& Range, String& URL) const;
  QTextCursor Cursor() const;
  void SetCursor(const QTextCursor& C);
  void Layout(double WidthPx);
  void PlaceEditor();
  LRESULT CharFormatMessage(TMessage& Message);

  std::shared_ptr<QTextDocument> FDoc;
  void ReplaceDocument(std::shared_ptr<QTextDocument> Doc);
  std::unique_ptr<QTextCursor> FCursor;
  QPointer<QTextEdit> FEditor;
  QTextCharFormat FDefaultFormat;
  bool FWordWrap = true;
  std::unique_ptr<TRichUndoHistory> FUndo;  // while the window exists
  std::unique_ptr<TRichEditInput> FInput;   // the shown editor's input filter
  int32_t FUndoLimit = 100;
  LRESULT FUndoCause = UID_UNKNOWN;
  QMetaObject::Connection FChangeLink, FChangedLink;
  bool FAutoURLDetect = false;
  bool FDetecting = false;                 // the control is marking links
  int32_t FDirtyFrom = -1, FDirtyTo = -1;  // changed since the last detection
  LPARAM FOptions = 0;
  int32_t FTextLimit = 32767;
  bool FWantTabs = true, FWantReturns = true;
  bool FHideSelection = true;
  bool FVScroll = true, FHScroll = true, FDisableNoScroll = false;
  void ApplyLook();
  LPARAM FLangOptions = IMF_AUTOFONT;
  CHARRANGE FClickRange{-1, -1};  // the link under a pressed button
  TMouseButton FClickButton = mbLeft;
};

}  // namespace kelbox
