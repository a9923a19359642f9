// TKelCustomRichEdit and TKelRichEdit: the system's rich-edit control on
// the platform's rich-edit control. Lines streams plain text and RTF (our
// own reader and writer) through the control's stream messages; the text
// attributes of the selection, the word, the default text and the
// paragraph; find and replace, also through the common find and replace
// dialogs; printing the whole document on the application's printer.
// Embedded objects are kept as the RTF read them and show their result
// picture; there is no object server, so object verbs and dialogs answer
// "no object".
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>

class QImage;

#include "platform/controls/ControlTypes.h"
#include "platform/controls/DialogsFind.h"
#include "platform/controls/RichEdit.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

class TKelCustomRichEdit;
class TPopupRichMenu;

// The clipboard forms of rich text: "Rich Text Format" and "Rich Text
// Format Without Objects".
KELBOX_API UINT CFRtf();
KELBOX_API UINT CFRtfNoObjs();

enum TKelAttributeType : uint8_t { atSelected, atDefaultText, atWord };

enum TKelConsistentAttribute : uint8_t {
  caBold,
  caColor,
  caFace,
  caItalic,
  caSize,
  caStrikeOut,
  caUnderline,
  caProtected,
  caOffset,
  caHidden,
  caLink,
  caBackColor,
  caDisabled,
  caWeight,
  caSubscript,
  caRevAuthor
};
// A set of consistent attributes: bit CaBit(a) for each member.
using TKelConsistentAttributes = uint32_t;
constexpr TKelConsistentAttributes CaBit(TKelConsistentAttribute A) { return 1u << A; }
// ssNormal is the framework's ssNone, a name the scroll styles already take.
enum TSubscriptStyle : uint8_t { ssNormal, ssSubscript, ssSuperscript };
enum TUnderlineType : uint8_t { utNone, utSolid, utWord, utDouble, utDotted, utWave };

// Character attributes of the selection, the default text or the words at
// the selection (atWord: reading gives the selection's, writing changes
// the whole words it touches). They hold nothing themselves: every read
// asks the control (EM_GETCHARFORMAT) and every write sends one
// EM_SETCHARFORMAT naming only its own attributes, so the others stay.
// Sizes, offsets and heights are points (twips / 20) unless said.
class KELBOX_API TKelTextAttributes {
 public:
  TKelTextAttributes(TKelCustomRichEdit* AOwner, TKelAttributeType AType) : FRichEdit(AOwner), FType(AType) {}
  String GetName() const;
  void SetName(const String& Value);  // at most 32 characters are kept
  Integer GetSize() const;
  void SetSize(Integer Value);
  double GetSizeF() const;
  // Pixels at the screen's resolution.
  Integer GetHeight() const;
  void SetHeight(Integer Value);
  TFontStyles GetStyle() const;
  void SetStyle(TFontStyles Value);
  TColor GetColor() const;          // clWindowText for automatic
  void SetColor(TColor Value);      // clWindowText and clDefault: automatic
  TColor GetBackColor() const;      // clWindow for automatic
  void SetBackColor(TColor Value);  // clWindow and clDefault: automatic
  TFontCharset GetCharset() const;
  void SetCharset(TFontCharset Value);
  // Raised (> 0) or lowered (< 0) from the base line, in points.
  Integer GetOffset() const;
  void SetOffset(Integer Value);
  TSubscriptStyle GetSubscriptStyle() const;
  void SetSubscriptStyle(TSubscriptStyle Value);
  TUnderlineType GetUnderlineType() const;
  void SetUnderlineType(TUnderlineType Value);
  bool GetProtected() const;
  void SetProtected(bool Value);
  bool GetLink() const;
  void SetLink(bool Value);
  bool GetHidden() const;
  void SetHidden(bool Value);
  bool GetDisabled() const;
  void SetDisabled(bool Value);
  Byte GetRevAuthorIndex() const;
  void SetRevAuthorIndex(Byte Value);
  TFontPitch GetPitch() const;
  void SetPitch(TFontPitch Value);
  // The attributes that are the same over the whole selection; none for
  // the default text.
  TKelConsistentAttributes GetConsistentAttributes() const;
  // The font's name, size, style, charset, colour, pitch and weight, in
  // one change.
  void Assign(const TFont& Font);
  // All attributes of another object (read as it reads, written as this
  // one writes).
  void Assign(const TKelTextAttributes& Source);
  void AssignTo(TFont& Font) const;

