// The header strips under the mouse: whole columns and rows selected by
// their titles, sizing by the title edges, sorting on a click, the filter
// button's press, and dragging a title to move its column or row.
#include <cstdlib>

#include "grid/core/HintPanel.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {
// The pointer must travel more than this, so a drag starts at 3 pixels. Smaller movements during a
// press still count as a click and can sort.
constexpr Integer DragThreshold = 2;
// Right and Bottom are outside, so a button 16 wide at Left 100 takes x from 100 to 115.
Boolean Inside(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
}  // namespace

TPoint TInnerPanel::ToGrid(const TPoint& P) const { return TPoint{P.X + GetLeft(), P.Y + GetTop()}; }

// Dragging a title can either select or move. Where moving is allowed it has precedence, and the
// titles do not select.
Boolean TInnerPanel::SelectsWhole() const {
  const TKelGridOptions& o = FOwner->FOptions;
  if (!o.Contains(kgoMultiSelect)) return false;
  return FType == 0 ? o.Contains(kgoAutoSelectCol) && !o.Contains(kgoColMoving)
                    : o.Contains(kgoAutoSelectRow) && !o.Contains(kgoRowMoving);
}

// The press is offered in a fixed order: a sizing edge, the corner, the grid itself, the filter
// button, and only then the title. Each one that takes it returns, so FDowned is set only for a
// press on a title proper.
void TInnerPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomKelGrid& g = *FOwner;
  if (g.FPhase.Designing()) return;
  FDownPoint = FMovePoint = TPoint{X, Y};
  // Cleared before any early return, so that the release and Click do not act on the title of the
  // previous press.
  FDownRow = FDownCol = FilterDownCol = -1;
  if (g.CanFocus() && !g.Focused()) g.SetFocus();
  const TPoint p = ToGrid(FDownPoint);
  Integer edge = -1;
  if (Button == mbLeft && g.FOptions.Contains(kgoColSizing) && g.ToMoveCol(p, edge))
    return g.BeginSizing(true, edge, p);
  if (Button == mbLeft && g.FOptions.Contains(kgoRowSizing) && g.ToMoveRow(p, edge))
    return g.BeginSizing(false, edge, p);
  if (g.GetRows() < 1 || g.GetCols() < 1) return;
  const TKelGridOptions& o = g.FOptions;
  // X is in grid coordinates here, and the border line at FTitleWidth belongs to the corner. The
  // press ends here even when the options do not allow selecting.
  if (FType == 0 && p.X <= g.FTitleWidth) {
    // The corner selects the whole sheet.
    if (o.Contains(kgoAutoSelectCol) && o.Contains(kgoAutoSelectRow) && o.Contains(kgoMultiSelect))
      g.SelectCells(0, 0, g.GetRows() - 1, g.GetCols() - 1);
    return;
  }
  Integer row = -1, col = -1;
  g.RealCellFromPoint(p, row, col);
  // Past the last title the strip shows no title: the press is the grid's,
  // as one beside its cells.
  if (!g.CheckMouseDown(row, col, p)) {
    FDowned = false;
    return g.MouseDown(Button, Shift, p.X, p.Y);
  }
  if (row < 0 || col < 0) return;
  // FDownCol stays -1 for a press on the button, so the release opens the menu without sorting and
  // Click reports no title.
  if (FType == 0 && Button == mbLeft && o.Contains(kgoShowFilter) && Inside(FilterButtonRect(col), FDownPoint)) {
    FDownFilter = true;
    FilterDownCol = col;
    const TRect r = FilterButtonRect(col);
    InvalidateRect(GetHandle(), &r, false);
    return;
  }
  FDownRow = row;
  FDownCol = col;
  FStarted = false;
  FDowned = true;
  const TRect title = FType == 0 ? TopCellRect(col) : LeftCellRect(row);
  // FOldDrawPoint keeps the title's starting corner for the whole drag, while FCurrPoint moves
  // with the pointer.
  FOldDrawPoint = FCurrPoint = TPoint{title.Left, title.Top};
  if (SelectsWhole()) {
    // Shift extends from the focused cell: with the focus in column 2, a press on column 5 selects
    // 2 to 5, and without Shift only 5.
    const Boolean extend = (Shift & ssShift) && g.FView.Row() >= 0 && g.FView.Col() >= 0;
    if (FType == 0) g.SelectCells(0, extend ? g.FView.Col() : FDownCol, g.GetRows() - 1, FDownCol);
    else g.SelectCells(extend ? g.FView.Row() : FDownRow, 0, FDownRow, g.GetCols() - 1);
  }
  InvalidateRect(GetHandle(), &title, false);
}

void TInnerPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomKelGrid& g = *FOwner;
  if (g.FPhase.Designing()) return;
  const TPoint p = ToGrid(TPoint{X, Y});
  const Boolean pressed = FDowned && (Shift & ssLeft) && FDownPoint.X != -1;
  const Boolean moving = g.FOptions.Contains(FType == 0 ? kgoColMoving : kgoRowMoving);
  if (pressed && moving) {
    // A title dragged along the strip moves its column (row) on release.
    const Integer travel = FType == 0 ? X - FDownPoint.X : Y - FDownPoint.Y;
    // FStarted stays set once the threshold is passed, so moving back towards the starting point
    // does not turn the drag into a click again.
    if (!FStarted && std::abs(travel) > DragThreshold) {
      FStarted = true;
      DrawMoveLine();
    }
    if (FStarted) {
      // The title's corner moves by the pointer's travel: a title at 100 pressed at 130 is at 140
      // when the pointer reaches 170. DropTitle looks under this corner and not under the pointer.
      FCurrPoint = TPoint{FOldDrawPoint.X + X - FDownPoint.X, FOldDrawPoint.Y + Y - FDownPoint.Y};
      DrawMoveLine();
      return;
    }
  } else if (pressed && SelectsWhole() && (FType == 0 ? X != FDownPoint.X : Y != FDownPoint.Y)) {
    Integer row = -1, col = -1;
    g.RealCellFromPoint(p, row, col);
    if (row >= 0 && col >= 0) {
      if (FType == 0) {
        // The selection runs from the pressed title to the one under the pointer, and ShowCell
        // then brings that column into view while keeping the top row.
        g.SelectCells(0, FDownCol, g.GetRows() - 1, col);
        g.ShowCell(g.FView.LeftTop().Row, col);
      } else {
        g.SelectCells(FDownRow, 0, row, g.GetCols() - 1);
        g.ShowCell(row, g.FView.LeftTop().Col);
      }
      Invalidate();
      const Boolean all = g.FView.MultiSelBegin() == TRowCol{0, 0} &&
                          g.FView.MultiSelEnd() == TRowCol{g.GetRows() - 1, g.GetCols() - 1};
      if (all) g.RefreshPanel(FType == 0 ? 1 : 2);
    }
  }
  // The grid follows a sizing drag started on a title edge.
  g.MouseMove(Shift, p.X, p.Y);
}

void TInnerPanel::DropTitle(const TPoint& Release) {
  TCustomKelGrid& g = *FOwner;
  // RealCellFromPoint and GetCellRect work in grid coordinates, so the strip's point is converted
  // before either is used.
  const TPoint q = ToGrid(FCurrPoint);
  Integer row = -1, col = -1;
  g.RealCellFromPoint(q, row, col);
  if (FType == 0) {
    if (col < 0 || col == FDownCol || FDownCol < 0) return;
    const TRect r = g.GetCellRect(0, col);
    const Boolean leftHalf = r.Right - (r.Right - r.Left) / 2 > q.X;
    // The half of the title under the corner decides between landing before and after it. Over
    // column 4 from 200 to 300 the middle is 250. Dragged from the left, a corner at 220 gives
    // target 3 and one at 260 gives 4, since the columns passed close up by one. Dragged from the
    // right, the same corners give 4 and 5.
    if (Release.X >= FDownPoint.X) g.MoveCol(FDownCol, 1, leftHalf ? col - 1 : col);
    else g.MoveCol(FDownCol, 1, leftHalf ? col : col + 1);
  } else {
    if (row < 0 || row == FDownRow || FDownRow < 0) return;
    const TRect r = g.GetCellRect(row, 0);
    const Boolean upperHalf = r.Bottom - (r.Bottom - r.Top) / 2 > q.Y;
    if (Release.Y >= FDownPoint.Y) g.MoveRow(FDownRow, 1, upperHalf ? row - 1 : row);
    else g.MoveRow(FDownRow, 1, upperHalf ? row : row + 1);
  }
}

