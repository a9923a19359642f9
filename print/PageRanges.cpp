/*
 * Parses a page-range text into intervals and answers questions about them without listing pages.
 * The constructor drops the spaces, splits at commas and throws on the first piece it cannot read.
 * Intervals are kept as written, even reversed or overlapping ones; Clamped fits them to a real
 * page count, and SelectsAny builds on its result.
 */
#include "print/PageRanges.h"

#include <algorithm>
#include <limits>

#include "platform/rtl/Exceptions.h"

namespace kelbox {

namespace {

constexpr Integer kLastPossible = std::numeric_limits<Integer>::max();

[[noreturn]] void Malformed(const String& Text, const String& Piece) {
  throw EConvertError(u"The page range \"" + Text + u"\" does not read: \"" + Piece +
                      u"\" is not a page number or a range of pages such as 5-12");
}

// A page number of digits only; false for anything else or a number past
// what a page count can reach.
bool ReadNumber(const String& Piece, Integer& Value) {
  if (Piece.empty()) return false;
  int64_t v = 0;
  for (Char c : Piece) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
    // Checked after each digit, so v is still small before the next multiplication and cannot
    // overflow 64 bits, however long the piece.
    if (v > kLastPossible) return false;
  }
  Value = static_cast<Integer>(v);
  return true;
}

}  // namespace

TPageRanges::TPageRanges(const String& Text) {
  String s;
  for (Char c : Text)
    if (c != u' ') s.push_back(c);
  if (s.empty()) return;
  FAll = false;
  size_t start = 0;
  // The <= lets a trailing comma yield one last empty piece, so "1," is refused like "1,,2".
  while (start <= s.size()) {
    size_t end = s.find(u',', start);
    if (end == String::npos) end = s.size();
    const String piece = s.substr(start, end - start);
    TItem item;
    // Only the first dash splits: "1-2-3" leaves "2-3" as the end, which does not read, and "-5"
    // has an empty start.
    const size_t dash = piece.find(u'-');
    if (dash == String::npos) {
      if (!ReadNumber(piece, item.From)) Malformed(Text, piece);
      item.To = item.From;
    } else {
      item.Range = true;
      const String to = piece.substr(dash + 1);
      if (!ReadNumber(piece.substr(0, dash), item.From)) Malformed(Text, piece);
      if (to.empty()) {
        item.OpenEnd = true;
        item.To = kLastPossible;
      } else if (!ReadNumber(to, item.To)) {
        Malformed(Text, piece);
      }
    }
    FItems.push_back(item);
    start = end + 1;
  }
}

Boolean TPageRanges::Contains(Integer Page) const {
  if (FAll) return true;
  return std::any_of(FItems.begin(), FItems.end(), [Page](const TItem& i) { return Page >= i.From && Page <= i.To; });
}

std::vector<std::pair<Integer, Integer>> TPageRanges::Clamped(Integer PageCount) const {
  std::vector<std::pair<Integer, Integer>> out;
  if (FAll) {
    if (PageCount >= 1) out.emplace_back(1, PageCount);
    return out;
  }
  // Overlapping items are not merged: "1-3,2" gives both 1..3 and 2..2.
  for (const TItem& i : FItems) {
    const Integer from = std::max(i.From, 1);
    const Integer to = std::min(i.To, PageCount);
    if (from <= to) out.emplace_back(from, to);
  }
  return out;
}

Boolean TPageRanges::SelectsAny(Integer PageCount, Integer Parity) const {
  for (const auto& [from, to] : Clamped(PageCount)) {
    // Two pages in a row hold one of each parity.
    if (Parity == 0 || from < to) return true;
    // Here from equals to, so one page decides: page 4 with Parity 2 compares false with false and
    // matches.
    if ((from % 2 == 1) == (Parity == 1)) return true;
  }
  return false;
}

}  // namespace kelbox
