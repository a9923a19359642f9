// TCellInfo: the object of one cell that has ever been given its own text,
// format or content. A cell answers every attribute from its column until its
// first attribute write creates the format record (TCellRec) from the column
// defaults. The record and the rarely used objects (font, items, picture,
// rich-text stream, attached object, adapter) hang off one side block that
// exists only when needed, so a plain text cell is five words.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <memory>
#include <vector>

#include "grid/cellmodel/CellRec.h"
#include "grid/cellmodel/CellText.h"
#include "grid/cellmodel/ObjList.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/Streams.h"

class QByteArray;

namespace kelbox {

class TCustomKelGrid;
class TKelColumn;
class TKelStrings;
class TPicture;
class TCellInfo;
class TKelCustomRichEdit;
class TRecordSink;

// Optional callback object of a cell; only attached and detached here.
class KELBOX_API ICellAdapter {
 public:
  virtual ~ICellAdapter() = default;
  virtual void Attach(TCellInfo* Cell) = 0;
  virtual void Detach() = 0;
};

// What a cell has beyond its text; allocated on first need.
struct KELBOX_API TCellSide {
  static void* operator new(size_t Size) { return AllocateSmallBlock(Size); }
  static void operator delete(void* Block, size_t Size) noexcept { ReleaseSmallBlock(Block, Size); }
  std::unique_ptr<TCellRec> Data;
  TFont* Font = nullptr;
  TKelStrings* Items = nullptr;
  TPicture* Graphic = nullptr;
  TMemoryStream* RichStream = nullptr;
  TObject* Object = nullptr;  // attached by the application; not owned
  std::shared_ptr<ICellAdapter> CellAdapter;
  bool Empty() const {
    return !Data && !Font && !Items && !Graphic && !RichStream && !Object && !CellAdapter;
  }
};

class KELBOX_API TCellInfo : public TObject {
 public:
  TCellInfo(TCustomKelGrid* Grid, Integer Row, Integer Col);
  ~TCellInfo() override;
  // Cells, their side blocks and records come by the million in a large
  // sheet: from the small-block pools, whose chunks ask for huge pages.
  static void* operator new(size_t Size) { return AllocateSmallBlock(Size); }
  static void operator delete(void* Block, size_t Size) noexcept { ReleaseSmallBlock(Block, Size); }

  TCustomKelGrid* GetOwner() const { return FOwner; }
  Integer GetRow() const { return FRow; }
  Integer GetCol() const { return FCol; }
  void SetRow(Integer Value) { FRow = Value; }
  void SetCol(Integer Value) { FCol = Value; }
  Boolean GetLoading() const { return (FSideBits & kLoadingBit) != 0; }
  void SetLoading(Boolean Value) { FSideBits = Value ? (FSideBits | kLoadingBit) : (FSideBits & ~kLoadingBit); }

  // The format record to write into; nil until the first attribute write.
  // A cell that shares its record takes a copy of its own first.
  TCellRec* FData() const {
    if (FSideBits & kSharedBit) return OwnRecord();
    return Side() ? Side()->Data.get() : nullptr;
  }
  // The format record to read, its own or a shared one; nil without one.
  const TCellRec* Rec() const {
    if (FSideBits & kSharedBit) return &reinterpret_cast<const TSharedCellRec*>(FSideBits & ~kFlagBits)->Rec;
    return Side() ? Side()->Data.get() : nullptr;
  }
  TCellSide* Side() const {
    return (FSideBits & kSharedBit) ? nullptr : reinterpret_cast<TCellSide*>(FSideBits & ~kFlagBits);
  }
  TCellSide& EnsureSide();

  TObject* GetObject() const { return Side() ? Side()->Object : nullptr; }
  void SetObject(TObject* Value);
  TMemoryStream* GetRichStream() const { return Side() ? Side()->RichStream : nullptr; }
  // Creates the (empty) rich-text stream when there is none.
  TMemoryStream* EnsureRichStream();

  // Creates the record from the column defaults when there is none.
  void CheckNil();
  // The same record as CheckNil, shared with the column's other cells that
  // start from it (a cell with a side block gets one of its own).
  void TakeDefaultRecord();
  // Fills the existing record from the column defaults.
  void SetDefault();

  Boolean GetSelected() const;

