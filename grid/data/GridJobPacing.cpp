#include "grid/data/GridJobPacing.h"

#include "platform/controls/Application.h"
#include "platform/controls/ProgressBar.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

namespace {
// Messages run at most this often: often enough for a bar to move, seldom
// enough to cost nothing beside the steps.
constexpr qint64 MessageIntervalMs = 50;
}  // namespace

TGridJobPacing::TGridJobPacing(TProgressBar* Progress, Integer Total) : FProgress(Progress) {
  if (Screen) {
    FCursor = Screen->GetCursor();
    Screen->SetCursor(crAppStart);
  }
  if (FProgress) {
    FHidden = !FProgress->GetVisible();
    FProgress->SetPosition(0);
    FProgress->SetMin(0);
    FProgress->SetMax(Total);
    if (FHidden) FProgress->Show();
  }
  ProcessMessagesExceptInput();
  FSince.start();
}

TGridJobPacing::~TGridJobPacing() {
  if (FProgress) {
    FProgress->SetPosition(FProgress->GetMax());
    if (FHidden) FProgress->Hide();
  }
  if (Screen) Screen->SetCursor(FCursor);
}

void TGridJobPacing::SetTotal(Integer Total) {
  if (FProgress) FProgress->SetMax(Total);
}

void TGridJobPacing::Step(Integer Pos) {
  if (FProgress) FProgress->SetPosition(Pos);
  if (FSince.elapsed() >= MessageIntervalMs) {
    ProcessMessagesExceptInput();
    FSince.restart();
  }
}

}  // namespace kelbox
