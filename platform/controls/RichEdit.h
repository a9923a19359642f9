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
#include <QTextEdit>
#include <memory>
#include <string>

#include "platform/controls/RichEditTypes.h"
#include "platform/controls/WinControl.h"

class QTextDocument;

namespace kelbox {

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
  // Replaces the selection with plain text in the selection's format.
  void ReplaceSel(const String& Text);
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

 private:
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
};

}  // namespace kelbox
