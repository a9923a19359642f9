// Building a grid from a workbook sheet. The workbook is read whole first
// (GridImportBook.cpp); the sheet is then built in the grid's place from
// its settings while its own content waits aside, and the grid takes the
// new one over only at the end, so a file that fails anywhere leaves the
// grid exactly as it was.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

#include "grid/cellmodel/CellRec.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/ValueText.h"
#include "grid/core/KelGridStructureUtil.h"
#include "grid/cellmodel/CellRecSides.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/GridContent.h"
#include "grid/data/GridImportBook.h"
#include "grid/data/ImportFormulaResults.h"
#include "grid/data/GridJobPacing.h"
#include "grid/data/ImportLinks.h"
#include "grid/data/ImportLookLosses.h"
#include "grid/data/ImportPositions.h"
#include "grid/data/GridStreamIO.h"
#include "platform/rtl/FloatDecimal.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

using namespace gridimport;

TSharedCellRec* TGridStreamIO::SharedRecordOf(const TCellInfo& Cell) { return Cell.SharedRecord(); }

bool TGridStreamIO::NewTextCell(TCustomKelGrid& G, Integer Row, Integer Col, std::u16string_view Text,
                                TSharedCellRec* Record) {
  const Integer index = Row * G.GetCols() + Col;
  if (TCellInfo* cell = G.FSheet.CellList()->Get(index)) {
    // A cell a neighbour's frame made holds a record and nothing else: on
    // a sheet being loaded the text setter only stores the text there
    // (a record with side texts or marked as a number it would change).
    const TCellRec* rec = cell->Rec();
    if (!cell->FText.Empty() || cell->Side() || !rec || rec->FStrings || rec->GetPacked(pf::IsNumber) != 0)
      return false;
    cell->FText.Set(Text);
    cell->ClearRowCaled();
    return true;
  }
  auto* cell = new TCellInfo(&G, Row, Col);
  G.FSheet.CellList()->Put(index, cell);
  cell->FText.Set(Text);
  cell->ShareRecord(Record);
  cell->ClearRowCaled();
  return true;
}

void TGridStreamIO::ShareCellRecord(TCellInfo& Cell, TSharedCellRec* Record) { Cell.ShareRecord(Record); }

namespace gridimport {

namespace {

// The digits of V's shortest decimal form that reads back as V (without
// trailing zeros) and the power of ten that puts the point before them,
// for a value typed with at most six decimals: N / 10^k for an integer N
// of at most 15 digits. When the double nearest to that quotient is V, N's
// digits are the shortest that read back as V, since no two decimals of at
// most 15 significant digits have the same nearest double. False for any
// other value.
bool FewDecimalDigits(double A, char* Digits, int& Count, int& Exponent) {
  static constexpr double Scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
  if (!(A >= 1e-4 && A < 1e15)) return false;
  for (int k = 0; k < 7; ++k) {
    const double n = std::nearbyint(A * Scale[k]);
    if (n >= 1e15) return false;
    if (n / Scale[k] != A) continue;
    char buf[24];
    int len = 0;
    for (auto u = static_cast<uint64_t>(n); u > 0; u /= 10) buf[len++] = static_cast<char>('0' + u % 10);
    Exponent = len - k;
    Count = 0;
    while (len > 0) Digits[Count++] = buf[--len];
    while (Count > 1 && Digits[Count - 1] == '0') --Count;
    return true;
  }
  return false;
}

}  // namespace

std::u16string_view NumberText(double V, String& Store) {
  Store.clear();
  if (!std::isfinite(V)) return Store;
  if (V == 0) return Store = u"0";
  // The shortest digits that read back as V. When they are at most 15 they
  // are also the exact value rounded to 15 significant digits (V lies
  // within half a unit in its last place of them, far less than half a
  // unit in the 15th digit), which is what the general number text shows;
  // longer ones are the general text's, which rounds to the 15 a
  // spreadsheet keeps.
  const bool negative = std::signbit(V);
  char digits[24];
  int count = 0;
  int exponent = 0;  // the value is 0.digits times ten to this
  if (!FewDecimalDigits(std::fabs(V), digits, count, exponent)) {
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, V, std::chars_format::scientific);
    if (res.ec != std::errc()) return Store = FloatToStr(V);
    const char* p = buf;
    if (*p == '-') ++p;
    for (; p < res.ptr && *p != 'e'; ++p)
      if (*p != '.') {
        if (count == 17) return Store = FloatToStr(V);
        digits[count++] = *p;
      }
    while (count > 1 && digits[count - 1] == '0') --count;
    if (p >= res.ptr || std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exponent).ec != std::errc())
      return Store = FloatToStr(V);
    ++exponent;
    if (count > 15) {
      // The general text's 15 digits, rounded as it rounds them.
      const detail::TDecimal d = detail::DoubleDecimal(V);
      count = static_cast<int>(std::min<size_t>(d.Digits.size(), 15));
      std::copy_n(d.Digits.begin(), count, digits);
      exponent = d.Exponent;
    }
  }
  // A small number, and a large one of at most 15 significant digits,
  // keeps the plain form its export reads as a number (the general text
  // would write it with an exponent, which goes out as text).
  if (exponent > 21 || exponent < -6) return Store = FloatToStr(V);
  // At most a sign, 21 digits before the point, the point, six zeros after
  // it and 15 digits.
  char16_t text[48];
  size_t n = 0;
  if (negative) text[n++] = u'-';
  if (exponent <= 0) text[n++] = u'0';
  for (int i = 0; i < exponent; ++i) text[n++] = static_cast<char16_t>(i < count ? digits[i] : '0');
  if (count > exponent) {
    text[n++] = FormatSettings().DecimalSeparator;
    for (int i = exponent; i < count; ++i) text[n++] = static_cast<char16_t>(i < 0 ? '0' : digits[i]);
  }
  Store.assign(text, n);
  return Store;
}

}  // namespace gridimport

// The grid's side of an import: a friend of the grid, so that it builds the
// sheet aside as the stream reader does.
struct TGridImport {
  static TImportReport Run(TCustomKelGrid& g, std::string_view Bytes, TWorkbookFormat Format, const TImportArea& Area,
                           const TCsvOptions& Csv, TProgressBar* Progress);
};

namespace {

// The screen has 96 pixels per inch; a spreadsheet gives sizes in points.
// The export writes a size of P pixels as P points x 0.75, so the sizes
// come back as they went out.
Integer ImportPixels(double Points) {
  return static_cast<Integer>(std::lround(std::min(Points, 4000.0) / 72.0 * 96.0));
}

void ApplyFontStyle(TFont& F, const TImportFont& S);

// The width of a digit of the workbook's default font in pixels, which is
// what a column width in characters counts. The common default font is
// seven pixels wide, as the export writes it, also where it is missing.
double DigitPixels(TCustomKelGrid& G, const TBook& B) {
  if (B.Fonts.empty()) return 7;
  const TImportFont& f = B.Fonts[0];
  if ((f.Name.empty() || f.Name == "Calibri") && (f.Size == 0 || f.Size == 11)) return 7;
  TFont font;
  ApplyFontStyle(font, f);
  TCanvas* canvas = G.MeasureCanvas();
  canvas->GetFont()->Assign(font);
  const double width = canvas->TextWidth(u"0000000000") / 10.0;
  return width > 0 ? width : 7;
}

// The cells merged areas may cover however few cells a sheet has.
constexpr int64_t MergeAllowance = int64_t{1} << 16;

// A sheet from this many cells on fills whole chunks of small blocks.
constexpr size_t LargeImportCells = 100000;

String ImportNumberText(double V) { return std::isfinite(V) ? FloatToStr(V) : String(); }

// The UTF-16 form of the workbook's strings, each converted once however
// many cells name it.
class TImportTexts {
 public:
  explicit TImportTexts(const TBook& B) : FBook(B), FTexts(B.Strings.size()), FDone(B.Strings.size()) {}
  std::u16string_view Get(uint32_t Index) {
    if (Index >= FTexts.size()) return {};
    if (!FDone[Index]) {
      FTexts[Index] = Utf8ToString(FBook.Strings[Index]);
      FDone[Index] = true;
    }
    return FTexts[Index];
  }
  // A string to write a number's text into, kept for its capacity.
  String& Scratch() { return FScratch; }

 private:
  const TBook& FBook;
  std::vector<String> FTexts;
  std::vector<bool> FDone;
  String FScratch;
};

// The record each column's plain text cells share, and the one its plain
// numbers share (they stand right-aligned, as a sheet shows them), held
// here as well: the cell that first had it may take a record of its own
// later (a neighbour's frame), and the column keeps only its last few.
class TPlainRecords {
 public:
  explicit TPlainRecords(size_t Cols) : FRecords(Cols * 2, nullptr) {}
  ~TPlainRecords() {
    for (TSharedCellRec* r : FRecords)
      if (r) r->Release();
  }
  TPlainRecords(const TPlainRecords&) = delete;
  TPlainRecords& operator=(const TPlainRecords&) = delete;
  TSharedCellRec* Get(Integer Col, bool Number) const { return FRecords[Slot(Col, Number)]; }
  void Keep(Integer Col, bool Number, TSharedCellRec* Record) {
    if (!Record || FRecords[Slot(Col, Number)]) return;
    Record->Hold();
    FRecords[Slot(Col, Number)] = Record;
  }

