// An OpenDocument spreadsheet (.ods) read into a TBook: its cell styles
// (named ones in styles.xml, automatic ones in content.xml, each over its
// parent), number styles, column and row sizes, and the cells of one table
// with every value type the format has, paragraphs joined by line breaks,
// formula results, comments and merged areas. Repeated rows and cells are
// written out only as far as they hold something; a run of empty cells
// that only carries a format is kept up to a budget, so a few bytes of
// file cannot make millions of records.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>

#include "grid/data/GridImportBook.h"
#include "grid/data/GridImportXml.h"
#include "grid/data/OdsNumberStyle.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridimport {

namespace {

// Empty cells that only carry a format made into records, at most.
constexpr int64_t OdsFormatBudget = int64_t{1} << 20;
// A run of repeated empty cells longer than this is no part of the sheet
// anyone fills in: it is left out.
constexpr int64_t OdsFormatRun = 1024;
// The name the default style of cells is kept under: no style has it.
constexpr std::string_view DefaultStyle =
    "\x01"
    "default";

double ReadDouble(std::string_view V, double Default = 0) {
  double d = Default;
  const char* b = V.data();
  if (!V.empty() && *b == '+') ++b;
  const auto r = std::from_chars(b, V.data() + V.size(), d);
  return r.ec == std::errc() ? d : Default;
}

int64_t ReadCount(std::string_view V, int64_t Max) {
  int64_t n = 1;
  const auto r = std::from_chars(V.data(), V.data() + V.size(), n);
  if (r.ec != std::errc() || n < 1) return 1;
  return std::min(n, Max);
}

// A length ("2.258cm", "0.06pt") in points; negative when it is none.
double LengthPoints(std::string_view V) {
  size_t unit = 0;
  while (unit < V.size() && ((V[unit] >= '0' && V[unit] <= '9') || V[unit] == '.' || V[unit] == '-' || V[unit] == '+'))
    ++unit;
  const double n = ReadDouble(V.substr(0, unit), -1);
  const std::string_view u = V.substr(unit);
  if (!std::isfinite(n) || n < 0) return -1;
  if (u == "pt") return n;
  if (u == "cm") return n * 72 / 2.54;
  if (u == "mm") return n * 72 / 25.4;
  if (u == "in" || u == "inch") return n * 72;
  if (u == "pc") return n * 12;
  if (u == "px") return n * 0.75;
  return -1;
}

bool ReadColor(std::string_view V, TColor& C) {
  if (V.size() != 7 || V[0] != '#') return false;
  uint32_t rgb = 0;
  if (std::from_chars(V.data() + 1, V.data() + 7, rgb, 16).ec != std::errc()) return false;
  C = static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  return true;
}

// "0.06pt solid #000000": an edge of a cell.
TImportEdge ReadBorder(std::string_view V) {
  TImportEdge e;
  double width = -1;
  std::string_view style;
  size_t at = 0;
  while (at < V.size()) {
    while (at < V.size() && V[at] == ' ') ++at;
    size_t end = V.find(' ', at);
    if (end == std::string_view::npos) end = V.size();
    const std::string_view word = V.substr(at, end - at);
    TColor color = 0;
    if (ReadColor(word, color)) {
      e.HasColor = true;
      e.Color = color;
    } else if (!word.empty() && ((word[0] >= '0' && word[0] <= '9') || word[0] == '.')) {
      width = LengthPoints(word);
    } else if (!word.empty()) {
      style = word;
    }
    at = end;
  }
  if (style == "none" || style == "hidden" || style.empty() || width == 0) return TImportEdge{};
  e.Kind = style == "dashed"                             ? ekDash
           : style == "dotted"                           ? ekDot
           : style == "dash-dot"                         ? ekDashDot
           : style == "dash-dot-dot"                     ? ekDashDotDot
           : style == "double" || style == "double-thin" ? ekDouble
                                                         : ekSolid;
  e.Width = width < 0 || width <= 1.0 ? 1 : width <= 2.0 ? 2 : 3;
  if (e.Kind == ekDouble) e.Width = 3;
  return e;
}

// What a style says of a cell; each field only when the style says it.
struct TOdsLook {
  std::optional<std::string> Parent, DataStyle, FontName;
  std::optional<double> FontSize;
  std::optional<bool> Bold, Italic, Strike, Wrap, Shrink;
  std::optional<uint8_t> Underline;  // 0 none, 1 single, 2 double
  std::optional<uint8_t> Script;     // TImportFont::Script
  std::optional<double> Indent;      // points before the text
  std::optional<TColor> FontColor, Fill;
  std::optional<TImportEdge> Edge[4];
  std::optional<THorAlign> Hor;
  std::optional<TVerAlign> Ver;
  std::optional<int16_t> Angle;
  std::optional<bool> Stacked;
};

void Over(TOdsLook& To, const TOdsLook& From) {
  const auto take = [](auto& a, const auto& b) {
    if (b) a = b;
  };
  take(To.DataStyle, From.DataStyle);
  take(To.FontName, From.FontName);
  take(To.FontSize, From.FontSize);
  take(To.Bold, From.Bold);
  take(To.Italic, From.Italic);
  take(To.Underline, From.Underline);
  take(To.Script, From.Script);
  take(To.Indent, From.Indent);
  take(To.Strike, From.Strike);
  take(To.Wrap, From.Wrap);
  take(To.Shrink, From.Shrink);
  take(To.FontColor, From.FontColor);
  take(To.Fill, From.Fill);
  for (int i = 0; i < 4; ++i) take(To.Edge[i], From.Edge[i]);
  take(To.Hor, From.Hor);
  take(To.Angle, From.Angle);
  take(To.Stacked, From.Stacked);
  take(To.Ver, From.Ver);
}

// An OpenFormula text ("of:=[.A1]*SUM([.B1:.B3];2)") in the workbook
// grammar the translation to the grid's own reads ("A1*SUM(B1:B3,2)");
// false for a reference to another sheet or anything else that grammar
// lacks, whose cell then keeps its result.
bool OdsFormulaAsXlsx(std::string_view Text, std::string& Out) {
  if (!Text.starts_with("of:=")) return false;
  Text.remove_prefix(4);
  Out.clear();
  for (size_t i = 0; i < Text.size();) {
    const char c = Text[i];
    if (c == '"') {
      const size_t end = Text.find('"', i + 1);
      if (end == std::string_view::npos) return false;
      Out.append(Text.substr(i, end - i + 1));
      i = end + 1;
    } else if (c == '[') {
      // A reference of this sheet: each of its cells starts with a dot.
      const size_t end = Text.find(']', i);
      if (end == std::string_view::npos) return false;
      std::string_view ref = Text.substr(i + 1, end - i - 1);
      for (bool first = true; !ref.empty(); first = false) {
        if (ref[0] != '.') return false;
        ref.remove_prefix(1);
        const size_t colon = ref.find(':');
        const std::string_view cell = ref.substr(0, colon);
        if (cell.empty() || cell.find_first_of(".'") != std::string_view::npos) return false;
        if (!first) Out += ':';
        Out.append(cell);
        ref = colon == std::string_view::npos ? std::string_view() : ref.substr(colon + 1);
      }
      i = end + 1;
    } else {
      Out += c == ';' ? ',' : c;
      ++i;
    }
  }
  return !Out.empty();
}

class TOdsReader final : public TXmlWalker {
 public:
  // Repeated rows make at most RepeatBudget cells together.
  TOdsReader(TBook& B, int32_t Sheet, int32_t MaxCols, int64_t RepeatBudget)
      : FBook(B), FWanted(Sheet), FMaxCols(MaxCols), FRepeatBudget(RepeatBudget) {}