void TInnerPanel::MouseUp(TMouseButton Button, TShiftState, Integer X, Integer Y) {
  TCustomKelGrid& g = *FOwner;
  if (g.FPhase.Designing()) return;
  g.HideSizeHint();
  const TPoint p = ToGrid(TPoint{X, Y});
  Boolean sortFlag = g.FOptions.Contains(kgoSorting);
  // Cleared before the title is invalidated, so that the repaint no longer draws the pressed look.
  // FDownRow and FDownCol keep their values until the next press.
  FDowned = false;
  if (FStarted) {
    DrawMoveLine();
    HideMoveLine();
    FStarted = false;
    // A release that ends a drag must not sort the column as well.
    sortFlag = false;
    DropTitle(TPoint{X, Y});
  }
  // The upper bound is checked again because the number of columns may have changed since the
  // press.
  if (FType == 0 && Button == mbLeft && FDownCol != -1 && FDownCol < g.GetCols()) {
    const TRect r = TopCellRect(FDownCol);
    InvalidateRect(GetHandle(), &r, false);
    if (sortFlag) {
      // Another click on the sorted column turns its direction; a new
      // column keeps the direction last used, the first sort ascends.
      if (g.FRanges.SortCol() < 0) g.FRanges.SortASC() = true;
      else if (g.FRanges.SortCol() == FDownCol) g.FRanges.SortASC() = !g.FRanges.SortASC();
      g.Sort(FDownCol, g.FRanges.SortASC());
    }
  }
  if (FType == 1 && Button == mbLeft && FDownRow != -1 && FDownRow < g.GetRows()) {
    TRect r = LeftCellRect(FDownRow);
    // InvalidateRect leaves out the bottom edge, while the pressed look draws a line exactly
    // there. The extra pixels make sure that line is repainted.
    r.Bottom += 2;
    InvalidateRect(GetHandle(), &r, false);
  }
  if (FType == 0 && Button == mbLeft && FDownFilter && FilterDownCol != -1 && FilterDownCol < g.GetCols())
    OpenFilterMenu();
  // Cleared only after OpenFilterMenu returns, so a paint during that call still shows the button
  // pressed.
  FDownFilter = false;
  FDownPoint = TPoint{-1, -1};
  g.GetCanvas()->GetPen()->SetMode(pmCopy);
  // The sizing ends with its release (EndSizing ends the gesture).
  g.EndSizing(p);
  if (g.FPointer.Mode() != gsSelecting && Button == mbLeft)
    g.FPointer.SetPainted(g.FPointer.AnchorRowCol(), g.FPointer.AnchorRowCol());
}

// With FDelayFireEvent the index is posted to the grid's window as a message, so the handler runs
// after the current mouse message is done; otherwise it runs right here.
void TInnerPanel::Click() {
  TCustomControl::Click();
  TCustomKelGrid& g = *FOwner;
  if (g.FPhase.Designing()) return;
  if (FType == 1 && FDownRow != -1 && g.OnClickRowTitle) {
    if (g.FDelayFireEvent) PostMessage(g.GetHandle(), TCustomKelGrid::WM_GRIDROWTITLECLICK, FDownRow, 0);
    else g.OnClickRowTitle(&g, FDownRow);
  } else if (FType == 0 && FDownCol != -1 && g.OnClickColumnTitle) {
    if (g.FDelayFireEvent) PostMessage(g.GetHandle(), TCustomKelGrid::WM_GRIDCOLUMNTITLECLICK, FDownCol, 0);
    else g.OnClickColumnTitle(&g, FDownCol);
  }
}

void TInnerPanel::DblClick() {
  TCustomControl::DblClick();
  TCustomKelGrid& g = *FOwner;
  if (!g.FOptions.Contains(kgoColSizing)) return;
  TPoint cursor;
  // A double click brings no position, so the cursor is read and converted from screen to strip to
  // grid. Only a column's edge counts; elsewhere on a title nothing more happens.
  GetCursorPos(&cursor);
  Integer col = -1;
  if (!g.ToMoveCol(ToGrid(ScreenToClient(cursor)), col)) return;
  g.AutoWidthColumn(col);
  // The double click ends here, quietly: nothing else reacts to it.
  Abort();
}

void TInnerPanel::WMSetCursor(TWMSetCursor& Message) {
  // The grid chooses the cursor over its strips too.
  TCustomKelGrid& g = *FOwner;
  const TMessage& m = Message.Message();
  // The message is sent on with its parameters unchanged and the grid's answer becomes the result.
  // Without a grid window the result is 0.
  Message.SetResult(g.HandleAllocated() ? SendMessage(g.GetHandle(), WM_SETCURSOR, m.WParam, m.LParam) : 0);
}

void TInnerPanel::WMNCHitTest(TWMNCHitTest& Message) {
  TCustomControl::WMNCHitTest(Message);
  // The position is passed on after the base class has handled the message, which leaves the hit
  // test result as the base class set it.
  FOwner->FPointer.SetHitTest(Message.Pos());
}

void TInnerPanel::WMContextMenu(TMessage&) {}

}  // namespace kelbox