 private:
  static size_t Slot(Integer Col, bool Number) { return static_cast<size_t>(Col) * 2 + (Number ? 1 : 0); }
  std::vector<TSharedCellRec*> FRecords;
};

// The edges of the cells a workbook frames, written as the edge setters
// write them on a sheet being built (the same value on the cell and on the
// neighbour across the side, a neighbour made when the value differs from
// what a cell without a record shows), without giving each neighbour a
// record of its own: a neighbour that shares a record takes a shared one
// that differs from it in that edge alone, so the rows beside a framed row
// share a few records instead of holding one each. Only for a cell that
// spans one position, on a sheet no editor, bound data or event is on.
class TImportEdges {
 public:
  using TSide = cellsides::TSide;
  using TAttr = cellsides::TEdgeAttr;
  static constexpr TAttr atLine = cellsides::eaLine, atFrame = cellsides::eaFrame, atWidth = cellsides::eaWidth,
                         atColor = cellsides::eaColor, atStyle = cellsides::eaStyle;

  TImportEdges(TCustomKelGrid& G, size_t Cols) : FGrid(G), FFresh(Cols, nullptr) {}
  ~TImportEdges() {
    for (TSharedCellRec* r : FFresh)
      if (r) r->Release();
    for (auto& [key, to] : FDerived) {
      key.From->Release();
      to->Release();
    }
  }
  TImportEdges(const TImportEdges&) = delete;
  TImportEdges& operator=(const TImportEdges&) = delete;

  // As the setters of the Count attributes Attrs on side S of Cell with
  // Raws, one after the other, but for the repaint they ask for: the
  // caller marks the cell's row for measuring.
  void Set(TCellInfo& Cell, TSide S, const TAttr* Attrs, const int64_t* Raws, int Count) {
    const cellsides::TSideFields& f = cellsides::kSides[S];
    Cell.CheckNil();
    // The neighbour across the side, looked up once for all of them.
    const Integer row = Cell.GetRow() + f.dRow, col = Cell.GetCol() + f.dCol;
    const bool inside = !FGrid.ErrorRowCol(row, col);
    const Integer index = inside ? row * FGrid.GetCols() + col : 0;
    TCellInfo* next = inside ? FGrid.GetCellList()->Get(index) : nullptr;
    for (int i = 0; i < Count; ++i) {
      const TAttr K = Attrs[i];
      const int64_t raw = Raws[i];
      int64_t value = raw;
      if (K == atWidth) value = std::clamp<int64_t>(raw, 1, 3);
      if (K == atLine || K == atFrame) value = value != 0;
      const int64_t old = cellsides::ReadEdge(*Cell.Rec(), S, K);
      if (old != value) {
        TCellRec* rec = Cell.FData();
        // A wide frame taken away leaves paint outside the cell: that edge
        // is marked so the strip beyond it is repainted once.
        if (K == atLine || K == atFrame) {
          rec->SetFlag(f.Mark, rec->GetFlag(f.Line) && rec->GetFlag(f.Frame) && rec->GetByte(f.Width) == 3);
        } else if (K == atWidth) {
          const int64_t limit = (S == cellsides::sdLeft || S == cellsides::sdTop) ? 2 : 3;
          rec->SetFlag(f.Mark, old >= limit && value < limit);
        }
        cellsides::WriteEdge(*rec, S, K, value);
      }
      if (!inside) continue;
      const bool make = value != (K == atLine || K == atWidth ? 1 : 0) || (K == atWidth && raw != 1);
      if (!next && make) {
        next = new TCellInfo(&FGrid, row, col);
        FGrid.GetCellList()->Put(index, next);
      }
      if (next) Store(*next, cellsides::Opposite(S), K, value);
    }
  }

 private:
  // The neighbour's side of the edge: the record a new cell gets when it
  // has none, then the value unless the record holds it already.
  void Store(TCellInfo& Cell, TSide S, TAttr K, int64_t Value) {
    if (!Cell.Rec()) {
      TSharedCellRec*& fresh = FFresh[static_cast<size_t>(Cell.GetCol())];
      if (fresh && !Cell.Side()) {
        TGridStreamIO::ShareCellRecord(Cell, fresh);
      } else {
        Cell.CheckNil();
        // Every new cell of a column starts from the same record on a
        // sheet without bound data.
        if (!fresh) {
          fresh = TSharedCellRec::Make(*Cell.Rec());
          fresh->Hold();
        }
      }
    }
    if (cellsides::ReadEdge(*Cell.Rec(), S, K) == Value) return;
    if (TSharedCellRec* shared = TGridStreamIO::SharedRecordOf(Cell)) {
      TGridStreamIO::ShareCellRecord(Cell, Derived(shared, S, K, Value));
      return;
    }
    cellsides::WriteEdge(*Cell.FData(), S, K, Value);
  }

  struct TKey {
    TSharedCellRec* From;
    TSide S;
    TAttr K;
    int64_t Value;
    bool operator==(const TKey&) const = default;
  };
  struct THash {
    size_t operator()(const TKey& k) const {
      return std::hash<const void*>()(k.From) ^ (static_cast<size_t>(k.Value) * 0x9E3779B97F4A7C15ull) ^
             (static_cast<size_t>(k.S) << 3 | k.K);
    }
  };
  // From with the value on one edge; both are held while the map knows
  // them, so that an address stands for one record.
  TSharedCellRec* Derived(TSharedCellRec* From, TSide S, TAttr K, int64_t Value) {
    const TKey key{From, S, K, Value};
    if (auto it = FDerived.find(key); it != FDerived.end()) return it->second;
    TSharedCellRec* to = TSharedCellRec::Make(From->Rec);
    cellsides::WriteEdge(to->Rec, S, K, Value);
    to->Hold();
    From->Hold();
    FDerived.emplace(key, to);
    return to;
  }

  TCustomKelGrid& FGrid;
  std::vector<TSharedCellRec*> FFresh;
  std::unordered_map<TKey, TSharedCellRec*, THash> FDerived;
};

// A text that may read as a formula, or lose an apostrophe, unless the cell
// holds it escaped: such texts take the setter's path, which escapes them.
bool MayNeedEscape(std::u16string_view T) { return !T.empty() && (T[0] == u'=' || T[0] == u'\''); }

// A cell holding a text the sheet has as a text (a text cell, or a
// formula's text result kept in its place: "42" from =TEXT(A1,"0")) whose
// text would go back out as a number or a time is held as a text by the
// code "@".
void HoldTextResult(TCellInfo* Cell, const TFormulaRecord* Formula) {
  if (Formula && Formula->Result != rkString) return;
  const String code = Cell->GetNumberFormat();
  if ((code.empty() || code == u"General") && TextGoesOutAsValue(Cell->GetText())) Cell->SetNumberFormat(u"@");
}

// A duration as hours (past 24 when it is longer), minutes and seconds.
String ImportDurationText(double Days) {
  if (!std::isfinite(Days) || std::fabs(Days) > 1e7) return ImportNumberText(Days);
  const auto seconds = static_cast<int64_t>(std::llround(std::fabs(Days) * 86400.0));
  char text[40];
  std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld", Days < 0 ? "-" : "",
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return Utf8ToString(text);
}

String ImportDateText(double Days, TNumberKind Kind) {
  if (!std::isfinite(Days) || Days < -657434.0 || Days > 2958465.0) return ImportNumberText(Days);
  switch (Kind) {
    case nkTime: return FormatDateTime(u"hh:nn:ss", Days);
    case nkDateTime: return FormatDateTime(u"yyyy-mm-dd hh:nn:ss", Days);
    default: return FormatDateTime(u"yyyy-mm-dd", Days);
  }
}

TPenStyle ImportPen(TEdgeKind K) {
  switch (K) {
    case ekDash: return psDash;
    case ekDot: return psDot;
    case ekDashDot: return psDashDot;
    case ekDashDotDot: return psDashDotDot;
    // Every other pixel, as a sheet draws its hair line.
    case ekHair: return psAlternate;
    default: return psSolid;
  }
}

// Everything about a cell format the grid needs, worked out once per
// format and not once per cell.
struct TLook {
  bool Known = false;
  TNumberLook Number;
  std::string_view Code;              // the number format's code (the book's or a built-in one)
  const TImportFont* Font = nullptr;  // nil: the grid's font
  const TImportFill* Fill = nullptr;  // nil: no fill of its own
  const TImportBorder* Border = nullptr;
  THorAlign Hor = haGeneral;
  TVerAlign Ver = vaDefault;
  bool Wrap = false, Shrink = false;
  int16_t Angle = 0;
  bool Stacked = false;
  uint8_t Indent = 0;
  String Code16;       // the code as a cell keeps it
  bool Plain = false;  // a code whose numbers the grid's own formats show alike
};

// Whether a format is the sheet's General one, which shows as many of a
// number's digits as the cell has room for: such a cell keeps the code
// (the grid's own cells cut a formula's value to their decimals).
bool GeneralLook(const TLook& L) {
  if (L.Number.Kind != nkGeneral) return false;
  constexpr std::string_view general = "general";
  return L.Code.empty() || std::equal(L.Code.begin(), L.Code.end(), general.begin(), general.end(),
                                      [](char A, char B) { return (A | 0x20) == B; });
}

// Where a sheet puts a cell's text: at the bottom unless its format says
// otherwise.
TVerAlignment SheetVer(const TLook& L) { return L.Ver == vaTop ? vtaTop : L.Ver == vaCenter ? vtaCenter : vtaBottom; }

// Codes the grid's value types show exactly as the sheet does for every
// number: General, fixed decimals with or without grouping (and the room
// after them the grid's own export leaves), per cent, and the grid's own
// date form; no cell needs such a code.
bool PlainNumberCode(std::string_view Code) {
  if (Code.empty() || Code == "General" || Code == "@" || Code == "yyyy-mm-dd" || Code == "yyyy\\-mm\\-dd") return true;
  std::string_view rest = Code;
  if (rest.ends_with("_ ")) rest.remove_suffix(2);
  if (rest.starts_with("#,##0")) rest.remove_prefix(5);
  else if (rest.starts_with("0")) rest.remove_prefix(1);
  else return false;
  if (rest.starts_with(".")) {
    rest.remove_prefix(1);
    if (!rest.starts_with("0")) return false;
    while (rest.starts_with("0")) rest.remove_prefix(1);
  }
  return rest.empty() || rest == "%";
}

bool SameFont(const TImportFont& a, const TImportFont& b) {
  return a.Name == b.Name && a.Size == b.Size && a.HasColor == b.HasColor && (!a.HasColor || a.Color == b.Color) &&
         a.Bold == b.Bold && a.Italic == b.Italic && a.Underline == b.Underline && a.Strike == b.Strike &&
         a.Script == b.Script;
}

void ApplyFontStyle(TFont& F, const TImportFont& S);

class TLooks {
 public:
  explicit TLooks(const TBook& B) : FBook(B), FLooks(std::min<size_t>(B.Xfs.size(), 1u << 20)), FFonts(FLooks.size()) {}
  // The font a cell of format Xf (whose look has a font) shows: Base with
  // what the format's font says, worked out once per format. Base stays
  // the same while cells are made.
  const TFont& FontOf(uint32_t Xf, const TFont& Base) {
    std::unique_ptr<TFont>& f = FFonts[Xf];
    if (!f) {
      f = std::make_unique<TFont>();
      f->Assign(Base);
      ApplyFontStyle(*f, *Get(Xf).Font);
    }
    return *f;
  }
  const TLook& Get(uint32_t Xf) {
    static const TLook plain{true,  {},    {}, nullptr, nullptr, nullptr, haGeneral, vaDefault,
                             false, false, 0,  false,   0,       {},      true};
    if (Xf >= FLooks.size()) return plain;
    TLook& l = FLooks[Xf];
    if (l.Known) return l;
    const TXf& x = FBook.Xfs[Xf];
    l.Known = true;
    l.Hor = x.Hor;
    l.Ver = x.Ver;
    l.Wrap = x.Wrap;
    l.Shrink = x.Shrink;
    l.Angle = x.Angle;
    l.Stacked = x.Stacked;
    l.Indent = x.Indent;
    if (x.Font > 0 && x.Font < FBook.Fonts.size() && !SameFont(FBook.Fonts[x.Font], FBook.Fonts[0]))
      l.Font = &FBook.Fonts[x.Font];
    if (x.Fill < FBook.Fills.size() &&
        ((FBook.Fills[x.Fill].Solid && FBook.Fills[x.Fill].HasColor) || FBook.Fills[x.Fill].Pattern > fpSolid))
      l.Fill = &FBook.Fills[x.Fill];
    if (x.Border < FBook.Borders.size()) l.Border = &FBook.Borders[x.Border];
    std::string_view code;
    bool found = false;
    for (const auto& [id, c] : FBook.NumberFormats)
      if (id == x.NumFmt) {
        code = c;
        found = true;
      }
    if (!found) code = BuiltinNumberFormat(x.NumFmt);
    l.Number = ClassifyNumberFormat(code);
    l.Code = code;
    l.Code16 = Utf8ToString(code);
    l.Plain = PlainNumberCode(code);
    return l;
  }

