// What an import takes from an .xlsx package besides what the spreadsheet
// library reads, and the package made for the library: every XML part is
// unpacked here once, checked whole, and the ones the library would
// misread are rewritten in one pass each.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

#include "grid/data/GridImportBook.h"
#include "grid/data/GridImportXml.h"
#include "grid/data/XlsxColours.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

bool TagEnds(char C) { return C == ' ' || C == '\t' || C == '\n' || C == '\r' || C == '>' || C == '/'; }

// Whether an element Name starts at P ("<Name" then a blank, '>' or '/').
bool StartsTag(std::string_view X, size_t P, std::string_view Name) {
  return X.compare(P + 1, Name.size(), Name) == 0 && P + 1 + Name.size() < X.size() && TagEnds(X[P + 1 + Name.size()]);
}

// The value of attribute Name in the start tag Tag, with where it starts;
// npos when the tag has none.
size_t TagAttr(std::string_view Tag, std::string_view Name, std::string_view& Value) {
  for (size_t at = Tag.find(Name); at != std::string_view::npos; at = Tag.find(Name, at + 1)) {
    const size_t eq = at + Name.size();
    if (at == 0 || !(Tag[at - 1] == ' ' || Tag[at - 1] == '\t' || Tag[at - 1] == '\n' || Tag[at - 1] == '\r')) continue;
    if (eq + 1 >= Tag.size() || Tag[eq] != '=' || (Tag[eq + 1] != '"' && Tag[eq + 1] != '\'')) continue;
    const size_t close = Tag.find(Tag[eq + 1], eq + 2);
    if (close == std::string_view::npos) return std::string_view::npos;
    Value = Tag.substr(eq + 2, close - eq - 2);
    return eq + 2;
  }
  return std::string_view::npos;
}

// The texts of the <t> elements of a string's XML, joined, as XML; those
// of phonetic runs (<rPh>) are not part of it.
void JoinRuns(std::string_view Inner, std::string& Out) {
  size_t at = 0;
  while ((at = Inner.find('<', at)) != std::string_view::npos) {
    if (StartsTag(Inner, at, "rPh")) {
      const size_t end = Inner.find("</rPh>", at);
      if (end == std::string_view::npos) return;
      at = end + 6;
    } else if (StartsTag(Inner, at, "t")) {
      const size_t open = Inner.find('>', at);
      if (open == std::string_view::npos) return;
      if (Inner[open - 1] == '/') {
        at = open + 1;
        continue;
      }
      const size_t close = Inner.find("</t>", open);
      if (close == std::string_view::npos) return;
      Out.append(Inner.substr(open + 1, close - open - 1));
      at = close + 4;
    } else {
      ++at;
    }
  }
}

// The element <Name>…</Name> inside X: its content, or empty.
std::string_view ElementText(std::string_view X, std::string_view Name) {
  for (size_t at = X.find('<'); at != std::string_view::npos; at = X.find('<', at + 1)) {
    if (!StartsTag(X, at, Name)) continue;
    const size_t open = X.find('>', at);
    if (open == std::string_view::npos || X[open - 1] == '/') return {};
    const std::string close = "</" + std::string(Name) + ">";
    const size_t end = X.find(close, open);
    return end == std::string_view::npos ? std::string_view() : X.substr(open + 1, end - open - 1);
  }
  return {};
}

bool HasElement(std::string_view X, std::string_view Name) {
  for (size_t at = X.find('<'); at != std::string_view::npos; at = X.find('<', at + 1))
    if (StartsTag(X, at, Name)) return true;
  return false;
}

bool TrueValue(std::string_view V) { return V == "1" || V == "true"; }

