/*
 * Decides which encoding stored text bytes are in and converts them to UTF-16, and writes UTF-16LE
 * bytes. DecodeText trusts a BOM first and strips it, then asks IsValidUtf8, and falls back to the
 * ANSI code page. The functions share no state.
 */
#include "platform/rtl/TextCodec.h"

#include "platform/rtl/SysUtils.h"

namespace kelbox {

bool IsValidUtf8(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size(), i = 0;
  while (i < n) {
    unsigned c = p[i];
    if (c < 0x80) { ++i; continue; }
    size_t len = 0;
    uint32_t cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
    else return false;
    // Keeps the continuation loop inside the buffer; a sequence cut off at the end is invalid.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    // The minimum per length rejects overlong forms: C0 80 decodes to 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

String DecodeUtf16LE(const char* data, size_t size) {
  String s;
  s.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2)
    s.push_back(static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                      (static_cast<unsigned char>(data[i + 1]) << 8)));
  return s;
}

std::string EncodeUtf16LE(const String& s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char16_t c : s) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

String DecodeText(const std::string& bytes) {
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return Utf8ToString(std::string_view(bytes).substr(3));
  if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
    return DecodeUtf16LE(bytes.data() + 2, bytes.size() - 2);
  // Must precede the ANSI fallback, which has no validity check. Plain ASCII also leaves here.
  if (IsValidUtf8(bytes)) return Utf8ToString(bytes);
  return AnsiToString(bytes);
}

}  // namespace kelbox
