// Charts floated over the grid's cells: the grid makes and owns each
// TKelChart, parents its chart control and holds the control by a
// TInnerControl, which anchors it to a cell like any user control.
#include "content/chart/KelChart.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace placed_charts {

// The cast is unchecked and so is the index: loops stay within GetCount(), and an index from a
// caller goes through GetChartHolder first.
TInnerControl* Holder(const TObjList* L, Integer I) { return static_cast<TInnerControl*>(L->Get(I)); }

// Gives null for a holder with no control, or with one that is not a TNewChart, so callers must
// allow for a holder without a chart.
TKelChart* ChartOf(const TInnerControl* H) {
  auto* c = dynamic_cast<TNewChart*>(H->GetControl());
  return c ? c->GetKelChart() : nullptr;
}

bool Focused(TWinControl* C) { return C && C->HandleAllocated() && C->Focused(); }

}  // namespace placed_charts

using placed_charts::ChartOf;
using placed_charts::Holder;

TKelChart* TCustomKelGrid::InsertChart(const String& Name, Integer ARow, Integer ACol, Boolean FixPosSize) {
  // Chart controls belong to their charts, not to the grid: the owners do
  // not see their names.
  if (!Name.empty() && (ValidateName(this, Name) || FindChart(Name) >= 0)) {
    MessageBox(Format(SDuplicateOleName, {Name}), SErrorCaption, MB_ICONINFORMATION);
    return nullptr;
  }
  // Nothing has been created before this point, so a refused name leaves the grid as it was.
  auto chart = std::make_unique<TKelChart>();
  TNewChart* control = chart->GetChart();
  // ChartOf finds the chart through this link; lookup by chart and deletion both depend on it.
  control->SetKelChart(chart.get());
  if (!Name.empty()) control->SetName(Name);
  InsertOwnControl(control);
  auto holder = std::make_unique<TInnerControl>(this, control, ARow, ACol);
  holder->SetFixPosSize(FixPosSize);
  // The holder is released only after Add has succeeded, so a failing Add still frees it. The list
  // does not own it: DeleteChart and ClearChart delete it by hand.
  FChartList->Add(holder.get());
  TInnerControl* h = holder.release();
  h->SetPosition();
  // The caller gets the pointer for use only; the grid deletes the chart through its holder.
  return chart.release();
}

TKelChart* TCustomKelGrid::InsertChartByPos(const String& Name, Integer X, Integer Y, Boolean FixPosSize) {
  const TCellAnchor a = AnchorAt(*this, TPoint{X, Y});
  TKelChart* chart = InsertChart(Name, a.Row, a.Col, FixPosSize);
  if (!chart) return nullptr;
  // InsertChart appends, so the new holder is the last entry.
  TInnerControl* h = Holder(FChartList.get(), FChartList->GetCount() - 1);
  // Over no cell the chart stands at the point itself.
  if (a.Row < 0 || a.Col < 0) chart->GetChart()->SetBounds(X, Y, chart->GetWidth(), chart->GetHeight());
  // InsertChart knew only the row and column; the full anchor for the point replaces that one
  // before the chart is placed again.
  h->SetAnchor(a);
  h->SetPosition();
  return chart;
}

// An index out of range gives null, so the -1 of a failed FindChart can be passed straight in.
TKelChart* TCustomKelGrid::GetChart(Integer Index) const {
  TInnerControl* h = GetChartHolder(Index);
  return h ? ChartOf(h) : nullptr;
}

TKelChart* TCustomKelGrid::GetChart(const String& Name) const { return GetChart(FindChart(Name)); }

Integer TCustomKelGrid::GetKelChartCount() const { return FChartList->GetCount(); }

TInnerControl* TCustomKelGrid::GetChartHolder(Integer Index) const {
  if (Index < 0 || Index >= FChartList->GetCount()) return nullptr;
  return Holder(FChartList.get(), Index);
}

Integer TCustomKelGrid::FindChart(const TKelChart* Chart) const {
  // Without this test a null Chart would match the first holder for which ChartOf gives null.
  if (!Chart) return -1;
  for (Integer i = 0; i < FChartList->GetCount(); ++i)
    if (ChartOf(Holder(FChartList.get(), i)) == Chart) return i;
  return -1;
}

Integer TCustomKelGrid::FindChart(const String& Name) const {
  // Unnamed charts are allowed, so an empty name must not match one of them.
  if (Name.empty()) return -1;
  for (Integer i = 0; i < FChartList->GetCount(); ++i)
    if (TWinControl* c = Holder(FChartList.get(), i)->GetControl(); c && SameText(c->GetName(), Name)) return i;
  return -1;
}