// A relationship target resolved against the folder of the part that names
// it ("xl/" for "xl/workbook.xml"): absolute ones from the package's root.
std::string ResolveTarget(std::string_view Folder, std::string_view Target) {
  std::string path =
      Target.starts_with("/") ? std::string(Target.substr(1)) : std::string(Folder) + std::string(Target);
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string FolderOf(std::string_view Path) {
  const size_t slash = Path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(Path.substr(0, slash + 1));
}

std::string RelsOf(std::string_view Path) {
  const size_t slash = Path.rfind('/');
  const size_t name = slash == std::string_view::npos ? 0 : slash + 1;
  return std::string(Path.substr(0, name)) + "_rels/" + std::string(Path.substr(name)) + ".rels";
}

// The relationships of a part: id, type and target.
struct TRelation {
  std::string Id, Type, Target;
};

class TRelsReader final : public TXmlWalker {
 public:
  std::vector<TRelation> Relations;
  void Start(std::string_view, std::string_view Name, const std::vector<TXmlAttr>& A) override {
    if (Name == "Relationship")
      Relations.push_back(
          {std::string(Attr(A, "", "Id")), std::string(Attr(A, "", "Type")), std::string(Attr(A, "", "Target"))});
  }
  void End(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
};

// The sheets of a workbook part in their order (their relationship ids)
// and its date system.
class TWorkbookReader final : public TXmlWalker {
 public:
  std::vector<std::string> SheetIds, SheetNames;
  bool Date1904 = false;
  void Start(std::string_view, std::string_view Name, const std::vector<TXmlAttr>& A) override {
    if (Name == "sheet") {
      SheetIds.emplace_back();
      SheetNames.emplace_back(Attr(A, "", "name"));
      for (const TXmlAttr& a : A)
        if (a.Name == "id" && !a.Prefix.empty()) SheetIds.back() = a.Value;
    } else if (Name == "workbookPr") {
      Date1904 = TrueValue(Attr(A, "", "date1904"));
    }
  }
  void End(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}
};

// Wrap, shrink-to-fit and turn of the cell formats, the strike-through,
// underline and colour of the fonts, and the colours of the fills and
// border edges, in the order the library numbers them; and the entries the
// styles give the indexed palette. An underline without a value is a
// single one; the accounting lines are drawn as the plain ones with as many
// lines.
class TStylesReader final : public TXmlWalker {
 public:
  struct TFillColours {
    TXlsxColour Fg, Bg;
    bool Pattern = false;  // a pattern other than solid
  };
  std::vector<TXfExtra> Xfs;
  std::vector<bool> Strikes;
  std::vector<uint8_t> Underlines;  // 0 none, 1 single, 2 double
  std::vector<uint8_t> Scripts;     // 0 on the line, 1 superscript, 2 subscript
  std::vector<TXlsxColour> FontColours;
  std::vector<TFillColours> FillColours;
  std::vector<std::array<TXlsxColour, 4>> EdgeColours;
  std::vector<uint32_t> Indexed;
  void Start(std::string_view, std::string_view Name, const std::vector<TXmlAttr>& A) override {
    if (Name == "fonts") FFonts = true;
    else if (FFonts && Name == "font") {
      Strikes.push_back(false);
      Underlines.push_back(0);
      Scripts.push_back(0);
      FontColours.emplace_back();
    } else if (FFonts && Name == "strike" && !Strikes.empty())
      Strikes.back() = Attr(A, "", "val", "true") != "0" && Attr(A, "", "val", "true") != "false";
    else if (FFonts && Name == "u" && !Underlines.empty()) {
      const std::string_view v = Attr(A, "", "val", "single");
      Underlines.back() = v == "none" ? 0 : v == "double" || v == "doubleAccounting" ? 2 : 1;
    } else if (FFonts && Name == "vertAlign" && !Scripts.empty()) {
      const std::string_view v = Attr(A, "", "val");
      Scripts.back() = v == "superscript" ? 1 : v == "subscript" ? 2 : 0;
    } else if (FFonts && Name == "color" && !FontColours.empty()) FontColours.back() = ReadXlsxColour(A);
    else if (Name == "fills") FFills = true;
    else if (FFills && Name == "fill") FillColours.emplace_back();
    else if (FFills && Name == "patternFill" && !FillColours.empty()) {
      const std::string_view p = Attr(A, "", "patternType", "none");
      FillColours.back().Pattern = p != "none" && p != "solid";
    } else if (FFills && Name == "fgColor" && !FillColours.empty()) FillColours.back().Fg = ReadXlsxColour(A);
    else if (FFills && Name == "bgColor" && !FillColours.empty()) FillColours.back().Bg = ReadXlsxColour(A);
    else if (Name == "borders") FBorders = true;
    else if (FBorders && Name == "border") EdgeColours.emplace_back();
    else if (FBorders && (Name == "left" || Name == "start")) FEdge = 0;
    else if (FBorders && Name == "top") FEdge = 1;
    else if (FBorders && (Name == "right" || Name == "end")) FEdge = 2;
    else if (FBorders && Name == "bottom") FEdge = 3;
    else if (FBorders && Name == "color" && FEdge >= 0 && !EdgeColours.empty())
      EdgeColours.back()[static_cast<size_t>(FEdge)] = ReadXlsxColour(A);
    else if (Name == "indexedColors") FIndexed = true;
    else if (FIndexed && Name == "rgbColor" && Indexed.size() < XlsxIndexedCount) {
      // An entry that is no colour keeps its place with the legacy one.
      const TXlsxColour c = ReadXlsxColour(A);
      Indexed.push_back(c.Kind == TXlsxColour::xcRgb ? c.Value : UINT32_MAX);
    } else if (Name == "cellXfs") FIn = true;
    else if (FIn && Name == "xf") Xfs.emplace_back();
    else if (FIn && Name == "alignment" && !Xfs.empty()) {
      TXfExtra& x = Xfs.back();
      x.Wrap = TrueValue(Attr(A, "", "wrapText"));
      x.Shrink = TrueValue(Attr(A, "", "shrinkToFit"));
      int indent = 0;
      const std::string_view in = Attr(A, "", "indent");
      if (std::from_chars(in.data(), in.data() + in.size(), indent).ec == std::errc())
        x.Indent = static_cast<uint8_t>(std::clamp(indent, 0, 250));
      // 1..90 turn counter-clockwise, 91..180 clockwise by the excess over
      // 90, and 255 stacks the characters.
      int rotation = 0;
      const std::string_view r = Attr(A, "", "textRotation");
      if (std::from_chars(r.data(), r.data() + r.size(), rotation).ec == std::errc()) {
        if (rotation == 255) x.Stacked = true;
        else if (rotation > 0 && rotation <= 90) x.Angle = static_cast<int16_t>(rotation);
        else if (rotation > 90 && rotation <= 180) x.Angle = static_cast<int16_t>(90 - rotation);
      }
    }
  }
  void End(std::string_view, std::string_view Name) override {
    if (Name == "cellXfs") FIn = false;
    else if (Name == "fonts") FFonts = false;
    else if (Name == "fills") FFills = false;
    else if (Name == "borders") FBorders = false;
    else if (Name == "indexedColors") FIndexed = false;
    else if (Name == "left" || Name == "start" || Name == "top" || Name == "right" || Name == "end" || Name == "bottom")
      FEdge = -1;
  }
  void Text(std::string_view) override {}

  // The colours read, resolved through the styles' palette and the
  // theme's colour scheme (in Theme, when the workbook has one), into Book.
  void ResolveColours(const std::string* Theme, std::string_view ThemePart, TBook& Book) const {
    TXlsxPalette palette;
    for (size_t i = 0; i < Indexed.size(); ++i)
      if (Indexed[i] != UINT32_MAX) palette.SetIndexed(i, Indexed[i]);
    if (Theme) ReadThemeColours(*Theme, ThemePart, palette);
    // An automatic pattern colour is the system's text colour.
    const auto shown = [&](const TXlsxColour& C) {
      return C.Kind == TXlsxColour::xcAuto ? std::optional<TColor>(clBlack) : palette.Resolve(C);
    };
    Book.FontColours.clear();
    for (const TXlsxColour& c : FontColours) Book.FontColours.push_back(palette.Resolve(c));
    // A solid fill shows its foreground colour; a background colour alone
    // (as some writers give it) is taken when there is no other. A
    // foreground the palette cannot show leaves the cell unfilled.
    Book.FillColours.clear();
    // A pattern is drawn in its foreground colour, the automatic one
    // when it gives none.
    for (const TFillColours& f : FillColours)
      Book.FillColours.push_back(f.Pattern
                                     ? shown(f.Fg.Kind != TXlsxColour::xcNone ? f.Fg : TXlsxColour{TXlsxColour::xcAuto})
                                     : shown(f.Fg.Kind != TXlsxColour::xcNone ? f.Fg : f.Bg));
    // The background a pattern is drawn over; the automatic one, and the
    // system colour 64 that stands for it there, is the window's.
    Book.FillBacks.clear();
    for (const TFillColours& f : FillColours) {
      const bool window =
          f.Bg.Kind == TXlsxColour::xcAuto || (f.Bg.Kind == TXlsxColour::xcIndexed && f.Bg.Value == XlsxIndexedCount);
      Book.FillBacks.push_back(window ? std::optional<TColor>(clWhite) : palette.Resolve(f.Bg));
    }
    Book.EdgeColours.clear();
    for (const auto& edges : EdgeColours) {
      auto& out = Book.EdgeColours.emplace_back();
      for (size_t e = 0; e < 4; ++e) out[e] = palette.Resolve(edges[e]);
    }
  }

 private:
  bool FIn = false, FFonts = false, FFills = false, FBorders = false, FIndexed = false;
  int FEdge = -1;
};

// A1 as a 0-based row and column; false for anything else.
bool ReadA1(std::string_view Ref, int32_t& Row, int32_t& Col) {
  size_t i = 0;
  int64_t c = 0, r = 0;
  while (i < Ref.size() && i < 3 && ((Ref[i] >= 'A' && Ref[i] <= 'Z') || (Ref[i] >= 'a' && Ref[i] <= 'z')))
    c = c * 26 + ((Ref[i++] & ~0x20) - 'A' + 1);
  const size_t digits = i;
  while (i < Ref.size() && i - digits < 8 && Ref[i] >= '0' && Ref[i] <= '9') r = r * 10 + (Ref[i++] - '0');
  if (digits == 0 || i == digits || i != Ref.size() || r < 1 || c > SheetColLimit || r > SheetRowLimit) return false;
  Row = static_cast<int32_t>(r - 1);
  Col = static_cast<int32_t>(c - 1);
  return true;
}

// The comments of a sheet: each one's cell and its text, runs joined.
class TCommentsReader final : public TXmlWalker {
 public:
  explicit TCommentsReader(std::vector<TImportComment>& Out) : FOut(Out) {}
  void Start(std::string_view, std::string_view Name, const std::vector<TXmlAttr>& A) override {
    if (Name == "comment") {
      FIn = ReadA1(Attr(A, "", "ref"), FComment.Row, FComment.Col);
      FComment.Text.clear();
    } else if (FIn && Name == "rPh") {
      ++FSkip;
    } else if (FIn && Name == "t" && FSkip == 0) {
      FText = true;
    }
  }
  void End(std::string_view, std::string_view Name) override {
    if (Name == "t") FText = false;
    else if (Name == "rPh" && FSkip > 0) --FSkip;
    else if (Name == "comment" && FIn) {
      FOut.push_back(std::move(FComment));
      FComment = {};
      FIn = false;
    }
  }
  void Text(std::string_view T) override {
    if (FText) FComment.Text.append(T);
  }

 private:
  std::vector<TImportComment>& FOut;
  TImportComment FComment;
  bool FIn = false, FText = false;
  int FSkip = 0;
};

// Target="/xl/worksheets/sheet1.xml" in xl/_rels/ becomes
// Target="worksheets/sheet1.xml"; an absolute target elsewhere becomes a
// path up from xl/.
bool RelativeTargets(std::string& Rels) {
  bool changed = false;
  const std::string key = "Target=\"/";
  for (size_t at = Rels.find(key); at != std::string::npos; at = Rels.find(key, at)) {
    const size_t path = at + key.size();
    if (Rels.compare(path, 3, "xl/") == 0) Rels.replace(at + key.size() - 1, 4, "");
    else Rels.replace(at + key.size() - 1, 1, "../");
    changed = true;
    at += key.size();
  }
  return changed;
}

size_t CountOf(const std::string& Text, const char* What) {
  size_t n = 0;
  for (size_t at = Text.find(What); at != std::string::npos; at = Text.find(What, at + 1)) ++n;
  return n;
}

bool InsertBefore(std::string& Text, const char* Closing, const std::string& What) {
  const size_t at = Text.rfind(Closing);
  if (at == std::string::npos) return false;
  Text.insert(at, What);
  return true;
}

// Writers spell a true attribute "1" or "true" (and a false one "0" or
// "false"); the spreadsheet library takes only the digits. Rewrites the
// attributes named Names in the start tags of Xml to them; false when
// none was spelled out.
bool DigitBooleans(std::string& Xml, std::initializer_list<std::string_view> Names) {
  bool changed = false;
  std::string out;
  size_t copied = 0;
  for (size_t at = Xml.find("=\""); at != std::string::npos; at = Xml.find("=\"", at + 2)) {
    const bool yes = Xml.compare(at + 2, 5, "true\"") == 0;
    if (!yes && Xml.compare(at + 2, 6, "false\"") != 0) continue;
    size_t name = at;
    while (name > 0 &&
           ((Xml[name - 1] >= 'a' && Xml[name - 1] <= 'z') || (Xml[name - 1] >= 'A' && Xml[name - 1] <= 'Z')))
      --name;
    if (name == 0 || !(Xml[name - 1] == ' ' || Xml[name - 1] == '\t' || Xml[name - 1] == '\n' || Xml[name - 1] == '\r'))
      continue;
    if (std::find(Names.begin(), Names.end(), std::string_view(Xml).substr(name, at - name)) == Names.end()) continue;
    // Only inside a start tag: element text may hold the same letters.
    const size_t open = Xml.rfind('<', name), close = Xml.rfind('>', name);
    if (open == std::string::npos || (close != std::string::npos && close > open)) continue;
    out.append(Xml, copied, at + 2 - copied);
    out.append(yes ? "1" : "0");
    copied = at + 2 + (yes ? 4 : 5);
    changed = true;
  }
  if (!changed) return false;
  out.append(Xml, copied);
  Xml.swap(out);
  return true;
}

// An ISO date, with or without a time of day ("2024-02-29",
// "2024-02-29T18:30:00", fractions of a second and a "Z" allowed), as days
// from 1899-12-30; false for anything else.
bool IsoDateDays(std::string_view V, double& Days) {
  const auto digits = [&](size_t At, size_t Count, int& N) {
    if (At + Count > V.size()) return false;
    N = 0;
    for (size_t i = At; i < At + Count; ++i) {
      if (V[i] < '0' || V[i] > '9') return false;
      N = N * 10 + (V[i] - '0');
    }
    return true;
  };
  int y = 0, m = 0, d = 0, h = 0, n = 0, sec = 0;
  if (!digits(0, 4, y) || V.size() < 10 || V[4] != '-' || !digits(5, 2, m) || V[7] != '-' || !digits(8, 2, d))
    return false;
  TDateTime date = 0;
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > 31 ||
      !TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d), date))
    return false;
  double seconds = 0;
  size_t at = 10;
  if (at < V.size() && V[at] == 'T') {
    if (!digits(11, 2, h) || V.size() < 16 || V[13] != ':' || !digits(14, 2, n) || h > 23 || n > 59) return false;
    at = 16;
    if (at < V.size() && V[at] == ':') {
      if (!digits(17, 2, sec) || sec > 59) return false;
      at = 19;
      if (at < V.size() && V[at] == '.') {
        double scale = 0.1, part = 0;
        for (++at; at < V.size() && V[at] >= '0' && V[at] <= '9'; ++at, scale /= 10) part += (V[at] - '0') * scale;
        seconds += part;
      }
    }
    seconds += h * 3600.0 + n * 60.0 + sec;
  }
  if (at < V.size() && V[at] == 'Z') ++at;
  if (at != V.size()) return false;
  Days = date + (date < 0 ? -seconds : seconds) / 86400.0;
  return true;
}

