// The text of a cell in one pointer: nil for the empty text, else a heap
// block holding the length followed by the UTF-16 code units (a short
// text's block comes from the small-block pools). A sheet holds
// many cells, and a full string object per cell would double the cost of a
// plain text cell.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TCellText {
 public:
  TCellText() = default;
  explicit TCellText(std::u16string_view s) { Set(s); }
  TCellText(const TCellText&) = delete;
  TCellText& operator=(const TCellText&) = delete;
  ~TCellText() { Free(); }

  bool Empty() const { return FBlock == nullptr; }
  size_t Length() const {
    if (!FBlock) return 0;
    uint32_t len;
    std::memcpy(&len, FBlock, sizeof len);
    return len;
  }
  std::u16string_view View() const {
    return FBlock ? std::u16string_view(Chars(), Length()) : std::u16string_view();
  }
  String Get() const { return String(View()); }
  operator String() const { return Get(); }

  void Set(std::u16string_view s) {
    if (s == View()) return;
    Free();
    if (s.empty()) return;
    // Texts above 4 GiB code units cannot occur in a cell (the stream format
    // stores a 32-bit byte length), so the length always fits.
    const size_t len = s.size();
    FBlock = static_cast<char*>(AllocateSmallBlock(sizeof(uint32_t) + len * sizeof(char16_t)));
    const uint32_t len32 = static_cast<uint32_t>(len);
    std::memcpy(FBlock, &len32, sizeof len32);
    std::memcpy(FBlock + sizeof(uint32_t), s.data(), len * sizeof(char16_t));
  }
  TCellText& operator=(std::u16string_view s) { Set(s); return *this; }
  void Clear() { Free(); }

  friend bool operator==(const TCellText& a, std::u16string_view b) { return a.View() == b; }

 private:
  const char16_t* Chars() const { return reinterpret_cast<const char16_t*>(FBlock + sizeof(uint32_t)); }
  void Free() {
    if (FBlock) ReleaseSmallBlock(FBlock, sizeof(uint32_t) + Length() * sizeof(char16_t));
    FBlock = nullptr;
  }
  char* FBlock = nullptr;
};

}  // namespace kelbox
