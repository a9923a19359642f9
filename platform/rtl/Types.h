// Basic types shared by every layer: integer widths, strings, geometry,
// Currency and the root object class.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kelbox {

using Integer = int32_t;
using LongInt = int32_t;
using Cardinal = uint32_t;
using LongWord = uint32_t;
using DWORD = uint32_t;
using Word = uint16_t;
using SmallInt = int16_t;
using Byte = uint8_t;
using ShortInt = int8_t;
using Int64 = int64_t;
using UInt64 = uint64_t;
using Boolean = bool;

using WideChar = char16_t;
using Char = char16_t;
using AnsiChar = char;

// UTF-16, as the stored files keep their texts.
using String = std::u16string;
using WideString = std::u16string;
using UnicodeString = std::u16string;
// Bytes in the process ANSI code page (936 unless changed).
using AnsiString = std::string;

// Days since 1899-12-30; the fraction is the time of day.
using TDateTime = double;

// The int32_t nearest to v: sums and differences of coordinates saturate at
// the ends of the range instead of wrapping round to the other side.
constexpr int32_t SaturateInt32(int64_t v) {
  return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

// Fixed-point money: an int64 scaled by 10,000.
struct KELBOX_API Currency {
  int64_t Raw = 0;
  constexpr Currency() = default;
  static constexpr Currency FromRaw(int64_t raw) { Currency c; c.Raw = raw; return c; }
  // Rounds to the nearest ten-thousandth, halves to even.
  static Currency FromDouble(double v);
  double ToDouble() const { return static_cast<double>(Raw) / 10000.0; }
  friend constexpr bool operator==(Currency a, Currency b) { return a.Raw == b.Raw; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.Raw <=> b.Raw; }
};

struct KELBOX_API TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct KELBOX_API TSize {
  int32_t cx = 0;
  int32_t cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// [Left, Right) x [Top, Bottom)
struct KELBOX_API TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  constexpr int32_t Width() const { return SaturateInt32(int64_t(Right) - Left); }
  constexpr int32_t Height() const { return SaturateInt32(int64_t(Bottom) - Top); }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int32_t x, int32_t y) { return TPoint{x, y}; }
constexpr TRect Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; }
constexpr TRect Bounds(int32_t l, int32_t t, int32_t w, int32_t h) {
  return TRect{l, t, SaturateInt32(int64_t(l) + w), SaturateInt32(int64_t(t) + h)};
}

class KELBOX_API TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

// UTF-8 only at the boundary to Qt and file names.
KELBOX_API String Utf8ToString(std::string_view utf8);
KELBOX_API std::string StringToUtf8(const String& s);

}  // namespace kelbox
