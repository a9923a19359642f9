// TLastFill: the last fill made by dragging the fill handle. It outlives
// the drag on purpose: the fill-options button at the area's corner applies
// another option to that fill, or undoes it, after the release. It holds
// the area filled, the source block it was filled from, the direction and
// the option used, the copies of the cells the fill overwrote (so another
// option or an undo puts them back first) and the button with the cell it
// sits at.
//
// Invariant (CheckInvariants):
// - The area and the source block are each a block (first row and column
//   not after the last, none negative) or, for the area, none (Row1 -1).
// - Saved copies exist only for a fill that has its area, one per cell.
// - The direction is -1 (none yet) or 0 down, 1 right, 2 up, 3 left; the
//   option -1 (a new fill) or one of the menu's four items 0..3.
// - The button's cell names both its row and column or neither.
//
// The grid changes it only through the verbs below.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <string>
#include <vector>

#include "grid/core/KelGridTypes.h"
#include "platform/rtl/Streams.h"

namespace kelbox {

class KELBOX_API TLastFill {
 public:
  // A cell as it was before the fill wrote it.
  struct TSavedCell {
    Integer Row = -1, Col = -1;
    std::unique_ptr<TMemoryStream> Stream;
  };

  // A new fill of Area from the block Source with Option: the copies the
  // previous fill saved are forgotten.
  void Begin(const TCellArea& Area, const TCellArea& Source, Integer Option);
  // The direction the fill runs in, and the option it applies.
  void SetDirection(Integer Direction);
  void SetOption(Integer Option);
  // Keeps the copy of (Row, Col) as it was before the fill wrote it.
  void Record(Integer Row, Integer Col, std::unique_ptr<TMemoryStream> Saved);
  void ForgetSaved();
  // The fill was undone: its area and saved copies go; the source block
  // and the option stay.
  void Undone();
  // The options button (made once, owned as a control of the grid) and the
  // cell whose corner it sits at.
  void SetPanel(TObject* Panel) { FPanel = Panel; }
  void PlacePanelAt(Integer Row, Integer Col);

  TCellArea Area() const { return FArea; }
  TCellArea Source() const { return FSource; }
  Integer Direction() const { return FDirection; }
  Integer Option() const { return FOption; }
  // The saved copies; a copy's stream is rewound to be read.
  const std::vector<TSavedCell>& Saved() const { return FSaved; }
  TMemoryStream* SavedCell(Integer Row, Integer Col) const;
  TObject* Panel() const { return FPanel; }
  TRowCol PanelCell() const { return FPanelCell; }

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  friend class TKelGridTestAccess;

  TCellArea FArea{-1, -1, -1, -1}, FSource{-1, -1, -1, -1};
  Integer FDirection = -1;
  Integer FOption = -1;
  std::vector<TSavedCell> FSaved;
  TObject* FPanel = nullptr;
  TRowCol FPanelCell{-1, -1};
};

}  // namespace kelbox
