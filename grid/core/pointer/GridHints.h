// TGridHints: the hints the pointer brings up over the grid. The balloon
// shows a cell's hint text once the pointer has rested on the cell (the
// cell waits for it with its text and screen point until the pause ends);
// the size panel shows the size of a row or column while its edge is
// dragged. Both are controls the grid owns: the balloon as a component of
// the grid, the panel sitting on the window that holds the grid, which
// may free it first.
//
// Invariant (CheckInvariants):
// - A hint text waits only with the cell it belongs to, and that cell
//   names both its row and column or neither.
// - The panel sits on the grid's own form only while there is a panel.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "grid/core/KelGridTypes.h"

namespace kelbox {

class TComponent;
class THintPanel;
class TLumiHint;

class KELBOX_API TGridHints {
 public:
  // --- the cell hint
  // The balloon, made on first use by the grid.
  void SetBalloon(TLumiHint* Balloon) { FBalloon = Balloon; }
  TLumiHint* Balloon() const { return FBalloon; }
  // The pointer rests on Cell, whose hint Text shows at the screen point
  // At when the pause ends.
  void Wait(const TRowCol& Cell, const WideString& Text, const TPoint& At);
  // The hint that waited shows now: its text is spent, its cell stays
  // until the pointer leaves it.
  void Shown() { FPendingText.clear(); }
  // The pointer left the cell: no cell waits or shows.
  void Cancel();
  TRowCol Cell() const { return FCell; }
  const WideString& PendingText() const { return FPendingText; }
  TPoint PendingAt() const { return FPendingAt; }

  // --- the size panel (OnOwnForm: it sits on the grid's own form, else on
  // the foreign window that holds the grid)
  void AdoptPanel(THintPanel* Panel, Boolean OnOwnForm);
  // A component freed: the panel, when it is the one, is gone.
  void Freed(const TComponent* Component);
  // The panel handed back for the grid to free.
  THintPanel* TakePanel();
  THintPanel* Panel() const { return FPanel; }
  Boolean PanelOnOwnForm() const { return FPanelOnOwnForm; }

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  TLumiHint* FBalloon = nullptr;
  TRowCol FCell{-1, -1};
  WideString FPendingText;
  TPoint FPendingAt{0, 0};
  THintPanel* FPanel = nullptr;
  Boolean FPanelOnOwnForm = false;
};

}  // namespace kelbox
