// Remembered text sizes (see KelGridTextMeasure.h).
#include "grid/core/KelGridTextMeasure.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/TextDraw.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::paint {

namespace {

// Everything besides the text that the measured size depends on.
struct TMeasureFont {
  LOGFONT Font;
  int MapMode = 0;
  TSize WindowExt{}, ViewportExt{};
  bool Unicode = true;
  bool operator==(const TMeasureFont& O) const {
    return std::memcmp(&Font, &O.Font, sizeof Font) == 0 && MapMode == O.MapMode && WindowExt == O.WindowExt &&
           ViewportExt == O.ViewportExt && Unicode == O.Unicode;
  }
};

struct TMeasureKey {
  TMeasureFont Font;
  String Text;
  bool operator==(const TMeasureKey& O) const { return Text == O.Text && Font == O.Font; }
};

size_t HashFont(const TMeasureFont& F) {
  size_t h = std::hash<std::u16string_view>()(std::u16string_view(F.Font.lfFaceName));
  auto mix = [&h](long long v) { h ^= std::hash<long long>()(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
  mix(F.Font.lfHeight);
  mix(F.Font.lfWidth);
  mix(F.Font.lfEscapement);
  mix(F.Font.lfWeight);
  mix((F.Font.lfItalic << 24) | (F.Font.lfUnderline << 16) | (F.Font.lfStrikeOut << 8) | F.Font.lfCharSet);
  mix(F.MapMode);
  mix((static_cast<long long>(F.WindowExt.cx) << 32) ^ F.WindowExt.cy);
  mix((static_cast<long long>(F.ViewportExt.cx) << 32) ^ F.ViewportExt.cy);
  mix(F.Unicode);
  return h;
}

struct TMeasureHash {
  size_t operator()(const TMeasureKey& K) const {
    return HashFont(K.Font) ^ (std::hash<std::u16string_view>()(K.Text) * 31);
  }
};

// Enough for several full windows of distinct texts; when it is full it is
// emptied and fills again with what is painted next.
constexpr size_t kMaxEntries = 16384;

std::unordered_map<TMeasureKey, TSize, TMeasureHash>& Sizes() {
  thread_local std::unordered_map<TMeasureKey, TSize, TMeasureHash> sizes;
  return sizes;
}

}  // namespace

TSize MeasureText(TCanvas* Canvas, const String& Text) {
  TSize size{0, 0};
  if (Canvas == nullptr) return size;
  Canvas->RequiredState(csHandleValid | csFontValid);
  const HDC dc = Canvas->GetHandle();
  TMeasureKey key;
  if (GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof key.Font.Font, &key.Font.Font) == 0) {
    // No font object to name it by: measure without remembering.
    CountTextCharsLaidOut(Text.size());
    GetTextExtentPoint32(dc, Text.data(), static_cast<int>(Text.size()), &size);
    return size;
  }
  key.Font.MapMode = GetMapMode(dc);
  GetWindowExtEx(dc, &key.Font.WindowExt);
  GetViewportExtEx(dc, &key.Font.ViewportExt);
  key.Font.Unicode = Win32PlatformIsUnicode;
  key.Text = Text;
  auto& sizes = Sizes();
  if (auto it = sizes.find(key); it != sizes.end()) return it->second;
  // As the canvas text routines measure: through the ANSI code page on a
  // platform without Unicode.
  const String shown = key.Font.Unicode ? Text : AnsiToString(StringToAnsi(Text));
  CountTextCharsLaidOut(shown.size());
  GetTextExtentPoint32(dc, shown.data(), static_cast<int>(shown.size()), &size);
  if (sizes.size() >= kMaxEntries) sizes.clear();
  sizes.emplace(std::move(key), size);
  return size;
}

void ForgetTextMeasures() { Sizes().clear(); }

size_t TextMeasureCount() { return Sizes().size(); }

size_t TextMeasureBytes() {
  const auto& sizes = Sizes();
  size_t bytes = sizes.bucket_count() * sizeof(void*);
  for (const auto& [key, size] : sizes) {
    // A node: the pair, the cached hash and the link, and the text's heap
    // block beyond the short-string room.
    bytes += sizeof(key) + sizeof(size) + 2 * sizeof(void*);
    if (key.Text.capacity() > 7) bytes += (key.Text.capacity() + 1) * sizeof(char16_t);
  }
  return bytes;
}

}  // namespace kelbox::paint