Integer TCustomKelGrid::FindKelChart(const TControl* Control) const {
  if (!Control) return -1;
  for (Integer i = FChartList->GetCount() - 1; i >= 0; --i)
    if (Holder(FChartList.get(), i)->GetControl() == Control) return i;
  return -1;
}

void TCustomKelGrid::DeleteChart(Integer Index) {
  TInnerControl* h = GetChartHolder(Index);
  if (!h) return;
  // The chart and the focus state are both reached through the holder, so they are read before it
  // is deleted.
  TKelChart* chart = ChartOf(h);
  const bool focused = placed_charts::Focused(h->GetControl());
  FChartList->Delete(Index);
  // The holder goes first, while the control it refers to still exists; deleting the chart takes
  // the control away.
  delete h;
  delete chart;
  if (focused && CanFocusGrid(this) && CanFocus()) SetFocus();
}

void TCustomKelGrid::DeleteChart(const String& Name) {
  if (Name.empty()) return;
  for (Integer i = FChartList->GetCount() - 1; i >= 0; --i)
    if (TWinControl* c = Holder(FChartList.get(), i)->GetControl(); c && SameText(c->GetName(), Name)) {
      // The list has shifted after this call, so the loop ends at once.
      DeleteChart(i);
      return;
    }
}

// A null chart, or one the grid does not hold, gives -1, and the call does nothing.
void TCustomKelGrid::DeleteChart(TKelChart* Chart) { DeleteChart(FindChart(Chart)); }

void TCustomKelGrid::ClearChart() {
  // Runs downward because each removal shifts the later entries. Counting up over A, B, C would
  // remove A, then C at index 1, and stop with B left.
  for (Integer i = FChartList->GetCount() - 1; i >= 0; --i) {
    TInnerControl* h = Holder(FChartList.get(), i);
    TKelChart* chart = ChartOf(h);
    FChartList->Delete(i);
    delete h;
    // The wrapper owns the chart control, which leaves the grid with it.
    delete chart;
  }
  FChartList->Clear();
}

void TCustomKelGrid::SetChartPos(Integer Index, Integer X, Integer Y) {
  TInnerControl* h = GetChartHolder(Index);
  if (!h || !h->GetControl()) return;
  RestoreFocus();
  TWinControl* c = h->GetControl();
  c->SetBounds(X, Y, c->GetWidth(), c->GetHeight());
  // The anchor is taken anew from the same point, so that the holder does not keep the old cell;
  // the size is unchanged.
  h->SetAnchor(AnchorAt(*this, TPoint{X, Y}));
}

void TCustomKelGrid::SetChartPos(TKelChart* Chart, Integer X, Integer Y) { SetChartPos(FindChart(Chart), X, Y); }

void TCustomKelGrid::SetChartPos(const String& Name, Integer X, Integer Y) { SetChartPos(FindChart(Name), X, Y); }

void TCustomKelGrid::FixChart(Integer Index, Boolean Fix) {
  if (TInnerControl* h = GetChartHolder(Index)) h->SetFixPosSize(Fix);
}

void TCustomKelGrid::FixChart(TKelChart* Chart, Boolean Fix) { FixChart(FindChart(Chart), Fix); }

void TCustomKelGrid::FixChart(const String& Name, Boolean Fix) { FixChart(FindChart(Name), Fix); }

TKelChart* TCustomKelGrid::ActivedChart() const { return GetChart(ActivedChart2()); }

Integer TCustomKelGrid::ActivedChart2() const {
  for (Integer i = 0; i < FChartList->GetCount(); ++i)
    if (placed_charts::Focused(Holder(FChartList.get(), i)->GetControl())) return i;
  return -1;
}

void TCustomKelGrid::UpdateChart() {
  // Only charts overlapping the current cell are repainted.
  const TRect r = CellRect(GetCurrentRow(), GetCurrentCol());
  if (r.IsEmpty()) return;
  for (Integer i = 0; i < FChartList->GetCount(); ++i) {
    TWinControl* c = Holder(FChartList.get(), i)->GetControl();
    const TRect b = c ? c->GetBoundsRect() : TRect{};
    // The comparisons are strict, so touching edges do not count: with a cell from 100 to 160, a
    // chart whose left edge is 160 is skipped.
    if (b.Left < r.Right && r.Left < b.Right && b.Top < r.Bottom && r.Top < b.Bottom) c->Refresh();
  }
}

void TCustomKelGrid::EndUpdateChart() {
  // Invalidate only marks the charts for a later paint, whereas UpdateChart repaints at once.
  for (Integer i = 0; i < FChartList->GetCount(); ++i)
    if (TWinControl* c = Holder(FChartList.get(), i)->GetControl()) c->Invalidate();
}

}  // namespace kelbox