  // --- getters (without a record: the column's value or a fixed constant)
  TAlignment GetAlignment() const;
  TVerAlignment GetVerAlignment() const;
  TAlignment GetGraphicHorAlignment() const;
  TVerAlignment GetGraphicVerAlignment() const;
  TValueType GetValueType() const;
  TCellType GetCellType() const;
  TPenStyle GetBiasStyle() const;
  TBiasDirection GetBiasDirection() const;
  TBrushStyle GetBrushStyle() const;
  TEditCharCase GetCharCase() const;

  Boolean GetReadOnly() const;
  Boolean GetFixCell() const;
  Boolean GetWordWrap() const;
  Boolean GetAutoHeight() const;
  Boolean GetThousandSeparators() const;
  Boolean GetDirectInput() const;
  Boolean GetTileGraphic() const;
  Boolean GetStretch() const;
  Boolean GetStretchFine() const;
  Boolean GetVerticalText() const;
  Boolean GetTransparent() const;
  Boolean GetTrimZero() const;
  Boolean GetShrinkToFit() const;
  Boolean GetPrintable() const;
  Boolean GetPrintCurrencyLine() const;
  Boolean GetShowCurrencyLine() const;

  AnsiChar GetPasswordChar() const;
  Integer GetDigits() const;
  Integer GetBiasWidth() const;
  Integer GetMaxLength() const;
  TColor GetBackColor() const;
  TColor GetBiasColor() const;
  TColor GetTransparentColor() const;
  Integer GetComboItemHeight() const;
  Integer GetImageIndex() const;
  TCursor GetCursor() const;
  Integer GetFontAngle() const;
  Integer GetVerticalTextSpace() const;
  Integer GetDropDownCount() const;
  Integer GetBarCode_Modul() const;
  double GetBarCode_Ratio() const;
  TKelBarcodeType GetBarCode_Typ() const;
  Boolean GetBarCode_Checksum() const;
  TKelCheckSumMethod GetBarCode_CheckSumMethod() const;
  double GetBarCode_Angle() const;
  TColor GetBarCode_Color() const;
  TColor GetBarCode_ColorBar() const;
  Boolean GetBarCode_ShowText() const;

  Word GetTextLMargin() const;
  Word GetTextTMargin() const;
  Word GetTextRMargin() const;
  Word GetTextBMargin() const;
  Word GetGraphicLMargin() const;
  Word GetGraphicTMargin() const;
  Word GetGraphicRMargin() const;
  Word GetGraphicBMargin() const;

  String GetTag() const;
  String GetHint() const;
  String GetValueChecked() const;
  String GetValueUnChecked() const;
  String GetMask() const;
  String GetLeftText() const;
  String GetRightText() const;
  String GetName() const;
  String GetFieldName() const;
  // The spreadsheet number format code the cell shows its value through
  // (empty: its value type shows it).
  String GetNumberFormat() const;

  Boolean GetLeftLine() const;
  Boolean GetRightLine() const;
  Boolean InternalTopLine() const;
  Boolean InternalBottomLine() const;
  // The top and bottom lines as painted, with the rules of grouped rows.
  Boolean GetTopLine() const;
  Boolean GetBottomLine() const;
  Boolean GetNeedDraw() const;
  Boolean GetTopFrame() const;
  Boolean GetBottomFrame() const;
  Boolean GetLeftFrame() const;
  Boolean GetRightFrame() const;
  Boolean GetCtl3D() const;
  Boolean GetAdded() const;
  Boolean GetSetParentFont() const;
  Boolean GetIsNumber() const;
  Boolean GetChecked() const;
  Integer GetLeftFrameWidth() const;
  Integer GetRightFrameWidth() const;
  Integer GetTopFrameWidth() const;
  Integer GetBottomFrameWidth() const;
  TColor GetLeftFrameColor() const;
  TColor GetRightFrameColor() const;
  TColor GetTopFrameColor() const;
  TColor GetBottomFrameColor() const;
  TPenStyle GetLeftFrameStyle() const;
  TPenStyle GetRightFrameStyle() const;
  TPenStyle GetTopFrameStyle() const;
  TPenStyle GetBottomFrameStyle() const;
  Integer GetRows() const;
  Integer GetCols() const;
  Integer GetMergeRow() const;
  Integer GetMergeCol() const;
  Integer GetTabNextRow() const;
  Integer GetTabNextCol() const;
  // Repaint marks of wide frames taken away; false without a record.
  Boolean GetLeftLineR() const;
  Boolean GetTopLineR() const;
  Boolean GetRightLineR() const;
  Boolean GetBottomLineR() const;

