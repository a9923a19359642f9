#include "grid/data/GridImportXml.h"

#include <orcus/sax_parser.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <unordered_set>

#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

class TSaxHandler {
 public:
  explicit TSaxHandler(TXmlWalker& W) : FWalker(W) {}
  void doctype(const orcus::sax::doctype_declaration&) {}
  void start_declaration(std::string_view) {}
  void end_declaration(std::string_view) {}
  void start_element(const orcus::sax::parser_element& E) {
    FWalker.Start(E.ns, E.name, FAttrs);
    FAttrs.clear();
    FKept.clear();
    ++FDepth;
  }
  void end_element(const orcus::sax::parser_element& E) {
    FWalker.End(E.ns, E.name);
    if (--FDepth == 0) FClosed = true;
  }
  void characters(std::string_view V, bool) { FWalker.Text(V); }
  void attribute(const orcus::sax::parser_attribute& A) {
    // A value with entities in it lives in the parser's buffer only until
    // the next one: it is kept here until the element has been seen.
    std::string_view value = A.value;
    if (A.transient) value = FKept.emplace_back(A.value);
    FAttrs.push_back({A.ns, A.name, value});
  }
  bool Closed() const { return FClosed; }

 private:
  TXmlWalker& FWalker;
  std::vector<TXmlAttr> FAttrs;
  std::deque<std::string> FKept;
  int64_t FDepth = 0;
  bool FClosed = false;
};

}  // namespace

void TXmlWalker::Walk(std::string_view Xml, std::string_view Part) {
  // The parser below reads past some faults (an end tag of another name, a
  // control character): the part is checked whole first.
  CheckWellFormed(Xml, Part);
  TSaxHandler handler(*this);
  try {
    orcus::sax_parser<TSaxHandler> parser(Xml.data(), Xml.size(), handler);
    parser.parse();
  } catch (const EImportError&) {
    throw;
  } catch (const std::exception& e) {
    throw EImportError(u"The workbook is damaged: its part \"" + Utf8ToString(Part) + u"\" is no readable XML (" +
                       Utf8ToString(e.what()) + u").");
  }
  if (!handler.Closed())
    throw EImportError(u"The workbook is damaged: its part \"" + Utf8ToString(Part) +
                       u"\" ends before its XML does (the file may be cut short).");
}

std::string_view TXmlWalker::Attr(const std::vector<TXmlAttr>& Attrs, std::string_view Prefix, std::string_view Name,
                                  std::string_view Default) {
  for (const TXmlAttr& a : Attrs)
    if (a.Name == Name && a.Prefix == Prefix) return a.Value;
  return Default;
}

namespace {

// A strict reading of XML 1.0 for well-formedness alone: every character
// allowed and well encoded in UTF-8, every tag closed by its own end tag,
// attributes quoted and named once, references that name a character or
// one of the five entities, one root element. It keeps only the names of
// the elements open and looks at each byte once, through a table of what
// each byte may be.
class TWellFormed {
 public:
  TWellFormed(std::string_view Text, std::string_view Part) : T(Text), N(Text.size()), FPart(Part) {}

  void Run() {
    if (T.starts_with("\xEF\xBB\xBF")) At = 3;
    if (T.compare(At, 5, "<?xml") == 0 && At + 5 < N && Is(T[At + 5], kBlank)) {
      const size_t end = T.find("?>", At);
      if (end == std::string_view::npos) Cut();
      Chars(end);
      At = end + 2;
    }
    bool root = false, doctype = false;
    for (;;) {
      SkipBlanks();
      if (At >= N) break;
      if (T[At] != '<') Fail(root ? "text after the root element" : "text before the root element");
      if (T.compare(At, 4, "<!--") == 0) {
        Comment();
      } else if (T.compare(At, 2, "<?") == 0) {
        Instruction();
      } else if (T.compare(At, 9, "<!DOCTYPE") == 0 && !root && !doctype) {
        Doctype();
        doctype = true;
      } else if (!root) {
        Element();
        root = true;
      } else {
        Fail("a second root element");
      }
    }
    if (!root) Cut();
  }

