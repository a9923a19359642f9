// The last fill's verbs and its invariant.
#include "grid/core/pointer/LastFill.h"

#include <set>
#include <utility>

namespace kelbox {

namespace {

// A single cell such as {2, 3, 2, 3} is a block; {-1, -1, -1, -1} is not, so the invariant check
// tests for "none" apart.
bool IsBlock(const TCellArea& A) { return A.Row1 >= 0 && A.Col1 >= 0 && A.Row1 <= A.Row2 && A.Col1 <= A.Col2; }

}  // namespace

// The direction and the button's cell carry over from the previous fill until SetDirection and
// PlacePanelAt change them.
void TLastFill::Begin(const TCellArea& Area, const TCellArea& Source, Integer Option) {
  FArea = Area;
  FSource = Source;
  FOption = Option;
  // This destroys the streams, so pointers got earlier from SavedCell dangle.
  FSaved.clear();
}

void TLastFill::SetDirection(Integer Direction) { FDirection = Direction; }

void TLastFill::SetOption(Integer Option) { FOption = Option; }

// Takes ownership of the stream. A second copy of the same cell is not refused here;
// CheckInvariants reports it.
void TLastFill::Record(Integer Row, Integer Col, std::unique_ptr<TMemoryStream> Saved) {
  FSaved.push_back(TSavedCell{Row, Col, std::move(Saved)});
}

void TLastFill::ForgetSaved() { FSaved.clear(); }

// Copies and area go together, because copies without an area break the invariant.
void TLastFill::Undone() {
  FSaved.clear();
  FArea = TCellArea{-1, -1, -1, -1};
}

void TLastFill::PlacePanelAt(Integer Row, Integer Col) { FPanelCell = TRowCol{Row, Col}; }

// Linear search; the stream stays owned by FSaved, and null means no copy was recorded for the
// cell.
TMemoryStream* TLastFill::SavedCell(Integer Row, Integer Col) const {
  for (const TSavedCell& s : FSaved)
    if (s.Row == Row && s.Col == Col) return s.Stream.get();
  return nullptr;
}

std::string TLastFill::CheckInvariants() const {
  if (FArea.Row1 != -1 && !IsBlock(FArea)) return "the last fill's area is not a block";
  if (FSource != TCellArea{-1, -1, -1, -1} && !IsBlock(FSource)) return "the last fill's source is not a block";
  if (!FSaved.empty() && FArea.Row1 == -1) return "saved copies outlive the last fill";
  std::set<std::pair<Integer, Integer>> seen;
  // insert answers false for a pair already seen, so two copies of (4, 2) are reported, as is a
  // null stream.
  for (const TSavedCell& s : FSaved)
    if (!s.Stream || !seen.insert({s.Row, s.Col}).second) return "a saved copy of the last fill missing or twice";
  if (FDirection < -1 || FDirection > 3) return "the last fill's direction out of range";
  if (FOption < -1 || FOption > 3) return "the last fill's option out of range";
  if ((FPanelCell.Row == -1) != (FPanelCell.Col == -1)) return "the fill-options button's cell half named";
  return {};
}

}  // namespace kelbox
