// The hints' verbs and their invariant.
#include "grid/core/pointer/GridHints.h"

#include "grid/core/HintPanel.h"

namespace kelbox {

// A cell may wait with an empty text. That is also the state Shown() leaves behind, so the text
// and not the cell tells whether a hint is still due.
void TGridHints::Wait(const TRowCol& Cell, const WideString& Text, const TPoint& At) {
  FCell = Cell;
  FPendingText = Text;
  FPendingAt = At;
}

void TGridHints::Cancel() {
  FCell = TRowCol{-1, -1};
  // FPendingAt keeps its old point, which means nothing without a text.
  FPendingText.clear();
}

void TGridHints::AdoptPanel(THintPanel* Panel, Boolean OnOwnForm) {
  FPanel = Panel;
  // A null panel forces the flag to false, whatever the caller passes.
  FPanelOnOwnForm = Panel != nullptr && OnOwnForm;
}

void TGridHints::Freed(const TComponent* Component) {
  // Only the address is compared, and without the reset below FPanel would dangle.
  if (Component == nullptr || Component != FPanel) return;
  FPanel = nullptr;
  FPanelOnOwnForm = false;
}

// Both fields are cleared before the return, so a later Freed() for this panel finds no match.
THintPanel* TGridHints::TakePanel() {
  THintPanel* panel = FPanel;
  FPanel = nullptr;
  FPanelOnOwnForm = false;
  return panel;
}

std::string TGridHints::CheckInvariants() const {
  if (!FPendingText.empty() && FCell.Row == -1) return "a cell hint waits without its cell";
  if ((FCell.Row == -1) != (FCell.Col == -1)) return "the hint cell half named";
  if (FPanelOnOwnForm && FPanel == nullptr) return "the size panel's form without the panel";
  return {};
}

}  // namespace kelbox
