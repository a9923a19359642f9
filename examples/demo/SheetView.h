// The demo's custom control: a small sheet of cells with row and column
// titles, painted through its canvas. A click or the arrow keys move the
// current cell, typing puts text into it, the mouse shows the cell under it,
// and the scroll bars and the wheel scroll the sheet.
#pragma once

#include <map>
#include <utility>

#include "platform/controls/CustomControl.h"

namespace kelbox::demo {

class TSheetView : public TCustomControl {
 public:
  explicit TSheetView(TComponent* AOwner);
  void SetCell(Integer Row, Integer Col, const String& Text);
  void MoveTo(Integer Row, Integer Col);
  Integer GetRow() const { return FRow; }
  Integer GetCol() const { return FCol; }
  Integer GetTopRow() const { return FTopRow; }
  Integer GetLeftCol() const { return FLeftCol; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  void WMSize(TWMSize& Message) override;
  void WMVScroll(TWMScroll& Message) override;
  void WMHScroll(TWMScroll& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;

 private:
  static constexpr Integer kRows = 200, kCols = 26, kRowHeight = 20, kColWidth = 64, kTitleWidth = 40;
  Integer VisibleRows();
  Integer VisibleCols();
  void UpdateScrollBars();
  void ScrollTo(Integer TopRow, Integer LeftCol);
  // The cell at a client point; false over the titles.
  bool CellAt(Integer X, Integer Y, Integer& Row, Integer& Col);
  TRect CellRect(Integer Row, Integer Col);
  Integer Scroll(Integer Bar, Integer Code, Integer Pos, Integer Current, Integer Count, Integer Page);

  std::map<std::pair<Integer, Integer>, String> FCells;
  Integer FRow = 0, FCol = 0;
  Integer FTopRow = 0, FLeftCol = 0;
  Integer FHotRow = -1, FHotCol = -1;
};

}  // namespace kelbox::demo