 private:
  const TBook& FBook;
  std::vector<TLook> FLooks;
  std::vector<std::unique_ptr<TFont>> FFonts;
};

// The frame of a merged area's outline. The grid draws each side of the
// area from the cells along it, and an edge set on the area's first cell
// is written along the whole side of the area; the cell's left and top
// were set before the area was merged, when they reached that cell alone.
// The sheet draws each side from the cells along it: the first of those
// with a border there gives it (a border in the grid line's colour is a
// plain line).
void FrameMergedArea(TCustomKelGrid& S, TLooks& Looks, const std::unordered_map<int64_t, uint32_t>& Xfs,
                     const TImportMerge& M, Integer Cols, const std::vector<bool>& Covered) {
  TCellInfo* origin = S.Cells(M.Row1, M.Col1);
  if (!origin) return;
  const auto edgeAt = [&](int32_t Row, int32_t Col, int Side) -> const TImportEdge* {
    const auto it = Xfs.find(int64_t{Row} * Cols + Col);
    if (it == Xfs.end()) return nullptr;
    const TImportBorder* border = Looks.Get(it->second).Border;
    if (!border || border->Edge[Side].Kind == ekNone) return nullptr;
    const TImportEdge& e = border->Edge[Side];
    return (e.HasColor ? e.Color : clBlack) == S.GetLineColor() ? nullptr : &e;
  };
  using TLineSet = void (TCellInfo::*)(Boolean);
  using TLineGet = Boolean (TCellInfo::*)() const;
  struct TSideSetters {
    TLineGet Line, Frame;
    TLineSet SetLine, SetFrame;
    void (TCellInfo::*SetColor)(TColor);
    void (TCellInfo::*SetWidth)(Integer);
    void (TCellInfo::*SetStyle)(TPenStyle);
  };
  static constexpr TSideSetters sides[4] = {
      {&TCellInfo::GetLeftLine, &TCellInfo::GetLeftFrame, &TCellInfo::SetLeftLine, &TCellInfo::SetLeftFrame,
       &TCellInfo::SetLeftFrameColor, &TCellInfo::SetLeftFrameWidth, &TCellInfo::SetLeftFrameStyle},
      {&TCellInfo::GetTopLine, &TCellInfo::GetTopFrame, &TCellInfo::SetTopLine, &TCellInfo::SetTopFrame,
       &TCellInfo::SetTopFrameColor, &TCellInfo::SetTopFrameWidth, &TCellInfo::SetTopFrameStyle},
      {&TCellInfo::GetRightLine, &TCellInfo::GetRightFrame, &TCellInfo::SetRightLine, &TCellInfo::SetRightFrame,
       &TCellInfo::SetRightFrameColor, &TCellInfo::SetRightFrameWidth, &TCellInfo::SetRightFrameStyle},
      {&TCellInfo::GetBottomLine, &TCellInfo::GetBottomFrame, &TCellInfo::SetBottomLine, &TCellInfo::SetBottomFrame,
       &TCellInfo::SetBottomFrameColor, &TCellInfo::SetBottomFrameWidth, &TCellInfo::SetBottomFrameStyle}};
  const int32_t rows = M.Row2 - M.Row1 + 1, cols = M.Col2 - M.Col1 + 1;
  for (int side = 0; side < 4; ++side) {
    const bool vertical = side % 2 == 0;
    const int32_t count = vertical ? rows : cols;
    const TImportEdge* found = nullptr;
    for (int32_t i = 0; i < count && !found; ++i) {
      const int32_t row = vertical ? M.Row1 + i : (side == 1 ? M.Row1 : M.Row2);
      const int32_t col = vertical ? (side == 0 ? M.Col1 : M.Col2) : M.Col1 + i;
      found = edgeAt(row, col, side);
    }
    const TSideSetters& f = sides[side];
    if (found) {
      (origin->*f.SetFrame)(true);
      (origin->*f.SetLine)(true);
      (origin->*f.SetColor)(found->HasColor ? found->Color : clBlack);
      (origin->*f.SetWidth)(found->Width);
      (origin->*f.SetStyle)(ImportPen(found->Kind));
    } else {
      // An area without a border on this side has no frame there: one a
      // neighbour gave the first cell before the merge would otherwise
      // reach the whole side. The line the first cell has reaches it.
      if (side < 2) (origin->*f.SetLine)((origin->*f.Line)());
      (origin->*f.SetFrame)(false);
    }
    // The cells across this side keep the borders they give the shared
    // edge: those beyond the right and bottom over the area's own (they are
    // read after it), those before it where the area has none. Each one
    // frames its own stretch of the side.
    if (found && side < 2) continue;
    const int across = (side + 2) % 4;
    const TSideSetters& n = sides[across];
    for (int32_t i = 0; i < count; ++i) {
      int32_t row = vertical ? M.Row1 + i : (side == 1 ? M.Row1 - 1 : M.Row2 + 1);
      int32_t col = vertical ? (side == 0 ? M.Col1 - 1 : M.Col2 + 1) : M.Col1 + i;
      if (row < 0 || col < 0 || row >= S.GetRows() || col >= Cols) continue;
      const TImportEdge* given = edgeAt(row, col, across);
      if (!given) continue;
      TCellInfo* cell = S.Cells(row, col);
      // A neighbour that is itself the first cell of an area, or lies
      // under one, is framed with that area.
      if (!cell || Covered[static_cast<size_t>(row) * Cols + col] || cell->GetRows() != 1 || cell->GetCols() != 1)
        continue;
      (cell->*n.SetFrame)(true);
      (cell->*n.SetLine)(true);
      (cell->*n.SetColor)(given->HasColor ? given->Color : clBlack);
      (cell->*n.SetWidth)(given->Width);
      (cell->*n.SetStyle)(ImportPen(given->Kind));
    }
  }
}

// A fill on a cell: a solid one is its background; a pattern is drawn in
// the pattern colour over the background with the grid's hatch of its
// kind, and a dotted grey, which the grid has none of, is the shade its
// dots give.
void ApplyFill(TCellInfo& Cell, const TImportFill& F, TLookLosses& Losses, int32_t Row, int32_t Col) {
  if (F.Pattern <= fpSolid) {
    Cell.SetBackColor(F.Color);
    return;
  }
  const TColor pen = F.HasColor ? F.Color : clBlack;
  const TColor back = F.HasBack ? F.Back : clWhite;
  if (F.Pattern >= fpGray0625) {
    static constexpr double share[] = {0.0625, 0.125, 0.25, 0.5, 0.75};
    const double p = share[F.Pattern - fpGray0625];
    const auto mix = [&](int Shift) {
      const double v = ((pen >> Shift) & 0xFF) * p + ((back >> Shift) & 0xFF) * (1 - p);
      return static_cast<TColor>(std::lround(v)) << Shift;
    };
    Cell.SetBackColor(mix(0) | mix(8) | mix(16));
    Losses.Add(llDotPattern, Row, Col);
    return;
  }
  static constexpr TBrushStyle hatch[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
  const bool dark = F.Pattern >= fpDarkHorizontal;
  Cell.SetBackColor(back);
  Cell.SetBiasColor(pen);
  Cell.SetBrushStyle(hatch[(F.Pattern - fpHorizontal) % 6]);
  if (dark) Losses.Add(llDarkPattern, Row, Col);
}

void ApplyFontStyle(TFont& F, const TImportFont& S) {
  if (!S.Name.empty()) F.SetName(Utf8ToString(S.Name));
  if (S.Size > 0 && S.Size < 1000) F.SetSize(static_cast<Integer>(std::lround(S.Size)));
  F.SetColor(S.HasColor ? S.Color : clBlack);
  TFontStyles style;
  if (S.Bold) style.Include(fsBold);
  if (S.Italic) style.Include(fsItalic);
  style = WithUnderlineByte(style, S.Underline);
  if (S.Strike) style.Include(fsStrikeOut);
  F.SetStyle(style);
}

// Whether a value of a clock time's format lies outside one day. Its time
// text would hold the time of day alone, so such a cell keeps its whole
// value instead and shows it through the sheet's code, as the sheet does.
// An elapsed time keeps the grid's duration text, which holds its hours.
bool OutsideOneDay(double Number, const TNumberLook& Look) {
  return Look.Kind == nkTime && !Look.Elapsed && !(Number >= 0 && Number < 1);
}

// Whether Days is a whole number of seconds (to a tenth of a millisecond,
// finer than a stored time's rounding).
bool WholeSeconds(double Days) {
  const double seconds = Days * 86400;
  return std::fabs(seconds - std::round(seconds)) < 1e-4;
}

// A date or time in the grid's form for its format, when that form holds
// the whole value: a date whose format hides its time of day keeps the
// time, and a value with a part of a second, which no such form holds, is
// kept as its number. Whole says when the text holds more than the form
// of Kind shows, so that the cell shows it through the sheet's code.
String WholeDateText(double Days, TNumberKind Kind, TImportTexts& Texts, bool& Whole) {
  const bool seconds = WholeSeconds(Days);
  if (seconds && (Kind != nkDate || Days == std::floor(Days))) return ImportDateText(Days, Kind);
  Whole = true;
  return seconds ? ImportDateText(Days, nkDateTime) : String(NumberText(Days, Texts.Scratch()));
}

// The text a cell shows: a number in the form its format gives it (fixed
// and per-cent numbers keep their value, the grid's value type shows the
// format), a date in the grid's date form. Whole is set when the text
// holds more of a date or time than that form shows.
String ImportValueText(const TBook& Book, TImportTexts& Texts, TCellKind Kind, double Number, uint32_t Index,
                       const TNumberLook& Look, bool& Whole) {
  switch (Kind) {
    case ckString:
    case ckAuto: return String(Texts.Get(Index));
    case ckBool: return Number != 0 ? u"TRUE" : u"FALSE";
    case ckDate:
      // A date with a time of day and no format of its own shows both; one
      // formatted as a clock time keeps its day too, and its code shows it.
      if (OutsideOneDay(Number, Look)) return WholeDateText(Number, nkDateTime, Texts, Whole);
      if (Look.Kind == nkTime || Look.Kind == nkDateTime) return WholeDateText(Number, Look.Kind, Texts, Whole);
      if (Look.Kind == nkDate) return WholeDateText(Number, nkDate, Texts, Whole);
      return WholeDateText(Number, Number == std::floor(Number) ? nkDate : nkDateTime, Texts, Whole);
    case ckTime:
      if (OutsideOneDay(Number, Look)) return String(NumberText(Number, Texts.Scratch()));
      return Look.Kind == nkDateTime ? WholeDateText(Number, nkDateTime, Texts, Whole) : ImportDurationText(Number);
    case ckNumber:
      if (Look.Kind == nkTruth) return Number != 0 ? u"TRUE" : u"FALSE";
      if (OutsideOneDay(Number, Look)) return String(NumberText(Number, Texts.Scratch()));
      // An elapsed time shows its hours past a day and has no date.
      if (Look.Kind == nkTime && Look.Elapsed) return ImportDurationText(Number);
      if (Look.Kind == nkDate || Look.Kind == nkTime || Look.Kind == nkDateTime)
        return WholeDateText(Book.Date1904 ? Number + 1462 : Number, Look.Kind, Texts, Whole);
      return String(NumberText(Number, Texts.Scratch()));
    default: return String();
  }
}

// The text a formula's stored result gives its cell (empty for none), and
// whether it is a truth value, which the cell shows as a check box.
String KeptResultText(const TBook& Book, TImportTexts& Texts, const TFormulaRecord& F, const TNumberLook& Look,
                      bool& Truth, bool* Whole = nullptr) {
  Truth = false;
  bool ignored = false;
  bool& whole = Whole ? *Whole : ignored;
  switch (F.Result) {
    // A text result is a text, whatever it begins with.
    case rkString: return EscapeCellText(Utf8ToString(F.String));
    case rkBool: Truth = true; return ImportValueText(Book, Texts, ckBool, F.Number, 0, Look, whole);
    case rkNumber:
      Truth = Look.Kind == nkTruth;
      return ImportValueText(Book, Texts, ckNumber, F.Number, 0, Look, whole);
    default: return String();
  }
}

// Whether a number of format Shown shows in the grid as a money cell with
// the grid's currency symbol Symbol (which a grid without one takes): the
// symbol before the number, nothing after it, fixed decimals, and the
// minus (for Value) where the grid puts it, after the symbol.
bool MoneyLook(const TShownNumber& Shown, double Value, String& Symbol) {
  if (Shown.Prefix.empty() || Shown.Suffixed || !Shown.FixedDecimals) return false;
  if (Shown.Text != Shown.Prefix + (Value < 0 ? "-" : "") + Shown.Digits) return false;
  const String symbol = Utf8ToString(Shown.Prefix);
  if (!Symbol.empty() && Symbol != symbol) return false;
  Symbol = symbol;
  return true;
}

// A formula kept in the grid's language, and what it must agree with.
struct TFormulaCheck {
  Integer Row = 0, Col = 0;
  const TFormulaRecord* Formula = nullptr;
  TNumberLook Look;
  std::vector<TImportMerge> NumberRanges;
  bool Kept = false;        // it gave way to the stored result
  bool GeneralHor = false;  // its format leaves the side its value goes to
};

// An error value a spreadsheet shows for a formula that fails.
bool ErrorValue(std::string_view S) {
  static constexpr std::string_view errors[] = {"#DIV/0!", "#N/A", "#NAME?", "#NULL!", "#NUM!", "#REF!", "#VALUE!"};
  return std::find(std::begin(errors), std::end(errors), S) != std::end(errors);
}

// Writers that compute nothing store no result, or an empty one.
bool StoredNothing(const TFormulaRecord& F) { return F.Result == rkNone || (F.Result == rkString && F.String.empty()); }

// Whether the workbook's formula Text computes with + - * / or ^ (outside
// its texts) and joins nothing with "&": on a text the grid joins there,
// where a spreadsheet computes a number or fails.
bool ComputesNumbers(std::string_view Text) {
  bool quoted = false, arithmetic = false;
  for (const char c : Text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && c == '&') return false;
    else if (!quoted && (c == '+' || c == '-' || c == '*' || c == '/' || c == '^')) arithmetic = true;
  }
  return arithmetic;
}

// Whether the grid's value of the formula cell of Check is the one the
// workbook stored (a failure where it stored an error value), and every
// cell of its number ranges holds a number.
// Budget counts down the cells looked at: a formula whose ranges would pass
// it keeps its stored result, so that a few bytes of formulas over whole
// sheets cost no more than that.
bool FormulaAgrees(TCustomKelGrid& S, const TFormulaCheck& Check, int64_t& Budget) {
  for (const TImportMerge& m : Check.NumberRanges)
    for (int32_t r = m.Row1; r <= m.Row2; ++r)
      for (int32_t c = m.Col1; c <= m.Col2; ++c) {
        if (--Budget < 0 || r >= S.GetRows() || c >= S.GetCols() || !S.PeekCell(r, c)) return false;
        TCellInfo* cell = S.Cells(r, c);
        if (!cell->GetNeedDraw()) return false;
        const String text = cell->GetText();
        if (IsFormulaText(text)) {
          if (S.FormulaHasError(r, c) || cell->GetFormulaValue().IsString()) return false;
          continue;
        }
        String digits = text;
        std::erase(digits, u',');
        double v = 0;
        if (digits.empty() || !TryStrToFloat(digits, v)) return false;
      }
  const TFormulaRecord& f = *Check.Formula;
  const bool failed = S.FormulaHasError(Check.Row, Check.Col);
  const Variant value = S.Cells(Check.Row, Check.Col)->GetFormulaValue();
  // Without a stored result the grid's is looked at further, unless it
  // joined a text (a date the grid holds as one) where the sheet computes a
  // number.
  if (StoredNothing(f)) return failed || !value.IsString() || !ComputesNumbers(f.Text);
  switch (f.Result) {
    case rkString:
      // An error value stays the one the sheet stored: the grid's failure
      // shows a message of its own instead.
      if (ErrorValue(f.String)) return false;
      return !failed && value.IsString() && value.AsString() == Utf8ToString(f.String);
    case rkNumber: {
      if (failed || value.IsString()) return false;
      const double a = value.AsDouble(), b = f.Number;
      return a == b || std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
    }
    default: return false;
  }
}

}  // namespace

