// TUpdateBatch: an update batch of the grid held by a scope. Whatever leaves
// the scope (the end of the block, a return, an exception from an event
// handler, a setter or a damaged stream), the batch is closed exactly once,
// so the grid never stays unable to paint. Every batch inside the library is
// one of these; BeginUpdate/EndUpdate stay public for callers that pair them
// themselves.
#pragma once

#include <cstdint>

namespace kelbox {

class TCustomKelGrid;

// What opening and closing the batch do besides counting.
enum class TBatchEnd : uint8_t {
  // BeginUpdate .. EndUpdate: the selection look is taken off and window
  // redraw switched off at the start; the outermost end brings the totals,
  // scroll range and view up to date, switches redraw on and repaints the
  // whole grid.
  Repaint,
  // Only the grid's update counter: painting and single-cell repaints wait
  // while it is raised, and neither the start nor the end repaints. For runs
  // of small changes whose caller repaints what they touched itself. The
  // outermost end makes due the formulas of the cells changed inside and
  // the formulas that read them, as those changes would outside a batch.
  Quiet,
};

class TUpdateBatch {
 public:
  explicit TUpdateBatch(TCustomKelGrid& Grid, TBatchEnd End = TBatchEnd::Repaint);
  // Closes the batch when Close has not. While an exception passes, a second
  // one raised by the closing steps is dropped; otherwise it propagates.
  ~TUpdateBatch() noexcept(false);
  TUpdateBatch(const TUpdateBatch&) = delete;
  TUpdateBatch& operator=(const TUpdateBatch&) = delete;

  // Closes the batch now, before the scope ends (for work that has to follow
  // the repaint). The batch counts as closed even when a closing step
  // raises. A second call does nothing.
  void Close();
  bool IsOpen() const { return FOpen; }

 private:
  TCustomKelGrid& FGrid;
  TBatchEnd FEnd;
  bool FOpen = true;
  int FUncaught;
};

}  // namespace kelbox
