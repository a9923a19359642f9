// TUpdateCounters: the grid's update, redraw and re-entry counters in one
// place, saying which may nest.
//
// Counts that nest (each entry adds one, each exit takes it back):
// - UpdateCount: the open update batches. While above 0 the grid neither
//   redraws nor repaints, and the row totals wait for the last batch to
//   close.
// - StructureDepth: the structure operations running; the invariants are
//   checked when the outermost one returns.
// Tallies that only grow (the tests read them):
// - SetRedrawCount: the window-redraw switches asked for; RedrawOn holds
//   the last one asked.
// - InvalidateCount: the repaint requests.
// Guards that do not nest: each is set while one piece of work runs, and
// that work either returns at once when its guard is already set or never
// runs inside itself, so a guard is a flag and not a count:
// - InUpdate: the extent and the scroll range follow a size change (a
//   short step that runs nothing which sets it again).
// - Painting: the paint loop runs.
// - Invalidating: a block of cells is invalidated.
// - InScroll: a scroll bar message moves the sheet.
// - ShowCelling: the scroll bars follow the sheet's extent.
// - DragTimerUpdate: a tick of the drag selection; FillTimerUpdate: a step
//   of the fill-handle drag.
// - UpdateBufferCount: the data link's record buffer is brought in line.
// - AutoHeightUpdating: a run of automatic row heights.
// - Sorting: a sort runs (a second sort is refused).
// - CustomCopying: a fill writes its cells (the cells' setters then leave
//   the fill's options button up).
//
// Invariant (CheckInvariants): the nesting counts are not negative. Between
// two operations of the grid every count is 0 and every guard down (Idle).
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TUpdateCounters {
 public:
  Integer& UpdateCount() { return FUpdateCount; }
  Integer UpdateCount() const { return FUpdateCount; }
  Integer& StructureDepth() { return FStructureDepth; }
  Integer StructureDepth() const { return FStructureDepth; }

  Integer& SetRedrawCount() { return FSetRedrawCount; }
  Integer SetRedrawCount() const { return FSetRedrawCount; }
  Boolean& RedrawOn() { return FRedrawOn; }
  Boolean RedrawOn() const { return FRedrawOn; }
  Integer& InvalidateCount() { return FInvalidateCount; }
  Integer InvalidateCount() const { return FInvalidateCount; }

  Boolean& InUpdate() { return FInUpdate; }
  Boolean InUpdate() const { return FInUpdate; }
  Boolean& Painting() { return FPainting; }
  Boolean Painting() const { return FPainting; }
  Boolean& Invalidating() { return FInvalidating; }
  Boolean Invalidating() const { return FInvalidating; }
  Boolean& InScroll() { return FInScroll; }
  Boolean InScroll() const { return FInScroll; }
  Boolean& ShowCelling() { return FShowCelling; }
  Boolean ShowCelling() const { return FShowCelling; }
  Boolean& DragTimerUpdate() { return FDragTimerUpdate; }
  Boolean DragTimerUpdate() const { return FDragTimerUpdate; }
  Boolean& FillTimerUpdate() { return FFillTimerUpdate; }
  Boolean FillTimerUpdate() const { return FFillTimerUpdate; }
  Boolean& UpdateBufferCount() { return FUpdateBufferCount; }
  Boolean UpdateBufferCount() const { return FUpdateBufferCount; }
  Boolean& AutoHeightUpdating() { return FAutoHeightUpdating; }
  Boolean AutoHeightUpdating() const { return FAutoHeightUpdating; }
  Boolean& Sorting() { return FSorting; }
  Boolean Sorting() const { return FSorting; }
  Boolean& CustomCopying() { return FCustomCopying; }
  Boolean CustomCopying() const { return FCustomCopying; }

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
  Boolean FInUpdate = false;
  Boolean FPainting = false;
  Boolean FInvalidating = false;
  Boolean FInScroll = false;
  Boolean FShowCelling = false;
  Boolean FDragTimerUpdate = false;
  Boolean FFillTimerUpdate = false;
  Boolean FUpdateBufferCount = false;
  Boolean FAutoHeightUpdating = false;
  Boolean FSorting = false;
  Boolean FCustomCopying = false;
};

}  // namespace kelbox
