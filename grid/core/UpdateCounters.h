// TUpdateCounters: the grid's update, redraw and re-entry counters in one
// place, saying which may nest. They change only through the verbs below;
// a guard is raised only by a scoped TGuard, so no return or exception can
// leave it up.
//
// Counts that nest (each entry adds one, each exit takes it back):
// - UpdateCount: the open update batches. While above 0 the grid neither
//   redraws nor repaints, and the row totals wait for the last batch to
//   close. A batch opened and closed inside one function is a TUpdateHold.
// - StructureDepth: the structure operations running; the invariants are
//   checked when the outermost one returns.
// Tallies that only grow (the tests read them):
// - SetRedrawCount: the window-redraw switches asked for; RedrawOn holds
//   the last one asked (CountRedraw).
// - InvalidateCount: the repaint requests (CountInvalidate).
// Guards that do not nest: each is set while one piece of work runs, and
// that work either returns at once when its guard is already set or never
// runs inside itself, so a guard is a flag and not a count, and its scope's
// end lowers it:
// - gkInUpdate: the extent and the scroll range follow a size change (a
//   short step that runs nothing which sets it again).
// - gkPainting: the paint loop runs.
// - gkInvalidating: a block of cells is invalidated.
// - gkInScroll: a scroll bar message moves the sheet.
// - gkShowCelling: the scroll bars follow the sheet's extent.
// - gkDragTimerUpdate: a tick of the drag selection; gkFillTimerUpdate: a
//   step of the fill-handle drag.
// - gkUpdateBuffer: the data link's record buffer is brought in line.
// - gkAutoHeightUpdating: a run of automatic row heights.
// - gkSorting: a sort runs (a second sort is refused).
// - gkCustomCopying: a fill writes its cells (the cells' setters then leave
//   the fill's options button up).
//
// Invariant (CheckInvariants): the nesting counts are not negative. Between
// two operations of the grid every count is 0 and every guard down (Idle).
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TUpdateCounters {
 public:
  enum TGuardKind {
    gkInUpdate,
    gkPainting,
    gkInvalidating,
    gkInScroll,
    gkShowCelling,
    gkDragTimerUpdate,
    gkFillTimerUpdate,
    gkUpdateBuffer,
    gkAutoHeightUpdating,
    gkSorting,
    gkCustomCopying,
    gkCount
  };

  // Raises one guard for the life of the object and lowers it at its end.
  class [[nodiscard]] TGuard {
   public:
    TGuard(TUpdateCounters& Counters, TGuardKind Kind);
    ~TGuard();
    TGuard(const TGuard&) = delete;
    TGuard& operator=(const TGuard&) = delete;

   private:
    TUpdateCounters& FCounters;
    TGuardKind FKind;
  };

  // An update batch opened and closed inside one scope, without the
  // grid's closing steps (the scope's end only counts it down).
  class [[nodiscard]] TUpdateHold {
   public:
    explicit TUpdateHold(TUpdateCounters& Counters);
    ~TUpdateHold();
    TUpdateHold(const TUpdateHold&) = delete;
    TUpdateHold& operator=(const TUpdateHold&) = delete;

   private:
    TUpdateCounters& FCounters;
  };

  // --- the verbs
  [[nodiscard]] TGuard Guard(TGuardKind Kind) { return TGuard(*this, Kind); }
  [[nodiscard]] TUpdateHold Hold() { return TUpdateHold(*this); }
  // The drag's automatic scroll lets the next tick of the drag in while
  // the scroll handlers paint, before the tick that raised the guard ends;
  // the tick's guard lowers it again (it is already down) at its end.
  void LowerEarly(TGuardKind Kind) { FGuards[Kind] = false; }
  // A batch opened by BeginUpdate is closed by EndUpdate, another function:
  // these two are that pair. LeaveUpdate counts down without a floor (an
  // unmatched end shows as a broken invariant) and answers whether the
  // count reached 0; ResetUpdate drops every open batch at once.
  void EnterUpdate() { ++FUpdateCount; }
  Boolean LeaveUpdate() { return --FUpdateCount == 0; }
  void ResetUpdate() { FUpdateCount = 0; }
  // A structure operation's scope object begins and ends it: true when the
  // outermost one ended.
  void EnterStructure() { ++FStructureDepth; }
  Boolean LeaveStructure() { return --FStructureDepth == 0; }
  void CountRedraw(Boolean On) {
    FRedrawOn = On;
    ++FSetRedrawCount;
  }
  void CountInvalidate() { ++FInvalidateCount; }

  // --- the readers
  Integer UpdateCount() const { return FUpdateCount; }
  Integer StructureDepth() const { return FStructureDepth; }
  Integer SetRedrawCount() const { return FSetRedrawCount; }
  Boolean RedrawOn() const { return FRedrawOn; }
  Integer InvalidateCount() const { return FInvalidateCount; }
  Boolean Raised(TGuardKind Kind) const { return FGuards[Kind]; }
  Boolean InUpdate() const { return FGuards[gkInUpdate]; }
  Boolean Painting() const { return FGuards[gkPainting]; }
  Boolean Invalidating() const { return FGuards[gkInvalidating]; }
  Boolean InScroll() const { return FGuards[gkInScroll]; }
  Boolean ShowCelling() const { return FGuards[gkShowCelling]; }
  Boolean DragTimerUpdate() const { return FGuards[gkDragTimerUpdate]; }
  Boolean FillTimerUpdate() const { return FGuards[gkFillTimerUpdate]; }
  Boolean UpdateBufferCount() const { return FGuards[gkUpdateBuffer]; }
  Boolean AutoHeightUpdating() const { return FGuards[gkAutoHeightUpdating]; }
  Boolean Sorting() const { return FGuards[gkSorting]; }
  Boolean CustomCopying() const { return FGuards[gkCustomCopying]; }

  // No batch or operation open, no guarded work running.
  Boolean Idle() const;
  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  Integer FUpdateCount = 0;
  Integer FStructureDepth = 0;
  Integer FSetRedrawCount = 0;
  Boolean FRedrawOn = true;
  Integer FInvalidateCount = 0;
  std::array<Boolean, gkCount> FGuards{};
};

}  // namespace kelbox
