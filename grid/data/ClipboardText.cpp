// Quoting and reading of tabular clipboard text.
#include "grid/data/ClipboardText.h"

namespace kelbox {

namespace {

bool NeedsQuotes(const String& Field) {
  for (char16_t ch : Field)
    if (ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'"') return true;
  return false;
}

void AppendQuoted(String& Out, const String& Field) {
  Out += u'"';
  for (char16_t ch : Field) {
    if (ch == u'"') Out += u'"';
    Out += ch;
  }
  Out += u'"';
}

}  // namespace

void AppendTabField(String& Out, const String& Field) {
  if (NeedsQuotes(Field)) AppendQuoted(Out, Field);
  else Out += Field;
}

void AppendCsvField(String& Out, const String& Field) { AppendQuoted(Out, Field); }

bool IsTabularText(const String& Text) { return Text.find_first_of(u"\t\r\n") != String::npos; }

TTabularText ParseTabularText(const String& Text) {
  TTabularText lines;
  std::vector<String> line;
  String field;
  // open: a field exists that the line end must keep (something was read
  // for it, or a TAB inside the line announced it); begun: a character of
  // it was read, so a quote is no longer special.
  bool open = false, begun = false;
  const size_t n = Text.size();
  size_t i = 0;
  auto endField = [&] {
    line.push_back(std::move(field));
    field.clear();
    open = begun = false;
  };
  auto endLine = [&] {
    if (open) endField();
    lines.push_back(std::move(line));
    line.clear();
  };
  while (i < n) {
    const char16_t ch = Text[i];
    if (ch == u'"' && !begun) {
      // A quoted field: up to the quote that is not doubled (or the end).
      open = begun = true;
      ++i;
      while (i < n) {
        if (Text[i] == u'"') {
          if (i + 1 < n && Text[i + 1] == u'"') {
            field += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += Text[i++];
      }
      continue;
    }
    if (ch == u'\t') {
      endField();
      ++i;
      // A TAB that ends the line (or the text) leaves no empty field.
      open = i < n && Text[i] != u'\r' && Text[i] != u'\n';
      continue;
    }
    if (ch == u'\r' || ch == u'\n') {
      i += (ch == u'\r' && i + 1 < n && Text[i + 1] == u'\n') ? 2 : 1;
      endLine();
      continue;
    }
    field += ch;
    open = begun = true;
    ++i;
  }
  if (open || !line.empty()) endLine();
  return lines;
}

}  // namespace kelbox
