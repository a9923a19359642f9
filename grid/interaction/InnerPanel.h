// The header strips of a gtExcel or gtGrid grid: a child window above the
// cells with the column titles (kind 0, the grid's FTopPanel) and one left
// of them with the row numbers (kind 1, FLeftPanel). They paint the titles,
// the corner, the sort mark and the filter buttons, and answer the mouse on
// the titles.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "platform/controls/CustomControl.h"
#include "platform/graphics/Bitmap.h"

namespace kelbox {

class TCustomKelGrid;
class TKelColumn;
class TPopupMenu;
class TDragControl;

class KELBOX_API TInnerPanel : public TCustomControl {
 public:
  TInnerPanel(TCustomKelGrid* Grid, Integer Type);
  ~TInnerPanel() override;
  String ClassName() const override { return u"TInnerPanel"; }

  Integer GetType() const { return FType; }
  Boolean GetDowned() const { return FDowned; }

  void Paint() override;
  // One column title, one row title, the last ones with the rest of the
  // strip, the corner; each draws straight onto the strip.
  void DrawTopCell(Integer ACol);
  void DrawLeftCell(Integer ARow);
  void DrawLastCol(Boolean ExcelStyle);
  void DrawLastRow();
  void DrawLeftTopCorner();
  // The pressed look of the title under the press in progress.
  void DrawTopButtonDown();
  void DrawLeftButtonDown();
  // Marks ACol as the sorted column (ASC: ascending) and repaints the titles
  // that change.
  void SortCol(Integer ACol, Boolean ASC);

  // The strip's point in the grid's client coordinates.
  TPoint ToGrid(const TPoint& P) const;

  // The marker of a title drag (nil before the first drag): made on first
  // use, shown at the dragged title's leading edge, hidden on the drop.
  TDragControl* GetDrag() const { return FDrag; }
  void CheckDragControl();
  void DrawMoveLine();
  void HideMoveLine();

  // Strip geometry (strip coordinates).
  TRect TopCellRect(Integer ACol) const;
  TRect LeftCellRect(Integer ARow) const;
  TRect FilterButtonRect(Integer ACol) const;

  Integer GetTextTopOff() const;
  TBitmap* GetSortBmp(Integer ACol) const;
  Boolean BoldText(Integer ARow, Integer ACol, Integer Which) const;
  Boolean WholeColSelected(Integer ACol) const;
  Boolean WholeRowSelected(Integer ARow) const;

  // ---- the auto-filter menu (AutoFilterMenu.cpp)
  // Frees the previous menu and builds the filter kinds' items afresh.
  void CreateMenus();
  // The item handler: may ask a dialog first, then sets the column's filter
  // kind and filters the grid.
  void ClickMenu(TObject* Sender);
  // Runs the dialog of ftTop10, ftCustom or ftByText for the column; true
  // when the user confirmed it and the column's filter record was filled.
  Boolean GetCustomFilter(TKelColumn* Column, Integer FilterType);
  // The menu of the last opening (nullptr before the first).
  TPopupMenu* GetPopupMenu() const { return FPopupMenu.get(); }

 protected:
  // Selecting whole columns (rows), sizing by the title edges, sorting on a
  // click and dragging a title to move its column (row).
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Click() override;
  void DblClick() override;
  // The strip sets no cursor and shows no menu of its own; the grid's hit
  // point follows the pointer over the strip too.
  void WMSetCursor(TWMSetCursor& Message) override;
  void WMNCHitTest(TWMNCHitTest& Message) override;
  void WMContextMenu(TMessage& Message) override;

 private:
  // Whole columns (rows) are selected by the titles.
  Boolean SelectsWhole() const;
  // The drop of a title drag: the column (row) lands before or after the
  // title under the dragged title's corner.
  void DropTitle(const TPoint& Release);
  void DrawSmallText(const TRect& R, Integer ACol);
  void DrawTitle(const TRect& R, Boolean Selected, TBitmap* Filter, TColor Color, TBitmap* Sort, TFont* Font,
                 TAlignment Alignment, Boolean Bold, Integer TopOff, const String& Caption);
  void DrawColTitle(Integer ACol, const TRect& R);
  void DrawRowTitle(Integer ARow, const TRect& R, const String& Caption);
  void DrawPressedLook(const TRect& R, Boolean Repaint);
  // Fills R (strip coordinates) with the grid's background, or lets the
  // grid's OnDrawTitle paint it.
  void FillBackground(const TRect& R);
  // R (or its border lines) lies in what is being painted.
  Boolean Visible(const TRect& R);
  // Pops the filter menu up under the button of FilterDownCol.
  void OpenFilterMenu();

  TCustomKelGrid* FOwner;
  Integer FType;
  TPoint FDownPoint{-1, -1}, FMovePoint{-1, -1};
  Integer FDownRow = -1, FDownCol = -1;
  Integer FilterDownCol = -1;
  Boolean FDowned = false;
  Boolean FDownFilter = false;
  TPoint FOldDrawPoint{-1, -1}, FCurrPoint{-1, -1};
  Boolean FStarted = false;
  TDragControl* FDrag = nullptr;  // owned by the strip
  std::unique_ptr<TBitmap> FFilterUpBmp, FFilterDownBmp, FFilteredUpBmp, FFilteredDownBmp;
  // Rebuilt at each opening; its Tag holds the column.
  std::unique_ptr<TPopupMenu> FPopupMenu;
};

}  // namespace kelbox