// Phonetic guides (<rPh>) of the shared strings are readings shown above
// a text, no part of it: they are taken out. False when there were none.
bool StripPhonetic(std::string& Strings) {
  if (Strings.find("<rPh") == std::string::npos) return false;
  std::string out;
  size_t copied = 0;
  bool changed = false;
  for (size_t at = Strings.find("<rPh"); at != std::string::npos; at = Strings.find("<rPh", at + 1)) {
    if (!StartsTag(Strings, at, "rPh")) continue;
    const size_t open = Strings.find('>', at);
    if (open == std::string::npos) break;
    size_t end = open + 1;
    if (Strings[open - 1] != '/') {
      end = Strings.find("</rPh>", open);
      if (end == std::string::npos) break;
      end += 6;
    }
    out.append(Strings, copied, at - copied);
    copied = end;
    at = end - 1;
    changed = true;
  }
  if (!changed) return false;
  out.append(Strings, copied);
  Strings.swap(out);
  return true;
}

// The rows and columns a sheet's frozen pane holds still.
void SheetFrozenPanes(std::string_view Sheet, TBook& Book) {
  const size_t at = Sheet.find("<pane ");
  const size_t end = at == std::string_view::npos ? at : Sheet.find('>', at);
  if (end == std::string_view::npos) return;
  const std::string_view tag = Sheet.substr(at, end - at);
  std::string_view state;
  if (TagAttr(tag, "state", state) == std::string_view::npos || (state != "frozen" && state != "frozenSplit")) return;
  const auto count = [&](std::string_view Name) {
    std::string_view v;
    if (TagAttr(tag, Name, v) == std::string_view::npos) return int32_t{0};
    const double d = std::strtod(std::string(v).c_str(), nullptr);
    return std::isfinite(d) && d > 0 && d < SheetRowLimit ? static_cast<int32_t>(d) : int32_t{0};
  };
  Book.FrozenRows = count("ySplit");
  Book.FrozenCols = std::min(count("xSplit"), SheetColLimit);
}