  void Start(std::string_view P, std::string_view N, const std::vector<TXmlAttr>& A) override {
    if (FInTable) return TableStart(P, N, A);
    if (FNumberStyles.Start(P, N, A)) return;
    if (P == "style" && (N == "style" || N == "default-style")) {
      const std::string_view family = Attr(A, "style", "family");
      FFamily = family == "table-cell" ? 1 : family == "table-column" ? 2 : family == "table-row" ? 3 : 0;
      FStyle = N == "default-style" ? std::string(DefaultStyle) : std::string(Attr(A, "style", "name"));
      FLook = TOdsLook{};
      if (const std::string_view parent = Attr(A, "style", "parent-style-name"); !parent.empty())
        FLook.Parent = std::string(parent);
      else if (N == "style" && FFamily == 1) FLook.Parent = std::string(DefaultStyle);
      if (const std::string_view data = Attr(A, "style", "data-style-name"); !data.empty())
        FLook.DataStyle = std::string(data);
      FSize = -1;
    } else if (P == "style" && N == "table-cell-properties" && FFamily == 1) {
      CellProperties(A);
    } else if (P == "style" && N == "hyperlink" && FFamily == 1) {
      // A link the cell's style gives (on a number, which holds no text
      // with a link in it).
      FStyleLinks[FStyle] = std::string(Attr(A, "xlink", "href"));
    } else if (P == "style" && N == "paragraph-properties" && FFamily == 1) {
      const std::string_view align = Attr(A, "fo", "text-align");
      if (Attr(A, "style", "text-align-source") == "value-type") FLook.Hor = haGeneral;
      else if (align == "start" || align == "left" || align == "justify") FLook.Hor = haLeft;
      else if (align == "end" || align == "right") FLook.Hor = haRight;
      else if (align == "center") FLook.Hor = haCenter;
      if (const double m = LengthPoints(Attr(A, "fo", "margin-left")); m >= 0) FLook.Indent = m;
    } else if (P == "style" && N == "text-properties" && FFamily == 1) {
      TextProperties(A);
    } else if (P == "style" && N == "table-column-properties" && FFamily == 2) {
      FSize = LengthPoints(Attr(A, "style", "column-width"));
    } else if (P == "style" && N == "table-row-properties" && FFamily == 3) {
      FSize = LengthPoints(Attr(A, "style", "row-height"));
    } else if (P == "style" && N == "font-face") {
      std::string family(Attr(A, "svg", "font-family"));
      family.erase(std::remove(family.begin(), family.end(), '\''), family.end());
      FFontFaces[std::string(Attr(A, "style", "name"))] = family;
    } else if (P == "table" && N == "table") {
      if (FBook.SheetCount++ == FWanted) {
        FInTable = true;
        FBook.SheetName = std::string(Attr(A, "table", "name"));
      }
    }
  }

