// TSheetMargins: the margins a page-like grid keeps around its cells (in
// pixels, and in the grid's physical unit), and the spaces between the
// window's edges and the sheet, which the scroll range and the offsets of an
// unscrolled sheet count in.
//
// Invariant (CheckInvariants): no pixel margin and no space is negative (the
// grid's setters refuse a negative margin, the title sizes a space takes are
// never negative and the stream reader clamps what it reads). The physical
// margins follow the pixel ones where the grid sets them, but a stream may
// carry its own, so nothing binds the two.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TSheetMargins {
 public:
  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Right() const { return FRight; }
  Integer Bottom() const { return FBottom; }
  double PhyLeft() const { return FPhyLeft; }
  double PhyTop() const { return FPhyTop; }
  double PhyRight() const { return FPhyRight; }
  double PhyBottom() const { return FPhyBottom; }
  Integer LeftSpace() const { return FLeftSpace; }
  Integer TopSpace() const { return FTopSpace; }
  Integer RightSpace() const { return FRightSpace; }
  Integer BottomSpace() const { return FBottomSpace; }

  void SetLeft(Integer M) { FLeft = M; }
  void SetTop(Integer M) { FTop = M; }
  void SetRight(Integer M) { FRight = M; }
  void SetBottom(Integer M) { FBottom = M; }
  void SetPhyLeft(double V) { FPhyLeft = V; }
  void SetPhyTop(double V) { FPhyTop = V; }
  void SetPhyRight(double V) { FPhyRight = V; }
  void SetPhyBottom(double V) { FPhyBottom = V; }
  void SetLeftSpace(Integer S) { FLeftSpace = S; }
  void SetTopSpace(Integer S) { FTopSpace = S; }
  void SetRightSpace(Integer S) { FRightSpace = S; }
  void SetBottomSpace(Integer S) { FBottomSpace = S; }

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  Integer FLeft = 30, FTop = 30, FRight = 30, FBottom = 30;
  double FPhyLeft = 0, FPhyTop = 0, FPhyRight = 0, FPhyBottom = 0;
  Integer FLeftSpace = 10, FTopSpace = 10, FRightSpace = 10, FBottomSpace = 10;
};

}  // namespace kelbox
