// Remembered text sizes (see KelGridTextMeasure.h).
#include "grid/core/KelGridTextMeasure.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/SeenOnce.h"
#include "platform/graphics/TextTable.h"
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

// Both carry their hash, worked out once: a key is hashed for the look-up
// and for noting it.
struct TMeasureKey {
  TMeasureFont Font;
  String Text;
  size_t Hash;
};

// A key to look up with: the text is not copied for a size already known.
struct TMeasureProbe {
  const TMeasureFont& Font;
  std::u16string_view Text;
  size_t Hash;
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

size_t HashKey(const TMeasureFont& Font, std::u16string_view Text) {
  return HashFont(Font) ^ (std::hash<std::u16string_view>()(Text) * 31);
}

struct TMeasureHash {
  using is_transparent = void;
  size_t operator()(const TMeasureKey& K) const { return K.Hash; }
  size_t operator()(const TMeasureProbe& K) const { return K.Hash; }
};

struct TMeasureEqual {
  using is_transparent = void;
  static bool Same(const TMeasureFont& AF, std::u16string_view AT, const TMeasureFont& BF, std::u16string_view BT) {
    return AT == BT && AF == BF;
  }
  bool operator()(const TMeasureKey& A, const TMeasureKey& B) const { return Same(A.Font, A.Text, B.Font, B.Text); }
  bool operator()(const TMeasureProbe& A, const TMeasureKey& B) const { return Same(A.Font, A.Text, B.Font, B.Text); }
  bool operator()(const TMeasureKey& A, const TMeasureProbe& B) const { return Same(A.Font, A.Text, B.Font, B.Text); }
};

// Enough for several full windows of distinct texts; when it is full it is
// emptied and fills again with what is painted next.
constexpr size_t kMaxEntries = 16384;

using TSizes = std::unordered_map<TMeasureKey, TSize, TMeasureHash, TMeasureEqual>;

TSizes& Sizes() {
  thread_local TSizes sizes;
  return sizes;
}

// The texts measured once, not remembered yet: a cell whose value keeps
// changing measures each value once.
gdi::TSeenOnce& Seen() {
  thread_local gdi::TSeenOnce seen;
  return seen;
}

}  // namespace

TSize MeasureText(TCanvas* Canvas, const String& Text) {
  TSize size{0, 0};
  if (Canvas == nullptr) return size;
  Canvas->RequiredState(csHandleValid | csFontValid);
  const HDC dc = Canvas->GetHandle();
  // A number whose characters are all in its font's table measures for
  // less than finding its remembered size; a value that keeps changing
  // would only fill the memory.
  if (Win32PlatformIsUnicode && GetTableTextExtent(dc, Text.data(), static_cast<int>(Text.size()), &size)) return size;
  TMeasureFont font;
  if (GetObject(GetCurrentObject(dc, OBJ_FONT), sizeof font.Font, &font.Font) == 0) {
    // No font object to name it by: measure without remembering.
    CountTextCharsLaidOut(Text.size());
    GetTextExtentPoint32(dc, Text.data(), static_cast<int>(Text.size()), &size);
    return size;
  }
  font.MapMode = GetMapMode(dc);
  GetWindowExtEx(dc, &font.WindowExt);
  GetViewportExtEx(dc, &font.ViewportExt);
  font.Unicode = Win32PlatformIsUnicode;
  auto& sizes = Sizes();
  const size_t hash = HashKey(font, Text);
  if (auto it = sizes.find(TMeasureProbe{font, Text, hash}); it != sizes.end()) return it->second;
  // As the canvas text routines measure: through the ANSI code page on a
  // platform without Unicode.
  const String shown = font.Unicode ? Text : AnsiToString(StringToAnsi(Text));
  CountTextCharsLaidOut(shown.size());
  GetTextExtentPoint32(dc, shown.data(), static_cast<int>(shown.size()), &size);
  if (!Seen().SeenBefore(hash)) return size;
  if (sizes.size() >= kMaxEntries) sizes.clear();
  sizes.emplace(TMeasureKey{font, Text, hash}, size);
  return size;
}

void ForgetTextMeasures() {
  Sizes().clear();
  Seen().Clear();
}

size_t TextMeasureCount() { return Sizes().size(); }

size_t TextMeasureBytes() {
  const auto& sizes = Sizes();
  size_t bytes = sizes.bucket_count() * sizeof(void*) + gdi::TSeenOnce::Bytes();
  for (const auto& [key, size] : sizes) {
    // A node: the pair, the cached hash and the link, and the text's heap
    // block beyond the short-string room.
    bytes += sizeof(key) + sizeof(size) + 2 * sizeof(void*);
    if (key.Text.capacity() > 7) bytes += (key.Text.capacity() + 1) * sizeof(char16_t);
  }
  return bytes;
}

}  // namespace kelbox::paint