 private:
  CHARFORMAT2W GetAttributes() const;
  void SetAttributes(CHARFORMAT2W& Format);
  WPARAM Which() const;
  TKelCustomRichEdit* FRichEdit;
  TKelAttributeType FType;
};

enum TNumberingStyle : uint8_t {
  nsNone,
  nsBullet,
  nsArabicNumbers,
  nsLoCaseLetter,
  nsUpCaseLetter,
  nsLoCaseRoman,
  nsUpCaseRoman
};

// How a number stands: "1)", "1.", "(1)" or "1".
enum TKelNumberingStyle : uint8_t { nsParenthesis, nsPeriod, nsEnclosed, nsSimple };
// Single, one and a half and double lines; at least, exactly or a multiple
// of LineSpacing.
enum TLineSpacingRule : uint8_t { lsSingle, lsOneAndHalf, lsDouble, lsSpecifiedOrMore, lsSpecified, lsMultiple };
// Left, right, centred or justified (stored as the control's alignment 1 to 4).
enum TParaAlignment : uint8_t { paLeftJustify, paRightJustify, paCenter, paJustify };
// A heading level: 0 body text, 1 to 9 the headings.
using THeadingStyle = Integer;
// The paragraph's place in a table: none, a row's delimiter, the end of a
// cell, inside a cell.
enum TParaTableStyle : uint8_t { tsNone, tsTableRow, tsTableCellEnd, tsTableCell };

// Attributes of the selected paragraphs; indents, spacing and tabs in
// points (kept in twips: x 20 on writing, / 20 on reading). FirstIndent is
// the first line's start, LeftIndent the others' relative to it.
class KELBOX_API TKelParaAttributes {
 public:
  explicit TKelParaAttributes(TKelCustomRichEdit* AOwner) : FRichEdit(AOwner) {}
  // In a right-to-left control left and right are exchanged on writing, so
  // paLeftJustify reads back as paRightJustify there.
  TParaAlignment GetAlignment() const;
  void SetAlignment(TParaAlignment Value);
  Integer GetFirstIndent() const;
  void SetFirstIndent(Integer Value);
  Integer GetLeftIndent() const;
  void SetLeftIndent(Integer Value);
  Integer GetRightIndent() const;
  void SetRightIndent(Integer Value);
  TNumberingStyle GetNumbering() const;
  // nsNone first takes the left indent to 0, a numbering raises it to at
  // least 10 points, so the number has room.
  void SetNumbering(TNumberingStyle Value);
  Integer GetSpaceBefore() const;
  void SetSpaceBefore(Integer Value);
  Integer GetSpaceAfter() const;
  void SetSpaceAfter(Integer Value);
  // The spacing the rule uses (at least, exactly, or a multiple in
  // twentieths of a line); a new spacing keeps the paragraph's rule.
  Integer GetLineSpacing() const;
  void SetLineSpacing(Integer Value);
  Integer GetTabCount() const;
  Integer GetTab(Integer Index) const;  // points
  void SetTabs(const std::vector<Integer>& Points);
  // Tab Index (0 to 31) at Value points; the count grows to Index when it
  // is below (so tab 0 alone leaves the count as it was).
  void SetTab(Integer Index, Integer Value);
  // Keeps the first Value tabs (0 to 32).
  void SetTabCount(Integer Value);
  TKelNumberingStyle GetNumberingStyle() const;
  void SetNumberingStyle(TKelNumberingStyle Value);
  // The least room between a number and its text, in points.
  Integer GetNumberingTab() const;
  void SetNumberingTab(Integer Value);
  THeadingStyle GetHeadingStyle() const;
  void SetHeadingStyle(THeadingStyle Value);
  // A new rule keeps the paragraph's spacing, as a new spacing keeps the rule.
  TLineSpacingRule GetLineSpacingRule() const;
  void SetLineSpacingRule(TLineSpacingRule Value);
  TParaTableStyle GetTableStyle() const;
  void SetTableStyle(TParaTableStyle Value);
  // Every attribute of another control's paragraph to this one's.
  void Assign(const TKelParaAttributes& Source);
  void AssignTo(TKelParaAttributes& Dest) const { Dest.Assign(*this); }