// The links of a sheet (its <hyperlinks>): a place in the workbook, or an
// address its relationships give.
class TLinksReader final : public TXmlWalker {
 public:
  TLinksReader(const std::vector<TRelation>& Relations, TBook& Book) : FRelations(Relations), FBook(Book) {}
  void Start(std::string_view, std::string_view Name, const std::vector<TXmlAttr>& A) override {
    if (Name != "hyperlink") return;
    TImportLink link;
    const std::string_view ref = Attr(A, "", "ref");
    const size_t colon = ref.find(':');
    if (!ReadA1(ref.substr(0, colon), link.Row1, link.Col1)) return;
    link.Row2 = link.Row1;
    link.Col2 = link.Col1;
    if (colon != std::string_view::npos && !ReadA1(ref.substr(colon + 1), link.Row2, link.Col2)) return;
    if (link.Row2 < link.Row1 || link.Col2 < link.Col1) return;
    link.Location = Attr(A, "", "location");
    link.Tip = Attr(A, "", "tooltip");
    for (const TXmlAttr& a : A)
      if (a.Name == "id" && !a.Prefix.empty())
        for (const TRelation& r : FRelations)
          if (r.Id == a.Value) link.Target = r.Target;
    if (!link.Target.empty() || !link.Location.empty()) FBook.Links.push_back(std::move(link));
  }
  void End(std::string_view, std::string_view) override {}
  void Text(std::string_view) override {}

