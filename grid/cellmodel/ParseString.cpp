/*
 * Cuts a text at each delimiter into a list it empties first: "a,,b," gives "a", "" and "b", as
 * nothing is added after a final delimiter.
 */
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelStrings.h"

namespace kelbox {

void ParseString(const String& Text, const String& Delimiter, TKelStrings* List) {
  List->Clear();
  if (Delimiter.empty()) {
    if (!Text.empty()) List->Add(Text);
    return;
  }
  size_t from = 0;
  for (size_t at = Text.find(Delimiter); at != String::npos; at = Text.find(Delimiter, from)) {
    List->Add(Text.substr(from, at - from));
    from = at + Delimiter.size();
  }
  if (from < Text.size()) List->Add(Text.substr(from));
}

}  // namespace kelbox