 private:
  // What a byte may be: a blank, a byte that may start a name or go on
  // with one, one that ends a run of text or of an attribute value (markup,
  // a reference, a control character, a byte of a longer character).
  enum : uint8_t { kBlank = 1, kNameStart = 2, kName = 4, kTextStop = 8, kValueStop = 16 };
  static constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
      uint8_t k = 0;
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') k |= kBlank;
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80) k |= kNameStart;
      if ((k & kNameStart) || (c >= '0' && c <= '9') || c == '-' || c == '.') k |= kName;
      const bool control = c < 0x20 && c != '\t' && c != '\n' && c != '\r';
      if (control || c >= 0x80 || c == '<' || c == '&') k |= kTextStop | kValueStop;
      if (c == ']') k |= kTextStop;
      if (c == '"' || c == '\'') k |= kValueStop;
      t[static_cast<size_t>(c)] = k;
    }
    return t;
  }();
  static bool Is(char C, uint8_t Class) { return (kClasses[static_cast<unsigned char>(C)] & Class) != 0; }

  [[noreturn]] void Fail(const char* What) const {
    // The line, counted up to where the fault was found.
    const size_t upTo = std::min(At, N);
    const int64_t line = 1 + std::count(T.begin(), T.begin() + static_cast<std::ptrdiff_t>(upTo), '\n');
    throw EImportError(u"The workbook is damaged: its part \"" + Utf8ToString(FPart) +
                       u"\" is no well-formed XML (line " + Utf8ToString(std::to_string(line)) + u": " +
                       Utf8ToString(What) + u").");
  }
  [[noreturn]] void Cut() const {
    throw EImportError(u"The workbook is damaged: its part \"" + Utf8ToString(FPart) +
                       u"\" ends before its XML does (the file may be cut short).");
  }

  void SkipBlanks() {
    while (At < N && Is(T[At], kBlank)) ++At;
  }

  // The character at At, which is no byte of plain ASCII text: a control
  // character fails; a character of several bytes is checked and passed.
  void Unusual() {
    const auto c = static_cast<unsigned char>(T[At]);
    if (c < 0x80) Fail("a control character");
    int extra = 0;
    uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF) extra = 1, code = c & 0x1Fu;
    else if (c >= 0xE0 && c <= 0xEF) extra = 2, code = c & 0x0Fu;
    else if (c >= 0xF0 && c <= 0xF4) extra = 3, code = c & 0x07u;
    else Fail("a byte that is no UTF-8");
    for (int k = 1; k <= extra; ++k) {
      if (At + static_cast<size_t>(k) >= N) Cut();
      const auto b = static_cast<unsigned char>(T[At + static_cast<size_t>(k)]);
      if ((b & 0xC0) != 0x80) Fail("a byte that is no UTF-8");
      code = code << 6 | (b & 0x3Fu);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF)
      Fail("a character XML does not allow");
    At += static_cast<size_t>(extra) + 1;
  }

  // The characters from At up to End, which then is At.
  void Chars(size_t End) {
    while (At < End) {
      if (Is(T[At], kTextStop) && !(T[At] == '<' || T[At] == '&' || T[At] == ']')) Unusual();
      else ++At;
    }
    At = End;
  }

  std::string_view Name() {
    const size_t from = At;
    if (At >= N) Cut();
    if (!Is(T[At], kNameStart)) Fail("a tag without a name");
    while (At < N && Is(T[At], kName)) {
      if (static_cast<unsigned char>(T[At]) >= 0x80) Unusual();
      else ++At;
    }
    if (At >= N) Cut();
    return T.substr(from, At - from);
  }

  // A reference at At ("&..."), which ends with ";".
  void Reference() {
    const size_t end = T.find(';', At);
    if (end == std::string_view::npos || end - At > 12) Fail("an \"&\" that starts no reference");
    const std::string_view ref = T.substr(At + 1, end - At - 1);
    if (ref.starts_with('#')) {
      uint32_t code = 0;
      const bool hex = ref.size() > 1 && ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty()) Fail("a character reference without digits");
      for (const char d : digits) {
        const int v = d >= '0' && d <= '9'          ? d - '0'
                      : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                      : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                    : -1;
        if (v < 0) Fail("a character reference that is no number");
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(v);
        if (code > 0x10FFFF) Fail("a reference to a character XML does not allow");
      }
      const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                           (code >= 0xE000 && code <= 0xFFFD) || code >= 0x10000;
      if (!allowed) Fail("a reference to a character XML does not allow");
    } else if (ref != "amp" && ref != "lt" && ref != "gt" && ref != "quot" && ref != "apos") {
      Fail("a reference to an entity the part does not declare");
    }
    At = end + 1;
  }

  void Comment() {
    const size_t end = T.find("--", At + 4);
    if (end == std::string_view::npos || end + 2 >= N) Cut();
    At += 4;
    Chars(end);
    if (T[end + 2] != '>') Fail("\"--\" inside a comment");
    At = end + 3;
  }

  void Instruction() {
    At += 2;
    const std::string_view target = Name();
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l')
      Fail("a second XML declaration");
    const size_t end = T.find("?>", At);
    if (end == std::string_view::npos) Cut();
    if (end > At && !Is(T[At], kBlank)) Fail("a processing instruction without a blank after its target");
    Chars(end);
    At = end + 2;
  }

  void Doctype() {
    // Its internal subset, between brackets, is passed over whole.
    size_t i = At + 9;
    bool subset = false;
    char quote = 0;
    for (; i < N; ++i) {
      const char c = T[i];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '[') {
        subset = true;
      } else if (c == ']') {
        subset = false;
      } else if (c == '>' && !subset) {
        break;
      }
    }
    if (i >= N) Cut();
    Chars(i);
    At = i + 1;
  }

  // A start tag's attributes and its end ("/>" or ">"); true when it is
  // empty.
  bool Attributes() {
    FNames.clear();
    FMany.clear();
    for (;;) {
      const size_t before = At;
      SkipBlanks();
      if (At >= N) Cut();
      if (T[At] == '>') {
        ++At;
        return false;
      }
      if (T[At] == '/') {
        if (At + 1 >= N) Cut();
        if (T[At + 1] != '>') Fail("a \"/\" inside a tag");
        At += 2;
        return true;
      }
      if (At == before) Fail("an attribute without a blank before it");
      const std::string_view name = Name();
      for (const std::string_view seen : FNames)
        if (seen == name) Fail("an attribute given twice");
      if (FNames.size() < 32) FNames.push_back(name);
      else if (!FMany.insert(name).second) Fail("an attribute given twice");
      SkipBlanks();
      if (At >= N) Cut();
      if (T[At] != '=') Fail("an attribute without a value");
      ++At;
      SkipBlanks();
      if (At >= N) Cut();
      const char quote = T[At];
      if (quote != '"' && quote != '\'') Fail("an attribute value without quotes");
      ++At;
      for (;;) {
        while (At < N && !Is(T[At], kValueStop)) ++At;
        if (At >= N) Cut();
        const char c = T[At];
        if (c == quote) break;
        if (c == '"' || c == '\'') ++At;
        else if (c == '<') Fail("a \"<\" inside an attribute value");
        else if (c == '&') Reference();
        else Unusual();
      }
      ++At;
      if (At < N && !Is(T[At], kBlank) && T[At] != '>' && T[At] != '/') Fail("an attribute without a blank after it");
    }
  }

  void Element() {
    std::vector<std::string_view> open;
    for (;;) {
      // At a "<" that opens a tag of the content.
      ++At;
      if (At < N && T[At] == '/') {
        ++At;
        const std::string_view name = Name();
        SkipBlanks();
        if (At >= N) Cut();
        if (T[At] != '>') Fail("an end tag that does not end with \">\"");
        if (open.empty() || open.back() != name) Fail("an end tag that closes another element than the one open");
        open.pop_back();
        ++At;
      } else {
        const std::string_view name = Name();
        if (!Attributes()) open.push_back(name);
      }
      if (open.empty()) return;
      // The content up to the next tag.
      for (;;) {
        while (At < N && !Is(T[At], kTextStop)) ++At;
        if (At >= N) Cut();
        const char c = T[At];
        if (c == '&') {
          Reference();
        } else if (c == ']') {
          if (T.compare(At, 3, "]]>") == 0) Fail("\"]]>\" in text");
          ++At;
        } else if (c != '<') {
          Unusual();
        } else if (T.compare(At, 4, "<!--") == 0) {
          Comment();
        } else if (T.compare(At, 9, "<![CDATA[") == 0) {
          const size_t end = T.find("]]>", At + 9);
          if (end == std::string_view::npos) Cut();
          At += 9;
          Chars(end);
          At = end + 3;
        } else if (T.compare(At, 2, "<?") == 0) {
          Instruction();
        } else if (T.compare(At, 2, "<!") == 0) {
          Fail("a declaration inside an element");
        } else {
          break;
        }
      }
    }
  }

  std::string_view T;
  size_t N;
  std::string_view FPart;
  size_t At = 0;
  std::vector<std::string_view> FNames;
  std::unordered_set<std::string_view> FMany;
};

}  // namespace

void CheckWellFormed(std::string_view Text, std::string_view Part) { TWellFormed(Text, Part).Run(); }

}  // namespace kelbox::gridimport
