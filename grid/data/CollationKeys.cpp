#include "grid/data/CollationKeys.h"

#include <cstring>
#include <limits>
#include <memory>

#include <unicode/ucol.h>

namespace kelbox {

namespace {

struct TCloseCollator {
  void operator()(UCollator* C) const { ucol_close(C); }
};
using TCollator = std::unique_ptr<UCollator, TCloseCollator>;

// The collation the system's collator uses for a locale with letter case
// taken into account: canonically equivalent texts equal, tertiary
// strength, digits one by one, punctuation significant.
TCollator OpenCollator(const std::string& Locale) {
  UErrorCode status = U_ZERO_ERROR;
  TCollator c(ucol_open(Locale.c_str(), &status));
  if (U_FAILURE(status) || !c) return nullptr;
  ucol_setAttribute(c.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
  ucol_setAttribute(c.get(), UCOL_STRENGTH, UCOL_TERTIARY, &status);
  ucol_setAttribute(c.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
  ucol_setAttribute(c.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  if (U_FAILURE(status)) return nullptr;
  return c;
}

// The keys of Texts[Lo, Hi): their bytes appended to Bytes, the end of
// each (counted from the start of Bytes) to Ends.
void MakeKeys(UCollator* C, std::span<const std::u16string_view> Texts, size_t Lo, size_t Hi,
              TScratch<unsigned char>& Bytes, TScratch<size_t>& Ends) {
  static_assert(sizeof(UChar) == sizeof(char16_t));
  Ends.reserve(Hi - Lo);
  Bytes.resize(std::max<size_t>((Hi - Lo) * 32, 256));
  size_t used = 0;
  for (size_t i = Lo; i < Hi; ++i) {
    std::u16string_view t = Texts[i];
    // ICU takes at most INT32_MAX code units; no cell holds more.
    t = t.substr(0, std::min<size_t>(t.size(), std::numeric_limits<int32_t>::max()));
    const auto* chars = reinterpret_cast<const UChar*>(t.data());
    const auto length = static_cast<int32_t>(t.size());
    for (;;) {
      const size_t room = std::min<size_t>(Bytes.size() - used, std::numeric_limits<int32_t>::max());
      const int32_t need = ucol_getSortKey(C, chars, length, Bytes.data() + used, static_cast<int32_t>(room));
      if (need <= 0) {
        // No key could be made: an empty one, sorting first.
        if (Bytes.size() == used) Bytes.resize(used + 1);
        Bytes[used++] = 0;
        break;
      }
      if (static_cast<size_t>(need) <= room) {
        used += static_cast<size_t>(need);
        break;
      }
      Bytes.resize(std::max(Bytes.size() * 2, used + static_cast<size_t>(need)));
    }
    Ends.push_back(used);
  }
  Bytes.resize(used);
}

}  // namespace

bool MakeCollationKeys(std::span<const std::u16string_view> Texts, const std::string& Locale,
                       TScratch<unsigned char>& Bytes, TScratch<size_t>& Ends) {
  const size_t n = Texts.size(), parts = SortPartCount(n, 4096);
  // A collator of its own for every thread.
  std::vector<TCollator> collators;
  for (size_t p = 0; p < parts; ++p) {
    collators.push_back(OpenCollator(Locale));
    if (!collators.back()) return false;
  }
  std::vector<TScratch<unsigned char>> bytes(parts);
  std::vector<TScratch<size_t>> ends(parts);
  RunInParts(n, parts,
             [&](size_t p, size_t lo, size_t hi) { MakeKeys(collators[p].get(), Texts, lo, hi, bytes[p], ends[p]); });
  size_t total = 0;
  for (const TScratch<unsigned char>& b : bytes) total += b.size();
  Bytes.resize(total);
  Ends.resize(n);
  size_t at = 0, k = 0;
  for (size_t p = 0; p < parts; ++p) {
    if (!bytes[p].empty()) std::memcpy(Bytes.data() + at, bytes[p].data(), bytes[p].size());
    for (size_t e : ends[p]) Ends[k++] = at + e;
    at += bytes[p].size();
  }
  return true;
}

}  // namespace kelbox
