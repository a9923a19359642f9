#include "grid/interaction/PlacedControls.h"

#include "platform/windows/Messages.h"
#include "platform/windows/SizingHitTest.h"

namespace kelbox {

namespace {

// The sizing border of a movable control, in pixels.
constexpr int kSizingBorder = 5;

bool InGrid(const TCustomKelGrid& g, const TCellAnchor& a) {
  return a.Row >= 0 && a.Col >= 0 && a.Row < g.GetRows() && a.Col < g.GetCols();
}

// Moves Control to its anchor cell's corner plus the offset, keeping its
// size; an anchor outside the grid is first taken again from where the
// control stands, and a control over no cell stays where it is.
void PlaceOnAnchor(TCustomKelGrid& g, TWinControl* Control, TCellAnchor& A, bool& Updating) {
  if (!InGrid(g, A)) {
    const TCellAnchor at = AnchorAt(g, TPoint{Control->GetLeft(), Control->GetTop()});
    if (!InGrid(g, at)) return;
    A = at;
  }
  const TRect r = g.GetCellRect(A.Row, A.Col);
  const Integer left = r.Left + A.X, top = r.Top + A.Y;
  if (Control->GetLeft() == left && Control->GetTop() == top) return;
  Updating = true;
  try {
    Control->SetBounds(left, top, Control->GetWidth(), Control->GetHeight());
  } catch (...) {
    Updating = false;
    throw;
  }
  Updating = false;
  Control->Invalidate();
}

}  // namespace

TCellAnchor AnchorAt(const TCustomKelGrid& Grid, const TPoint& P) {
  Integer row = -1, col = -1;
  Grid.InternalCellFromPoint(P, row, col);
  TCellAnchor a;
  if (row < 0 || col < 0 || row >= Grid.GetRows() || col >= Grid.GetCols()) {
    a.X = P.X;
    a.Y = P.Y;
    return a;
  }
  const TRect r = Grid.GetCellRect(row, col);
  // The search answers the nearest cell for points beside the sheet.
  if (P.X < r.Left || P.X >= r.Right || P.Y < r.Top || P.Y >= r.Bottom) {
    a.X = P.X;
    a.Y = P.Y;
    return a;
  }
  a.Row = row;
  a.Col = col;
  a.X = P.X - r.Left;
  a.Y = P.Y - r.Top;
  return a;
}

// ---- TKelOleContainer

TKelOleContainer::TKelOleContainer(TComponent* AOwner, TCustomKelGrid* Grid)
    : TCustomOleContainer(AOwner), FGrid(Grid) {
  // Nothing is ever activated in place here: no object server runs.
  SetAllowInPlace(false);
}

TKelOleContainer::~TKelOleContainer() {
  // A container that goes is not re-anchored on its way out.
  FUpdating = true;
  if (FOleAdapter) FOleAdapter->Detach();
}

void TKelOleContainer::SetOleAdapter(std::shared_ptr<IOleAdapter> Adapter) {
  if (FOleAdapter) FOleAdapter->Detach();
  FOleAdapter = std::move(Adapter);
  if (FOleAdapter) FOleAdapter->Attach(this);
}

void TKelOleContainer::DblClick() {
  if (GetState() == osEmpty) InsertObjectDialog();
  else TCustomOleContainer::DblClick();
}

void TKelOleContainer::WMKillFocus(TWMKillFocus& Message) {
  TCustomOleContainer::WMKillFocus(Message);
  Invalidate();
}

void TKelOleContainer::SetPosition() { PlaceOnAnchor(*FGrid, this, FAnchor, FUpdating); }

void TKelOleContainer::WMWindowPosChanged(TWMWindowPosChanged& Message) {
  TCustomOleContainer::WMWindowPosChanged(Message);
  if (FUpdating || HasState(csDestroying) || GetParent() != FGrid) return;
  FAnchor = AnchorAt(*FGrid, TPoint{GetLeft(), GetTop()});
  FGrid->ControlChange();
}

void TKelOleContainer::WMNCHitTest(TWMNCHitTest& Message) {
  if (FFixPosSize || !HandleAllocated()) {
    TCustomOleContainer::WMNCHitTest(Message);
    return;
  }
  Message.SetResult(GetSizingHitTest(GetHandle(), Message.XPos(), Message.YPos(), kSizingBorder));
}

void TKelOleContainer::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomOleContainer::MouseDown(Button, Shift, X, Y);
  // The grid's current cell gives way to the object the user pressed.
  FGrid->RestoreFocus();
  FGrid->SetRow(-1);
  FGrid->ControlChange();
}

