// TKelCustomRichEdit and TKelRichEdit: the system's rich-edit control on
// the platform's rich-edit control. Lines streams plain text and RTF (our
// own reader and writer); the text attributes of the selection, the default
// text and the paragraph; find and replace with the control's own search.
// Embedded objects are kept as the RTF read them and show their result
// picture; there is no object server, so object verbs and dialogs answer
// "no object".
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <memory>

#include "platform/controls/RichEdit.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

class TKelCustomRichEdit;
class TPopupRichMenu;

enum TKelAttributeType : uint8_t { atSelected, atDefaultText, atWord };

// Character attributes of the selection, the default text or the word at
// the caret; reads and writes go straight to the control.
class KELBOX_API TKelTextAttributes {
 public:
  TKelTextAttributes(TKelCustomRichEdit* AOwner, TKelAttributeType AType) : FRichEdit(AOwner), FType(AType) {}
  String GetName() const;
  void SetName(const String& Value);
  Integer GetSize() const;  // points
  void SetSize(Integer Value);
  double GetSizeF() const;
  TFontStyles GetStyle() const;
  void SetStyle(TFontStyles Value);
  TColor GetColor() const;  // clWindowText for automatic
  void SetColor(TColor Value);
  TFontCharset GetCharset() const;
  void SetCharset(TFontCharset Value);
  // 0 normal, > 0 superscript, < 0 subscript.
  Integer GetOffset() const;
  void SetOffset(Integer Value);
  // The font's name, size, style, charset and colour.
  void Assign(const TFont& Font);
  void AssignTo(TFont& Font) const;

 private:
  QTextCharFormat Get() const;
  void Merge(const QTextCharFormat& F);
  TKelCustomRichEdit* FRichEdit;
  TKelAttributeType FType;
};

enum TNumberingStyle : uint8_t { nsNone, nsBullet };

// Attributes of the selected paragraphs; indents in points as the
// framework gives them (FirstIndent is the first line's start, LeftIndent
// the others' relative to it), line spacing in twips.
class KELBOX_API TKelParaAttributes {
 public:
  explicit TKelParaAttributes(TKelCustomRichEdit* AOwner) : FRichEdit(AOwner) {}
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment Value);
  Integer GetFirstIndent() const;
  void SetFirstIndent(Integer Value);
  Integer GetLeftIndent() const;
  void SetLeftIndent(Integer Value);
  Integer GetRightIndent() const;
  void SetRightIndent(Integer Value);
  TNumberingStyle GetNumbering() const;
  void SetNumbering(TNumberingStyle Value);
  Integer GetSpaceBefore() const;  // twips
  void SetSpaceBefore(Integer Value);
  Integer GetSpaceAfter() const;
  void SetSpaceAfter(Integer Value);
  Integer GetLineSpacing() const;  // twips, 0 single
  void SetLineSpacing(Integer Value);
  Integer GetTabCount() const;
  Integer GetTab(Integer Index) const;  // points
  void SetTabs(const std::vector<Integer>& Points);

 private:
  TKelCustomRichEdit* FRichEdit;
};

enum TStreamFormat : uint8_t { sfRichText, sfPlainText };

// The Lines list of the control: its paragraphs, and the content as a
// stream in the chosen format.
class KELBOX_API TRichEditStrings {
 public:
  explicit TRichEditStrings(TKelCustomRichEdit* AOwner) : FRichEdit(AOwner) {}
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
  void Clear();
  String GetText() const;
  void SetText(const String& Value);
  void Assign(const TRichEditStrings& Source);
  // Replaces the content with the stream's bytes from its position on:
  // RTF when they are RTF (and the format is rich text), else text (UTF-16
  // or UTF-8 with their marks, else the ANSI code page) whose line ends
  // become paragraph breaks.
  void LoadFromStream(TStream* Stream);
  // Writes the content at the stream's position in the format.
  void SaveToStream(TStream* Stream) const;
  // The file's extension picks the format for the call ("txt" plain text,
  // "rtf" rich text, or as registered); the format is kept.
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;
  TStreamFormat GetStreamFormat() const { return FFormat; }
  void SetStreamFormat(TStreamFormat Value) { FFormat = Value; }

