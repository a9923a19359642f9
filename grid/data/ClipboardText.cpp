// Quoting and reading of tabular clipboard text.
#include "grid/data/ClipboardText.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/LargeBuffers.h"

namespace kelbox {

namespace {

// The tab text holds each text as it is, unless a reader (this grid's paste,
// a spreadsheet's) would take it apart: a TAB or line break inside it would
// end the cell there, and a quote at its start would be read as quoting.
// Such a text goes between quotes, each quote in it doubled.
bool NeedsQuotes(std::u16string_view Field) {
  if (!Field.empty() && Field.front() == u'"') return true;
  return Field.find_first_of(u"\t\r\n") != std::u16string_view::npos;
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

void TBlockTextWriter::TOut::Reserve(size_t N) {
  const size_t used = FAt ? static_cast<size_t>(FAt - reinterpret_cast<char16_t*>(FText.data())) : 0;
  const size_t size = std::max(used + N, used + used / 2);
  // Growing keeps what was written; the new characters are written before
  // they are read.
  FText.resize(static_cast<qsizetype>(size));
  auto* begin = reinterpret_cast<char16_t*>(FText.data());
  AdviseHugePages(begin, size * sizeof(char16_t));
  FAt = begin + used;
  FEnd = begin + size;
}

QString TBlockTextWriter::TOut::Take() {
  if (FAt) FText.resize(static_cast<qsizetype>(FAt - reinterpret_cast<char16_t*>(FText.data())));
  FAt = FEnd = nullptr;
  return std::move(FText);
}

TBlockTextWriter::TBlockTextWriter(size_t Cells) {
  FTab.Reserve(Cells * 8 + 16);
  FCsv.Reserve(Cells * 10 + 16);
}

void TBlockTextWriter::Field(std::u16string_view Text, bool FirstInLine) {
  size_t quotes = 0;
  bool special = !Text.empty() && Text.front() == u'"';
  for (char16_t ch : Text) {
    if (ch == u'"') ++quotes;
    else if (ch == u'\t' || ch == u'\r' || ch == u'\n') special = true;
  }
  const size_t n = Text.size();
  // Between quotes, each quote doubled.
  auto quoted = [&](TOut& Out, char16_t Separator) {
    char16_t* p = Out.Room(n + quotes + 3);
    if (!FirstInLine) *p++ = Separator;
    *p++ = u'"';
    if (quotes == 0) {
      if (n) std::memcpy(p, Text.data(), n * sizeof(char16_t));
      p += n;
    } else {
      for (char16_t ch : Text) {
        if (ch == u'"') *p++ = u'"';
        *p++ = ch;
      }
    }
    *p++ = u'"';
    Out.Advance(p);
  };
  quoted(FCsv, u',');
  if (special) {
    quoted(FTab, u'\t');
    return;
  }
  char16_t* p = FTab.Room(n + 1);
  if (!FirstInLine) *p++ = u'\t';
  if (n) std::memcpy(p, Text.data(), n * sizeof(char16_t));
  FTab.Advance(p + n);
}

void TBlockTextWriter::EndLine() {
  for (TOut* out : {&FTab, &FCsv}) {
    char16_t* p = out->Room(2);
    *p++ = u'\r';
    *p++ = u'\n';
    out->Advance(p);
  }
}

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