 private:
  PARAFORMAT2 GetAttributes() const;
  void SetAttributes(PARAFORMAT2& Format);
  TKelCustomRichEdit* FRichEdit;
};

// sfDefault streams as the control holds its text: plain text in the
// plain-text mode, else rich text.
enum TStreamFormat : uint8_t { sfDefault, sfRichText, sfPlainText };
enum TRichStreamMode : uint8_t { smSelection, smPlainRtf, smNoObjects, smUnicode };
using TRichStreamModes = uint8_t;
constexpr TRichStreamModes SmBit(TRichStreamMode M) { return static_cast<TRichStreamModes>(1u << M); }

// Moves the bytes between a stream and the control's stream callbacks; a
// subclass may convert them on the way (a file format of its own).
class KELBOX_API TConversion {
 public:
  virtual ~TConversion() = default;
  // At most BufSize bytes of the stream into Buffer; the number read.
  virtual Integer ConvertReadStream(TStream* Stream, Byte* Buffer, Integer BufSize);
  // BufSize bytes of Buffer into the stream; the number written.
  virtual Integer ConvertWriteStream(TStream* Stream, const Byte* Buffer, Integer BufSize);
};
using TConversionClass = std::function<std::unique_ptr<TConversion>()>;
// The converter a program names for its OEM text files. It moves the
// bytes as TConversion does: the control itself tells the text's encoding
// when it reads it.
class KELBOX_API TOEMConversion : public TConversion {};

// The Lines list of the control: its paragraphs, and the content as a
// stream in the chosen format, streamed through the control's
// EM_STREAMIN / EM_STREAMOUT in chunks.
class KELBOX_API TRichEditStrings {
 public:
  explicit TRichEditStrings(TKelCustomRichEdit* AOwner);
  ~TRichEditStrings();
  // The paragraphs; an empty last one does not count.
  Integer GetCount() const;
  // Whole paragraphs, however long.
  String Get(Integer Index) const;
  void Put(Integer Index, const String& S);
  // Before line Index, or after the last line when Index is the count and
  // that line is not empty; otherwise nothing.
  void Insert(Integer Index, const String& S);
  void Delete(Integer Index);
  void Add(const String& S);
  // Each line of Strings added; the selection-change event is held back
  // meanwhile.
  void AddStrings(const TStrings* Strings);
  void Clear();
  // While an update is open (they nest) the control does not redraw; the
  // last end redraws it and tells it its text changed.
  void BeginUpdate();
  void EndUpdate();
  String GetText() const;
  // Replaces the text without telling OnChange.
  void SetText(const String& Value);
  void Assign(const TRichEditStrings& Source);
  // Replaces the content (or the selection, smSelection) with the stream's
  // bytes from its position on. Rich text that is not RTF is read again
  // from the same position as text, and text again as rich text; text is
  // the ANSI code page, or UTF-8 / UTF-16 with their marks, or UTF-16
  // (smUnicode). EOutOfResources when neither reading succeeds.
  void LoadFromStream(TStream* Stream);
  // Writes the content (or the selection) at the stream's position in
  // the format; EOutOfResources when the stream fails.
  void SaveToStream(TStream* Stream) const;
  // The file's extension picks the format for the call ("txt" plain text,
  // "rtf" rich text, or as registered); the format is kept. Without a
  // converter yet, a matched format's converter becomes the list's own and
  // stays for later files and streams; without a match a temporary one of
  // the control's default converter serves.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;
  TStreamFormat GetStreamFormat() const { return FFormat; }
  void SetStreamFormat(TStreamFormat Value) { FFormat = Value; }
  TRichStreamModes GetStreamMode() const { return FMode; }
  void SetStreamMode(TRichStreamModes Value) { FMode = Value; }

 private:
  WPARAM StreamFlags(bool Load) const;
  // The converter set for these lines, else a new default one kept in Temporary.
  TConversion* StreamConverter(std::unique_ptr<TConversion>& Temporary) const;
  TKelCustomRichEdit* FRichEdit;
  TStreamFormat FFormat = sfRichText;
  TRichStreamModes FMode = 0;
  std::unique_ptr<TConversion> FConverter;  // set by a file whose format has one
  Integer FUpdateCount = 0;
};

