// What the grid's window procedure does after the framework's own
// dispatch: deferred events (fired once the message that posted them has
// returned, with the position current at posting time), the fill-options
// menu and keys for a dropped pick list; and the grid's small message
// reactions: cancel mode, colour and font changes, hints, hit points, and
// clicks on group headers and column edges.
#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"
#include "grid/core/UpdateBatch.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

Integer Param(WPARAM V) { return static_cast<Integer>(static_cast<uint32_t>(V)); }
Integer Param(LPARAM V) { return static_cast<Integer>(V); }

// The group-header row of the current cell when the current column is the
// row's grouped column.
Boolean OnGroupHeader(TCustomKelGrid& g) {
  if (g.ErrorRowCol(g.GetCurrentRow(), g.GetCurrentCol()) ||
      g.GetCurrentRow() >= static_cast<Integer>(g.GetRowHeights().size()))
    return false;
  const TRowInfo& info = g.GetRowHeights()[g.GetCurrentRow()];
  return RowKindOf(info) == TRowKind::GroupHeader && g.GetRealCol() == info.GroupedCol - 1;
}

Boolean PtIn(const TRect& R, const TPoint& P) { return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom; }

}  // namespace

void TCustomKelGrid::WndProc(TMessage& Message) {
  TCustomControl::WndProc(Message);
  const UINT msg = Message.Msg;
  if (msg == WM_GRIDRECALC) {
    FFormulas.TakeRequest();
    return;
  }
  if (msg >= WM_GRIDAFTEREDIT && msg <= WM_GRIDFILLOPTIONS) {
    if (!HandleGridMessage(Message)) HandleDeferredEvent(Message);
    return;
  }
  if (msg != WM_KEYDOWN && msg != WM_CHAR && msg != WM_SYSKEYDOWN) return;
  // A dropped pick list gets the keys the grid's own handling left; the
  // arrows move its selection through that handling already.
  if (FEditStyle != esPickList || !FEditors.ListVisible()) return;
  Word key = LOWORD(Message.WParam);
  if (key == VK_DOWN || key == VK_UP) return;
  DoDropDownKeys(key, KeyDataToShiftState(Message.LParam));
  if (key == 0 || !FEditors.ListVisible()) return;
  if (HWND list = ActiveListWindow()) SendMessage(list, msg, Message.WParam, Message.LParam);
}

Boolean TCustomKelGrid::HandleDeferredEvent(TMessage& Message) {
  const Integer p1 = Param(Message.WParam), p2 = Param(Message.LParam);
  // A copy is called: a handler may replace the event while it runs.
  auto fire = [this, p1, p2](const TGridEvent& E) {
    if (!E) return;
    TGridEvent handler = E;
    handler(this, p1, p2);
  };
  switch (Message.Msg) {
    case WM_GRIDAFTEREDIT: fire(OnAfterEdit); break;
    case WM_GRIDAFTERENTERCELL: fire(OnAfterEnterCell); break;
    case WM_GRIDBUTTONCLICK: fire(OnButtonClick); break;
    case WM_GRIDCOLUMNTITLECLICK:
      if (OnClickColumnTitle) {
        TColumnTitleEvent handler = OnClickColumnTitle;
        handler(this, p1);
      }
      break;
    case WM_GRIDROWTITLECLICK:
      if (OnClickRowTitle) {
        TRowTitleEvent handler = OnClickRowTitle;
        handler(this, p1);
      }
      break;
    case WM_GRIDFILLOPTIONS: PopupFillOptionsMenu(); break;
    default: return false;
  }
  Message.Result = 0;
  return true;
}

// ---- cancel mode

