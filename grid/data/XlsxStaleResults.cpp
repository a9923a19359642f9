/*
 * Finds out whether worksheet or defined-name XML mentions given sheets or names, and takes the
 * stored results out of formula cells. It works on the raw text without an XML parser: ElementAt
 * recognises a start tag at one position, and the scanning loops step from one '<' to the next
 * with it. FormulasRead passes a sheet through ScanFormulas a chunk at a time, while
 * DropFormulaResults needs the whole text in memory. Formulas and names are compared after the
 * same folding by UpperText, so a new comparison has to fold both sides too.
 */
#include "grid/data/XlsxStaleResults.h"

#include <QIODevice>
#include <algorithm>

namespace kelbox::xlsxexport {

namespace {

// Folds ASCII letters only; the bytes of multi-byte UTF-8 characters pass unchanged and a text
// keeps its length.
char Upper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }
// Bytes from 0x80 up count as part of a name, so a match next to an accented letter is not taken
// for a whole word.
bool NameChar(char C) {
  return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '_' || C == '.' ||
         C == '\\' || static_cast<unsigned char>(C) >= 0x80;
}

// Text with the entities XML writes for its characters read back.
std::string Unescaped(std::string_view Text) {
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(Text.size());
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '&') {
      const auto it = std::find_if(std::begin(entities), std::end(entities),
                                   [&](const auto& E) { return Text.substr(i, E.first.size()) == E.first; });
      if (it != std::end(entities)) {
        out += it->second;
        // The loop adds one more, so i lands just after the entity. What the entity gave is not
        // read again: &amp;lt; becomes &lt; and not a bare '<'.
        i += it->first.size() - 1;
        continue;
      }
    }
    out += Text[i];
  }
  return out;
}

std::string UpperText(std::string_view Text) {
  std::string s(Text);
  std::transform(s.begin(), s.end(), s.begin(), Upper);
  return s;
}

// Whether Formula (upper case, entities read) names sheet Sheet (upper
// case): Sheet! after no part of a longer name, or 'Sheet'! with its
// quotes doubled.
bool NamesSheet(const std::string& Formula, const std::string& Sheet) {
  // A sheet named BOB'S is looked for as 'BOB''S'!, the way a formula writes it.
  std::string quoted = "'";
  for (const char c : Sheet) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  quoted += "'!";
  if (Formula.find(quoted) != std::string::npos) return true;
  const std::string plain = Sheet + "!";
  // For sheet DATA, OLDDATA!A1 is passed over because a D stands before the match, while
  // SUM(DATA!A1) counts. After a rejected match the search moves on by one character, as a true
  // one may follow.
  for (size_t at = Formula.find(plain); at != std::string::npos; at = Formula.find(plain, at + 1))
    if (at == 0 || !NameChar(Formula[at - 1])) return true;
  return false;
}

// Whether Formula names Name as a word of its own, outside texts.
bool NamesWord(const std::string& Formula, const std::string& Name) {
  for (size_t at = Formula.find(Name); at != std::string::npos; at = Formula.find(Name, at + 1)) {
    const size_t end = at + Name.size();
    // Both neighbours must lie outside a name: RATE is found in 2*RATE+1 but not in RATES or
    // TAX.RATE.
    if ((at == 0 || !NameChar(Formula[at - 1])) && (end == Formula.size() || !NameChar(Formula[end]))) return true;
  }
  return false;
}

bool TagEnds(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '>' || C == '/'; }

// The element of local name Local starting at At ("<f", "<x:f"): where its
// name ends, or npos when none starts there.
size_t ElementAt(std::string_view Xml, size_t At, std::string_view Local) {
  if (At + 1 >= Xml.size() || Xml[At] != '<') return std::string_view::npos;
  size_t name = At + 1;
  const size_t colon = Xml.find_first_of(":> /\t\r\n", name);
  // A colon met before any other delimiter ends a prefix. In <x:f> the local name then starts at 3
  // and the answer is 4.
  if (colon != std::string_view::npos && Xml[colon] == ':') name = colon + 1;
  const size_t end = name + Local.size();
  // The next character must end the name, or <f would also match <formula. End tags fail here as
  // well, since their slash stands where the name should begin.
  if (Xml.compare(name, Local.size(), Local) != 0 || end >= Xml.size() || !TagEnds(Xml[end]))
    return std::string_view::npos;
  return end;
}