// ---- TQuietPlacement

namespace {
thread_local int QuietPlacements = 0;
}  // namespace

TQuietPlacement::TQuietPlacement() { ++QuietPlacements; }
TQuietPlacement::~TQuietPlacement() { --QuietPlacements; }
bool TQuietPlacement::Active() { return QuietPlacements > 0; }

// ---- TInnerControl

TInnerControl::TInnerControl(TCustomKelGrid* Grid, TWinControl* Control, Integer ARow, Integer ACol)
    : FGrid(Grid), FControl(Control) {
  FAnchor.Row = ARow;
  FAnchor.Col = ACol;
  Subclass();
}

TInnerControl::TInnerControl(TCustomKelGrid* Grid, TWinControl* Control, const TPoint& P)
    : FGrid(Grid), FControl(Control), FAnchor(AnchorAt(*Grid, P)) {
  Subclass();
}

void TInnerControl::Subclass() {
  // A control put on the grid is where the user goes on: it takes the focus
  // when its form is shown and lets it.
  if (!TQuietPlacement::Active() && TCustomKelGrid::CanFocusGrid(FControl) && FControl->CanFocus())
    FControl->SetFocus();
  FWinMethod = FControl->GetWindowProc();
  FControl->SetWindowProc([this](TMessage& M) { Msg(M); });
}

TInnerControl::~TInnerControl() {
  if (FControl && !FControl->HasState(csDestroying)) FControl->SetWindowProc(FWinMethod);
}

void TInnerControl::SetPosition() {
  if (!FControl || FGrid->GetRows() == 0 || FGrid->GetCols() == 0) return;
  PlaceOnAnchor(*FGrid, FControl, FAnchor, FUpdating);
}

void TInnerControl::Msg(TMessage& Message) {
  // An empty embedded-object container placed as a plain control has no
  // object to activate: a double click asks for one, as the grid's own
  // containers do.
  if (Message.Msg == WM_LBUTTONDBLCLK)
    if (auto* ole = dynamic_cast<TCustomOleContainer*>(FControl); ole != nullptr && ole->GetState() == osEmpty) {
      ole->InsertObjectDialog();
      return;
    }
  if (Message.Msg == WM_NCHITTEST && !FFixPosSize && FControl->HandleAllocated()) {
    Message.Result = GetSizingHitTest(FControl->GetHandle(), static_cast<SHORT>(Message.LParam & 0xFFFF),
                                      static_cast<SHORT>((Message.LParam >> 16) & 0xFFFF), kSizingBorder);
    return;
  }
  // The procedure may free the control (and with it this holder): keep
  // what is needed after it on the stack.
  TWinControl* control = FControl;
  TCustomKelGrid* grid = FGrid;
  const UINT msg = Message.Msg;
  FWinMethod(Message);
  if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
    if (control->CanFocus()) grid->ControlChange();
  } else if (msg == WM_KILLFOCUS) {
    control->Invalidate();
  } else if (msg == WM_WINDOWPOSCHANGED && !FUpdating && !control->HasState(csDestroying) &&
             control->GetParent() == grid) {
    FAnchor = AnchorAt(*grid, TPoint{control->GetLeft(), control->GetTop()});
    grid->ControlChange();
  }
}

}  // namespace kelbox