TImportReport TGridImport::Run(TCustomKelGrid& g, std::string_view Bytes, TWorkbookFormat Format,
                               const TImportArea& Area, const TCsvOptions& Csv, TProgressBar* Progress) {
  g.HideCustomCopyPanel();
  if (g.DataSetRecordCount()) throw EImportError(u"A grid bound to a dataset takes no workbook.");
  // The cursor and the bar while the file is read and the sheet built; the
  // end is reported also when the import fails.
  TGridJobPacing pacing(Progress, 0);
  int64_t total = 0;
  bool finished = false;
  struct TFinal {
    TCustomKelGrid& G;
    const int64_t& Total;
    const bool& Finished;
    ~TFinal() {
      const auto t = static_cast<Integer>(std::min<int64_t>(Total, INT32_MAX));
      if (!Finished && G.FOnImportExportProgress) G.FOnImportExportProgress(&G, t, t);
    }
  } reportEnd{g, total, finished};
  const Integer firstCol0 = std::clamp<Integer>(Area.FirstCol, 0, SheetColLimit - 1);
  const int32_t maxCols = static_cast<int32_t>(std::min<int64_t>(int64_t{firstCol0} + MaxGridCols, SheetColLimit));
  TBook book;
  TLookLosses losses;
  ReadBook(Bytes, Format, std::max<Integer>(Area.Sheet, 0), maxCols, book, Csv);
  TImportReport report;
  report.Notes = std::move(book.Notes);

  // The used area, from A1 to the last row and column with a value, a
  // format, a comment or a merged area.
  int64_t usedRows = 0, usedCols = 0;
  for (const TCellRecord& c : book.Cells) {
    if (c.Kind == ckFormat && c.Xf == 0) continue;
    usedRows = std::max<int64_t>(usedRows, c.Row + 1);
    usedCols = std::max<int64_t>(usedCols, c.Col + 1);
  }
  for (const TImportComment& n : book.Comments) {
    if (n.Text.empty() || n.Row < 0 || n.Col < 0 || n.Row >= SheetRowLimit || n.Col >= maxCols) continue;
    usedRows = std::max<int64_t>(usedRows, n.Row + 1);
    usedCols = std::max<int64_t>(usedCols, n.Col + 1);
  }
  // The grid keeps a cell for every position a merged area covers: the
  // areas together cover at most a few times the cells the file has (and
  // no fewer than MergeAllowance), an area past that is cut to its rows
  // that fit, so that a few bytes cannot make a grid of millions of cells.
  int64_t mergeBudget = std::max<int64_t>(MergeAllowance, int64_t{4} * static_cast<int64_t>(book.Cells.size()));
  bool mergesCut = false;
  for (TImportMerge& m : book.Merges) {
    if (m.Col1 >= maxCols) continue;
    const int64_t width = std::min<int64_t>(m.Col2, maxCols - 1) - m.Col1 + 1;
    const int64_t fit = std::max<int64_t>(mergeBudget / width, 1);
    if (int64_t{m.Row2} - m.Row1 + 1 > fit) {
      m.Row2 = static_cast<int32_t>(m.Row1 + fit - 1);
      mergesCut = true;
    }
    mergeBudget = std::max<int64_t>(mergeBudget - width * (int64_t{m.Row2} - m.Row1 + 1), 0);
    usedRows = std::max<int64_t>(usedRows, m.Row2 + 1);
    usedCols = std::max<int64_t>(usedCols, std::min<int64_t>(m.Col2 + 1, maxCols));
  }
  usedRows = std::max<int64_t>(usedRows, 1);
  usedCols = std::max<int64_t>(usedCols, 1);
  const auto limit = [](Integer V, int64_t Used) {
    return static_cast<Integer>(V <= -1 || V > Used - 1 ? Used - 1 : V);
  };
  const Integer firstRow = std::clamp<Integer>(Area.FirstRow, 0, static_cast<Integer>(usedRows - 1));
  const Integer firstCol = std::clamp<Integer>(Area.FirstCol, 0, static_cast<Integer>(usedCols - 1));
  Integer lastRow = std::max(limit(Area.LastRow, usedRows), firstRow);
  Integer lastCol = std::max(limit(Area.LastCol, usedCols), firstCol);
  if (book.CellsBeyondCols > 0 || lastCol - firstCol + 1 > MaxGridCols) {
    lastCol = std::min(lastCol, firstCol + MaxGridCols - 1);
    report.Notes.push_back(u"The sheet uses more columns than a grid holds (" + IntToStr(MaxGridCols) +
                           u"): the columns right of " + Utf8ToString(std::to_string(lastCol + 1)) +
                           u" were not imported.");
  }
  if (mergesCut)
    report.Notes.push_back(u"The sheet's merged areas cover far more cells than it has: they were cut to " +
                           IntToStr(static_cast<Integer>(std::max<int64_t>(
                               MergeAllowance, int64_t{4} * static_cast<int64_t>(book.Cells.size())))) +
                           u" cells.");
  const Integer cols = lastCol - firstCol + 1;
  Integer rows = lastRow - firstRow + 1;
  if (int64_t{rows} * cols > MaxImportCells) {
    rows = static_cast<Integer>(MaxImportCells / cols);
    lastRow = firstRow + rows - 1;
    report.Notes.push_back(u"The sheet's area is larger than an import reads (" + IntToStr(MaxImportCells) +
                           u" cells): only its first " + IntToStr(rows) + u" rows were imported.");
  }
  // A formula may name cells past the area's last row or column when the
  // area reaches the sheet's last used one: they are empty there as in the
  // grid. Cells before the area, or past an area cut short, it may not.
  const int32_t refRows = lastRow >= usedRows - 1 ? SheetRowLimit - firstRow : rows;
  const int32_t refCols =
      lastCol >= usedCols - 1 && lastCol - firstCol + 1 < MaxGridCols ? SheetColLimit - firstCol : cols;
  const auto inArea = [&](int32_t r, int32_t c) {
    return r >= firstRow && r <= lastRow && c >= firstCol && c <= lastCol;
  };

  // A large sheet is a million small blocks of fresh memory: their chunks'
  // pages are asked for a chunk at a time instead of faulted in one by one
  // (helper threads would move that work, not save it, and huge pages cost
  // more to clear than the faults they spare).
  std::optional<TSmallBlockPrefill> prefill;
  if (book.Cells.size() >= LargeImportCells) prefill.emplace();

  bool formulas = false, keptResults = false;
  // The sheet positions of formulas the grid cannot compute as the sheet
  // does, whose file stored no result.
  std::vector<std::pair<int32_t, int32_t>> unstored;
  std::vector<TFormulaCheck> checks;
  TImportTexts texts(book);
  // The sheet is built in the grid's place, its own content waiting aside
  // until the grid takes the new one (or gets its own back on a failure).
  TGridContent loaded(g);
  TGridStreamIO::TStaging staging(g);
  TCustomKelGrid& s = g;
  {
    TGridStreamIO::TStagedBatch batch(s);
    TGridStreamIO::TStreamLoad loading(s);
    s.SetColor(clWhite);
    if (!TGridStreamIO::SizeSheet(s, rows, cols)) throw EImportError(u"The sheet is too large for a grid.");
    // Panes the sheet froze are the grid's fixed rows and columns, counted
    // from the area's first row and column.
    if (book.FrozenRows > 0 || book.FrozenCols > 0) {
      s.FView.SetFixRowCount(std::clamp<Integer>(book.FrozenRows - firstRow, 0, rows));
      s.FView.SetFixColCount(std::clamp<Integer>(book.FrozenCols - firstCol, 0, cols));
    }
    s.FView.SetFixRowCount(std::min(s.FView.FixRowCount(), rows));
    s.FView.SetFixColCount(std::min(s.FView.FixColCount(), cols));
    s.FTitleRows = std::min(s.FTitleRows, rows);
    s.FFooterRows = std::min(s.FFooterRows, rows - s.FTitleRows);
    // The workbook's first font is what its cells show unless they say
    // otherwise: it becomes the grid's.
    if (!book.Fonts.empty()) ApplyFontStyle(*s.GetFont(), book.Fonts[0]);

    total = int64_t{rows} + cols + int64_t{rows} * cols;
    pacing.SetTotal(static_cast<Integer>(std::min<int64_t>(total, INT32_MAX)));
    int64_t done = 0;
    const auto progress = [&](int64_t Pos) {
      const auto at = static_cast<Integer>(std::min<int64_t>(Pos, INT32_MAX));
      pacing.Step(at);
      if (g.FOnImportExportProgress)
        g.FOnImportExportProgress(&g, static_cast<Integer>(std::min<int64_t>(total, INT32_MAX)), at);
    };

    // Sizes: the sheet's defaults, then its own.
    double digit = 0;
    if (book.DefaultColDigits >= 0 || book.DefaultColBase >= 0) {
      // A width without its padding gets five pixels of it and is made a
      // whole number of eight pixels, as spreadsheets lay it out.
      digit = DigitPixels(s, book);
      const auto width =
          book.DefaultColDigits >= 0
              ? static_cast<Integer>(std::lround(std::min(book.DefaultColDigits, 255.0) * digit))
              : static_cast<Integer>(std::ceil((std::min(book.DefaultColBase, 255.0) * digit + 5) / 8) * 8);
      for (Integer c = 0; c < cols; ++c) TGridStreamIO::SetColumnWidth(s, c, width);
    }
    if (book.DefaultRowPoints >= 0)
      if (const Integer height = ImportPixels(book.DefaultRowPoints); height != s.GetDefaultRowHeight())
        for (TRowInfo& row : s.FSheet.RowRecords()) row = NewRowRecord(s, height);
    for (const TImportSize& w : book.ColWidths)
      if (w.Index >= firstCol && w.Index <= lastCol && w.Points >= 0) {
        if (w.Digits && digit == 0) digit = DigitPixels(s, book);
        TGridStreamIO::SetColumnWidth(
            s, w.Index - firstCol,
            w.Digits ? static_cast<Integer>(std::lround(w.Points * digit)) : ImportPixels(w.Points));
        if (w.Hidden) TGridStreamIO::HideColumn(s, w.Index - firstCol);
      }
    for (Integer c = 0; c < cols; ++c) progress(++done);
    for (const TImportSize& h : book.RowHeights) {
      if (h.Index < firstRow || h.Index > lastRow) continue;
      TRowInfo& row = s.FSheet.RowRecords()[static_cast<size_t>(h.Index - firstRow)];
      if (h.Points >= 0) row = NewRowRecord(s, ImportPixels(h.Points));
      if (h.Hidden) {
        row.CloneHeight = row.Height;
        row.Height = 0;
        row.PhyHeight = 0;
        row.Visible = false;
      }
    }
    s.CalTotalWH(1, 0);
    s.CalTotalWH(2, 0);
    for (Integer r = 0; r < rows; ++r) progress(++done);

    // Merged areas, cut to the imported rectangle; an area over cells an
    // earlier one already covers is left out (a damaged file may overlap
    // them), so the work stays within the rectangle's size.
    std::vector<bool> covered(static_cast<size_t>(rows) * cols);
    std::vector<bool> onOutline(static_cast<size_t>(rows) * cols);
    std::vector<TImportMerge> merges;
    for (const TImportMerge& m : book.Merges) {
      TImportMerge cut{std::max(m.Row1, firstRow) - firstRow, std::max(m.Col1, firstCol) - firstCol,
                       std::min(m.Row2, lastRow) - firstRow, std::min(m.Col2, lastCol) - firstCol};
      if (cut.Row1 > cut.Row2 || cut.Col1 > cut.Col2 || (cut.Row1 == cut.Row2 && cut.Col1 == cut.Col2)) continue;
      bool free = true;
      for (int32_t r = cut.Row1; r <= cut.Row2 && free; ++r)
        for (int32_t c = cut.Col1; c <= cut.Col2 && free; ++c) free = !covered[static_cast<size_t>(r) * cols + c];
      if (!free) continue;
      for (int32_t r = cut.Row1; r <= cut.Row2; ++r)
        for (int32_t c = cut.Col1; c <= cut.Col2; ++c)
          if (r != cut.Row1 || c != cut.Col1) covered[static_cast<size_t>(r) * cols + c] = true;
      merges.push_back(cut);
      for (int32_t r = cut.Row1; r <= cut.Row2; ++r) {
        onOutline[static_cast<size_t>(r) * cols + cut.Col1] = true;
        onOutline[static_cast<size_t>(r) * cols + cut.Col2] = true;
      }
      for (int32_t c = cut.Col1; c <= cut.Col2; ++c) {
        onOutline[static_cast<size_t>(cut.Row1) * cols + c] = true;
        onOutline[static_cast<size_t>(cut.Row2) * cols + c] = true;
      }
      // The cells just outside share the area's edges: their borders there
      // are read with the area's.
      for (int32_t r = cut.Row1; r <= cut.Row2; ++r) {
        if (cut.Col1 > 0) onOutline[static_cast<size_t>(r) * cols + cut.Col1 - 1] = true;
        if (cut.Col2 + 1 < cols) onOutline[static_cast<size_t>(r) * cols + cut.Col2 + 1] = true;
      }
      for (int32_t c = cut.Col1; c <= cut.Col2; ++c) {
        if (cut.Row1 > 0) onOutline[static_cast<size_t>(cut.Row1 - 1) * cols + c] = true;
        if (cut.Row2 + 1 < rows) onOutline[static_cast<size_t>(cut.Row2 + 1) * cols + c] = true;
      }
    }
    // The formats of the cells on the outline of merged areas, whose
    // borders there are the area's (read after the cells).
    std::unordered_map<int64_t, uint32_t> outlineXfs;

    // Cells.
    TLooks looks(book);
    String numberText;
    // A cell an application's handler may change takes every step of the
    // text setter (the sheet is built bound to no data).
    const bool quick = !g.FOnImportCell;
    TPlainRecords plainRecords(static_cast<size_t>(cols));
    // A text file has no sheet look: its cells keep the grid's own (and
    // the compact records a plain cell saves in).
    const bool sheetLook = Format != wfCsv;
    const TVerAlignment plainVer = SheetVer(looks.Get(0));
    TImportEdges edges(s, static_cast<size_t>(cols));
    size_t blocks = std::min<size_t>(book.BlockFormats.size(), 4096);
    // Every position of the area is visited in row order, also where the
    // file stores nothing: the cell handler may fill it, and each position
    // is one progress step, reported after it. A position a merged area
    // covers is no cell of its own: it is only counted.
    TImportPositions positions;
    const auto emptyCell = [&](int64_t Pos) {
      if (!g.FOnImportCell || covered[static_cast<size_t>(Pos)]) return;
      const auto r = static_cast<Integer>(Pos / cols), c = static_cast<Integer>(Pos % cols);
      String value;
      Boolean handled = false;
      g.FOnImportCell(&g, firstRow + r, firstCol + c, value, handled);
      if (handled && !value.empty())
        if (TCellInfo* cell = s.Cells(r, c)) cell->SetText(value);
    };
    const auto visited = [&](int64_t Pos) {
      if (g.FOnImportExportProgress) progress(done + Pos + 1);
    };
    const bool eachPosition = g.FOnImportCell || g.FOnImportExportProgress;
    for (const TCellRecord& rec : book.Cells) {
      if (!inArea(rec.Row, rec.Col)) continue;
      const Integer r = rec.Row - firstRow, c = rec.Col - firstCol;
      const bool fresh = eachPosition && positions.Reach(int64_t{r} * cols + c, emptyCell, visited);
      uint32_t xf = rec.Xf;
      bool hasXf = rec.HasXf;
      for (size_t b = blocks; !hasXf && b-- > 0;) {
        const auto& [m, x] = book.BlockFormats[b];
        if (rec.Row >= m.Row1 && rec.Row <= m.Row2 && rec.Col >= m.Col1 && rec.Col <= m.Col2) {
          xf = x;
          hasXf = true;
        }
      }
      if (hasXf && onOutline[static_cast<size_t>(r) * cols + c]) outlineXfs.emplace(int64_t{r} * cols + c, xf);
      if (covered[static_cast<size_t>(r) * cols + c]) continue;
      if (rec.Kind == ckFormat && xf == 0) {
        // A record of no format is an empty position.
        if (fresh) emptyCell(int64_t{r} * cols + c);
        continue;
      }
      const TLook& look = looks.Get(hasXf ? xf : 0);
      const bool numeric = rec.Kind == ckNumber || (rec.Kind == ckFormula && rec.Index < book.Formulas.size() &&
                                                    book.Formulas[rec.Index].Result == rkNumber);
      const bool typed = numeric && (look.Number.Kind == nkFixed || look.Number.Kind == nkPercent);

      // Most cells are a text or a number without a format of their own:
      // the first of a column goes through the text setter, and the rest of
      // the column take the record it got and their text straight away.
      if (quick && !hasXf && !typed &&
          (rec.Kind == ckString || rec.Kind == ckAuto ||
           (rec.Kind == ckNumber && look.Number.Kind != nkDate && look.Number.Kind != nkTime &&
            look.Number.Kind != nkDateTime))) {
        const std::u16string_view text =
            rec.Kind == ckNumber ? NumberText(rec.Number, numberText) : texts.Get(rec.Index);
        if (!text.empty() && !MayNeedEscape(text) && !(rec.Kind == ckString && TextGoesOutAsValue(text))) {
          const bool number = rec.Kind == ckNumber;
          TSharedCellRec* shared = plainRecords.Get(c, number);
          // A cell a neighbour's frame has made keeps its record: a number
          // there is aligned through the setter.
          if (shared && !(number && s.PeekCell(r, c)) && TGridStreamIO::NewTextCell(s, r, c, text, shared)) continue;
          const bool fresh = !s.PeekCell(r, c);
          if (TCellInfo* cell = s.Cells(r, c)) {
            cell->SetText(String(text));
            if (number) cell->SetAlignment(taRightJustify);
            // The column's numbers share the record that holds the code.
            if (number && sheetLook && GeneralLook(look)) cell->SetNumberFormat(u"General");
            if (sheetLook) cell->SetVerAlignment(plainVer);
            if (fresh && !shared) {
              TSharedCellRec* own = TGridStreamIO::SharedRecordOf(*cell);
              if (!own && number && cell->Rec()) own = TSharedCellRec::Make(*cell->Rec());
              plainRecords.Keep(c, number, own);
            }
          }
          continue;
        }
      }

      // The value as the file holds it: a formula's text, else the value.
      String value;
      String entered;
      // Set when the text holds more of a date or time than the grid's form
      // for its format shows (a time of day under a date format, a part of
      // a second): the sheet's code shows it.
      bool wholeDate = false;
      // A truth value, the file's own, a number formatted as one, or a
      // formula's kept result.
      bool truth = rec.Kind == ckBool || (rec.Kind == ckNumber && look.Number.Kind == nkTruth);
      const TFormulaRecord* formula =
          rec.Kind == ckFormula && rec.Index < book.Formulas.size() ? &book.Formulas[rec.Index] : nullptr;
      std::vector<TImportMerge> numberRanges;
      if (formula) {
        std::string own;
        if (formula->Xlsx && !formula->Text.empty()) {
          own = TranslateFormula(formula->Text, 0, 0, firstRow, firstCol, refRows, refCols, &numberRanges);
        } else if (formula->Xlsx && formula->Shared >= 0) {
          // A follower of a shared formula: the first cell of that index
          // holds its text, with references relative to that cell.
          for (const TFormulaRecord& f : book.Formulas)
            if (f.Shared == formula->Shared && !f.Text.empty()) {
              own = TranslateFormula(f.Text, formula->Row - f.Row, formula->Col - f.Col, firstRow, firstCol, refRows,
                                     refCols, &numberRanges);
              break;
            }
        }
        if (!own.empty()) {
          entered = Utf8ToString(own);
          formulas = true;
        } else {
          if (StoredNothing(*formula)) unstored.emplace_back(rec.Row, rec.Col);
          else keptResults = true;
          entered = KeptResultText(book, texts, *formula, look.Number, truth, &wholeDate);
        }
        if (g.FOnImportCell) value = formula->Text.empty() ? entered : u"=" + Utf8ToString(formula->Text);
      } else {
        entered = ImportValueText(book, texts, rec.Kind, rec.Number, rec.Index, look.Number, wholeDate);
        // What the cell handler is shown, when there is one: the text as the
        // sheet has it. Only the workbook's formula cells are formulas.
        if (g.FOnImportCell) value = entered;
        entered = EscapeCellText(entered);
      }
      Boolean handled = false;
      if (g.FOnImportCell) {
        g.FOnImportCell(&g, rec.Row, rec.Col, value, handled);
        if (handled) entered = value;
      }

      TCellInfo* cell = s.Cells(r, c);
      if (!cell) continue;
      if (formula && !handled && IsFormulaText(entered))
        checks.push_back({r, c, formula, look.Number, std::move(numberRanges), false, look.Hor == haGeneral});
      if (truth && !handled) {
        // The grid's truth value is a check box, which an export writes as
        // a truth value again.
        cell->SetCellType(ctCheckBox);
        cell->SetChecked(entered == u"TRUE");
        entered.clear();
      }
      if (!entered.empty()) cell->SetText(entered);
      // A date without a time of day is the grid's date cell, which a
      // calendar edits and an export writes as a date again.
      if (!formula && !handled && !wholeDate && (rec.Kind == ckDate || rec.Kind == ckNumber) &&
          look.Number.Kind != nkTime && look.Number.Kind != nkDateTime &&
          (rec.Kind == ckDate || look.Number.Kind == nkDate) && entered.find(u':') == String::npos)
        cell->SetCellType(ctDate);
      // A number whose format shows text around it (a currency symbol, a
      // unit) shows that text: as a money cell where the grid's currency
      // symbol shows it alike, else as the text the sheet shows. A
      // formula keeps its number, shown as money where it can be.
      TShownNumber shown;
      const double shownValue = formula ? formula->Number : rec.Number;
      const bool withText = numeric && !handled && !truth &&
                            (look.Number.Kind == nkFixed || look.Number.Kind == nkPercent) &&
                            ShowWithText(look.Code, shownValue, shown);
      if (withText && !formula && rec.Shown && rec.Index < book.Strings.size()) shown.Text = book.Strings[rec.Index];
      // The decimals of a number's format decide only what it shows: the
      // cell keeps the number whole (setting them rounds the cell's text).
      const auto keepWhole = [&] {
        if (!entered.empty() && cell->GetText() != entered) cell->SetText(entered);
      };
      const bool money =
          withText && MoneyLook(shown, formula && IsFormulaText(entered) ? 0 : shownValue, s.FCurrency.Symbol);
      if (money) {
        cell->SetValueType(vtCurrency);
        cell->SetDigits(shown.Decimals);
        cell->SetThousandSeparators(shown.Thousands);
        // The sheet shows the amount after its symbol, not in the ruled
        // digit columns of a ledger.
        cell->SetShowCurrencyLine(false);
        keepWhole();
      } else if (withText) {
        // Shown through the sheet's code below: the cell keeps its number.
      } else if (numeric && !handled) {
        if (look.Number.Kind == nkFixed) {
          cell->SetValueType(vtFloat);
          cell->SetDigits(look.Number.Decimals);
          cell->SetThousandSeparators(look.Number.Thousands);
          keepWhole();
        } else if (look.Number.Kind == nkPercent) {
          cell->SetValueType(vtPercent);
          cell->SetDigits(look.Number.Decimals + 2);
          cell->SetThousandSeparators(false);
          keepWhole();
        }
      }
      // A number, date or time in a format the grid's own formats do not
      // show as the sheet does (for every value: the cells of one format go
      // back out alike) keeps its value and shows it through the sheet's
      // code; a text the sheet holds as a text ("@") stays one, whatever it
      // reads as.
      if (!handled && !truth && (!look.Plain || wholeDate) && !look.Code16.empty() &&
          (numeric || rec.Kind == ckDate || rec.Kind == ckTime))
        cell->SetNumberFormat(look.Code16);
      if (!handled && !truth && !withText && !money && sheetLook && GeneralLook(look) &&
          (rec.Kind == ckNumber || (formula && (numeric || IsFormulaText(entered)))))
        cell->SetNumberFormat(u"General");
      // A text shows through the code's section for texts ("Total: "@); one
      // that reads as a number or a time keeps being held as a text ("@")
      // rather than its section's words.
      if (!handled && (rec.Kind == ckString || rec.Kind == ckAuto) && NumberCodeHasTextSection(look.Code16) &&
          (NumberCodeIsText(look.Code16) || !TextGoesOutAsValue(cell->GetText())))
        cell->SetNumberFormat(look.Code16);
      // A text the sheet holds as a text ("0.5", "18:00:00") that would go
      // back out as a number or a time is held as a text by the code "@",
      // and so is a formula's text result the cell keeps in its place.
      else if (!handled && (rec.Kind == ckString || (formula && !IsFormulaText(entered))))
        HoldTextResult(cell, formula);
      // A sheet shows numbers, dates and times right-aligned unless their
      // format says otherwise.
      const bool rightByValue = (numeric && !truth) || rec.Kind == ckDate || rec.Kind == ckTime;
      if (look.Hor == haGeneral && rightByValue) cell->SetAlignment(taRightJustify);
      // A sheet cell sits at the bottom unless its format says otherwise,
      // also one without a format of its own.
      if (hasXf || sheetLook) cell->SetVerAlignment(SheetVer(look));
      if (!hasXf) continue;
      switch (look.Hor) {
        case haLeft: cell->SetAlignment(taLeftJustify); break;
        case haCenter: cell->SetAlignment(taCenter); break;
        case haRight: cell->SetAlignment(taRightJustify); break;
        default: break;
      }
      // An indent is room before the text on the side it is aligned to.
      if (look.Indent > 0 && look.Hor != haCenter) {
        const Integer room = IndentPixels * look.Indent;
        if (look.Hor == haRight) cell->SetTextRMargin(static_cast<Word>(cell->GetTextRMargin() + room));
        else cell->SetTextLMargin(static_cast<Word>(cell->GetTextLMargin() + room));
      }
      if (look.Wrap) cell->SetWordWrap(true);
      if (look.Shrink) cell->SetShrinkToFit(true);
      if (look.Stacked) cell->SetVerticalText(true);
      else if (look.Angle != 0) cell->SetFontAngle(look.Angle < 0 ? look.Angle + 360 : look.Angle);
      if (look.Font) {
        // The cell's font starts as the grid's, and a change of it repaints
        // nothing while the sheet is loaded: it takes the format's at once.
        if (quick) cell->GetFont()->Assign(looks.FontOf(hasXf ? xf : 0, *s.GetFont()));
        else ApplyFontStyle(*cell->GetFont(), *look.Font);
      }
      if (look.Fill) ApplyFill(*cell, *look.Fill, losses, rec.Row, rec.Col);
      if (look.Font && look.Font->Script) losses.Add(llScript, rec.Row, rec.Col);
      if (look.Border) {
        const bool direct = quick && cell->GetRows() == 1 && cell->GetCols() == 1;
        // The attributes of one side, in the order their setters run.
        const auto setSide = [&](int Side, const TImportEdges::TAttr* Attrs, const int64_t* Values, int Count) {
          if (direct) return edges.Set(*cell, static_cast<TImportEdges::TSide>(Side), Attrs, Values, Count);
          static constexpr void (TCellInfo::*lines[4])(Boolean) = {&TCellInfo::SetLeftLine, &TCellInfo::SetTopLine,
                                                                   &TCellInfo::SetRightLine, &TCellInfo::SetBottomLine};
          static constexpr void (TCellInfo::*frames[4])(Boolean) = {
              &TCellInfo::SetLeftFrame, &TCellInfo::SetTopFrame, &TCellInfo::SetRightFrame, &TCellInfo::SetBottomFrame};
          static constexpr void (TCellInfo::*colors[4])(TColor) = {
              &TCellInfo::SetLeftFrameColor, &TCellInfo::SetTopFrameColor, &TCellInfo::SetRightFrameColor,
              &TCellInfo::SetBottomFrameColor};
          static constexpr void (TCellInfo::*widths[4])(Integer) = {
              &TCellInfo::SetLeftFrameWidth, &TCellInfo::SetTopFrameWidth, &TCellInfo::SetRightFrameWidth,
              &TCellInfo::SetBottomFrameWidth};
          static constexpr void (TCellInfo::*styles[4])(TPenStyle) = {
              &TCellInfo::SetLeftFrameStyle, &TCellInfo::SetTopFrameStyle, &TCellInfo::SetRightFrameStyle,
              &TCellInfo::SetBottomFrameStyle};
          for (int i = 0; i < Count; ++i) {
            const int64_t v = Values[i];
            switch (Attrs[i]) {
              case TImportEdges::atLine: (cell->*lines[Side])(v != 0); break;
              case TImportEdges::atFrame: (cell->*frames[Side])(v != 0); break;
              case TImportEdges::atColor: (cell->*colors[Side])(static_cast<TColor>(v)); break;
              case TImportEdges::atWidth: (cell->*widths[Side])(static_cast<Integer>(v)); break;
              case TImportEdges::atStyle: (cell->*styles[Side])(static_cast<TPenStyle>(v)); break;
            }
          }
        };
        static constexpr TImportEdges::TAttr lineAttr[1] = {TImportEdges::atLine};
        static constexpr TImportEdges::TAttr frameAttrs[5] = {TImportEdges::atLine, TImportEdges::atFrame,
                                                              TImportEdges::atColor, TImportEdges::atWidth,
                                                              TImportEdges::atStyle};
        for (int e = 0; e < 4; ++e) {
          const TImportEdge& edge = look.Border->Edge[e];
          if (edge.Kind == ekNone) {
            // A filled cell without a line on this edge shows no grid line
            // there either, unless the neighbour across it has drawn its
            // border there (the edge is shared).
            static constexpr int64_t noLine[1] = {0};
            static constexpr Boolean (TCellInfo::*framed[4])()
                const = {&TCellInfo::GetLeftFrame, &TCellInfo::GetTopFrame, &TCellInfo::GetRightFrame,
                         &TCellInfo::GetBottomFrame};
            if (look.Fill && !(cell->*framed[e])()) setSide(e, lineAttr, noLine, 1);
            continue;
          }
          const TColor color = edge.HasColor ? edge.Color : clBlack;
          if (edge.Kind == ekDouble) losses.Add(llDoubleBorder, rec.Row, rec.Col);
          // A border in the grid line's colour is a plain grid line.
          if (color == s.GetLineColor()) continue;
          // The line is switched on with the frame: a filled neighbour may
          // have switched it off before.
          const int64_t values[5] = {1, 1, color, edge.Width, ImportPen(edge.Kind)};
          setSide(e, frameAttrs, values, 5);
        }
        if (direct) s.FSheet.RowRecords()[static_cast<size_t>(r)].Caled = false;
      }
    }
    if (eachPosition) positions.Reach(int64_t{rows} * cols, emptyCell, visited);
    for (const TImportMerge& m : merges) {
      s.MergeCells(m.Row1, m.Col1, m.Row2, m.Col2);
      FrameMergedArea(s, looks, outlineXfs, m, cols, covered);
    }
    // Comments become hints; one on a cell a merged area covers is left
    // with the area's first cell only when it has none.
    for (const TImportComment& n : book.Comments) {
      if (!inArea(n.Row, n.Col) || n.Text.empty()) continue;
      const Integer r = n.Row - firstRow, c = n.Col - firstCol;
      if (covered[static_cast<size_t>(r) * cols + c]) continue;
      if (TCellInfo* cell = s.Cells(r, c)) cell->SetHint(Utf8ToString(n.Text));
    }
    ApplyLinks(s, book.Links, firstRow, firstCol, rows, cols, covered, losses);
    losses.Notes(report.Notes);
    if (book.CutRows)
      report.Notes.push_back(
          u"The sheet repeats rows past what an import reads for a file of its size: the rest "
          u"were not imported.");
    progress(total);
  }

  // A formula the grid computes otherwise than the workbook did (a value
  // outside where the grid's function agrees with the spreadsheet's, a
  // range with empty cells or texts the grid would count) shows the result
  // the workbook stored instead. One that gives way changes what others
  // read: they are checked again.
  if (!checks.empty()) {
    int64_t budget = std::max<int64_t>(int64_t{1} << 22, int64_t{4} * rows * cols);
    s.RefreshFormula();
    // A formula without a stored result for which the spreadsheet surely
    // computes an error value comes in as that error, and so does one that
    // reads such a cell: they are looked for again while more are found
    // (a few times: a chain of them written backwards comes in empty).
    std::optional<TUnstoredFormulas> judge;
    String error;
    for (int pass = 0, found = 1; found > 0 && pass < 8; ++pass) {
      found = 0;
      for (TFormulaCheck& k : checks) {
        if (k.Kept || !StoredNothing(*k.Formula)) continue;
        if (!judge) judge.emplace(s);
        if (judge->Judge(k.Row, k.Col, error) != TUnstoredFormulas::vdError) continue;
        k.Kept = true;
        ++found;
        s.Cells(k.Row, k.Col)->SetText(error);
      }
      if (found > 0) s.RefreshFormula();
    }
    for (int round = 0; round < 4; ++round) {
      bool changed = false;
      for (TFormulaCheck& k : checks) {
        if (k.Kept) continue;
        // Without a stored result the grid's value is shown only where the
        // spreadsheet computes the same.
        if (FormulaAgrees(s, k, budget) &&
            (!StoredNothing(*k.Formula) || judge->Judge(k.Row, k.Col, error) == TUnstoredFormulas::vdKeep))
          continue;
        k.Kept = changed = true;
        if (StoredNothing(*k.Formula)) unstored.emplace_back(firstRow + k.Row, firstCol + k.Col);
        else keptResults = true;
        bool truth = false;
        const String kept = KeptResultText(book, texts, *k.Formula, k.Look, truth);
        TCellInfo* cell = s.Cells(k.Row, k.Col);
        cell->SetText(truth ? String() : kept);
        if (truth) {
          cell->SetCellType(ctCheckBox);
          cell->SetChecked(kept == u"TRUE");
        } else {
          HoldTextResult(cell, k.Formula);
        }
      }
      if (!changed) break;
      s.RefreshFormula();
    }
    // A number the grid computes goes to the right as a stored one does,
    // where the format leaves the side to the value.
    for (const TFormulaCheck& k : checks) {
      if (k.Kept || !k.GeneralHor || s.FormulaHasError(k.Row, k.Col)) continue;
      TCellInfo* cell = s.Cells(k.Row, k.Col);
      if (!cell->GetFormulaValue().IsString()) cell->SetAlignment(taRightJustify);
    }
  }
  if (keptResults)
    report.Notes.push_back(
        u"Some formulas use what the grid's formulas do not have, or compute otherwise: those cells show the "
        u"results the file stored.");
  if (!unstored.empty()) {
    std::sort(unstored.begin(), unstored.end());
    String cells;
    const size_t named = std::min<size_t>(unstored.size(), 20);
    for (size_t i = 0; i < named; ++i)
      cells += (i ? u", " : u"") + ColToColText(unstored[i].second) + IntToStr(unstored[i].first + 1);
    if (unstored.size() > named) cells += u" and " + IntToStr(static_cast<Integer>(unstored.size() - named)) + u" more";
    report.Notes.push_back(
        u"Some formulas use what the grid's formulas do not have, or compute otherwise, and the file "
        u"stored no results for them: these cells are empty: " +
        cells + u".");
  }

  // The old content's sort column is no column of the new one, and the
  // header strip names the sheet's columns as the sheet does (the export
  // writes no heading row for such titles).
  s.FRanges.SortCol() = -1;
  for (Integer c = 0; c < cols; ++c) s.Columns(c)->GetTitle()->SetCaption(ColToColText(firstCol + c));
  staging.Finish(loaded);
  TGridStreamIO::TakeOverContent(g, loaded);
  if (formulas) g.RefreshFormula();
  finished = true;
  report.Rows = rows;
  report.Cols = cols;
  return report;
}