  void End(std::string_view P, std::string_view N) override {
    if (FInTable) return TableEnd(P, N);
    if (FNumberStyles.End(P, N)) return;
    if (P == "style" && (N == "style" || N == "default-style")) {
      if (FFamily == 1) FCellStyles[FStyle] = std::move(FLook);
      else if (FFamily == 2 && FSize >= 0) FColumnWidths[FStyle] = FSize;
      else if (FFamily == 3 && FSize >= 0) FRowHeights[FStyle] = FSize;
      FFamily = 0;
    }
  }

  void Text(std::string_view T) override {
    if (FInTable && FTextDepth > 0) (FInNote ? FNote : FText).append(T);
    else FNumberStyles.Text(T);
  }

  void Finish() {
    FlushPendingRow();
    FBook.SheetName.shrink_to_fit();
    // A style a whole row or column gives its cells reaches as far as the
    // sheet's content, merged areas and comments, and no further: rows
    // and columns that only repeat it to the sheet's end are not used.
    int32_t lastRow = -1, lastCol = -1;
    for (const TCellRecord& c : FBook.Cells)
      if (!c.Inherited) {
        lastRow = std::max(lastRow, c.Row);
        lastCol = std::max(lastCol, c.Col);
      }
    for (const TImportMerge& m : FBook.Merges) {
      lastRow = std::max(lastRow, m.Row2);
      lastCol = std::max(lastCol, m.Col2);
    }
    for (const TImportComment& n : FBook.Comments) {
      lastRow = std::max(lastRow, n.Row);
      lastCol = std::max(lastCol, n.Col);
    }
    std::erase_if(FBook.Cells,
                  [&](const TCellRecord& c) { return c.Inherited && (c.Row > lastRow || c.Col > lastCol); });
  }

