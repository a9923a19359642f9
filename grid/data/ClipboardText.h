// The text forms of a copied block and the reading of tabular text that
// other programs (or this grid) put on the clipboard.
#pragma once

#include <QString>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

namespace kelbox {

// A field of tab-separated text: as it is, or in double quotes with every
// quote doubled when it holds a TAB, CR, LF or a double quote, as
// spreadsheets write it, so that the text reads back into the same cells.
void AppendTabField(String& Out, const String& Field);
// A CSV field: always in double quotes, every quote inside doubled.
void AppendCsvField(String& Out, const String& Field);

// The tab-separated and the CSV text of a block, quoted as above, built in
// one pass over its fields straight into the strings that go to the
// clipboard. Lines end in CR LF; fields are separated by TAB and comma.
class TBlockTextWriter {
 public:
  // Cells: how many fields to make room for at first.
  explicit TBlockTextWriter(size_t Cells);
  void Field(std::u16string_view Text, bool FirstInLine);
  void EndLine();
  QString TakeTab() { return FTab.Take(); }
  QString TakeCsv() { return FCsv.Take(); }

 private:
  // A string written through a pointer into its own memory, grown as
  // needed; Take cuts it to what was written.
  class TOut {
   public:
    void Reserve(size_t N);
    char16_t* Room(size_t N) {
      if (static_cast<size_t>(FEnd - FAt) < N) Reserve(N);
      return FAt;
    }
    void Advance(char16_t* To) { FAt = To; }
    QString Take();

   private:
    QString FText;
    char16_t* FAt = nullptr;
    char16_t* FEnd = nullptr;
  };
  TOut FTab, FCsv;
};

// Tabular text as lines of fields. Outside quotes a line ends at CR LF, LF
// or a lone CR and a field at TAB. A double quote is special only at the
// start of a field: the field then runs to the closing quote, "" inside
// standing for one quote, and what follows the closing quote up to the TAB
// or line end is kept as it is; elsewhere a quote is an ordinary character.
// The line end after the last line and a TAB at the end of a line give no
// empty last line or field.
using TTabularText = std::vector<std::vector<String>>;
TTabularText ParseTabularText(const String& Text);
// Whether pasting the text fills a table rather than one cell: it holds a
// TAB or a line end.
bool IsTabularText(const String& Text);

}  // namespace kelbox