 private:
  const std::vector<TRelation>& FRelations;
  TBook& FBook;
};

void SheetLinks(std::string_view Sheet, const std::vector<TRelation>& Relations, std::string_view Part, TBook& Book) {
  const size_t at = Sheet.find("<hyperlinks");
  const size_t end = at == std::string_view::npos ? at : Sheet.find("</hyperlinks>", at);
  if (end == std::string_view::npos) return;
  // The part as a whole is well-formed; a piece of it that is not (a
  // name the element shares with another's) leaves the links out.
  const size_t links = Book.Links.size();
  try {
    TLinksReader reader(Relations, Book);
    reader.Walk(Sheet.substr(at, end + 13 - at), Part);
  } catch (const EImportError&) {
    Book.Links.resize(links);
    Book.Notes.push_back(u"The sheet's links could not be read: its cells came in as plain text.");
  }
}

// The default column width and row height of a sheet (its sheetFormatPr).
void SheetDefaultSizes(std::string_view Sheet, TBook& Book) {
  const size_t at = Sheet.find("<sheetFormatPr");
  const size_t end = at == std::string_view::npos ? at : Sheet.find('>', at);
  if (end == std::string_view::npos) return;
  const std::string_view tag = Sheet.substr(at, end - at);
  const auto number = [&](std::string_view Name, double Default) {
    std::string_view v;
    if (TagAttr(tag, Name, v) == std::string_view::npos) return Default;
    const double d = std::strtod(std::string(v).c_str(), nullptr);
    return std::isfinite(d) && d >= 0 && d <= 4000 ? d : Default;
  };
  Book.DefaultColDigits = number("defaultColWidth", -1);
  if (Book.DefaultColDigits < 0) Book.DefaultColBase = number("baseColWidth", 8);
  Book.DefaultRowPoints = number("defaultRowHeight", -1);
}