 private:
  TKelCustomRichEdit* FRichEdit;
  TStreamFormat FFormat = sfRichText;
};

// stBackward searches towards the start; stSetSelection selects a match.
enum TSearchType : uint8_t { stWholeWord = 1, stMatchCase = 2, stBackward = 4, stSetSelection = 8 };
using TSearchTypes = uint8_t;

class KELBOX_API TKelCustomRichEdit : public TCustomRichEditCtl {
 public:
  explicit TKelCustomRichEdit(TComponent* AOwner);
  ~TKelCustomRichEdit() override;

  TRichEditStrings* GetLines() { return FLines.get(); }
  // Files with this extension load and save as plain text or rich text;
  // the last registration of an extension wins.
  static void RegisterConversionFormat(const String& AExtension, bool APlainText);
  TKelTextAttributes* GetSelAttributes() { return FSelAttributes.get(); }
  TKelTextAttributes* GetDefAttributes() { return FDefAttributes.get(); }
  TKelParaAttributes* GetParagraph() { return FParagraph.get(); }
  bool GetPlainText() const { return FPlainText; }
  void SetPlainText(bool Value);

  Integer GetSelStart() const;
  void SetSelStart(Integer Value);
  Integer GetSelLength() const;
  void SetSelLength(Integer Value);
  String GetSelText() const;
  void SelectAll() { SetSelection(0, -1); }
  virtual void Clear();
  bool GetModified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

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
  // Opens the find dialog when there is one (the common dialogs are
  // another part of the platform): answers false until then.
  bool FindDialog(const String& SearchStr);
  void SetOnTextNotFound(std::function<void(TObject*, const String&)> E) { FOnTextNotFound = std::move(E); }

  // ---- editing commands. The clipboard carries the selection as "Rich
  // Text Format" (RTF written here) and as Unicode text.
  bool GetCanUndo() const;
  void Undo();
  bool GetCanPaste() const;
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  // Embedded objects: no object server exists here, so there is never an
  // active object to close, and inserting one is refused.
  bool CloseActiveObjects() { return true; }
  bool InsertObjectDialog() { return false; }
  Integer GetObjectCount() const;

  // The built-in editing menu, shown on a right-button release (made on
  // first use: hidden renderers never need one).
  TPopupRichMenu* GetPopupRichMenu();

  void SetOnSelectionChange(TNotifyEvent E) { FOnSelectionChange = std::move(E); }
  void SetOnChange(TNotifyEvent E) { FOnChange = std::move(E); }

  String ClassName() const override { return u"TKelCustomRichEdit"; }

 protected:
  void DocumentChanged() override;
  void SelectionChange() override;
  void ContextPopup(const TPoint& ScreenPos) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  virtual void TextNotFound(const String& FindText);

 private:
  friend class TRichEditStrings;
  std::unique_ptr<TRichEditStrings> FLines;
  std::unique_ptr<TKelTextAttributes> FSelAttributes, FDefAttributes, FWordAttributes;
  std::unique_ptr<TKelParaAttributes> FParagraph;
  std::unique_ptr<TPopupRichMenu> FPopupMenu;
  bool FPlainText = false;
  bool FModified = false;
  bool FQuiet = false;  // events held back while replacing all
  std::function<void(TObject*, const String&)> FOnTextNotFound;
  TNotifyEvent FOnSelectionChange, FOnChange;
};

class KELBOX_API TKelRichEdit : public TKelCustomRichEdit {
 public:
  using TKelCustomRichEdit::TKelCustomRichEdit;
  String ClassName() const override { return u"TKelRichEdit"; }
};

}  // namespace kelbox