  // --- setters of the plain attributes (compare, create the record, store,
  // repaint); the edge setters that keep shared borders follow below.
  void SetAlignment(TAlignment Value);
  void SetVerAlignment(TVerAlignment Value);
  void SetGraphicHorAlignment(TAlignment Value);
  void SetGraphicVerAlignment(TVerAlignment Value);
  void SetBiasStyle(TPenStyle Value);
  void SetBiasDirection(TBiasDirection Value);
  void SetBiasWidth(Integer Value);
  void SetBiasColor(TColor Value);
  void SetBackColor(TColor Value);
  void SetWordWrap(Boolean Value);
  void SetReadOnly(Boolean Value);
  void SetDirectInput(Boolean Value);
  void SetFixCell(Boolean Value);
  void SetStretch(Boolean Value);
  void SetStretchFine(Boolean Value);
  void SetTileGraphic(Boolean Value);
  void SetThousandSeparators(Boolean Value);
  void SetVerticalText(Boolean Value);
  void SetAdded(Boolean Value);
  void SetParent_Font(Boolean Value);
  void SetMaxLength(Integer Value);
  void SetTag(const String& Value);
  void SetHint(const String& Value);
  void SetComboItemHeight(Integer Value);
  void SetCursor(TCursor Value);
  void SetImageIndex(Integer Value);
  void SetTabNextRow(Integer Value);
  void SetTabNextCol(Integer Value);
  void SetTextLMargin(Word Value);
  void SetTextTMargin(Word Value);
  void SetTextRMargin(Word Value);
  void SetTextBMargin(Word Value);
  void SetGraphicLMargin(Word Value);
  void SetGraphicTMargin(Word Value);
  void SetGraphicRMargin(Word Value);
  void SetGraphicBMargin(Word Value);
  void SetLeftLineR(Boolean Value);
  void SetTopLineR(Boolean Value);
  void SetRightLineR(Boolean Value);
  void SetBottomLineR(Boolean Value);

  // --- edge setters and the remaining attribute setters (CellInfoEdges.cpp,
  // CellInfoAttrSetters.cpp). An edge is stored in both cells that share it:
  // an edge setter writes the value along that side of the cell's block and
  // mirrors it onto the neighbours across it, creating a neighbour only when
  // the value differs from what a cell without an object shows.
  void SetLeftLine(Boolean Value);
  void SetTopLine(Boolean Value);
  void SetRightLine(Boolean Value);
  void SetBottomLine(Boolean Value);
  void SetLeftFrame(Boolean Value);
  void SetTopFrame(Boolean Value);
  void SetRightFrame(Boolean Value);
  void SetBottomFrame(Boolean Value);
  // Widths are held to 1..3.
  void SetLeftFrameWidth(Integer Value);
  void SetTopFrameWidth(Integer Value);
  void SetRightFrameWidth(Integer Value);
  void SetBottomFrameWidth(Integer Value);
  void SetLeftFrameColor(TColor Value);
  void SetTopFrameColor(TColor Value);
  void SetRightFrameColor(TColor Value);
  void SetBottomFrameColor(TColor Value);
  void SetLeftFrameStyle(TPenStyle Value);
  void SetTopFrameStyle(TPenStyle Value);
  void SetRightFrameStyle(TPenStyle Value);
  void SetBottomFrameStyle(TPenStyle Value);
  // A negative count is stored as 0, above 255 as 255; a plain number text
  // of a numeric cell is rewritten with that many decimals.
  void SetDigits(Integer Value);
  // Into and out of ctRichEdit the content is converted.
  void SetCellType(TCellType Value);
  // Raised look: white top/left and grey right/bottom frames of width 1.
  void SetCtl3D(Boolean Value);
  void SetAutoHeight(Boolean Value);
  // A data-bound cell's mask belongs to its field; the record is not touched.
  void SetMask(const String& Value);
  void SetPasswordChar(AnsiChar Value);
  void SetTransparent(Boolean Value);
  void SetTransparentColor(TColor Value);
  // --- end of edge and attribute setters

  // --- font, items and picture, created on first access
  TFont* GetFont();
  TKelStrings* GetItems();
  Boolean PeekFont() const { return Side() && Side()->Font; }
  Boolean PeekItems() const { return Side() && Side()->Items; }
  Boolean PeekGraphic() const { return Side() && Side()->Graphic; }
  TFont* FontIfAny() const { return Side() ? Side()->Font : nullptr; }
  TKelStrings* ItemsIfAny() const { return Side() ? Side()->Items : nullptr; }
  void SetFont(const TFont& Value);
  void SetItems(const TKelStrings& Value);
  void FontChanged(TObject* Sender);
  void ItemsChange(TObject* Sender);
  // The picture (CellInfoPicture.cpp): made on first access as a copy of the
  // column's. SetGraphic copies Value in (nullptr empties it) and repaints.
  TPicture* GetGraphic();
  TPicture* GraphicIfAny() const { return Side() ? Side()->Graphic : nullptr; }
  void SetGraphic(TPicture* Value);
  void bmpChange(TObject* Sender);

