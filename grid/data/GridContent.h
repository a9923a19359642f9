// TGridContent: what a grid file or a workbook sheet gives a grid, held
// apart from any grid control: the sheet (rows, columns, cells, merged
// blocks, names), the formula book of its cells, the sheet's extent, the
// chunks kept for the print settings, the embedded objects and the charts,
// and the grid settings a file carries. A load fills one and the grid takes
// it in one step (TGridStreamIO::TakeOverContent), so no second grid (no
// window, timer or evaluator) exists while a file is read.
//
// Cells and columns read the settings and the sheet of the grid they name
// while they are built, so a content is made for one grid (its owner): its
// cells and columns name that grid, and it frees them through it. The grid
// itself moves content in and out (TGridStreamIO): a content holds no
// operations of its own beyond freeing what it holds.
//
// Invariant: the sheet's own (TKelSheet), with the owner as the grid its
// cells and columns name; every record of the book names a cell of the
// sheet, at its place.
#pragma once

#include <memory>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/core/sheet/KelSheet.h"
#include "grid/data/FormulaBook.h"

namespace kelbox {

struct TGridContent {
  // The border style of a new grid, which a file without one gives.
  static constexpr TBorderStyle NewGridBorderStyle = bsSingle;
  // The settings a grid file carries (the grid block's), with the border
  // style the grid takes from it.
  struct TSettings {
    TGridType GridType = gtExcel;
    TColor Color = clWhite;
    Boolean Ctl3D = true;
    Integer FixRowCount = 0, FixColCount = 0;
    Integer LeftMargin = 0, TopMargin = 0, RightMargin = 0, BottomMargin = 0;
    TColor BackColor = clWhite, LineColor = clWhite;
    Integer LeftSpace = 0, TopSpace = 0, RightSpace = 0, BottomSpace = 0;
    TColor ShadowColor = clWhite;
    Integer MovingOnRow = 0, MovingOnCol = 0;
    TKelGridOptions Options;
    std::unique_ptr<TKelStrings> ColumnTitles;
    TAlignment ColumnTitleAlign = taLeftJustify;
    TFont ColumnTitleFont;
    Integer SortBeginRow = 0, SortEndRow = 0;
    Boolean ShowHint = false;
    TFont Font;
    Integer FooterRows = 0, TitleRows = 0;
    Integer SortCol = -1;
    Boolean SortASC = true;
    Integer DefaultRowHeight = 0, DefaultColWidth = 0;
    double RTFLineSpace = 0;
    Boolean ShowGroupFooter = false, ShowPagesLine = false, AutoShowBlobField = false;
    // Nil where the grid has made no background picture.
    std::unique_ptr<TPicture> BackGround;
    Boolean ColumnUserDefined = false, IncludeHiddenData = false, Grouped = false;
    Integer GroupHeaderRow = 0, GroupFooterRow = 0;
    WideString CurrencySymbol;
    Integer CurrencyCellWidth = 0, CurrencyDigits = 0;
    TColor DecimalSeparatorColor = clWhite, ThousandSeparatorColor = clWhite, TitleColor = clWhite;
    Integer TitleHeight = 0, TitleWidth = 0;
    TColor CurrencySeparatorColor = clWhite;
    Boolean TileBackGround = false;
    TColor FocusColor = clWhite;
    Byte RValue = 0, GValue = 0, BValue = 0;
    Boolean LockBackGround = false, HorzTracking = false, VertTracking = false;
    TMoveDirectory MoveDirEnter = mdRight;
    TColor TitleLineColor = clWhite;
    TUnitType UnitType = utPixel;
    double PhyLeftMargin = 0, PhyTopMargin = 0, PhyRightMargin = 0, PhyBottomMargin = 0;
    TBorderStyle BorderStyle = NewGridBorderStyle;
  };

  // An empty content (no rows, no columns, no formulas) made for Owner.
  explicit TGridContent(TCustomKelGrid& Owner) : FOwner(Owner) {}
  // Frees the cells and columns still held, through the owner.
  ~TGridContent();
  TGridContent(const TGridContent&) = delete;
  TGridContent& operator=(const TGridContent&) = delete;

  TCustomKelGrid& Owner() const { return FOwner; }

  TKelSheet Sheet;
  // Nil while the sheet holds no formula.
  std::unique_ptr<TFormulaBook> Book;
  Integer GridWidth = 0, GridHeight = 0;
  std::vector<TCustomKelGrid::TKeptChunk> KeptPrint, KeptOle, KeptCharts;
  TSettings Settings;

 private:
  TCustomKelGrid& FOwner;
};

}  // namespace kelbox