// Calls Each with the text of every formula element of Xml (entities
// read, upper case), setting Found and stopping when it answers true;
// answers where it stopped: the end, or (unless Final, when Xml is all
// there is) the start of an element not yet whole.
template <typename F>
size_t ScanFormulas(std::string_view Xml, bool Final, F Each, bool& Found) {
  const size_t whole = Xml.size();
  for (size_t at = Xml.find('<'); at != std::string_view::npos; at = Xml.find('<', at + 1)) {
    // The tag's name must be whole to tell what it is.
    if (Xml.find_first_of(" \t\r\n>/", at + 1) == std::string_view::npos) return Final ? whole : at;
    const size_t name = ElementAt(Xml, at, "f");
    if (name == std::string_view::npos) continue;
    const size_t open = Xml.find('>', name);
    if (open == std::string_view::npos) return Final ? whole : at;
    // A formula element written as one tag has no text to test.
    if (Xml[open - 1] == '/') continue;
    // Formula text cannot hold a raw '<', so the next one starts the closing tag. If it has not
    // arrived yet, the element's own start is answered and the caller keeps everything from there.
    const size_t close = Xml.find('<', open);
    if (close == std::string_view::npos) return Final ? whole : at;
    if (Each(UpperText(Unescaped(Xml.substr(open + 1, close - open - 1))))) {
      Found = true;
      return whole;
    }
    at = close;
  }
  return whole;
}

std::vector<std::string> UpperAll(const std::vector<std::string>& Names) {
  std::vector<std::string> out;
  for (const std::string& n : Names) out.push_back(UpperText(n));
  return out;
}

}  // namespace

bool FormulasRead(QIODevice& In, const std::vector<std::string>& Sheets, const std::vector<std::string>& Names) {
  const std::vector<std::string> sheets = UpperAll(Sheets), names = UpperAll(Names);
  const auto reads = [&](const std::string& F) {
    return std::any_of(sheets.begin(), sheets.end(), [&](const std::string& S) { return NamesSheet(F, S); }) ||
           std::any_of(names.begin(), names.end(), [&](const std::string& N) { return NamesWord(F, N); });
  };
  constexpr qint64 chunk = qint64{1} << 20;
  // Holds what the last scan left unfinished, with the next chunk read in behind it. If a chunk
  // ends in <f>Sheet1!A, the scan stops at that '<' and the formula is tested whole after the next
  // read.
  std::string text;
  for (bool found = false;;) {
    const size_t had = text.size();
    text.resize(had + static_cast<size_t>(chunk));
    const qint64 n = In.read(text.data() + had, chunk);
    if (n < 0) return true;
    text.resize(had + static_cast<size_t>(n));
    // A read of 0 bytes is the end of the sheet, so the leftover gets one last scan as final
    // before the answer is no.
    const size_t stop = ScanFormulas(text, n == 0, reads, found);
    if (found) return true;
    if (n == 0) return false;
    text.erase(0, stop);
  }
}

bool DefinitionReads(std::string_view Xml, const std::vector<std::string>& Sheets) {
  const std::string text = UpperText(Unescaped(Xml));
  const std::vector<std::string> sheets = UpperAll(Sheets);
  return std::any_of(sheets.begin(), sheets.end(), [&](const std::string& S) { return NamesSheet(text, S); });
}