 private:
  void CellProperties(const std::vector<TXmlAttr>& A) {
    TColor color = 0;
    if (const std::string_view bg = Attr(A, "fo", "background-color"); !bg.empty()) {
      if (ReadColor(bg, color)) FLook.Fill = color;
      else if (bg == "transparent") FLook.Fill = std::nullopt;
    }
    if (const std::string_view all = Attr(A, "fo", "border"); !all.empty())
      for (auto& e : FLook.Edge) e = ReadBorder(all);
    static constexpr std::string_view sides[4] = {"border-left", "border-top", "border-right", "border-bottom"};
    for (int i = 0; i < 4; ++i)
      if (const std::string_view v = Attr(A, "fo", sides[i]); !v.empty()) FLook.Edge[i] = ReadBorder(v);
    if (const std::string_view w = Attr(A, "fo", "wrap-option"); !w.empty()) FLook.Wrap = w == "wrap";
    if (const std::string_view s = Attr(A, "style", "shrink-to-fit"); !s.empty()) FLook.Shrink = s == "true";
    if (const std::string_view d = Attr(A, "style", "direction"); !d.empty()) FLook.Stacked = d == "ttb";
    // Degrees counter-clockwise (a unit "deg" may follow), shown as a
    // turn of at most 90 degrees either way as a sheet shows it.
    if (const std::string_view a = Attr(A, "style", "rotation-angle"); !a.empty()) {
      double degrees = 0;
      const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), degrees);
      const std::string_view unit(end, static_cast<size_t>(a.data() + a.size() - end));
      if (unit == "grad") degrees *= 0.9;
      else if (unit == "rad") degrees *= 180.0 / 3.14159265358979323846;
      if (ec == std::errc() && std::isfinite(degrees)) {
        const int turn = static_cast<int>(std::lround(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0))) % 360;
        FLook.Angle = static_cast<int16_t>(turn > 180 ? std::max(turn - 360, -90) : std::min(turn, 90));
      }
    }
    const std::string_view v = Attr(A, "style", "vertical-align");
    if (v == "top") FLook.Ver = vaTop;
    else if (v == "middle") FLook.Ver = vaCenter;
    else if (v == "bottom") FLook.Ver = vaBottom;
    else if (v == "automatic") FLook.Ver = vaDefault;
  }

  void TextProperties(const std::vector<TXmlAttr>& A) {
    if (const std::string_view name = Attr(A, "style", "font-name"); !name.empty()) FLook.FontName = std::string(name);
    else if (const std::string_view family = Attr(A, "fo", "font-family"); !family.empty())
      FLook.FontName = "\x01" + std::string(family);
    if (const double size = LengthPoints(Attr(A, "fo", "font-size")); size > 0) FLook.FontSize = size;
    if (const std::string_view w = Attr(A, "fo", "font-weight"); !w.empty())
      FLook.Bold = w == "bold" || ReadDouble(w, 400) >= 600;
    if (const std::string_view s = Attr(A, "fo", "font-style"); !s.empty())
      FLook.Italic = s == "italic" || s == "oblique";
    // The line's style says whether there is one, its type how many.
    if (const std::string_view u = Attr(A, "style", "text-underline-style"); !u.empty())
      FLook.Underline = u == "none" ? 0 : Attr(A, "style", "text-underline-type") == "double" ? 2 : 1;
    if (const std::string_view t = Attr(A, "style", "text-line-through-style"); !t.empty()) FLook.Strike = t != "none";
    // "super 58%", "sub 58%", or a raise in per cent ("33%", "-33%").
    if (const std::string_view p = Attr(A, "style", "text-position"); !p.empty())
      FLook.Script = p.starts_with("super") ? 1
                     : p.starts_with("sub") ? 2
                     : ReadDouble(p) > 0    ? 1
                     : ReadDouble(p) < 0    ? 2
                                            : 0;
    TColor color = 0;
    if (ReadColor(Attr(A, "fo", "color"), color)) FLook.FontColor = color;
  }

  // The look of a style with its parents' under it; a chain that loops is
  // cut where it comes back.
  TOdsLook Resolve(const std::string& Name) const {
    std::vector<const TOdsLook*> chain;
    std::string at = Name;
    for (int depth = 0; depth < 32; ++depth) {
      const auto it = FCellStyles.find(at);
      if (it == FCellStyles.end()) break;
      chain.push_back(&it->second);
      if (!it->second.Parent || *it->second.Parent == at) break;
      at = *it->second.Parent;
    }
    TOdsLook look;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) Over(look, **it);
    return look;
  }

  // Whether the number format of cell format Xf shows text around a
  // number, worked out once per format.
  bool FormatHasText(uint32_t Xf) {
    if (Xf >= FBook.Xfs.size()) return false;
    if (FHasText.size() <= Xf) FHasText.resize(FBook.Xfs.size(), -1);
    int8_t& known = FHasText[Xf];
    if (known < 0) {
      known = 0;
      for (const auto& [id, code] : FBook.NumberFormats)
        if (id == FBook.Xfs[Xf].NumFmt)
          known = code.find_first_of("\"\\") != std::string::npos || code.find("[$") != std::string::npos;
    }
    return known > 0;
  }

  // The cell format of a style, made once.
  uint32_t XfOf(const std::string& Name) {
    if (Name.empty() || Name == "Default") return 0;
    if (const auto it = FXfs.find(Name); it != FXfs.end()) return it->second;
    if (!FCellStyles.contains(Name)) return FXfs[Name] = 0;
    return FXfs[Name] = MakeXf(Resolve(Name));
  }

  uint32_t MakeXf(const TOdsLook& L) {
    TImportFont font;
    if (L.FontName) {
      const std::string& n = *L.FontName;
      if (!n.empty() && n[0] == '\x01') font.Name = n.substr(1);
      else if (const auto f = FFontFaces.find(n); f != FFontFaces.end()) font.Name = f->second;
      else font.Name = n;
    }
    font.Size = L.FontSize.value_or(0);
    font.HasColor = L.FontColor.has_value();
    font.Color = L.FontColor.value_or(0);
    font.Bold = L.Bold.value_or(false);
    font.Italic = L.Italic.value_or(false);
    font.Underline = L.Underline.value_or(0);
    font.Script = L.Script.value_or(0);
    font.Strike = L.Strike.value_or(false);
    TXf xf;
    FBook.Fonts.push_back(font);
    xf.Font = static_cast<uint32_t>(FBook.Fonts.size() - 1);
    TImportFill fill;
    fill.Solid = fill.HasColor = L.Fill.has_value();
    fill.Color = L.Fill.value_or(0);
    FBook.Fills.push_back(fill);
    xf.Fill = static_cast<uint32_t>(FBook.Fills.size() - 1);
    TImportBorder border;
    for (int i = 0; i < 4; ++i) border.Edge[i] = L.Edge[i].value_or(TImportEdge{});
    FBook.Borders.push_back(border);
    xf.Border = static_cast<uint32_t>(FBook.Borders.size() - 1);
    if (L.DataStyle)
      if (const std::string* code = FNumberStyles.Code(*L.DataStyle)) {
        xf.NumFmt = static_cast<uint32_t>(FBook.NumberFormats.size()) | 0x80000000u;
        FBook.NumberFormats.emplace_back(xf.NumFmt, *code);
      }
    xf.Hor = L.Hor.value_or(haGeneral);
    xf.Ver = L.Ver.value_or(vaDefault);
    xf.Wrap = L.Wrap.value_or(false);
    xf.Shrink = L.Shrink.value_or(false);
    xf.Angle = L.Angle.value_or(0);
    xf.Stacked = L.Stacked.value_or(false);
    // Levels of a sheet's indent, from the room in points (10.5 a level).
    xf.Indent = static_cast<uint8_t>(std::clamp<long>(std::lround(L.Indent.value_or(0) / 10.5), 0, 250));
    FBook.Xfs.push_back(xf);
    return static_cast<uint32_t>(FBook.Xfs.size() - 1);
  }

  // --- the table
  void TableStart(std::string_view P, std::string_view N, const std::vector<TXmlAttr>& A) {
    if (FInCell) return CellContent(P, N, A);
    if (P == "table" && N == "table-column") {
      const int64_t repeat = ReadCount(Attr(A, "table", "number-columns-repeated"), SheetColLimit);
      const std::string_view style = Attr(A, "table", "style-name");
      const auto width = FColumnWidths.find(std::string(style));
      const bool hidden = Attr(A, "table", "visibility", "visible") != "visible";
      const std::string cellStyle(Attr(A, "table", "default-cell-style-name"));
      for (int64_t i = 0; i < repeat && FCol < FMaxCols; ++i, ++FCol) {
        if (width != FColumnWidths.end() || hidden)
          FBook.ColWidths.push_back({FCol, width != FColumnWidths.end() ? width->second : -1, hidden});
        FColumnXfs.push_back(XfOf(cellStyle));
      }
    } else if (P == "table" && N == "table-row") {
      FlushPendingRow();
      FCol = 0;
      FRowRepeat = ReadCount(Attr(A, "table", "number-rows-repeated"), SheetRowLimit);
      const auto height = FRowHeights.find(std::string(Attr(A, "table", "style-name")));
      FRowPoints = height != FRowHeights.end() ? height->second : -1;
      FRowHidden = Attr(A, "table", "visibility", "visible") != "visible";
      FRowCells = FBook.Cells.size();
      FRowDefault = std::string(Attr(A, "table", "default-cell-style-name"));
    } else if (P == "table" && (N == "table-cell" || N == "covered-table-cell")) {
      FInCell = true;
      FCellRepeat = ReadCount(Attr(A, "table", "number-columns-repeated"), SheetColLimit);
      FCovered = N == "covered-table-cell";
      FText.clear();
      FNote.clear();
      FLink.clear();
      FLinkInText = false;
      FParagraphs = FNoteParagraphs = 0;
      FCellDepth = 0;
      Cell(A);
    }
  }

  void Cell(const std::vector<TXmlAttr>& A) {
    FValueType = Attr(A, "office", "value-type");
    FErrorResult = Attr(A, "calcext", "value-type") == "error";
    FValue = Attr(A, "office", "value");
    FDate = Attr(A, "office", "date-value");
    FTime = Attr(A, "office", "time-value");
    FBoolean = Attr(A, "office", "boolean-value");
    FStringValue = Attr(A, "office", "string-value");
    FHasStringValue = false;
    for (const TXmlAttr& a : A)
      if (a.Prefix == "office" && a.Name == "string-value") FHasStringValue = true;
    for (const auto& [to, from] : {std::pair{0, FValueType}, std::pair{1, FValue}, std::pair{2, FDate},
                                   std::pair{3, FTime}, std::pair{4, FBoolean}, std::pair{5, FStringValue}})
      FKept[to].assign(from);
    FFormula = std::string(Attr(A, "table", "formula"));
    // The first cell of a matrix formula: the grid has none, and reads its
    // product of ranges otherwise.
    FMatrix = !Attr(A, "table", "number-matrix-columns-spanned").empty() ||
              !Attr(A, "table", "number-matrix-rows-spanned").empty();
    std::string style(Attr(A, "table", "style-name"));
    if (const auto link = FStyleLinks.find(style); link != FStyleLinks.end()) FLink = link->second;
    FCellInherits = style.empty();
    if (style.empty()) style = FRowDefault;
    FCellXf = style.empty()
                  ? (static_cast<size_t>(FCol) < FColumnXfs.size() ? FColumnXfs[static_cast<size_t>(FCol)] : 0)
                  : XfOf(style);
    FSpanCols = ReadCount(Attr(A, "table", "number-columns-spanned"), SheetColLimit);
    FSpanRows = ReadCount(Attr(A, "table", "number-rows-spanned"), SheetRowLimit);
  }

  void CellContent(std::string_view P, std::string_view N, const std::vector<TXmlAttr>& A) {
    ++FCellDepth;
    if (P == "office" && N == "annotation") {
      FInNote = true;
      FNoteDepth = FCellDepth;
    } else if (P == "text" && N == "p") {
      std::string& to = FInNote ? FNote : FText;
      int& count = FInNote ? FNoteParagraphs : FParagraphs;
      if (count++ > 0) to += '\n';
      ++FTextDepth;
    } else if (FTextDepth > 0 && P == "text") {
      std::string& to = FInNote ? FNote : FText;
      if (N == "s") to.append(static_cast<size_t>(ReadCount(Attr(A, "text", "c"), 1024)), ' ');
      else if (N == "tab") to += '\t';
      else if (N == "line-break") to += '\n';
      else if (N == "a" && !FInNote && !FLinkInText) {
        // The text's own (first) link wins over one its style gives.
        FLink = Attr(A, "xlink", "href");
        FLinkInText = true;
      }
    }
  }

  void TableEnd(std::string_view P, std::string_view N) {
    if (FInCell && (P != "table" || (N != "table-cell" && N != "covered-table-cell"))) {
      if (P == "text" && N == "p" && FTextDepth > 0) --FTextDepth;
      if (FInNote && FCellDepth == FNoteDepth && P == "office" && N == "annotation") FInNote = false;
      --FCellDepth;
      return;
    }
    if (FInCell) {
      FInCell = false;
      EndCell();
      return;
    }
    if (P == "table" && N == "table-row") {
      EndRow();
    } else if (P == "table" && N == "table") {
      FlushPendingRow();
      FInTable = false;
      FDone = true;
    }
  }

  // The record a cell's value makes, without its position; false for an
  // empty cell.
  bool CellValue(TCellRecord& C) {
    const std::string& type = FKept[0];
    C.Xf = FCellXf;
    C.HasXf = FCellXf != 0;
    // LibreOffice keeps a workbook's truth value as a formula of one call.
    if (FFormula == "of:=TRUE()" || FFormula == "of:=FALSE()") {
      C.Kind = ckBool;
      C.Number = FFormula == "of:=TRUE()" ? 1 : 0;
      return true;
    }
    if (!FFormula.empty()) {
      TFormulaRecord f;
      f.Xlsx = !FMatrix && OdsFormulaAsXlsx(FFormula, f.Text);
      if (!f.Xlsx) f.Text = FFormula;
      if (FErrorResult) {
        f.Result = rkString;
        f.String = FText;
      } else if (type == "string") {
        f.Result = rkString;
        f.String = FHasStringValue ? FKept[5] : FText;
      } else if (type == "boolean") {
        f.Result = rkBool;
        f.Number = FKept[4] == "true" ? 1 : 0;
      } else if (type == "date" || type == "time") {
        double v = 0;
        if (!(type == "date" ? DateDays(FKept[2], v) : TimeDays(FKept[3], v))) return false;
        f.Result = rkNumber;
        f.Number = v;
      } else if (!type.empty()) {
        f.Result = rkNumber;
        f.Number = ReadDouble(FKept[1]);
        // A truth value result LibreOffice stores as the number it is and
        // shows as TRUE or FALSE.
        if (type == "float" && ((f.Number == 1 && FText == "TRUE") || (f.Number == 0 && FText == "FALSE")))
          f.Result = rkBool;
      }
      C.Kind = ckFormula;
      C.Index = static_cast<uint32_t>(FBook.Formulas.size());
      FBook.Formulas.push_back(std::move(f));
      return true;
    }
    if (type == "float" || type == "percentage" || type == "currency") {
      C.Kind = ckNumber;
      C.Number = ReadDouble(FKept[1]);
      // What the sheet shows of a number with text around it (a currency
      // symbol its style may leave to the locale) is the cell's own text.
      if (!FText.empty() && (type == "currency" || FormatHasText(FCellXf))) {
        FBook.Strings.push_back(FText);
        C.Index = static_cast<uint32_t>(FBook.Strings.size() - 1);
        C.Shown = true;
      }
    } else if (type == "date") {
      if (!DateDays(FKept[2], C.Number)) return false;
      C.Kind = ckDate;
    } else if (type == "time") {
      if (!TimeDays(FKept[3], C.Number)) return false;
      C.Kind = ckTime;
    } else if (type == "boolean") {
      C.Kind = ckBool;
      C.Number = FKept[4] == "true" ? 1 : 0;
    } else if (type == "string" || (type.empty() && FParagraphs > 0)) {
      FBook.Strings.push_back(FHasStringValue ? FKept[5] : FText);
      C.Kind = ckString;
      C.Index = static_cast<uint32_t>(FBook.Strings.size() - 1);
    } else {
      C.Kind = ckFormat;
    }
    return C.Kind != ckFormat || C.HasXf;
  }

  void EndCell() {
    const int64_t repeat = FCellRepeat;
    const int32_t col = FCol;
    FCol = static_cast<int32_t>(std::min<int64_t>(col + repeat, SheetColLimit));
    if (FRow >= SheetRowLimit) return;
    if (!FCovered && (FSpanCols > 1 || FSpanRows > 1) && col < FMaxCols)
      FBook.Merges.push_back({FRow, col, static_cast<int32_t>(std::min<int64_t>(FRow + FSpanRows, SheetRowLimit) - 1),
                              static_cast<int32_t>(std::min<int64_t>(col + FSpanCols, SheetColLimit) - 1)});
    if (!FNote.empty() && col < FMaxCols) FBook.Comments.push_back({FRow, col, FNote});
    // A link to a place in the document starts with "#".
    if (!FCovered && !FLink.empty() && col < FMaxCols) {
      TImportLink& link = FBook.Links.emplace_back(TImportLink{FRow, col, FRow, col, {}, {}, {}});
      if (FLink[0] == '#') link.Location = FLink.substr(1);
      else link.Target = FLink;
    }
    TCellRecord c;
    if (FCovered || !CellValue(c)) return;
    if (c.Kind == ckFormat) {
      // An empty cell that only carries a format: a long run of them is
      // a format over the sheet's edge, not cells.
      if (repeat * FRowRepeat > OdsFormatRun || FFormatCells + repeat > OdsFormatBudget) return;
      FFormatCells += repeat;
      c.Inherited = FCellInherits;
    }
    for (int64_t i = 0; i < repeat; ++i) {
      const int64_t at = col + i;
      if (at >= FMaxCols) {
        if (c.Kind != ckFormat) FBook.CellsBeyondCols += repeat - i;
        break;
      }
      TCellRecord r = c;
      r.Row = FRow;
      r.Col = static_cast<int32_t>(at);
      if (c.Kind == ckFormula && i > 0) {
        TFormulaRecord f = FBook.Formulas[c.Index];
        f.Col = r.Col;
        r.Index = static_cast<uint32_t>(FBook.Formulas.size());
        FBook.Formulas.push_back(std::move(f));
      }
      if (c.Kind == ckFormula) {
        FBook.Formulas[r.Index].Row = r.Row;
        FBook.Formulas[r.Index].Col = r.Col;
      }
      FBook.Cells.push_back(r);
    }
  }

  void EndRow() {
    const size_t first = FRowCells, last = FBook.Cells.size();
    const int32_t row = FRow;
    // Repeated rows of cells: written out as long as the sheet may hold
    // them.
    for (int64_t i = 1; i < FRowRepeat && last > first; ++i) {
      const int64_t at = int64_t{row} + i;
      if (at >= SheetRowLimit) break;
      FRepeated += static_cast<int64_t>(last - first);
      if (static_cast<int64_t>(FBook.Cells.size()) > MaxImportCells || FRepeated > FRepeatBudget) {
        FBook.CutRows = true;
        break;
      }
      for (size_t k = first; k < last; ++k) {
        TCellRecord r = FBook.Cells[k];
        r.Row = static_cast<int32_t>(at);
        if (r.Kind == ckFormula) {
          TFormulaRecord f = FBook.Formulas[r.Index];
          f.Row = r.Row;
          r.Index = static_cast<uint32_t>(FBook.Formulas.size());
          FBook.Formulas.push_back(std::move(f));
        }
        FBook.Cells.push_back(r);
      }
    }
    if (FRowPoints >= 0 || FRowHidden) {
      // The rows' height goes with them, as far as their cells were kept;
      // a run of empty rows waits until a row below holds something.
      FPending = {row,
                  FBook.CutRows && last > first
                      ? (static_cast<int64_t>(FBook.Cells.size() - first) / static_cast<int64_t>(last - first))
                      : FRowRepeat,
                  FRowPoints, FRowHidden, last > first};
      FlushPendingRow(last > first);
    } else if (last > first) {
      FlushPendingRow(true);
    }
    FRow = static_cast<int32_t>(std::min<int64_t>(int64_t{row} + FRowRepeat, SheetRowLimit));
  }

  struct TPendingRows {
    int32_t Row = 0;
    int64_t Count = 0;
    double Points = -1;
    bool Hidden = false;
    bool Used = false;
  };
  // Writes the sizes of the rows waiting: when Now or when a later row is
  // used, and only that far.
  void FlushPendingRow(bool Now = false) {
    if (FPending.Count == 0) {
      if (Now) {
        for (const TPendingRows& w : FWaiting) WriteRows(w);
        FWaiting.clear();
      }
      return;
    }
    if (!Now && !FPending.Used) {
      FWaiting.push_back(FPending);
      FPending = {};
      return;
    }
    for (const TPendingRows& w : FWaiting) WriteRows(w);
    FWaiting.clear();
    WriteRows(FPending);
    FPending = {};
  }
  void WriteRows(const TPendingRows& P) {
    for (int64_t i = 0; i < P.Count && P.Row + i < SheetRowLimit; ++i)
      FBook.RowHeights.push_back({static_cast<int32_t>(P.Row + i), P.Points, P.Hidden});
  }

  static bool DateDays(std::string_view V, double& Days) {
    // [-]YYYY-MM-DD[Thh:mm:ss[.fff]]
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
    double ss = 0;
    const bool negative = !V.empty() && V[0] == '-';
    if (negative) V.remove_prefix(1);
    const char* p = V.data();
    const char* e = V.data() + V.size();
    auto num = [&](int& Out, char Sep) {
      const auto r = std::from_chars(p, e, Out);
      if (r.ec != std::errc()) return false;
      p = r.ptr;
      if (Sep && (p >= e || *p != Sep)) return false;
      if (Sep) ++p;
      return true;
    };
    if (!num(y, '-') || !num(m, '-') || !num(d, 0)) return false;
    if (p < e && *p == 'T') {
      ++p;
      if (!num(hh, ':') || !num(mm, ':')) return false;
      const auto r = std::from_chars(p, e, ss);
      if (r.ec != std::errc()) return false;
    }
    if (negative) y = -y;
    TDateTime date = 0;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 ||
        !TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d), date))
      return false;
    const double time =
        (std::clamp(hh, 0, 23) * 3600.0 + std::clamp(mm, 0, 59) * 60.0 + std::clamp(ss, 0.0, 60.0)) / 86400.0;
    Days = date + (date < 0 ? -time : time);
    return true;
  }

  // PT13H45M30S (hours may pass 24, seconds have decimals) in days.
  static bool TimeDays(std::string_view V, double& Days) {
    const bool negative = !V.empty() && V[0] == '-';
    if (negative) V.remove_prefix(1);
    if (!V.starts_with("PT") && !V.starts_with("P")) return false;
    double total = 0;
    size_t at = V.find('T');
    if (at == std::string_view::npos) return false;
    ++at;
    while (at < V.size()) {
      size_t end = at;
      while (end < V.size() && ((V[end] >= '0' && V[end] <= '9') || V[end] == '.')) ++end;
      if (end == at || end >= V.size()) return false;
      const double n = ReadDouble(V.substr(at, end - at), -1);
      if (n < 0) return false;
      total += V[end] == 'H' ? n * 3600 : V[end] == 'M' ? n * 60 : V[end] == 'S' ? n : 0;
      at = end + 1;
    }
    Days = (negative ? -total : total) / 86400.0;
    return std::isfinite(Days);
  }

  TBook& FBook;
  int32_t FWanted, FMaxCols;
  int64_t FRepeatBudget, FRepeated = 0;
  // styles
  int FFamily = 0;
  std::string FStyle;
  TOdsLook FLook;
  double FSize = -1;
  TOdsNumberStyles FNumberStyles;
  std::unordered_map<std::string, TOdsLook> FCellStyles;
  std::unordered_map<std::string, std::string> FFontFaces;
  std::unordered_map<std::string, double> FColumnWidths, FRowHeights;
  std::unordered_map<std::string, uint32_t> FXfs;
  std::vector<int8_t> FHasText;
  // the table
  bool FInTable = false, FDone = false;
  int32_t FRow = 0, FCol = 0;
  std::vector<uint32_t> FColumnXfs;
  int64_t FRowRepeat = 1;
  double FRowPoints = -1;
  bool FRowHidden = false;
  size_t FRowCells = 0;
  std::string FRowDefault;
  TPendingRows FPending;
  std::vector<TPendingRows> FWaiting;
  int64_t FFormatCells = 0;
  // the cell
  bool FInCell = false, FCovered = false, FInNote = false, FErrorResult = false, FHasStringValue = false,
       FMatrix = false;
  int64_t FCellRepeat = 1, FSpanCols = 1, FSpanRows = 1;
  int FCellDepth = 0, FNoteDepth = 0, FTextDepth = 0, FParagraphs = 0, FNoteParagraphs = 0;
  std::string_view FValueType, FValue, FDate, FTime, FBoolean, FStringValue;
  std::string FKept[6];
  std::string FFormula, FText, FNote, FLink;
  bool FLinkInText = false;
  std::unordered_map<std::string, std::string> FStyleLinks;
  uint32_t FCellXf = 0;
  // The cell's format is its row's or column's, not one of its own.
  bool FCellInherits = false;

 public:
  // The default cell style is format 0, and its font the workbook's.
  void Begin() {
    const uint32_t xf = MakeXf(Resolve("Default"));
    FXfs["Default"] = xf;
  }
};

}  // namespace

void ReadOds(std::string_view Bytes, int32_t Sheet, int32_t MaxCols, TBook& Book) {
  const auto package = OpenPackage(Bytes);
  // Every XML part is whole and well-formed, as in a workbook of the other
  // kind; the two read below are checked as they are read.
  for (size_t i = 0; i < package->Count(); ++i) {
    const std::string& name = package->Name(i);
    if (name.ends_with(".xml") && name != "content.xml" && name != "styles.xml")
      CheckWellFormed(package->Read(i), name);
  }
  // Rows written once and repeated make cells out of few bytes: a few
  // times the bytes of the file, and never fewer than a million.
  TOdsReader reader(Book, Sheet, MaxCols,
                    std::max<int64_t>(int64_t{1} << 20, int64_t{16} * static_cast<int64_t>(Bytes.size())));
  {
    const int64_t styles = package->Find("styles.xml");
    if (styles >= 0) reader.Walk(package->Read(static_cast<size_t>(styles)), "styles.xml");
  }
  const std::string content = package->Read("content.xml");
  // The automatic styles come before the body in the same part: format 0
  // is made when the named ones are known.
  reader.Begin();
  reader.Walk(content, "content.xml");
  reader.Finish();
}

}  // namespace kelbox::gridimport
