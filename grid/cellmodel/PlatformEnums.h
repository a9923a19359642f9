// Framework enumerations the cell model stores in its records: text
// alignment, pen and brush styles, cursors and edit-control letter case.
//
// STAND-IN for the alignment, cursor and letter-case types: they belong to
// the control layer, which does not declare them yet. When it does, delete
// them here and include its header instead; the ordinals must stay as they
// are (records store them).
#pragma once

#include <cstdint>

#include "platform/graphics/Brush.h"
#include "platform/graphics/Pen.h"

namespace kelbox {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

enum TEditCharCase : uint8_t { ecNormal, ecUpperCase, ecLowerCase };

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;

}  // namespace kelbox
