// Handle types of the drawing layer. A handle is an opaque key into the
// layer's object tables: it is never dereferenced, so a deleted or made-up
// handle is looked up, found missing and refused.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kelbox {

struct KELBOX_API HGDIOBJ__ {};
struct KELBOX_API HFONT__ : HGDIOBJ__ {};
struct KELBOX_API HPEN__ : HGDIOBJ__ {};
struct KELBOX_API HBRUSH__ : HGDIOBJ__ {};
struct KELBOX_API HBITMAP__ : HGDIOBJ__ {};
struct KELBOX_API HRGN__ : HGDIOBJ__ {};
struct KELBOX_API HPALETTE__ : HGDIOBJ__ {};
struct KELBOX_API HDC__ {};

using HGDIOBJ = HGDIOBJ__*;
using HFONT = HFONT__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HBITMAP = HBITMAP__*;
using HRGN = HRGN__*;
using HPALETTE = HPALETTE__*;
using HDC = HDC__*;

using BOOL = int32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BYTE = uint8_t;

// Rounds n*num/den to the nearest integer (halves away from zero);
// -1 when den is 0, as callers of the platform expect.
constexpr int32_t MulDiv(int32_t n, int32_t num, int32_t den) {
  if (den == 0) return -1;
  int64_t p = static_cast<int64_t>(n) * num;
  bool neg = (p < 0) != (den < 0);
  int64_t ap = p < 0 ? -p : p;
  int64_t ad = den < 0 ? -static_cast<int64_t>(den) : den;
  int64_t q = (ap + ad / 2) / ad;
  if (q > INT32_MAX) return -1;
  return static_cast<int32_t>(neg ? -q : q);
}

// Character sets of a font.
enum : uint8_t {
  ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, SYMBOL_CHARSET = 2, SHIFTJIS_CHARSET = 128,
  HANGEUL_CHARSET = 129, GB2312_CHARSET = 134, CHINESEBIG5_CHARSET = 136, OEM_CHARSET = 255,
};

}  // namespace kelbox
