// What a long job of the grid on a file (a workbook's export or import)
// shows the user while it runs: the application-starting cursor, the
// progress bar the caller gave (its position from 0 to the job's steps,
// shown while the job runs when it was hidden), and the window messages
// waiting, let run between steps now and then so the bar and the windows
// keep painting. The user's input waits for the job's end: a key or a menu
// command that changed the grid while the job reads or fills it would leave
// the job on rows and columns that are gone. At the end, also when the job fails, the cursor is the
// one before, the bar stands at its maximum and is hidden again when it
// was hidden.
#pragma once

#include <QElapsedTimer>

#include "platform/controls/ControlTypes.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TProgressBar;

class TGridJobPacing {
 public:
  TGridJobPacing(TProgressBar* Progress, Integer Total);
  ~TGridJobPacing();
  TGridJobPacing(const TGridJobPacing&) = delete;
  TGridJobPacing& operator=(const TGridJobPacing&) = delete;

  // The job's steps once it knows them.
  void SetTotal(Integer Total);
  // Step Pos of the job is done: the bar shows it, and the messages
  // waiting run when some time has passed since they last did.
  void Step(Integer Pos);

 private:
  TProgressBar* FProgress;
  bool FHidden = false;
  TCursor FCursor = 0;
  QElapsedTimer FSince;
};

}  // namespace kelbox
