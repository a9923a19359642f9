/*
 * Cuts a string into lines in one pass, gathering characters until a break stores them.
 */
#include "grid/core/TextLines.h"

namespace kelbox {

std::vector<String> SplitTextLines(const String& Text) {
  std::vector<String> lines;
  String cur;
  for (size_t i = 0; i < Text.size(); ++i) {
    const Char ch = Text[i];
    if (ch == u'\r' || ch == u'\n') {
      lines.push_back(cur);
      cur.clear();
      if (ch == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n') ++i;
    } else {
      cur += ch;
    }
  }
  // Empty text gives no lines, but "a\n\nb" keeps its empty middle one.
  if (!cur.empty()) lines.push_back(cur);
  return lines;
}

}  // namespace kelbox
