// The grid's formula host: its book, its evaluator and the working space
// of the evaluations in progress.
#include "grid/data/FormulaHost.h"

#include "engines/kelexp/KelExp.h"
#include "grid/core/KelGrid.h"
#include "grid/data/FormulaBook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {

// The evaluator's handler: names it cannot resolve go to the grid's
// DoEvaluate. A type of its own, so that the invariant can tell which grid
// it calls.
struct TEvaluateBinding {
  TCustomKelGrid* Grid;
  void operator()(TObject* Sender, const String& Eval, const std::vector<Variant>& Args, int32_t ArgCount,
                  Variant& Value, bool& Done) const {
    Grid->DoEvaluate(Sender, Eval, Args, ArgCount, Value, Done);
  }
};

}  // namespace

TFormulaHost::TFormulaHost(TCustomKelGrid& Owner) : FOwner(Owner) {}

TFormulaHost::~TFormulaHost() = default;

TFormulaBook& TFormulaHost::MakeBook() {
  if (!FBook) FBook = std::make_unique<TFormulaBook>();
  return *FBook;
}

TKelExpression& TFormulaHost::Exp() {
  if (!FExp) {
    FExp = std::make_unique<TKelExpression>();
    FExp->SetOnEvaluate(TEvaluateBinding{&FOwner});
  }
  return *FExp;
}

void TFormulaHost::RefuseWhileEvaluating() const {
  if (Evaluating() || FRecalculating)
    throw Exception(String(u"A grid cannot take over another sheet while it is evaluating a formula."));
}

TFormulaScratch& TFormulaHost::EnterEvaluation() {
  if (FScratch.size() <= FDepth) FScratch.push_back(std::make_unique<TFormulaScratch>());
  TFormulaScratch& s = *FScratch[FDepth++];
  s.Items.clear();
  s.BlockCounts.clear();
  s.Stack.clear();
  s.Marks.clear();
  return s;
}

void TFormulaHost::LeaveEvaluation() { --FDepth; }

void TFormulaHost::Changed(int32_t Row, int32_t Col) {
  if (FBook && FBook->MarkReaders(Row, Col)) Request();
}

void TFormulaHost::ChangedInBatch(int32_t Row, int32_t Col) {
  // Without formulas nothing can read the change; a formula the batch
  // brings in notes its own cell once it is registered.
  if (!FBook || FBook->Count() == 0 || FBatchChangedAll) return;
  if (FBatchChanged.size() >= 4096 + 4 * static_cast<size_t>(FBook->Count())) {
    FBatchChangedAll = true;
    FBatchChanged = {};
    return;
  }
  FBatchChanged.emplace_back(Row, Col);
}

void TFormulaHost::BatchEnded(bool Quiet) {
  const std::vector<std::pair<int32_t, int32_t>> changed = std::move(FBatchChanged);
  FBatchChanged = {};
  const bool all = FBatchChangedAll;
  FBatchChangedAll = false;
  if (!Quiet || !FBook) return;
  bool any = false;
  if (all) {
    for (int32_t id = 0; id < FBook->Capacity(); ++id)
      if (FBook->Rec(id).Cell != nullptr && FBook->MarkStale(id)) any = true;
  } else {
    for (const auto& [row, col] : changed) {
      // A cell that holds a formula now is due itself; its readers with it.
      const TCellInfo* cell = FOwner.FSheet.CellAt(row, col);
      const int32_t id = cell != nullptr ? FBook->Find(cell) : -1;
      if (id >= 0 ? FBook->MarkStale(id) : FBook->MarkReaders(row, col)) any = true;
    }
  }
  if (any) Request();
}

void TFormulaHost::Registered(int32_t Id) {
  if (FBook && FBook->StaleCount() > 0 && FBook->MarkStale(Id)) Request();
}

void TFormulaHost::Request() {
  if (!FOwner.HandleAllocated() || FOwner.FPhase.Destroying()) return;
  const HWND window = FOwner.GetHandle();
  if (window != FRequestedOf && PostMessage(window, TCustomKelGrid::WM_GRIDRECALC, 0, 0)) FRequestedOf = window;
}

void TFormulaHost::TakeRequest() {
  FRequestedOf = nullptr;
  // An open batch recalculates (or repaints, which recalculates) as it
  // closes.
  if (FOwner.FCounters.UpdateCount() == 0) Recalculate();
}

void TFormulaHost::BringUpToDate() const {
  if (FBook && FBook->StaleCount() > 0 && !FRecalculating && !FOwner.FCounters.Painting())
    const_cast<TFormulaHost*>(this)->Recalculate();
}

void TFormulaHost::Recalculate() {
  if (!FBook || FBook->StaleCount() == 0 || FRecalculating) return;
  FRecalculating = true;
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{FRecalculating};
  std::vector<int32_t> order, cyclic;
  FBook->PlanStale(order, cyclic);
  FOwner.RecalcPlan(order, cyclic, true);
  FBook->CompactStale();
}

std::string TFormulaHost::CheckInvariants() const {
  if (FScratch.size() < FDepth) return "formula evaluations without working space";
  if (FExp)
    if (const auto* binding = FExp->GetOnEvaluate().target<TEvaluateBinding>(); binding && binding->Grid != &FOwner)
      return "formula evaluator bound to another grid";
  if (!FBook) return {};
  if (std::string broken = FBook->CheckInvariants(); !broken.empty()) return broken;
  for (int32_t id = 0; id < FBook->Capacity(); ++id) {
    const TCellInfo* cell = FBook->Rec(id).Cell;
    if (cell != nullptr && FOwner.FSheet.CellAt(cell->GetRow(), cell->GetCol()) != cell)
      return "formula cell not in the sheet: record " + std::to_string(id);
  }
  return {};
}

}  // namespace kelbox
