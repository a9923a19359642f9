// A text file of comma-separated values read into a TBook as a spreadsheet
// reads it: the encoding from its byte-order mark or its bytes, the
// separator from its first records, unless the caller names them. A field
// that starts with a quote is quoted when a closing quote ends it (a
// doubled quote inside stands for one, line breaks inside stay as line
// feeds, blanks after it are kept); a quote anywhere else, or one that does not close
// its field, is part of a field read as it stands, up to the next
// separator or line end.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "grid/data/GridImportBook.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

[[noreturn]] void CsvFault(int64_t Line, const std::u16string& Why) {
  throw EImportError(u"The text file cannot be read at line " + Utf8ToString(std::to_string(Line)) + u": " + Why +
                     u".");
}

// The 1-based line of the byte at At of Text.
int64_t LineAt(std::string_view Text, size_t At) {
  int64_t line = 1;
  for (size_t i = 0; i < At && i < Text.size(); ++i)
    if (Text[i] == '\n' || (Text[i] == '\r' && (i + 1 >= Text.size() || Text[i + 1] != '\n'))) ++line;
  return line;
}

// The length of the well-formed UTF-8 character at At, or 0.
size_t Utf8Length(std::string_view T, size_t At) {
  const auto c = static_cast<unsigned char>(T[At]);
  if (c < 0x80) return 1;
  size_t extra = 0;
  uint32_t code = 0;
  if (c >= 0xC2 && c <= 0xDF) extra = 1, code = c & 0x1Fu;
  else if (c >= 0xE0 && c <= 0xEF) extra = 2, code = c & 0x0Fu;
  else if (c >= 0xF0 && c <= 0xF4) extra = 3, code = c & 0x07u;
  else return 0;
  if (At + extra >= T.size()) return 0;
  for (size_t k = 1; k <= extra; ++k) {
    const auto b = static_cast<unsigned char>(T[At + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = code << 6 | (b & 0x3Fu);
  }
  if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
      (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  return extra + 1;
}

bool ValidUtf8(std::string_view T, size_t* Bad = nullptr) {
  for (size_t i = 0; i < T.size();) {
    if (static_cast<unsigned char>(T[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t n = Utf8Length(T, i);
    if (n == 0) {
      if (Bad) *Bad = i;
      return false;
    }
    i += n;
  }
  return true;
}

// UTF-16 text (after its mark) as UTF-8; a lone surrogate or an odd byte
// at the end fails, naming its line.
std::string FromUtf16(std::string_view B, bool BigEndian) {
  std::string out;
  out.reserve(B.size());
  int64_t line = 1;
  const auto unit = [&](size_t At) {
    const auto a = static_cast<unsigned char>(B[At]), b = static_cast<unsigned char>(B[At + 1]);
    return static_cast<uint32_t>(BigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  for (size_t i = 0; i < B.size(); i += 2) {
    if (i + 1 >= B.size()) CsvFault(line, u"the file ends inside a UTF-16 character");
    uint32_t code = unit(i);
    if (code >= 0xD800 && code <= 0xDBFF) {
      if (i + 3 >= B.size()) CsvFault(line, u"a UTF-16 character has only its first half");
      const uint32_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) CsvFault(line, u"a UTF-16 character has only its first half");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      CsvFault(line, u"a UTF-16 character has only its second half");
    }
    if (code == '\n') ++line;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// Bytes of an ASCII text written as UTF-16 without a mark: most odd (or
// even) bytes of the first ones are zero.
TCsvEncoding GuessUtf16(std::string_view B) {
  const size_t n = std::min<size_t>(B.size() & ~size_t{1}, 512);
  if (n < 4) return ceDetect;
  size_t zeroEven = 0, zeroOdd = 0;
  for (size_t i = 0; i < n; i += 2) {
    zeroEven += B[i] == '\0';
    zeroOdd += B[i + 1] == '\0';
  }
  if (zeroOdd * 4 >= n * 3 / 2 && zeroEven == 0) return ceUtf16LE;
  if (zeroEven * 4 >= n * 3 / 2 && zeroOdd == 0) return ceUtf16BE;
  return ceDetect;
}

// The name iconv knows an encoding by: a code page number ("1252",
// "936") as its code page, any other name as it is.
std::string CharsetOf(const String& Name) {
  const std::string name = StringToUtf8(Trim(Name));
  if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return name;
  if (name == "65001") return "UTF-8";
  if (name == "1200") return "UTF-16LE";
  if (name == "1201") return "UTF-16BE";
  if (name == "54936") return "GB18030";
  if (name == "20127") return "ASCII";
  if (name == "28591") return "ISO-8859-1";
  return "CP" + name;
}

// The encoding of the user's locale (the code set of LC_ALL, LC_CTYPE or
// LANG, the first one set); empty when it names none.
std::string LocaleCharset() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    std::string locale = value;
    if (const size_t at = locale.find('@'); at != std::string::npos) locale.resize(at);
    const size_t dot = locale.find('.');
    return dot == std::string::npos ? std::string() : locale.substr(dot + 1);
  }
  return {};
}

// B in the encoding Charset as UTF-8. A byte sequence that is no character
// of it fails, naming its line: nothing is replaced.
std::string FromCharset(std::string_view B, const std::string& Charset) {
  const iconv_t cd = iconv_open("UTF-8", Charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw EImportError(u"The text file's encoding \"" + Utf8ToString(Charset) + u"\" is not one this system knows.");
  struct TClose {
    iconv_t C;
    ~TClose() { iconv_close(C); }
  } close{cd};
  std::string out(B.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(B.data());
  size_t inLeft = B.size();
  char* to = out.data();
  size_t toLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const size_t used = static_cast<size_t>(to - out.data());
      out.resize(out.size() * 2);
      to = out.data() + used;
      toLeft = out.size() - used;
      continue;
    }
    CsvFault(LineAt(B, static_cast<size_t>(in - B.data())),
             u"it holds bytes that are no character of " + Utf8ToString(Charset));
  }
  out.resize(static_cast<size_t>(to - out.data()));
  return out;
}

// The text as UTF-8, in the encoding named (CodePage), the one given or
// the one its bytes show.
std::string DecodeCsv(std::string_view B, TCsvEncoding Encoding, const String& CodePage) {
  if (const std::string named = CharsetOf(CodePage); !named.empty()) {
    // A mark of the encoding named is no text.
    if (named == "UTF-8" && B.starts_with("\xEF\xBB\xBF")) B.remove_prefix(3);
    return FromCharset(B, named);
  }
  if (Encoding == ceDetect) {
    if (B.starts_with("\xEF\xBB\xBF")) Encoding = ceUtf8;
    else if (B.starts_with("\xFF\xFE")) Encoding = ceUtf16LE;
    else if (B.starts_with("\xFE\xFF")) Encoding = ceUtf16BE;
    else if (const TCsvEncoding wide = GuessUtf16(B); wide != ceDetect) Encoding = wide;
    else if (ValidUtf8(B)) Encoding = ceUtf8;
    else if (const std::string locale = LocaleCharset(); !locale.empty()) return FromCharset(B, locale);
    else Encoding = ceAnsi;
  }
  switch (Encoding) {
    case ceUtf16LE:
    case ceUtf16BE: {
      const bool big = Encoding == ceUtf16BE;
      if (B.starts_with(big ? "\xFE\xFF" : "\xFF\xFE")) B.remove_prefix(2);
      return FromUtf16(B, big);
    }
    case ceAnsi: return FromCharset(B, CharsetOf(IntToStr(GetACP())));
    default: {
      if (B.starts_with("\xEF\xBB\xBF")) B.remove_prefix(3);
      size_t bad = 0;
      if (!ValidUtf8(B, &bad)) CsvFault(LineAt(B, bad), u"it holds bytes that are no UTF-8");
      return std::string(B);
    }
  }
}

bool LineEnd(char C) { return C == '\n' || C == '\r'; }

// Reads the records of a decoded text one field at a time.
class TCsvCursor {
 public:
  TCsvCursor(std::string_view Text, char Separator) : T(Text), FSep(Separator) {}

  bool AtEnd() const { return At >= T.size(); }
  int64_t Line() const { return FLine; }
  // The next field into Field; true when a record ends after it.
  bool Field(std::string& Field) {
    Field.clear();
    const size_t start = At;
    if (At < T.size() && T[At] == '"' && Quoted(Field)) return EndOfField();
    At = start;
    while (At < T.size() && T[At] != FSep && !LineEnd(T[At])) ++At;
    Field.assign(T.substr(start, At - start));
    return EndOfField();
  }

 private:
  // A quoted field from At: true when a closing quote ends it (blanks after
  // it kept), with At past it; false when it is to be read as it stands.
  bool Quoted(std::string& Field) {
    size_t i = At + 1;
    int64_t lines = 0;
    for (;;) {
      const size_t q = T.find('"', i);
      if (q == std::string_view::npos) return false;
      // A line break inside is a line feed, whichever the file uses.
      for (size_t k = i; k < q; ++k) {
        if (T[k] == '\r') {
          if (k + 1 < q && T[k + 1] == '\n') ++k;
          Field += '\n';
          ++lines;
        } else {
          if (T[k] == '\n') ++lines;
          Field += T[k];
        }
      }
      if (q + 1 < T.size() && T[q + 1] == '"') {
        Field += '"';
        i = q + 2;
        continue;
      }
      size_t after = q + 1;
      while (after < T.size() && T[after] == ' ') ++after;
      if (after < T.size() && T[after] != FSep && !LineEnd(T[after])) return false;
      Field.append(after - q - 1, ' ');
      At = after;
      FLine += lines;
      return true;
    }
  }
  // Past the separator or the line end after a field: true at a line end.
  bool EndOfField() {
    if (At >= T.size()) return true;
    if (T[At] == FSep) {
      ++At;
      // A separator at the very end leaves one more, empty, field.
      return false;
    }
    if (T[At] == '\r' && At + 1 < T.size() && T[At + 1] == '\n') ++At;
    ++At;
    ++FLine;
    return true;
  }

  std::string_view T;
  char FSep;
  size_t At = 0;
  int64_t FLine = 1;
};

// The separator whose first records split most alike into more than one
// field: the comma when none does.
char DetectSeparator(std::string_view Text) {
  static constexpr std::array<char, 3> candidates{',', ';', '\t'};
  char best = ',';
  size_t bestAlike = 0, bestFields = 1;
  std::string field;
  for (const char sep : candidates) {
    TCsvCursor cursor(Text, sep);
    std::vector<size_t> counts;
    size_t fields = 0;
    while (!cursor.AtEnd() && counts.size() < 50) {
      ++fields;
      if (cursor.Field(field)) {
        counts.push_back(fields);
        fields = 0;
      }
    }
    if (fields > 0) counts.push_back(fields);
    // The most common count and how many records have it.
    size_t mode = 1, alike = 0;
    for (const size_t c : counts) {
      const auto n = static_cast<size_t>(std::count(counts.begin(), counts.end(), c));
      if (n > alike || (n == alike && c > mode)) {
        alike = n;
        mode = c;
      }
    }
    if (mode > 1 && (alike > bestAlike || (alike == bestAlike && mode > bestFields))) {
      best = sep;
      bestAlike = alike;
      bestFields = mode;
    }
  }
  return best;
}

}  // namespace

void ReadCsv(std::string_view Bytes, const TCsvOptions& Options, int32_t MaxCols, TBook& Book) {
  const std::string text = DecodeCsv(Bytes, Options.Encoding, Options.CodePage);
  if (Options.Separator > 0x7F || Options.Separator == '"' || Options.Separator == '\n' || Options.Separator == '\r')
    throw EImportError(u"A text file's fields cannot be separated by that character.");
  const char sep = Options.Separator ? static_cast<char>(Options.Separator) : DetectSeparator(text);
  Book.SheetCount = 1;
  TCsvCursor cursor(text, sep);
  std::string field;
  int32_t row = 0, col = 0;
  while (!cursor.AtEnd()) {
    const int64_t line = cursor.Line();
    const bool last = cursor.Field(field);
    if (row >= SheetRowLimit)
      CsvFault(line, u"a sheet holds at most " + Utf8ToString(std::to_string(SheetRowLimit)) + u" rows");
    if (field.find('\0') != std::string::npos) CsvFault(line, u"it holds a NUL character, which no text has");
    if (!field.empty()) {
      if (col >= MaxCols) {
        ++Book.CellsBeyondCols;
      } else {
        Book.Strings.push_back(field);
        TCellRecord& c = Book.Cells.emplace_back();
        c.Row = row;
        c.Col = col;
        c.Kind = ckAuto;
        c.Index = static_cast<uint32_t>(Book.Strings.size() - 1);
      }
    }
    if (last) {
      ++row;
      col = 0;
    } else if (col < SheetColLimit) {
      ++col;
    }
  }
}

}  // namespace kelbox::gridimport