// Why an undo step was made.
enum TUndoName : uint8_t { unUnknown, unTyping, unDelete, unDragDrop, unCut, unPaste };
// What the selection holds: a set, bit SelBit(s) for each member.
enum TRichSelection : uint8_t { stText, stObject, stMultiChar, stMultiObject };
using TRichSelectionType = uint8_t;
constexpr TRichSelectionType SelBit(TRichSelection S) { return static_cast<TRichSelectionType>(1u << S); }
// Language options: a set, bit LangBit(o) for each member. Only rlAutoFont
// (characters the font lacks are drawn in a font that has them) exists on
// this platform; the others raise EInvalidOperation.
enum TRichLangOption : uint8_t { rlAutoKeyboard, rlAutoFont, rlImeCancelComplete, rlImeAlwaysSendNotify };
using TRichLangOptions = uint8_t;
constexpr TRichLangOptions LangBit(TRichLangOption O) { return static_cast<TRichLangOptions>(1u << O); }

using TRichEditResizeEvent = std::function<void(TObject* Sender, const TRect& Rect)>;
using TRichEditProtectChange =
    std::function<void(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange)>;
using TRichEditProtectChangeEx =
    std::function<void(TObject* Sender, const TMessage& Message, Integer StartPos, Integer EndPos, bool& AllowChange)>;
using TRichEditURLClickEvent = std::function<void(TObject* Sender, const String& URLText, TMouseButton Button)>;

// stBackward searches towards the start; stSetSelection selects a match.
enum TSearchType : uint8_t { stWholeWord = 1, stMatchCase = 2, stBackward = 4, stSetSelection = 8 };
using TSearchTypes = uint8_t;

class KELBOX_API TKelCustomRichEdit : public TCustomRichEditCtl {
 public:
  explicit TKelCustomRichEdit(TComponent* AOwner);
  ~TKelCustomRichEdit() override;

  TRichEditStrings* GetLines() { return FLines.get(); }
  // Files with this extension load and save as plain text or rich text,
  // through AClass's converter (TConversion when empty); the last
  // registration of an extension wins.
  static void RegisterConversionFormat(const String& AExtension, bool APlainText, TConversionClass AClass = {});
  // The converter of streams that no file format chose.
  void SetDefaultConverter(TConversionClass Value) { FDefaultConverter = std::move(Value); }
  const TConversionClass& GetDefaultConverter() const { return FDefaultConverter; }
  // The format and mode in which Lines loads and saves streams.
  TStreamFormat GetStreamFormat() const { return FLines->GetStreamFormat(); }
  void SetStreamFormat(TStreamFormat Value) { FLines->SetStreamFormat(Value); }
  TRichStreamModes GetStreamMode() const { return FLines->GetStreamMode(); }
  void SetStreamMode(TRichStreamModes Value) { FLines->SetStreamMode(Value); }
  TKelTextAttributes* GetWordAttributes() { return FWordAttributes.get(); }
  // The word at the caret (or ending at it), trimmed; empty without a
  // window.
  String WordAtCursor();
  // The client point of a character; (0, 0) without a window.
  TPoint GetCharPos(Integer CharIndex);
  TKelTextAttributes* GetSelAttributes() { return FSelAttributes.get(); }
  TKelTextAttributes* GetDefAttributes() { return FDefAttributes.get(); }
  TKelParaAttributes* GetParagraph() { return FParagraph.get(); }
  bool GetPlainText() const { return FPlainText; }
  void SetPlainText(bool Value);
  // The alignment of the control's paragraphs (all of them on a change).
  TAlignment GetAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

  // At most BufSize characters of the selected text into Buffer; the
  // number copied.
  Integer GetSelTextBuf(Char* Buffer, Integer BufSize) const;
  // The caret: X its character in its line, Y the line.
  TPoint GetCaretPos();
  // The first character of line LineNo (-1: the caret's line); the length
  // of the line holding character CharIndex.
  Integer GetLineIndex(Integer LineNo) { return static_cast<Integer>(Perform(EM_LINEINDEX, LineNo, 0)); }
  Integer GetLineLength(Integer CharIndex) { return static_cast<Integer>(Perform(EM_LINELENGTH, CharIndex, 0)); }

  // Selects [StartPos, EndPos) (EndPos -1: to the end) and, with
  // ScrollCaret, brings the caret into view; without it the shown part of
  // the text stays.
  using TCustomRichEditCtl::SetSelection;
  void SetSelection(Integer StartPos, Integer EndPos, bool ScrollCaret);
  // A new start keeps the view; a new length brings the caret into view.
  Integer GetSelStart() const;
  void SetSelStart(Integer Value);
  Integer GetSelLength() const;
  void SetSelLength(Integer Value);
  String GetSelText() const;
  void SelectAll() { SetSelection(0, -1); }
  virtual void Clear();
  bool GetModified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