void TCustomKelGrid::CancelMode() {
  if (FPointer.Mode() != gsRowSizing && FPointer.Mode() != gsColSizing) {
    FPointer.SetMode(gsNormal);
    return;
  }
  if (FPointer.Sizing().LastPoint.X != -1 && FPointer.Sizing().LastPoint.Y != -1) {
    // Drawn once more with the inverting pen, the sizing line goes.
    const Integer shadow = GetShadowWidth();
    if (FPointer.Mode() == gsColSizing) {
      DrawMovingLine(Point(FPointer.Sizing().LastPoint.X, ClientEdge(0, FMargins.Top(), FView.TopOff())),
                     Point(FPointer.Sizing().LastPoint.X,
                           SaturatedSum(FGridHeight, -shadow, -int64_t{FMargins.Bottom()}, FView.TopOff())));
    } else {
      DrawMovingLine(Point(ClientEdge(0, FMargins.Left(), FView.LeftOff()), FPointer.Sizing().LastPoint.Y),
                     Point(SaturatedSum(FGridWidth, -shadow, -int64_t{FMargins.Right()}, FView.LeftOff()),
                           FPointer.Sizing().LastPoint.Y));
    }
  }
  FPointer.SetPainted(FPointer.AnchorRowCol(), FPointer.AnchorRowCol());
  // Leaving sizing ends the sizing gesture (a press on the body that
  // started it goes on).
  FPointer.SetMode(gsNormal);
  if (FCursorHandle) ::kelbox::SetCursor(FCursorHandle);
}

void TCustomKelGrid::WMCancelMode(TWMCancelMode& Message) {
  TCustomControl::WMCancelMode(Message);
  if (!FPhase.Destroying() && !HasState(csDestroying)) CancelMode();
}

// ---- colour, font, look and hints

void TCustomKelGrid::CMColorChanged(TMessage& Message) {
  TCustomControl::CMColorChanged(Message);
  if (FPhase.Destroying() || HasState(csDestroying)) return;
  RefreshPanel(1);
  RefreshPanel(2);
}

void TCustomKelGrid::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  if (FPhase.Destroying() || HasState(csDestroying) || !FSheet.ColumnList()) return;
  // The titles take the grid's font without the work of a batch's end,
  // except while a stored sheet is read or taken over: its titles carry
  // their own fonts, which the grid's stored font must not replace.
  if (!FPhase.Assigning()) {
    TUpdateBatch batch(*this, TBatchEnd::Quiet);
    for (Integer i = 0; i < FSheet.ColumnList()->GetCount(); ++i)
      if (TKelColumn* c = Columns(i)) c->GetTitle()->GetFont()->Assign(GetFont());
  }
  RefreshPanel(1);
  RefreshPanel(2);
}

void TCustomKelGrid::CMCtl3DChanged(TMessage& Message) {
  TCustomControl::CMCtl3DChanged(Message);
  if (!FPhase.Destroying() && !HasState(csDestroying)) RecreateWnd();
}

void TCustomKelGrid::CMHintShow(TMessage& Message) {
  // Cell hints are the grid's own; the framework's hint never shows.
  Message.Result = 1;
}

void TCustomKelGrid::WMNCHitTest(TWMNCHitTest& Message) {
  TCustomControl::WMNCHitTest(Message);
  FPointer.SetHitTest(Message.Pos());
}

// ---- keys and clicks

void TCustomKelGrid::KeyUp(Word& Key, TShiftState Shift) {
  if (FEditors.ListVisible()) DoPopupListKeyUp(Key, Shift);
  else TCustomControl::KeyUp(Key, Shift);
}

void TCustomKelGrid::Click() {
  TCustomControl::Click();
  if (!OnGroupHeader(*this)) return;
  // The expand box: 9 x 9 pixels, 4 right of and below the cell's corner.
  const TRect cell = CellRect(FView.Row(), FView.Col());
  const TRect box{SaturatedSum(cell.Left, 4), SaturatedSum(cell.Top, 4), SaturatedSum(cell.Left, 13),
                  SaturatedSum(cell.Top, 13)};
  TPoint cursor;
  GetCursorPos(&cursor);
  cursor = ScreenToClient(cursor);
  if (PtIn(box, FPointer.Press().DownPoint) && PtIn(box, cursor)) ClickGroupHeader();
}

void TCustomKelGrid::DblClick() {
  TCustomControl::DblClick();
  if (FOptions.Contains(kgoColSizing)) {
    TPoint cursor;
    GetCursorPos(&cursor);
    cursor = ScreenToClient(cursor);
    Integer col = -1;
    if (ToMoveCol(cursor, col)) {
      AutoWidthColumn(col);
      // The double click ends here, quietly: nothing else reacts to it.
      Abort();
    }
  }
  if (OnGroupHeader(*this)) ClickGroupHeader();
}

}  // namespace kelbox
