// An update batch of the working grid held by a scope: the designer's
// commands that change a block open one, and it is closed however the
// command ends (a refusal, a return, an exception), so the grid never stays
// unable to paint.
#pragma once

#include <exception>

#include "grid/core/KelGrid.h"

namespace kelbox {

class TDesignUpdateBatch {
 public:
  explicit TDesignUpdateBatch(TCustomKelGrid& Grid) : FGrid(Grid) { FGrid.BeginUpdate(); }
  ~TDesignUpdateBatch() noexcept(false) {
    // While an exception passes, one more from the closing steps would end
    // the program: the first one is the one to report.
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        FGrid.EndUpdate();
      } catch (...) {}
    } else {
      FGrid.EndUpdate();
    }
  }
  TDesignUpdateBatch(const TDesignUpdateBatch&) = delete;
  TDesignUpdateBatch& operator=(const TDesignUpdateBatch&) = delete;

 private:
  TCustomKelGrid& FGrid;
  int FUncaught = std::uncaught_exceptions();
};

}  // namespace kelbox