  // The user reads, selects and copies, but neither types, cuts, pastes,
  // drops nor undoes; the program still changes the text.
  bool GetReadOnly() const { return TCustomRichEditCtl::GetReadOnly(); }
  void SetReadOnly(bool Value) { Perform(EM_SETREADONLY, Value ? 1 : 0, 0); }
  // The most characters the user can bring the text to by typing,
  // pasting or dropping (a paste keeps what fits); 0: 16,777,215. Text
  // set, loaded or replaced by the program is not held to it.
  Integer GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  // The selection is not shown while another control has the focus (on
  // at first).
  bool GetHideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  // Scroll bars shown only while there is something to scroll (on at
  // first); off, they stay, disabled, while there is nothing.
  bool GetHideScrollBars() const { return FHideScrollBars; }
  void SetHideScrollBars(bool Value);
  // Which scroll bars the control has (both at first); the horizontal one
  // only without word wrap.
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);

  // Searches [StartPos, StartPos + |Length|) for SearchStr (backward: the
  // last match that ends by StartPos + |Length|); answers the position
  // found, -1 when none. Length -1 forward is "to the end".
  Integer FindText(const String& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options);
  // Replaces every match after the selection start; answers the count.
  // An empty search text replaces nothing; each search continues after
  // the inserted text, so a replacement holding the search text ends. The
  // change and selection-change events fire once at the end, and only
  // when something was replaced.
  Integer ReplaceAll(const String& SearchStr, const String& ReplaceStr, TSearchTypes Options);
  // The common find and replace dialogs, made on first use and owned by
  // the control: a non-empty text becomes the dialog's; the dialog is
  // shown (modeless) and returned. Its Find searches from the selection
  // in the dialog's direction, its Replace and Replace All replace.
  TKelFindDialog* FindDialog(const String& SearchStr);
  TKelReplaceDialog* ReplaceDialog(const String& SearchStr, const String& ReplaceStr);
  // Searches with the dialog's text and options from the selection (its
  // end downward, its start upward) and selects a match; moves the dialog
  // off the match when AdjustPos, reports a miss when Events.
  bool FindEditText(TKelFindDialog* Dialog, bool AdjustPos, bool Events);
  // Repeats the last search that had a text.
  bool GetCanFindNext() const;
  bool FindNext();
  void SetOnTextNotFound(std::function<void(TObject*, const String&)> E) { FOnTextNotFound = std::move(E); }
  void SetOnCloseFindDialog(std::function<void(TObject*, TKelFindDialog*)> E) { FOnCloseFindDialog = std::move(E); }

  // ---- editing commands. The clipboard carries the selection as "Rich
  // Text Format" (RTF written here) and as Unicode text. Undo steps are
  // kept while the window exists (Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y
  // redo); loading content forgets them.
  bool GetCanUndo() const;
  void Undo();
  bool GetCanRedo() const { return CanRedo(); }
  void Redo() { RedoStep(); }
  TUndoName GetUndoName() const;
  TUndoName GetRedoName() const;
  void ClearUndo() { EmptyUndoBuffer(); }
  // Undo levels (100 at first); fewer drop the oldest steps, 0 keeps none.
  Integer GetUndoLimit() const { return TCustomRichEditCtl::GetUndoLimit(); }
  void SetUndoLimit(Integer Value) { TCustomRichEditCtl::SetUndoLimit(Value); }

  // GetWantTabs / SetWantTabs, GetWantReturns / SetWantReturns (see
  // TCustomRichEditCtl): Tab moves the focus on (WantTabs off at first),
  // Enter breaks the paragraph (WantReturns on at first).

  // URLs in the text become links (see TCustomRichEditCtl); a click on one
  // fires OnURLClick with its text. On at first: a found link is shown
  // blue and underlined, a look drawn over the text and never stored, so
  // the content saves the same rich text with detection on or off.
  bool GetAutoURLDetect() const { return TCustomRichEditCtl::GetAutoURLDetect(); }
  void SetAutoURLDetect(bool Value) { TCustomRichEditCtl::SetAutoURLDetect(Value); }
  void SetOnURLClick(TRichEditURLClickEvent E) { FOnURLClick = std::move(E); }
  // A change of protected text asks OnProtectChangeEx, else
  // OnProtectChange; without either it is refused.
  void SetOnProtectChange(TRichEditProtectChange E) { FOnProtectChange = std::move(E); }
  void SetOnProtectChangeEx(TRichEditProtectChangeEx E) { FOnProtectChangeEx = std::move(E); }
  // Whenever the content's height changes (and on RequestResize), the
  // handler is told the client rectangle that would show all of it.
  void SetOnResizeRequest(TRichEditResizeEvent E);
  void RequestResize();
  // A mouse selection past a word grows by whole words (on at first).
  bool GetWordSelection() const { return (GetOptions() & ECO_AUTOWORDSELECTION) != 0; }
  void SetWordSelection(bool Value);
  // The strip left of the text that selects lines (on at first).
  bool GetSelectionBar() const { return (GetOptions() & ECO_SELECTIONBAR) != 0; }
  void SetSelectionBar(bool Value);
  TRichSelectionType GetSelectionType() const;
  TRichLangOptions GetLangOptions() const;
  void SetLangOptions(TRichLangOptions Value);
  bool GetCanPaste() const;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // ---- embedded objects. They are kept as read and show their pictures;
  // no object server exists here, so there is never an active object to
  // close, objects have no verbs, and inserting one is refused.
  bool CloseActiveObjects() { return true; }
  // Making an object needs the program that serves it: with objects
  // allowed the user is told that this is not supported on this platform;
  // the answer is false (nothing was inserted) either way.
  bool InsertObjectDialog();
  Integer GetObjectCount() const;
  // Objects are allowed (on at first); without them the object dialogs
  // answer false. A change makes a new window with the same content.
  bool GetAllowObjects() const { return FAllowObjects; }
  void SetAllowObjects(bool Value);
  // Whether object servers may open objects inside the control, and
  // whether its context menu offers the selected object's verbs (both on
  // at first); kept for servers, of which there are none here.
  bool GetAllowInPlace() const { return FAllowInPlace; }
  void SetAllowInPlace(bool Value) { FAllowInPlace = Value; }
  bool GetAutoVerbMenu() const { return FAutoVerbMenu; }
  void SetAutoVerbMenu(bool Value) { FAutoVerbMenu = Value; }
  // The document's title, as object servers show it.
  String GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  // Lets the user choose the form of the clipboard's content to paste:
  // "Rich Text Format", "Rich Text Format Without Objects", "Unformatted
  // text" (in the selection's format) or "Windows Bitmap" (a picture),
  // as the clipboard has them; the embedded and linked object forms are
  // listed as not available on this platform. False without objects
  // allowed, in a read-only control, with nothing to paste, or when the
  // user cancels; the text limit holds as for any paste.
  bool PasteSpecialDialog();
  // The properties of the one selected object need its server: with
  // objects allowed and exactly one object selected, EOleNotSupported;
  // otherwise false.
  bool ObjectPropertiesDialog();

  // Prints the whole document as one print job named Caption on the
  // application's printer, page after page in the printing area.
  virtual void Print(const String& Caption);
  // The printing area in printer pixels; empty prints on the whole page.
  TRect GetPageRect() const { return FPageRect; }
  void SetPageRect(const TRect& Value) { FPageRect = Value; }

  // The built-in editing menu, shown on a right-button release (made on
  // first use: hidden renderers never need one).
  TPopupRichMenu* GetPopupRichMenu();

  void SetOnSelectionChange(TNotifyEvent E) { FOnSelectionChange = std::move(E); }
  void SetOnChange(TNotifyEvent E) { FOnChange = std::move(E); }
  // Asked when the control goes while the clipboard still holds what it
  // copied (the numbers of objects and characters): false empties the
  // clipboard rather than leaving the text there after it.
  using TRichEditSaveClipboard =
      std::function<void(TObject* Sender, Integer NumObjects, Integer NumChars, bool& SaveClipboard)>;
  void SetOnSaveClipboard(TRichEditSaveClipboard E) { FOnSaveClipboard = std::move(E); }

  String ClassName() const override { return u"TKelCustomRichEdit"; }

 protected:
  void DocumentChanged() override;
  void SelectionChange() override;
  void ContextPopup(const TPoint& ScreenPos) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool ReadRichText(const std::string& Bytes, bool Selection) override;
  std::string WriteRichText(bool Selection, bool NoObjects) override;
  bool ProtectChange(UINT Msg, WPARAM WParam, LPARAM LParam, int32_t Start, int32_t End) override;
  void URLClick(const String& URL, TMouseButton Button) override;
  void WMSize(TWMSize& Message) override;
  void WndProc(TMessage& Message) override;
  void CreateWnd() override;
  // The font is the default text's; the colour the background's.
  void CMFontChanged(TMessage& Message) override;
  // A new reading order sets the paragraphs' alignment again from
  // Alignment, so that left and right follow it (left is the reading
  // start, on the right when the control reads right to left).
  void CMBiDiModeChanged(TMessage& Message) override;
  void CMColorChanged(TMessage& Message) override;
  // Whether the clipboard keeps what the control copied when it goes.
  virtual bool SaveClipboard(Integer NumObjects, Integer NumChars);
  virtual void RequestSize(const TRect& Rect);
  // Sets the control's text limit: Value, or 16,777,215 for 0.
  virtual void DoSetMaxLength(Integer Value);
  virtual void TextNotFound(const String& FindText);
  virtual void CloseFindDialog(TKelFindDialog* Dialog);
  // Keeps the dialog off the selection it found.
  void AdjustFindDialogPosition(TKelFindDialog* Dialog);

 private:
  friend class TRichEditStrings;
  void SetupFindDialog(TKelFindDialog* Dialog, const String& SearchStr, const String& ReplaceStr);
  void ReplaceDialogReplace(TKelFindDialog* Dialog);
  // Inserts RTF in place of the selection; false when the selection is
  // protected and the change was refused.
  bool InsertRtf(const std::string& Rtf);
  // The scroll bars as the properties say, on a new window.
  void UpdateScrollBars();
  // Pastes the clipboard's content in this form (a registered rich-text
  // form, CF_TEXT or CF_BITMAP); false when it is not there or the change
  // is refused.
  bool PasteFormat(UINT Format);
  // A picture in place of the selection, kept as PNG.
  bool InsertPicture(const QImage& Picture);
  std::unique_ptr<TRichEditStrings> FLines;
  std::unique_ptr<TKelTextAttributes> FSelAttributes, FDefAttributes, FWordAttributes;
  std::unique_ptr<TKelParaAttributes> FParagraph;
  std::unique_ptr<TPopupRichMenu> FPopupMenu;
  TRect FPageRect;
  bool FPlainText = false;
  TAlignment FAlignment = taLeftJustify;
  Integer FMaxLength = 0;
  bool FHideSelection = true;
  bool FHideScrollBars = true;
  TScrollStyle FScrollBars = ssBoth;
  bool FAllowObjects = true, FAllowInPlace = true, FAutoVerbMenu = true;
  String FTitle;
  bool FModified = false;
  bool FQuiet = false;  // events held back while replacing all
  std::function<void(TObject*, const String&)> FOnTextNotFound;
  std::function<void(TObject*, TKelFindDialog*)> FOnCloseFindDialog;
  std::unique_ptr<TKelFindDialog> FFindDialog;
  std::unique_ptr<TKelReplaceDialog> FReplaceDialog;
  TKelFindDialog* FLastFind = nullptr;  // the dialog of the last search with a text; not owned
  TConversionClass FDefaultConverter;
  TNotifyEvent FOnSelectionChange, FOnChange;
  TRichEditURLClickEvent FOnURLClick;
  TRichEditProtectChange FOnProtectChange;
  TRichEditProtectChangeEx FOnProtectChangeEx;
  TRichEditResizeEvent FOnResizeRequest;
  TRichEditSaveClipboard FOnSaveClipboard;
  Integer FRequestedHeight = -1;  // the content height last requested
  // what the control last put on the clipboard, while it is still there
  String FCopiedText;
  Integer FCopiedObjects = 0;
  TColor FBackground = clWindow;  // as EM_SETBKGNDCOLOR last set it
};

class KELBOX_API TKelRichEdit : public TKelCustomRichEdit {
 public:
  using TKelCustomRichEdit::TKelCustomRichEdit;
  String ClassName() const override { return u"TKelRichEdit"; }
};

}  // namespace kelbox