TImportReport ImportWorkbookBytes(TCustomKelGrid& Grid, std::string_view Bytes, TWorkbookFormat Format,
                                  const TImportArea& Area, const TCsvOptions& Csv) {
  if (static_cast<int64_t>(Bytes.size()) > MaxImportFileBytes)
    throw EImportError(u"The workbook is too large to import: it has more than " +
                       IntToStr(static_cast<Integer>(MaxImportFileBytes >> 20)) + u" MiB.");
  return TGridImport::Run(Grid, Bytes, Format, Area, Csv, nullptr);
}

namespace {

// The bytes of FileName and the format its extension names (a .csv; the
// others are told by their content).
std::string WorkbookFileBytes(const String& FileName, TWorkbookFormat& Format) {
  const std::string path = StringToUtf8(FileName);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw EImportError(u"Cannot open the workbook \"" + FileName + u"\".");
  if (S_ISDIR(st.st_mode)) throw EImportError(u"Cannot open the workbook \"" + FileName + u"\". It is a folder.");
  if (st.st_size > MaxImportFileBytes)
    throw EImportError(u"The workbook is too large to import: it has more than " +
                       IntToStr(static_cast<Integer>(MaxImportFileBytes >> 20)) + u" MiB.");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EImportError(u"Cannot open the workbook \"" + FileName + u"\".");
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size()))
    throw EImportError(u"Cannot read the workbook \"" + FileName + u"\".");
  Format = wfDetect;
  if (path.size() >= 4) {
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".csv") Format = wfCsv;
  }
  return bytes;
}

}  // namespace

TImportReport ImportWorkbook(TCustomKelGrid& Grid, const String& FileName, const TImportArea& Area,
                             const TCsvOptions& Csv, TProgressBar* Progress) {
  TWorkbookFormat format = wfDetect;
  const std::string bytes = WorkbookFileBytes(FileName, format);
  return TGridImport::Run(Grid, bytes, format, Area, Csv, Progress);
}

Boolean TCustomKelGrid::ImportFromExcel(const WideString& FileName, Integer FirstRow, Integer FirstCol, Integer LastRow,
                                        Integer LastCol, Integer Sheet, TProgressBar* Progress) {
  try {
    ImportWorkbook(*this, FileName, TImportArea{FirstRow, FirstCol, LastRow, LastCol, Sheet}, {}, Progress);
    return true;
  } catch (const std::exception&) {
    // The grid is as it was; the caller learns only that it failed.
    return false;
  }
}

Boolean TCustomKelGrid::ImportFromExcel(const WideString& FileName, TProgressBar* Progress) {
  if (FEditors.EditorMode()) HideEditor();
  return ImportFromExcel(FileName, 0, 0, -1, -1, 0, Progress);
}

}  // namespace kelbox