  // --- neighbour lookup: cell-list indexes, -1 outside the grid
  Integer LeftCell() const;
  Integer TopCell() const;
  Integer RightCell() const;
  Integer BottomCell() const;
  Integer LeftCellByIndex(Integer Index) const;
  Integer TopCellByIndex(Integer Index) const;
  Integer RightCellByIndex(Integer Index) const;
  Integer BottomCellByIndex(Integer Index) const;
  TCellInfo* GetLeftCell() const;
  TCellInfo* GetTopCell() const;
  TCellInfo* GetRightCell() const;
  TCellInfo* GetBottomCell() const;

  // --- span of a merged block (CellInfoSpan.cpp). Only the origin holds a
  // span; SetRows/SetCols clamp it to the grid, grow it over every merged
  // block it touches and mark the covered cells.
  void SetRows(Integer Value);
  void SetCols(Integer Value);
  // Marks the other cells of the span as covered by this one (creating them).
  void CalNeedDraw();
  // Marks every existing cell of the span as drawn and uncovered again.
  void RestoreNeedDraw();
  // Copies Source's format into this cell for row and column insertion;
  // spans are left to the caller.
  void InternalAssign(const TCellInfo* Source);
  // Empties the stored text alone, without the text setter's upkeep (a cell
  // that takes over a neighbour's format starts without its text).
  void ClearStoredText() { FText.Clear(); }

  // --- text, value type, typed values, check marks, item index, spin
  // increment and the further attributes (CellInfoText.cpp,
  // CellInfoValue.cpp, CellInfoCheck.cpp, CellInfoFurther.cpp)
  // The text: an open editor's, a bound field's, else the stored one.
  String GetText() const;
  // What GetText answers, without a copy, when that is the stored text;
  // false when it would be an editor's, a bound field's or rich content's.
  bool StoredTextIfPlain(std::u16string_view& Text) const;
  // Stores the text (any text, whatever the value type) with dataset
  // write-back, formula upkeep, editor upkeep and the change events.
  void SetText(const String& Value);
  String GetDisplayText() const;
  // Stores the type and rewrites a plain (non-formula) text to fit it.
  void SetValueType(TValueType Value);
  void SetNumber(Boolean Value);
  Boolean GetAsBoolean() const;
  void SetAsBoolean(Boolean Value);
  Currency GetAsCurrency() const;
  void SetAsCurrency(Currency Value);
  // Raises EConvertError for a text that is no date and time.
  TDateTime GetAsDateTime() const;
  void SetAsDateTime(TDateTime Value);
  double GetAsFloat() const;
  void SetAsFloat(double Value);
  Integer GetAsInteger() const;
  void SetAsInteger(Integer Value);
  // Closes the grid's in-place editor when it is open on this cell.
  void HideEditor();
  const std::shared_ptr<ICellAdapter>& GetCellAdapter() const;
  void SetCellAdapter(std::shared_ptr<ICellAdapter> Value);
  void SetLeftText(const String& Value);
  void SetRightText(const String& Value);
  // A name held by another cell is refused with a message (outside loading).
  void SetName(const String& Value);

  void SetChecked(Boolean Value);
  void SetValueChecked(const String& Value);
  void SetValueUnChecked(const String& Value);
  Integer GetItemIndex() const;
  // Out-of-range values are clamped to -1 .. item count - 1.
  void SetItemIndex(Integer Value);
  double GetIncrement() const;
  void SetIncrement(double Value);