// A cell of shared-string type names a string by its place in the
// workbook's list. One that names no string is a damaged file; the
// library would show the cell empty and the import would say nothing.
void CheckSharedStringRefs(std::string_view Xml, size_t Count, const std::string& Name) {
  for (size_t at = Xml.find("t=\"s\""); at != std::string_view::npos; at = Xml.find("t=\"s\"", at + 5)) {
    const size_t start = Xml.rfind('<', at);
    if (start == std::string_view::npos || !StartsTag(Xml, start, "c")) continue;
    const size_t tagEnd = Xml.find('>', at);
    if (tagEnd == std::string_view::npos) return;
    const std::string_view tag = Xml.substr(start, tagEnd - start);
    std::string_view type;
    if (TagAttr(tag, "t", type) == std::string_view::npos || type != "s" || Xml[tagEnd - 1] == '/') continue;
    const size_t cellEnd = Xml.find("</c>", tagEnd);
    if (cellEnd == std::string_view::npos) return;
    const std::string_view v = ElementText(Xml.substr(tagEnd + 1, cellEnd - tagEnd - 1), "v");
    size_t index = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), index);
    if (ec == std::errc() && end == v.data() + v.size() && index < Count) continue;
    std::string_view ref;
    TagAttr(tag, "r", ref);
    throw EImportError(u"The workbook is damaged: cell " + Utf8ToString(std::string(ref)) + u" of " +
                       Utf8ToString(Name) + u" names shared string \"" + Utf8ToString(std::string(v)) +
                       u"\", but the workbook has " + IntToStr(static_cast<int64_t>(Count)) + u".");
  }
}

}  // namespace

bool MendSheet(std::string_view Xml, std::string& Out, std::vector<std::string>& Added, size_t Base,
               std::vector<std::pair<int32_t, int32_t>>* Truths, std::vector<std::pair<int32_t, int32_t>>* Dates) {
  if (Xml.find("t=\"inlineStr\"") == std::string_view::npos && Xml.find("t=\"e\"") == std::string_view::npos &&
      Xml.find("t=\"str\"") == std::string_view::npos && Xml.find("t=\"b\"") == std::string_view::npos &&
      Xml.find("t=\"d\"") == std::string_view::npos)
    return false;
  Out.clear();
  Out.reserve(Xml.size());
  size_t copied = 0;
  bool changed = false;
  for (size_t at = Xml.find("<c"); at != std::string_view::npos; at = Xml.find("<c", at + 2)) {
    if (!StartsTag(Xml, at, "c")) continue;
    const size_t tagEnd = Xml.find('>', at);
    if (tagEnd == std::string_view::npos) break;
    const std::string_view tag = Xml.substr(at, tagEnd - at);
    std::string_view type;
    const size_t typeAt = TagAttr(tag, "t", type);
    if (typeAt == std::string_view::npos ||
        (type != "inlineStr" && type != "e" && type != "str" && type != "b" && type != "d") || Xml[tagEnd - 1] == '/') {
      at = tagEnd;
      continue;
    }
    const size_t cellEnd = Xml.find("</c>", tagEnd);
    if (cellEnd == std::string_view::npos) break;
    const std::string_view inner = Xml.substr(tagEnd + 1, cellEnd - tagEnd - 1);
    const bool formula = HasElement(inner, "f");
    const std::string_view result = ElementText(inner, "v");
    if ((type == "str" && formula) || (type == "b" && (!formula || result.empty())) || (type == "d" && formula)) {
      at = cellEnd;
      continue;
    }
    double days = 0;
    if (type == "d" && IsoDateDays(result, days)) {
      // A date written as an ISO text: the library takes numbers only, so
      // the cell holds the day number and is marked as a date.
      char number[40];
      std::snprintf(number, sizeof number, "%.17g", days);
      Out.append(Xml.substr(copied, at + typeAt - copied));
      Out.append("n");
      Out.append(tag.substr(typeAt + type.size()));
      Out.append("><v>").append(number).append("</v></c>");
      std::string_view ref;
      int32_t row = 0, col = 0;
      if (Dates && TagAttr(tag, "r", ref) != std::string_view::npos && ReadA1(ref, row, col))
        Dates->emplace_back(row, col);
      copied = cellEnd + 4;
      at = cellEnd;
      changed = true;
      continue;
    }
    Out.append(Xml.substr(copied, at + typeAt - copied));
    if (formula && type == "b") {
      // A truth value result: the library takes it as a text, which says
      // what a sheet shows.
      const size_t v = static_cast<size_t>(result.data() - Xml.data());
      Out.append("str");
      Out.append(Xml.substr(at + typeAt + type.size(), v - (at + typeAt + type.size())));
      Out.append(result == "1" || result == "true" ? "TRUE" : "FALSE");
      std::string_view ref;
      int32_t row = 0, col = 0;
      if (Truths && TagAttr(tag, "r", ref) != std::string_view::npos && ReadA1(ref, row, col))
        Truths->emplace_back(row, col);
      copied = v + result.size();
      at = cellEnd;
      changed = true;
      continue;
    }
    if (formula) {
      // An error result: the library takes a text result only.
      Out.append("str");
      copied = at + typeAt + type.size();
      at = cellEnd;
      changed = true;
      continue;
    }
    std::string text;
    if (type == "inlineStr") JoinRuns(ElementText(inner, "is"), text);
    else text = result;
    Out.append("s");
    Out.append(tag.substr(typeAt + type.size()));
    Out.append("><v>");
    Out.append(std::to_string(Base + Added.size()));
    Out.append("</v></c>");
    Added.push_back(std::move(text));
    copied = cellEnd + 4;
    at = cellEnd;
    changed = true;
  }
  if (!changed) return false;
  Out.append(Xml.substr(copied));
  return true;
}

