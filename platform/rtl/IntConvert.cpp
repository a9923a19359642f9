// Integers to text and back: decimal, and hexadecimal with "$" or "0x".
#include <limits>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Digits are peeled off from the low end, and the do loop makes zero come out as "0". The width
// only pads: it is capped at 32, and a longer number keeps all its digits, so 0x1234 with digits 2
// gives "1234".
String HexDigits(uint64_t v, int32_t digits) {
  static const char16_t kHex[] = u"0123456789ABCDEF";
  String r;
  do {
    r.insert(r.begin(), kHex[v & 15]);
    v >>= 4;
  } while (v != 0);
  if (digits > 32) digits = 32;
  if (static_cast<int32_t>(r.size()) < digits) r.insert(0, static_cast<size_t>(digits) - r.size(), u'0');
  return r;
}

// Leading blanks and a sign are allowed; decimal digits or "$"/"0x"/"x"
// followed by hex digits; nothing may follow. Hex may use the whole unsigned
// range of the target (so "$FFFFFFFF" is -1 for 32 bits); decimal may not
// leave the signed range.
bool ParseInt(const String& s, int bits, int64_t& out) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool neg = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) {
    neg = s[i] == u'-';
    ++i;
  }
  bool hex = false;
  if (i < n && s[i] == u'$') {
    hex = true;
    ++i;
  } else if (i < n && (s[i] == u'x' || s[i] == u'X')) {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  // Catches an empty or blank text, a lone sign and a bare prefix such as "$" or "0x".
  if (i >= n) return false;
  uint64_t v = 0;
  if (hex) {
    const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    for (; i < n; ++i) {
      Char c = s[i];
      unsigned d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else return false;
      // Tested before the shift, so no set bit is pushed out of the range. Leading zeros never
      // trip it, however many there are.
      if (v > (limit >> 4)) return false;
      v = (v << 4) | d;
    }
    if (bits == 32) {
      int32_t r = static_cast<int32_t>(static_cast<uint32_t>(v));
      // Negated in 64 bits, where it cannot overflow: "-$FFFFFFFF" gives 1, while "-$80000000"
      // gives 2147483648 and fails the range test below.
      out = neg ? -static_cast<int64_t>(r) : r;
      if (out > std::numeric_limits<int32_t>::max() || out < std::numeric_limits<int32_t>::min()) return false;
    } else {
      int64_t r = static_cast<int64_t>(v);
      // No wider type is at hand here, so the one value whose negation overflows is refused
      // beforehand.
      if (neg && r == std::numeric_limits<int64_t>::min()) return false;
      out = neg ? -r : r;
    }
    return true;
  }
  // The negative side reaches one further than the positive.
  const uint64_t maxMag = bits == 32 ? (neg ? 0x80000000ull : 0x7FFFFFFFull)
                                     : (neg ? 0x8000000000000000ull : 0x7FFFFFFFFFFFFFFFull);
  for (; i < n; ++i) {
    Char c = s[i];
    if (c < u'0' || c > u'9') return false;
    unsigned d = c - u'0';
    // Same as v * 10 + d > maxMag, but without overflow. For 32 bits and v = 214748364, a 7 passes
    // and an 8 fails, as (2147483647 - 8) / 10 is 214748363.
    if (v > (maxMag - d) / 10) return false;
    v = v * 10 + d;
  }
  out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

[[noreturn]] void NotAnInteger(const String& s) {
  throw EConvertError(u"'" + s + u"' is not a valid integer value");
}

}  // namespace

String IntToStr(int64_t v) {
  // Negating as unsigned also works for the lowest int64_t, which has no positive counterpart.
  uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  Char buf[24];
  int p = 24;
  do {
    buf[--p] = static_cast<Char>(u'0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  if (v < 0) buf[--p] = u'-';
  return String(buf + p, buf + 24);
}

String IntToHex(int64_t v, int32_t digits) { return HexDigits(static_cast<uint64_t>(v), digits); }

// Going through uint32_t avoids sign extension: -1 gives "FFFFFFFF", not sixteen digits.
String IntToHex(int32_t v, int32_t digits) { return HexDigits(static_cast<uint32_t>(v), digits); }

// On failure value keeps what it held, since parsing goes into a local.
bool TryStrToInt(const String& s, int32_t& value) {
  int64_t v;
  if (!ParseInt(s, 32, v)) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t StrToInt(const String& s) {
  int32_t v;
  if (!TryStrToInt(s, v)) NotAnInteger(s);
  return v;
}

// Text that is out of range gives def too, just like text that is no number.
int32_t StrToIntDef(const String& s, int32_t def) {
  int32_t v;
  return TryStrToInt(s, v) ? v : def;
}

bool TryStrToInt64(const String& s, int64_t& value) { return ParseInt(s, 64, value); }

int64_t StrToInt64(const String& s) {
  int64_t v;
  if (!TryStrToInt64(s, v)) NotAnInteger(s);
  return v;
}

int64_t StrToInt64Def(const String& s, int64_t def) {
  int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

}  // namespace kelbox