  void SetBrushStyle(TBrushStyle Value);
  void SetTrimZero(Boolean Value);
  void SetShrinkToFit(Boolean Value);
  void SetPrintable(Boolean Value);
  void SetPrintCurrencyLine(Boolean Value);
  void SetShowCurrencyLine(Boolean Value);
  void SetCharCase(TEditCharCase Value);
  void SetFontAngle(Integer Value);
  void SetVerticalTextSpace(Integer Value);
  void SetDropDownCount(Integer Value);
  void SetFieldName(const String& Value);
  // A code longer than a spreadsheet allows is cut to that length.
  void SetNumberFormat(const String& Value);
  void SetBarCode_Modul(Integer Value);
  void SetBarCode_Ratio(double Value);
  void SetBarCode_Typ(TKelBarcodeType Value);
  void SetBarCode_Checksum(Boolean Value);
  void SetBarCode_CheckSumMethod(TKelCheckSumMethod Value);
  void SetBarCode_Angle(double Value);
  void SetBarCode_Color(TColor Value);
  void SetBarCode_ColorBar(TColor Value);
  void SetBarCode_ShowText(Boolean Value);

  // Formulas (grid/data/Formula*).
  void EvaluateFormula();
  // The last formula value; the integer 0 without a record.
  Variant GetFormulaValue() const;
  // Stores it where GetFormulaValue reads it: the formula book for a
  // registered formula, else the record.
  void SetFormulaValue(const Variant& Value);
  // --- end of text and value block

  // --- rich content (CellInfoRich.cpp): the bytes a rich-edit control's
  // Lines write, moved between the cell, controls, streams and files. A nil
  // stream or control does nothing.
  // The plain text as one run in the cell's font.
  void SetRichText(const String& Value);
  // The whole stream from its first byte, whatever its position.
  void LoadRichTextFromStream(TStream* Stream);
  // A missing file changes nothing.
  void LoadRichTextFromFile(const WideString& FileName);
  // Control to cell without editor upkeep, repaint or events.
  void AssignRich(TKelCustomRichEdit* RichEdit);
  // Control to cell, as a stream load: editor, repaint and events kept in
  // step.
  void LoadRichTextFromRichEdit(TKelCustomRichEdit* RichEdit);
  // Cell to control; without content the control is emptied.
  void SaveRichTextToRichEdit(TKelCustomRichEdit* RichEdit) { InternalSaveRichTextToRich(RichEdit); }
  // Control to cell, keeping the fill-options button.
  void InternalLoadRichTextFromRich(TKelCustomRichEdit* RichEdit);
  // Appends the content at the stream's position; nothing without content.
  void SaveRichTextToStream(TStream* Stream);
  // Only a cell with content writes; a file that cannot be replaced is left.
  void SaveRichTextToFile(const WideString& FileName);
  // Cell to control, with the unsaved text of an in-place editor on it.
  void AssignToRich(TKelCustomRichEdit* RichEdit);
  // Cell to control; without content the control is emptied.
  void InternalSaveRichTextToRich(TKelCustomRichEdit* RichEdit);
  // A rich cell takes the clipboard's formatted content, any other cell
  // its text (when it holds text).
  void PasteFromClipboard();

 private:
  // The steps the stores share; Fill writes into the emptied stream. Kind:
  // 0 a stream or control (all steps), 1 quiet (no editor, repaint or
  // events), 2 internal (keeps the fill-options button).
  void StoreRich(Byte Kind, const std::function<void(TMemoryStream*)>& Fill);

 public:
  // --- end of rich content block

  // --- where the cell is drawn (CellInfoGeometry.cpp)
  // Screen rectangle of the cell with its span, cut where frozen rows or
  // columns hide part of the span; a covered cell answers its origin's.
  TRect GetRect() const;
  // The grid's rectangle of this position alone.
  TRect GetFR() const;
  // Printed-sheet rectangle of the whole span (never cut).
  TRect GetPrintRect() const;
  // Repaints the cell now unless an update batch is open; the row's
  // automatic height is asked for again either way.
  void DrawSelf();
  // Repaints what lies outside the cell's edges flagged by a wide frame
  // taken away, then clears those flags.
  void DrawOutCell();

