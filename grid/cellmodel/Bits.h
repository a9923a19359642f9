// Flag-word and bit-array routines shared by the cell record and the cell
// attribute record, integer minimum and maximum, the tolerant hit test of
// lines and edges, and small helpers for owned objects and name data.
#pragma once

#include <cstdint>

#include "platform/rtl/Export.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// Bits of one 32-bit flag word; N is 0..31 (TestBit takes N mod 32).
KELBOX_API Cardinal SetBit(Cardinal Value, Integer N);
KELBOX_API Cardinal ClearBit(Cardinal Value, Integer N);
KELBOX_API Integer TestBit(Cardinal Value, Integer N);

// Bits of an array of 32-bit words: bit N lies in word N div 32 at
// position N mod 32. The caller's array must hold bit N (or Hi); negative
// bit numbers are ignored.
KELBOX_API Integer TestAndSetBit(uint32_t* Bits, Integer N);
KELBOX_API Integer TestBitInArray(const uint32_t* Bits, Integer N);
// Sets bits Lo..Hi inclusive; nothing when Hi < Lo.
KELBOX_API void SetBitRange(uint32_t* Bits, Integer Lo, Integer Hi);

inline Integer Min(Integer A, Integer B) { return A < B ? A : B; }
inline Integer Max(Integer A, Integer B) { return A > B ? A : B; }

// Whether Point lies in Rect grown by one pixel on every side (a rectangle
// of width or height 0, a line, first gets that dimension widened by one on
// both sides), so a click one pixel off a line still hits it.
KELBOX_API bool PtInInflatedRect(const TRect& Rect, const TPoint& Point);

// Clears the variable first, then frees the object it held.
template <typename T>
void FreeAndNilObj(T*& Obj) {
  T* held = Obj;
  Obj = nullptr;
  delete held;
}

// Free procedures of the grid's cell-name and column-name tables: each
// releases an entry's data block, allocated with NewNameData.
KELBOX_API void DisposeNameData(void* Data);
KELBOX_API void DisposeNameData2(void* Data);
// A data block for those tables that holds one object reference.
KELBOX_API void* NewNameData(void* Obj);
// The reference held by such a block.
KELBOX_API void* NameDataObject(const void* Data);

}  // namespace kelbox
