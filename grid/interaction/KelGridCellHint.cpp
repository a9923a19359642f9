// Cell hints: the grid's balloon shows a cell's hint text (its own, its
// column's, or what OnGetCellData gives) when the pointer rests on the
// cell, or only on the hint symbol in its top-right corner when the grid
// shows the symbols and does not show hints quickly. Moving to another
// cell, off the symbol or out of the grid cancels it; the balloon's own
// wait hides it at a key, a click, the wheel or after the hide pause.
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/BalloonHint.h"

namespace kelbox {

namespace {

Boolean NearRect(const TRect& R, const TPoint& P) {
  return P.X >= R.Left - 1 && P.X < R.Right + 1 && P.Y >= R.Top - 1 && P.Y < R.Bottom + 1;
}

}  // namespace

TLumiHint* TCustomKelGrid::GetKelHint() {
  if (FHints.Balloon() == nullptr) {
    auto* balloon = new TLumiHint(this);
    balloon->SetDirection(hdDownRight);
    FHints.SetBalloon(balloon);
  }
  return FHints.Balloon();
}

WideString TCustomKelGrid::CellHintText(TCellInfo* Cell, Integer ARow, Integer ACol) {
  WideString text;
  if (Cell != nullptr) text = Cell->GetHint();
  else if (TKelColumn* column = ACol >= 0 ? Columns(ACol) : nullptr) text = column->GetHint();
  if (FOnGetCellData && FRenderCaches.CellData()) {
    FRenderCaches.CellData()->Init();
    TGetCellDataEvent handler = FOnGetCellData;
    handler(this, ARow, ACol, FRenderCaches.CellData());
    if (FRenderCaches.CellData()->TestSet(cdHint)) text = FRenderCaches.CellData()->GetHint();
  }
  return text;
}

void TCustomKelGrid::CancelCellHint() {
  FHints.Cancel();
  if (FHints.Balloon() != nullptr) FHints.Balloon()->CancelHint();
}

void TCustomKelGrid::UpdateCellHint(const TPoint& P) {
  if (!GetShowHint()) return;
  Integer row = -1, col = -1;
  TCellInfo* cell = HintCellFromPoint(P, row, col);
  if (FHints.Cell().Row != -1 && TRowCol{row, col} != FHints.Cell()) CancelCellHint();
  const Boolean symbolOnly = FOptions.Contains(kgoShowHintSymbol) && !FOptions.Contains(kgoQuickShowHint);
  TRect symbol{};
  if (row != -1) {
    const TRect r = CellRect(row, col);
    symbol = TRect{r.Right - 7, r.Top, r.Right, r.Top + 7};
  }
  if (symbolOnly && FHints.Cell().Row != -1 && !NearRect(symbol, P)) CancelCellHint();
  if (row == -1 || TRowCol{row, col} == FHints.Cell()) return;
  const WideString text = CellHintText(cell, row, col);
  if (text.empty()) return;
  if (symbolOnly && !NearRect(symbol, P)) return;
  // The balloon comes up with the cursor's own handling, without a hover
  // pause of its own.
  FHints.Wait(TRowCol{row, col}, text, ClientToScreen(P));
  ShowPendingCellHint();
}

void TCustomKelGrid::ShowPendingCellHint() {
  if (FHints.Cell().Row == -1 || FHints.PendingText().empty() || !GetShowHint()) return;
  const Integer hidePause = Application != nullptr ? Application->GetHintHidePause() : 0;
  GetKelHint()->ActivateHintPos(FHints.PendingText(), FHints.PendingAt(), hidePause);
  FHints.Shown();
}

void TCustomKelGrid::CellHintMouseLeave(const TMessage& Message) {
  // LParam names a child that the pointer left (it may be over the grid).
  if (Message.LParam == 0 && FHints.Cell().Row != -1) CancelCellHint();
}

}  // namespace kelbox
