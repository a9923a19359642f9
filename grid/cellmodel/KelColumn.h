// One column of a grid: the defaults of every cell of the column that has no
// format record of its own, and what belongs to the column as a whole (width
// in pixels and in the grid's unit, visibility, title, bound field, name,
// grouping and filter state). A column setter pushes its value into the
// existing records of the column's cells and never creates one.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <utility>
#include <vector>

#include "grid/cellmodel/CellTypes.h"
#include "grid/cellmodel/FieldStandIn.h"
#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/cellmodel/ObjList.h"
#include "platform/graphics/Colors.h"

namespace kelbox {

class TCustomKelGrid;
class TKelStrings;
class TStrings;
class TPicture;
class TStream;
class TKelColumn;
struct TCellRec;
struct TSharedCellRec;

// Optional callback object of a column; only attached and detached here.
class KELBOX_API IColumnAdapter {
 public:
  virtual ~IColumnAdapter() = default;
  virtual void Attach(TKelColumn* Column) = 0;
  virtual void Detach() = 0;
};

class KELBOX_API TKelColumn : public TObject {
 public:
  explicit TKelColumn(TCustomKelGrid* Grid);
  ~TKelColumn() override;

  // Puts every cell default back to its value at creation.
  void SetDefault();
  // Copies another column's settings and pushes them into the cells.
  void Assign(const TKelColumn* Source);
  void HideGridEditor();
  void ItemsChange(TObject* Sender);
  // The column's picture changed: cells that have their own picture get it.
  void PictureChange(TObject* Sender);
  void SetColumnAdapter(std::shared_ptr<IColumnAdapter> Adapter);
  const std::shared_ptr<IColumnAdapter>& GetColumnAdapter() const { return FColumnAdapter; }

  TCustomKelGrid* GetGrid() const { return FGrid; }
  TKelColumnTitle* GetTitle() const { return FTitle.get(); }
  void SetTitle(const TKelColumnTitle& Value) { FTitle->Assign(Value); }
  TKelStrings* GetItems() const { return FItems.get(); }
  void SetItems(const TKelStrings& Value);
  TPicture* GetGraphic() const { return FGraphic.get(); }
  // Copies Value in (nullptr empties the picture).
  void SetGraphic(TPicture* Value);
  Integer GetIndex() const { return FIndex; }

