// Text helpers of the filter dialogs.
#include "dialogs/FilterText.h"

namespace kelbox {

// Cuts a separated text into list items by 1-based positions: SplitText steps from one PosFrom hit
// to the next until it gets 0, which also ends the walk once the offset has passed the text's end.
Integer PosFrom(const String& Sub, const String& S, Integer Offset) {
  if (Sub.empty() || S.empty() || Offset < 1 || static_cast<size_t>(Offset) > S.size()) return 0;
  const size_t at = S.find(Sub, static_cast<size_t>(Offset - 1));
  return at == String::npos ? 0 : static_cast<Integer>(at + 1);
}

// "a;;b;" gives "a", "" and "b": after the last separator start is 6, past the length of 5, so no
// further part is added. An empty separator is never found and yields the whole text as one item;
// an empty text yields none.
void SplitText(const String& Text, const String& Separator, TStrings* Items) {
  Items->Clear();
  Integer start = 1;
  Integer p = PosFrom(Separator, Text, 1);
  while (p > 0) {
    Items->Add(Text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(p - start)));
    start = p + static_cast<Integer>(Separator.size());
    p = PosFrom(Separator, Text, start);
  }
  if (static_cast<Integer>(Text.size()) >= start) Items->Add(Text.substr(static_cast<size_t>(start - 1)));
}

}  // namespace kelbox