std::string PrepareXlsx(std::string_view Bytes, int32_t& Sheet, TBook& Book) {
  const auto owned = OpenPackage(Bytes);
  const TZipPackage& package = *owned;
  std::vector<std::pair<std::string, std::string>> parts;
  const auto findPart = [&](const std::string& Name) -> std::string* {
    for (auto& [n, b] : parts)
      if (n == Name) return &b;
    return nullptr;
  };
  // Every XML part is unpacked and checked whole; the ones needed below or
  // changed are kept. The sheets come after the others, one at a time.
  std::vector<size_t> sheets;
  std::string strings;
  bool haveStrings = false, stringsChanged = false;
  for (size_t i = 0; i < package.Count(); ++i) {
    const std::string& name = package.Name(i);
    if (!name.ends_with(".xml") && !name.ends_with(".rels")) continue;
    if (name.find("worksheets/") != std::string::npos && !name.ends_with(".rels")) {
      sheets.push_back(i);
      continue;
    }
    std::string text = package.Read(i);
    CheckWellFormed(text, name);
    if (name == "xl/sharedStrings.xml") {
      strings = std::move(text);
      haveStrings = true;
      stringsChanged = StripPhonetic(strings);
    } else if (name.ends_with(".rels") || name == "[Content_Types].xml" || name.ends_with("workbook.xml") ||
               name.ends_with("styles.xml") || name.find("comments") != std::string::npos ||
               name.find("theme/") != std::string::npos) {
      parts.emplace_back(name, std::move(text));
    }
  }
  std::vector<bool> changed(parts.size());

  // The workbook part, its sheets and the wanted one's comments.
  std::string workbookPath = "xl/workbook.xml";
  if (const std::string* root = findPart("_rels/.rels")) {
    TRelsReader rels;
    rels.Walk(*root, "_rels/.rels");
    for (const TRelation& r : rels.Relations)
      if (r.Type.ends_with("/officeDocument")) workbookPath = ResolveTarget("", r.Target);
  }
  const std::string folder = FolderOf(workbookPath);
  std::string wanted;
  std::vector<TRelation> linkRelations;  // the wanted sheet's links outside the workbook
  if (const std::string* workbook = findPart(workbookPath)) {
    TWorkbookReader reader;
    reader.Walk(*workbook, workbookPath);
    Book.Date1904 = reader.Date1904;
    if (const std::string* wbRels = findPart(RelsOf(workbookPath));
        wbRels && Sheet >= 0 && static_cast<size_t>(Sheet) < reader.SheetIds.size()) {
      TRelsReader rels;
      rels.Walk(*wbRels, RelsOf(workbookPath));
      // A chart sheet (or another sheet without cells) has nothing to
      // import: in place of the first sheet the first worksheet is read;
      // another one asked for by its place is refused.
      const auto worksheet = [&](size_t At) {
        for (const TRelation& r : rels.Relations)
          if (r.Id == reader.SheetIds[At]) return r.Type.ends_with("/worksheet");
        return true;  // a sheet without a part: the library says so
      };
      const auto wanted0 = static_cast<size_t>(Sheet);
      if (!worksheet(wanted0)) {
        const String chart = u"\"" + Utf8ToString(reader.SheetNames[wanted0]) + u"\"";
        if (Sheet > 0)
          throw EImportError(u"Sheet " + IntToStr(Sheet + 1) + u" of the workbook (" + chart +
                             u") is a chart sheet: it has no cells to import.");
        size_t first = 1;
        while (first < reader.SheetIds.size() && !worksheet(first)) ++first;
        if (first >= reader.SheetIds.size())
          throw EImportError(u"The workbook has no worksheet to import: its sheet " + chart + u" is a chart sheet.");
        Sheet = static_cast<int32_t>(first);
        Book.Notes.push_back(u"The workbook's first sheet (" + chart + u") is a chart sheet: its first worksheet (\"" +
                             Utf8ToString(reader.SheetNames[first]) + u"\") was imported.");
      }
      std::string sheetPath;
      for (const TRelation& r : rels.Relations)
        if (r.Id == reader.SheetIds[static_cast<size_t>(Sheet)]) sheetPath = ResolveTarget(folder, r.Target);
      wanted = sheetPath;
      if (const std::string* sheetRels = sheetPath.empty() ? nullptr : findPart(RelsOf(sheetPath))) {
        TRelsReader relsOfSheet;
        relsOfSheet.Walk(*sheetRels, RelsOf(sheetPath));
        for (const TRelation& r : relsOfSheet.Relations)
          if (r.Type.ends_with("/hyperlink")) linkRelations.push_back(r);
        for (const TRelation& r : relsOfSheet.Relations)
          if (r.Type.ends_with("/comments"))
            if (const std::string* comments = findPart(ResolveTarget(FolderOf(sheetPath), r.Target))) {
              TCommentsReader reader(Book.Comments);
              reader.Walk(*comments, r.Target);
            }
      }
    }
  }
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].first == folder + "styles.xml" &&
        DigitBooleans(parts[i].second, {"val", "applyNumberFormat", "applyFont", "applyFill", "applyBorder",
                                        "applyAlignment", "applyProtection", "wrapText", "shrinkToFit", "locked",
                                        "hidden", "quotePrefix", "justifyLastLine"}))
      changed[i] = true;
  // The theme the styles' colours may name: the workbook's, or the one
  // at its usual place.
  std::string themePath = folder + "theme/theme1.xml";
  if (const std::string* wbRels = findPart(RelsOf(workbookPath))) {
    TRelsReader rels;
    rels.Walk(*wbRels, RelsOf(workbookPath));
    for (const TRelation& r : rels.Relations)
      if (r.Type.ends_with("/theme")) themePath = ResolveTarget(folder, r.Target);
  }
  for (const auto& [name, text] : parts)
    if (name == folder + "styles.xml") {
      TStylesReader styles;
      styles.Walk(text, name);
      styles.ResolveColours(findPart(themePath), themePath, Book);
      Book.XfExtras = std::move(styles.Xfs);
      Book.FontStrike = std::move(styles.Strikes);
      Book.FontUnderline = std::move(styles.Underlines);
      Book.FontScript = std::move(styles.Scripts);
    }

  // The sheets: each checked and its skipped cells rewritten; the one read
  // is stored in the package made for the library, which then copies it
  // instead of unpacking it again, and so is any other that changed.
  std::vector<std::string> added;
  const size_t base = haveStrings ? CountOf(strings, "<si>") + CountOf(strings, "<si/>") : 0;
  for (const size_t i : sheets) {
    const std::string& name = package.Name(i);
    std::string text = package.Read(i);
    CheckWellFormed(text, name);
    if (name == wanted) CheckSharedStringRefs(text, base, name);
    std::string mended;
    const bool rewritten = MendSheet(text, mended, added, base, name == wanted ? &Book.TruthResults : nullptr,
                                     name == wanted ? &Book.IsoDates : nullptr);
    if (rewritten) text.swap(mended);
    if (name == wanted) {
      SheetDefaultSizes(text, Book);
      SheetFrozenPanes(text, Book);
      SheetLinks(text, linkRelations, name, Book);
      DigitBooleans(text, {"hidden", "customHeight", "customWidth", "collapsed", "customFormat", "bestFit", "thickTop",
                           "thickBot", "showGridLines", "tabSelected"});
    }
    if (rewritten || name == wanted) {
      parts.emplace_back(name, std::move(text));
      changed.push_back(true);
    }
  }

  // Relationships by absolute paths, and the shared strings the rewritten
  // cells name.
  const std::string relsName = RelsOf(workbookPath);
  size_t relsIndex = parts.size(), typesIndex = parts.size();
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].first == relsName) relsIndex = i;
    if (parts[i].first == "[Content_Types].xml") typesIndex = i;
  }
  if (relsIndex < parts.size() && RelativeTargets(parts[relsIndex].second)) changed[relsIndex] = true;
  if (added.empty() && stringsChanged) {
    parts.emplace_back("xl/sharedStrings.xml", std::move(strings));
    changed.push_back(true);
  }
  if (!added.empty()) {
    std::string items;
    for (const std::string& t : added) items += "<si><t xml:space=\"preserve\">" + t + "</t></si>";
    if (haveStrings) {
      if (!InsertBefore(strings, "</sst>", items))
        throw EImportError(u"The workbook is damaged: its shared strings have no end.");
      parts.emplace_back("xl/sharedStrings.xml", std::move(strings));
      changed.push_back(true);
    } else if (relsIndex < parts.size() && typesIndex < parts.size()) {
      parts.emplace_back(folder + "sharedStrings.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sst xmlns=\"http://schemas.openxmlformats.org/"
                         "spreadsheetml/2006/main\">" +
                             items + "</sst>");
      changed.push_back(true);
      changed[relsIndex] = changed[typesIndex] = true;
      InsertBefore(parts[relsIndex].second, "</Relationships>",
                   "<Relationship Id=\"rIdImportStrings\" Type=\"http://schemas.openxmlformats.org/"
                   "officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
      InsertBefore(parts[typesIndex].second, "</Types>",
                   "<Override PartName=\"/" + folder +
                       "sharedStrings.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>");
    }
  }
  // The package for the library: the parts changed stored in place of the
  // ones of the same name, or added, and the others copied as they are. It
  // is made even when nothing changed: the library reads a zip by records of
  // its own choosing, and a damaged package can declare sizes there that the
  // records checked above do not, so it only ever sees a package written here.
  std::unordered_map<std::string, std::string> repack;
  for (size_t i = 0; i < parts.size(); ++i)
    if (changed[i]) repack[parts[i].first] = std::move(parts[i].second);
  TZipWriter out;
  for (size_t i = 0; i < package.Count(); ++i) {
    const auto it = repack.find(package.Name(i));
    if (it == repack.end()) {
      out.Copy(package, i);
    } else {
      out.Add(it->first, std::move(it->second), true);
      repack.erase(it);
    }
  }
  for (auto& [name, bytes] : parts)
    if (repack.count(name)) {
      out.Add(name, std::move(repack[name]), true);
      repack.erase(name);
    }
  out.Close();
  return out.Bytes();
}

}  // namespace kelbox::gridimport