// Copies Xml in stretches: copied marks how far the source is taken over, and only a cell with
// both a formula and a value interrupts it. Which sheets the formulas name is not tested. From <c
// r="A1" t="str"><f>B1</f><v>x</v></c> it makes <c r="A1"><f>B1</f></c>. Result is assigned only
// at the end, so a false answer leaves it alone.
bool DropFormulaResults(std::string_view Xml, std::string& Result) {
  std::string out;
  size_t copied = 0;
  bool changed = false;
  for (size_t at = Xml.find('<'); at != std::string_view::npos; at = Xml.find('<', at + 1)) {
    const size_t name = ElementAt(Xml, at, "c");
    if (name == std::string_view::npos) continue;
    const size_t tagEnd = Xml.find('>', name);
    if (tagEnd == std::string_view::npos) break;
    if (Xml[tagEnd - 1] == '/') {
      at = tagEnd;
      continue;
    }
    // Built from the name as the start tag writes it, so a prefixed <x:c is matched with </x:c>.
    const std::string closing = "</" + std::string(Xml.substr(at + 1, name - at - 1)) + ">";
    const size_t cellEnd = Xml.find(closing, tagEnd);
    if (cellEnd == std::string_view::npos) break;
    const std::string_view inner = Xml.substr(tagEnd + 1, cellEnd - tagEnd - 1);
    bool formula = false;
    size_t value = std::string_view::npos, valueEnd = 0;
    for (size_t k = inner.find('<'); k != std::string_view::npos; k = inner.find('<', k + 1)) {
      if (ElementAt(inner, k, "f") != std::string_view::npos) formula = true;
      if (const size_t v = ElementAt(inner, k, "v"); v != std::string_view::npos) {
        const size_t vOpen = inner.find('>', v);
        if (vOpen == std::string_view::npos) break;
        const std::string vClosing = "</" + std::string(inner.substr(k + 1, v - k - 1)) + ">";
        // A value written as one tag ends with that tag. Otherwise vEnd is where the end tag
        // begins, and its length is added below.
        const size_t vEnd = inner[vOpen - 1] == '/' ? vOpen + 1 : inner.find(vClosing, vOpen);
        if (vEnd == std::string_view::npos) break;
        value = k;
        valueEnd = inner[vOpen - 1] == '/' ? vEnd : vEnd + vClosing.size();
      }
    }
    if (!formula || value == std::string_view::npos) {
      at = cellEnd;
      continue;
    }
    // The start tag without its type attribute (a stored text, truth value
    // or error), then the cell without its value.
    std::string_view tag = Xml.substr(at, tagEnd - at);
    out.append(Xml.substr(copied, at - copied));
    size_t t = std::string_view::npos;
    // Whitespace before and a quote after are required, so that the tail of a longer attribute
    // name such as ht= is not taken for t=.
    for (size_t k = tag.find("t="); k != std::string_view::npos; k = tag.find("t=", k + 1))
      if (k > 0 && (tag[k - 1] == ' ' || tag[k - 1] == '\t' || tag[k - 1] == '\n' || tag[k - 1] == '\r') &&
          k + 2 < tag.size() && (tag[k + 2] == '"' || tag[k + 2] == '\'')) {
        t = k;
        break;
      }
    if (t != std::string_view::npos) {
      const size_t quoteEnd = tag.find(tag[t + 2], t + 3);
      if (quoteEnd == std::string_view::npos) return false;
      // Stops one character short of t, so the space before the attribute goes with it.
      out.append(tag.substr(0, t - 1));
      out.append(tag.substr(quoteEnd + 1));
    } else {
      out.append(tag);
    }
    // The one extra character is the '>' at tagEnd, which tag leaves out; the rest is the cell's
    // content before the value.
    out.append(Xml.substr(tagEnd, 1 + value));
    out.append(inner.substr(valueEnd));
    // The cell's end tag is left for the next stretch to copy.
    copied = cellEnd;
    at = cellEnd;
    changed = true;
  }
  if (!changed) return false;
  out.append(Xml.substr(copied));
  Result = std::move(out);
  return true;
}

}  // namespace kelbox::xlsxexport
