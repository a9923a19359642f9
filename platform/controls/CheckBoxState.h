// The three states of a check box, shared by the check tree view and the
// grid's check-box glyph.
#pragma once

#include <cstdint>

namespace kelbox {

enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };

}  // namespace kelbox