  Boolean GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(Boolean Value);
  TAlignment GetHorAlignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TVerAlignment GetVerAlignment() const { return FVerAlignment; }
  void SetVerAlignment(TVerAlignment Value);
  TColor GetBackColor() const { return FBackColor; }
  void SetBackColor(TColor Value);
  Boolean GetFixCell() const { return FFixCell; }
  void SetFixCell(Boolean Value);
  Boolean GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(Boolean Value);
  const WideString& GetMask() const { return FMask; }
  void SetMask(const WideString& Value);
  Boolean GetAutoHeight() const { return FAutoHeight; }
  void SetAutoHeight(Boolean Value);
  TCellType GetCellType() const { return FCellType; }
  void SetCellType(TCellType Value);
  TColor GetBiasColor() const { return FBiasColor; }
  void SetBiasColor(TColor Value);
  TValueType GetValueType() const { return FValueType; }
  void SetValueType(TValueType Value);
  Integer GetDigits() const { return FDigits; }
  void SetDigits(Integer Value);
  Boolean GetThousandSeparators() const { return FThousandSeparators; }
  void SetThousandSeparators(Boolean Value);
  AnsiChar GetPasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(AnsiChar Value);
  Integer GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  Boolean GetDirectInput() const { return FDirectInput; }
  void SetDirectInput(Boolean Value);
  Boolean GetTileGraphic() const { return FTileGraphic; }
  void SetTileGraphic(Boolean Value);
  Boolean GetStretch() const { return FStretch; }
  void SetStretch(Boolean Value);
  Boolean GetStretchFine() const { return FStretchFine; }
  void SetStretchFine(Boolean Value);
  Boolean GetVerticalText() const { return FVerticalText; }
  void SetVerticalText(Boolean Value);
  TBiasDirection GetBiasDirection() const { return FBiasDirection; }
  void SetBiasDirection(TBiasDirection Value);
  Integer GetBiasWidth() const { return FBiasWidth; }
  void SetBiasWidth(Integer Value);
  TPenStyle GetBiasStyle() const { return FBiasStyle; }
  void SetBiasStyle(TPenStyle Value);
  TColor GetTransparentColor() const { return FTransparentColor; }
  void SetTransparentColor(TColor Value);
  Boolean GetTransparent() const { return FTransparent; }
  void SetTransparent(Boolean Value);
  Integer GetComboItemHeight() const { return FComboItemHeight; }
  void SetComboItemHeight(Integer Value);
  TAlignment GetGraphicHorAlign() const { return FGraphicHorAlignment; }
  void SetGraphicHorAlignment(TAlignment Value);
  TVerAlignment GetGraphicVerAlign() const { return FGraphicVerAlignment; }
  void SetGraphicVerAlignment(TVerAlignment Value);
  Word GetTextLMargin() const { return FTextLMargin; }
  void SetTextLMargin(Word Value);
  Word GetTextTMargin() const { return FTextTMargin; }
  void SetTextTMargin(Word Value);
  Word GetTextRMargin() const { return FTextRMargin; }
  void SetTextRMargin(Word Value);
  Word GetTextBMargin() const { return FTextBMargin; }
  void SetTextBMargin(Word Value);
  Word GetGraphicLMargin() const { return FGraphicLMargin; }
  void SetGraphicLMargin(Word Value);
  Word GetGraphicTMargin() const { return FGraphicTMargin; }
  void SetGraphicTMargin(Word Value);
  Word GetGraphicRMargin() const { return FGraphicRMargin; }
  void SetGraphicRMargin(Word Value);
  Word GetGraphicBMargin() const { return FGraphicBMargin; }
  void SetGraphicBMargin(Word Value);
  Integer GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor Value);
  const WideString& GetHint() const { return FHint; }
  void SetHint(const WideString& Value);
  double GetIncrement() const { return FIncrement; }
  void SetIncrement(double Value);
  TBrushStyle GetBrushStyle() const { return FBrushStyle; }
  void SetBrushStyle(TBrushStyle Value);
  Integer GetWidth() const { return FWidth; }
  void SetWidth(Integer Value);
  // Width change without touching the physical width.
  void InternalSetWidth(Integer Value);
  Boolean GetVisible() const { return FVisible; }
  void SetVisible(Boolean Value);
  const WideString& GetFieldName() const { return FFieldName; }
  void SetFieldName(const WideString& Value);
  TField* GetField() const { return FField; }
  const WideString& GetTag() const { return FTag; }
  void SetTag(const WideString& Value);
  TFormulaType GetFormulaType() const { return FFormulaType; }
  void SetFormulaType(TFormulaType Value);
  const WideString& GetValueChecked() const { return FValueChecked; }
  void SetValueChecked(const WideString& Value);
  const WideString& GetValueUnChecked() const { return FValueUnChecked; }
  void SetValueUnChecked(const WideString& Value);
  Boolean GetTrimZero() const { return FTrimZero; }
  void SetTrimZero(Boolean Value);
  const WideString& GetName() const { return FName; }
  void SetName(const WideString& Value);
  Integer GetFontAngle() const { return FFontAngle; }
  void SetFontAngle(Integer Value);
  Boolean GetShrinkToFit() const { return FShrinkToFit; }
  void SetShrinkToFit(Boolean Value);
  Boolean GetPrintable() const { return FPrintable; }
  void SetPrintable(Boolean Value);
  Boolean GetPrintCurrencyLine() const { return FPrintCurrencyLine; }
  void SetPrintCurrencyLine(Boolean Value);
  Integer GetVerticalTextSpace() const { return FVerticalTextSpace; }
  void SetVerticalTextSpace(Integer Value);
  double GetPhyWidth() const { return FPhyWidth; }
  void SetPhyWidth(double Value);
  Boolean GetShowCurrencyLine() const { return FShowCurrencyLine; }
  void SetShowCurrencyLine(Boolean Value);
  Integer GetDropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value);
  TEditCharCase GetCharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  Integer GetBarCode_Modul() const { return FBarCode_Modul; }
  void SetBarCode_Modul(Integer Value);
  double GetBarCode_Ratio() const { return FBarCode_Ratio; }
  void SetBarCode_Ratio(double Value);
  TKelBarcodeType GetBarCode_Typ() const { return FBarCode_Typ; }
  void SetBarCode_Typ(TKelBarcodeType Value);
  Boolean GetBarCode_Checksum() const { return FBarCode_Checksum; }
  void SetBarCode_Checksum(Boolean Value);
  TKelCheckSumMethod GetBarCode_CheckSumMethod() const { return FBarCode_CheckSumMethod; }
  void SetBarCode_CheckSumMethod(TKelCheckSumMethod Value);
  double GetBarCode_Angle() const { return FBarCode_Angle; }
  void SetBarCode_Angle(double Value);
  TColor GetBarCode_Color() const { return FBarCode_Color; }
  void SetBarCode_Color(TColor Value);
  TColor GetBarCode_ColorBar() const { return FBarCode_ColorBar; }
  void SetBarCode_ColorBar(TColor Value);
  Boolean GetBarCode_ShowText() const { return FBarCode_ShowText; }
  void SetBarCode_ShowText(Boolean Value);

  // The column record (ColumnStream.cpp): one length-prefixed block with
  // every setting of the column. The reader always stands after the record
  // afterwards; a record of another kind changes nothing; a record cut short
  // where older records end leaves the later settings as they were; a
  // damaged one raises EReadError.
  void SaveToStream(TStream* Stream);
  void LoadFromStream(TStream* Stream);

  // Filter settings; the grid's filter (grid/data) applies them. Only the
  // kind SetFilterType names filters: SetCustomFilter and SetTop10Filter
  // only store their conditions, which filter once the kind is ftCustom
  // (ftTop10) and the grid filters again (TCustomKelGrid::DoFilter).
  void SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, Boolean And2,
                       TFilterCondition Condition2, const WideString& Value2, Boolean IsNumber);
  void SetCustomFilter(TFilterCondition Condition1, const WideString& Value1, Boolean IsNumber);
  void SetTop10Filter(Boolean MaxTop, Integer Value, Boolean Item);
  void SetFilterType(TFilterType Value) { FilterType = Value; }
  // True when Text passes the column's active filter; Numeric: every value
  // of the column is a number (the grid's filtering pass knows it).
  Boolean Filter(const WideString& Text, Boolean Numeric) const;
  // Fits the width to the widest displayed text of the column's cells that
  // span no other column, and never below the heading's text width + 4.
  void AutoWidth();

  // What the grid keeps per column besides the cell defaults (read here;
  // the grid unit writes them).
  Integer GetTotalWidth() const { return TotalWidth; }
  Integer GetCloneWidth() const { return CloneWidth; }
  double GetPhyCloneWidth() const { return FPhyCloneWidth; }
  TObjList* GetSortDataList() const { return FSortDataList; }
  Boolean GetIsAllDigits() const { return FIsAllDigits; }
  const TTop10Filter& GetTop10Filter() const { return Top10Filter; }
  const TCustomFilter& GetCustomFilter() const { return CustomFilter; }
  TStrings* GetCustomFilterTextList() const { return CustomFilterTextList.get(); }
  Boolean GetColGrouped() const { return FColGrouped; }
  Boolean GetGroupedASC() const { return FGroupedASC; }
  Boolean GetGroupHasFooter() const { return FGroupHasFooter; }
  Integer GetOriGroupCol() const { return FOriGroupCol; }
  TFilterType GetFilterType() const { return FilterType; }

 private:
  // The grid unit's classes read and write the fields directly.
  friend class TCellInfo;
  friend class TCustomKelGrid;
  friend class TKelColumnTitle;
  friend class TKelSheet;
  // The attribute table reads and writes the cell defaults.
  friend struct TCellAttributes;
  // A grid load builds the columns aside and hands them over.
  friend struct TGridStreamIO;
  // The structure code's helpers that make and place new columns.
  friend TKelColumn* NewColumn(TCustomKelGrid& g, Integer Index, Integer W);
  friend void BuildColumns(TCustomKelGrid& g, Integer N);
  // Test-only view of the inside state (defined with the tests).
  friend class TKelGridTestAccess;
  // Writes a value into the record of every cell of this column that has one;
  // cells without an object or a record are left alone. With Batch the loop
  // runs inside an update batch of the grid.
  template <class Store>
  void PushToCells(bool Batch, Store&& store);
  // A record equal to Rec that cells of this column may share: one kept from
  // before or a new one, kept for the next cells.
  TSharedCellRec* SharedRecordLike(const TCellRec& Rec);
  // The records kept for sharing, the most recently used first; the column
  // holds each. A rewrite of the column's records (Map: old, new) moves them
  // along.
  std::vector<TSharedCellRec*> FSharedRecords;
  void FollowSharedRecords(const std::vector<std::pair<TSharedCellRec*, TSharedCellRec*>>& Map);
  void ColumnFormulaPass();
  Integer PhysicalToPixels(double Value) const;
  // Holds Field (nil for none) and has the grid told when it is freed, so
  // the column never keeps a field that is gone.
  void BindField(TField* Field);

  // Place and size in the grid. Invariants kept by the grid: FIndex is the
  // column's slot in the grid's column list; TotalWidth is the sum of FWidth
  // over columns 0..FIndex; a hidden column has FWidth 0 and FVisible false,
  // and CloneWidth (FPhyCloneWidth) is the width it gets back when shown.
  Integer FIndex = 0;
  Integer TotalWidth = 0;
  Integer CloneWidth = 0;
  Boolean FVisible = false;
  Integer FWidth = 0;
  double FPhyWidth = 0.0;
  double FPhyCloneWidth = 0.0;
  // Sorting, filtering and grouping state of the data services; the bound
  // field (not owned) while a dataset is bound.
  TObjList* FSortDataList = nullptr;
  Boolean FIsAllDigits = false;
  TTop10Filter Top10Filter;
  TCustomFilter CustomFilter;
  std::unique_ptr<TStrings> CustomFilterTextList;
  Boolean FColGrouped = false;
  Boolean FGroupedASC = false;
  Boolean FGroupHasFooter = false;
  Integer FOriGroupCol = -1;
  TFilterType FilterType = ftAll;
  TField* FField = nullptr;

  // The cell defaults and the column's own settings, each read by its getter.
  TCustomKelGrid* FGrid;
  Boolean FAssigning = false;
  Boolean FAutoHeight = false;
  Boolean FWordWrap = false;
  Boolean FVerticalText = false;
  Boolean FThousandSeparators = true;
  Boolean FDirectInput = true;
  Boolean FReadOnly = false;
  Boolean FFixCell = false;
  Boolean FTileGraphic = false;
  Boolean FStretch = false;
  Boolean FStretchFine = false;
  Boolean FTransparent = false;
  AnsiChar FPasswordChar = 0;
  double FIncrement = 1.0;
  Integer FImageIndex = -1;
  Integer FDigits = 2;
  Integer FComboItemHeight = 13;
  Integer FBiasWidth = 1;
  Integer FMaxLength = 0;
  WideString FMask;
  WideString FHint;
  TAlignment FAlignment = taLeftJustify;
  TAlignment FGraphicHorAlignment = taCenter;
  TBiasDirection FBiasDirection = bdDown;
  TBrushStyle FBrushStyle = bsSolid;
  TCellType FCellType = ctEdit;
  TColor FTransparentColor = 0;
  TColor FBackColor = 0;
  TCursor FCursor = crDefault;
  TPenStyle FBiasStyle = psSolid;
  std::unique_ptr<TKelStrings> FItems;
  std::unique_ptr<TPicture> FGraphic;
  TValueType FValueType = vtString;
  TVerAlignment FGraphicVerAlignment = vtaCenter;
  TVerAlignment FVerAlignment = vtaCenter;
  Word FGraphicLMargin = 4;
  Word FGraphicRMargin = 4;
  Word FTextBMargin = 2;
  Word FTextTMargin = 2;
  Word FGraphicTMargin = 2;
  Word FGraphicBMargin = 2;
  Word FTextLMargin = 3;
  Word FTextRMargin = 4;
  TColor FBiasColor = 0;
  std::shared_ptr<IColumnAdapter> FColumnAdapter;
  std::unique_ptr<TKelColumnTitle> FTitle;
  WideString FFieldName;
  WideString FTag;
  TFormulaType FFormulaType = ftNone;
  WideString FValueUnChecked;
  WideString FValueChecked;
  Boolean FTrimZero = false;
  WideString FName;
  Integer FFontAngle = 0;
  Boolean FShrinkToFit = false;
  Boolean FPrintable = true;
  Boolean FPrintCurrencyLine = true;
  Integer FVerticalTextSpace = 3;
  Boolean FShowCurrencyLine = true;
  Integer FDropDownCount = 7;
  TEditCharCase FCharCase = ecNormal;
  Integer FBarCode_Modul = 1;
  double FBarCode_Ratio = 2.0;
  TKelBarcodeType FBarCode_Typ = bcCodeEAN13;
  Boolean FBarCode_Checksum = false;
  TKelCheckSumMethod FBarCode_CheckSumMethod = csmModulo10;
  double FBarCode_Angle = 0.0;
  TColor FBarCode_Color = 0x00FFFFFF;
  TColor FBarCode_ColorBar = 0x00000000;
  Boolean FBarCode_ShowText = true;
};

}  // namespace kelbox