  // --- stored form and copy (CellStream.cpp, CellStreamRead.cpp,
  // CellCopy.cpp)
  // Replaces Stream's content by this cell's record and rewinds it. An
  // empty text is written as the grid's OnGetText shows it, unless
  // ShownText is false: a record put back into the grid later (the fill's
  // undo) keeps the cell's own text.
  void SaveToStream(TStream* Stream, Boolean ShownText = true);
  // Appends the record a grid file keeps for this cell: cut short, where
  // a record may end, when all it would go on with is what a new cell of
  // its place holds without it (the text alone, or the fields up to
  // Transparent). A reader then leaves the cell as the whole record does.
  void SaveGridFileRecord(std::vector<uint8_t>& Out);
  // Appends this cell's record to Out.
  void SaveToBytes(std::vector<uint8_t>& Out);
  void SaveToBytes(QByteArray& Out);
  // The same for a caller that has just read the cell's text: Text must be
  // what GetText() answers now.
  void SaveToBytes(QByteArray& Out, const String& Text);
  // Reads one record from Stream's position. A record cut short where it may
  // end is read up to there; a damaged one (a length past its end, a gap in
  // the fixed fields) raises EReadError and leaves the cell as it was.
  void LoadFromStream(TStream* Stream, Boolean ApplySizes);
  // FreshCell: a grid stream's load has just created this cell in a sheet
  // it builds from nothing (no editor, bound data or events), so a record
  // that only stores values needs none of the setters' upkeep.
  void InternalLoadFromStream2(TStream* Stream, Boolean ApplySizes, Boolean FreshCell = false);
  // Reads the record in Data as the readers do, without a cell to apply it
  // to: raises what they raise for a record that does not read.
  static void CheckRecord(const uint8_t* Data, int64_t Size);
  // Reads and applies only Text, LeftText and RightText.
  void CopyTextFromStream(TStream* Stream);
  // Copies everything but the name, spans included.
  void Assign(const TCellInfo* Source);
  // True when Source differs from a blank cell in a compared attribute.
  Boolean notDefaultCell(const TCellInfo* Source) const;

  // --- end of stored form and copy

 private:
  // The grid unit's classes read and write the fields directly.
  friend class TCustomKelGrid;
  friend class TKelColumn;
  friend class TKelColumnTitle;
  friend class TKelSheet;
  // Test-only view of the inside state (defined with the tests).
  friend class TKelGridTestAccess;

  static constexpr uintptr_t kLoadingBit = 1;
  // Set while the pointer is a shared record instead of a side block.
  static constexpr uintptr_t kSharedBit = 2;
  static constexpr uintptr_t kFlagBits = kLoadingBit | kSharedBit;
  TKelColumn* Column() const;
  // The shared record, or nil when the cell holds none.
  TSharedCellRec* SharedRecord() const {
    return (FSideBits & kSharedBit) ? reinterpret_cast<TSharedCellRec*>(FSideBits & ~kFlagBits) : nullptr;
  }
  // Holds Shared in place of the cell's shared record or of no record (a
  // cell with a side block keeps its own).
  void ShareRecord(TSharedCellRec* Shared);
  // Replaces the shared record by an own copy in a new side block.
  TCellRec* OwnRecord() const;
  // The values a new record of this cell starts from.
  void FillDefaults(TCellRec& Record) const;
  void ClearRowCaled() const;
  void HideFillOptions() const;
  // The line editor open on (Row, Col) takes the text it now starts from.
  static void SyncLineEditor(TCustomKelGrid* g, Integer Row, Integer Col, const String& Text);
  // Writes the record into what SaveToBytes appends to; Text, when given,
  // is what GetText() answers.
  // Compact: cut the record short as SaveGridFileRecord says.
  void WriteRecord(TRecordSink& Sink, const String* Text = nullptr, Boolean ShownText = true, Boolean Compact = false);

  // A grid load builds the cells aside and hands them over;
  // records of new cells are stored straight into them.
  friend struct TGridStreamIO;
  friend struct TCellRecordStore;
  friend class TRecordRewrite;
  // The stored text, as the text setters leave it (GetText answers an open
  // editor's or a bound field's text before it).
  TCellText FText;
  TCustomKelGrid* FOwner;
  // The cell's position; the grid keeps it equal to the cell's slot in its
  // cell list (slot = FRow * column count + FCol).
  Integer FRow;
  Integer FCol;
  // The side block pointer, or with kSharedBit the shared record; its
  // lowest bit is the loading flag (blocks are at least 8-byte aligned, so
  // both bits are free). Taking an own copy of a shared record changes it
  // in a reader (FData), as the record's values stay the same.
  mutable uintptr_t FSideBits = 0;
};

// The grid's cells, row-major: slot = Row * column count + Col; nil = a cell
// without an object. The list never frees its cells; the grid does.
class KELBOX_API TCellList : public TObjList {
 public:
  // The cell in the slot; nil for an index outside the list.
  TCellInfo* Get(Integer Index) const {
    return Index < 0 || Index >= GetCount() ? nullptr : static_cast<TCellInfo*>(TObjList::Get(Index));
  }
  void Put(Integer Index, TCellInfo* Cell) { TObjList::Put(Index, Cell); }
};

}  // namespace kelbox
