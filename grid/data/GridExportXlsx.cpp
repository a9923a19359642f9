// The grid written as an .xlsx workbook: column widths and row heights in
// the spreadsheet's units, an optional title row and the column-title row,
// every exported cell with its value, number format, font, fill, alignment,
// frames, merged block, hint and picture, the frozen rows and columns, and
// the page set-up of the grid's print component.
//
// The workbook is assembled in a private temporary directory and then put
// in place of the target in one step, so a failure at any point leaves the
// target as it was. Without merged blocks and title the rows are written in
// order with the library's constant-memory mode, so a large sheet costs
// little beyond the grid itself.
#include <xlsxwriter.h>

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <set>
#include <type_traits>
#include <optional>
#include <unordered_map>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QUrl>

#include "grid/cellmodel/CellData.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowInfo.h"
#include "grid/core/RowKinds.h"
#include "grid/data/GridExportFormula.h"
#include "grid/data/GridExportXlsxPage.h"
#include "grid/data/GridExportXlsxStyle.h"
#include "grid/data/GridImportBook.h"
#include "grid/data/GridJobPacing.h"
#include "grid/data/GridPageSetup.h"
#include "grid/data/XlsxSplice.h"
#include "grid/data/ZipPackage.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScratchDir.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace xlsxexport {

namespace {

// The screen's pixels per inch, which the grid's sizes are measured in.
constexpr double ScreenDpi = 96.0;
// The tallest row a worksheet takes, in points.
constexpr double MaxRowPoints = 400.0;

double PixelsToPoints(Integer Pixels) { return Pixels * 72.0 / ScreenDpi; }

std::string Utf8(const String& S) { return StringToUtf8(S); }

uint8_t HAlignOf(TAlignment A) {
  switch (A) {
    case taRightJustify: return LXW_ALIGN_RIGHT;
    case taCenter: return LXW_ALIGN_CENTER;
    default: return LXW_ALIGN_LEFT;
  }
}

uint8_t VAlignOf(TVerAlignment A) {
  switch (A) {
    case vtaTop: return LXW_ALIGN_VERTICAL_TOP;
    case vtaCenter: return LXW_ALIGN_VERTICAL_CENTER;
    default: return LXW_ALIGN_VERTICAL_BOTTOM;
  }
}

// A fill from a background colour: white is no fill, the button face the
// light grey a spreadsheet uses for it.
void SetFill(TCellStyle& S, TColor Back) {
  if (Back == clBtnFace) {
    S.Filled = true;
    S.FillColor = 0xC0C0C0;
    return;
  }
  const uint32_t rgb = RgbOf(Back);
  S.Filled = rgb != 0xFFFFFF;
  S.FillColor = rgb;
}

// The room a cell leaves before its text beyond its column's, on the side
// it is aligned to, in levels of a sheet's indent.
uint8_t IndentOf(TAlignment Align, Word LMargin, Word RMargin, const TKelColumn* Column) {
  if (Column == nullptr || Align == taCenter) return 0;
  const Integer extra = Align == taRightJustify ? Integer{RMargin} - Column->GetTextRMargin()
                                                : Integer{LMargin} - Column->GetTextLMargin();
  return static_cast<uint8_t>(
      std::clamp<Integer>((extra + gridimport::IndentPixels / 2) / gridimport::IndentPixels, 0, 250));
}

// A hyperlink cell's text as a link to what the grid opens for it, shown as
// that text; false when the workbook cannot hold it (no address, one too
// long, or too many links in the sheet), and nothing was written.
bool WriteLink(lxw_worksheet* Sheet, lxw_row_t R, lxw_col_t C, const String& Text, lxw_format* F) {
  const QUrl url = QUrl::fromUserInput(QString::fromStdU16String(Text));
  if (!url.isValid() || url.isRelative()) return false;
  const QByteArray address = url.toString(QUrl::FullyEncoded).toUtf8();
  const std::string shown = StringToUtf8(Text);
  return worksheet_write_url_opt(Sheet, R, C, address.constData(), F, shown.c_str(), nullptr) == LXW_NO_ERROR;
}

// A hatch goes out as the sheet's light pattern of the same lines, in the
// pattern colour over the background.
void SetPattern(TCellStyle& S, TBrushStyle Brush, TColor Back, TColor PatternColor) {
  static constexpr uint8_t patterns[] = {LXW_PATTERN_LIGHT_HORIZONTAL, LXW_PATTERN_LIGHT_VERTICAL,
                                         LXW_PATTERN_LIGHT_DOWN,       LXW_PATTERN_LIGHT_UP,
                                         LXW_PATTERN_LIGHT_GRID,       LXW_PATTERN_LIGHT_TRELLIS};
  S.Pattern = 0;
  S.PatternColor = 0;
  if (Brush < bsHorizontal || Brush > bsDiagCross) return;
  S.Pattern = patterns[Brush - bsHorizontal];
  S.PatternColor = RgbOf(PatternColor);
  S.Filled = true;
  S.FillColor = RgbOf(Back == clBtnFace ? TColor{0xC0C0C0} : Back);
}

void SetFont(TCellStyle& S, const TFont& F) {
  S.FontName = Utf8(F.GetName());
  S.FontSize = F.GetSize();
  S.FontColor = RgbOf(F.GetColor());
  const TFontStyles st = F.GetStyle();
  S.Bold = st.Contains(fsBold);
  S.Italic = st.Contains(fsItalic);
  S.Strike = st.Contains(fsStrikeOut);
  S.Underline = UnderlineByte(st);
}

// The number a word cell with thousands separators shows of Text: its
// value as a 16-bit word (1000000 shows 16,960), as the grid displays it.
double ShownWord(const String& Text) { return static_cast<uint16_t>(static_cast<uint32_t>(StrToIntDef(Text, 0))); }

// The error values a spreadsheet has: a cell showing one of them goes out
// as that error, not as a text.
bool SheetErrorValue(const String& Text) {
  static constexpr std::u16string_view errors[] = {u"#DIV/0!", u"#N/A",  u"#NAME?", u"#NULL!",
                                                   u"#NUM!",   u"#REF!", u"#VALUE!"};
  return Text.size() >= 4 && Text.size() <= 7 && Text[0] == u'#' &&
         std::find(std::begin(errors), std::end(errors), Text) != std::end(errors);
}

// The error value a spreadsheet shows where a formula of the grid's fails
// (Value holds the failure's message).
const char* ErrorOfFailure(const Variant& Value) {
  const String message = Value.IsString() ? Value.AsString() : String();
  if (message.find(u"division by zero") != String::npos) return "#DIV/0!";
  if (message.find(u"unknown function") != String::npos) return "#NAME?";
  return "#VALUE!";
}

// The library writes every formula's result as a text (t="str"): a result
// that is an error value is marked as the error it is, and a cell that
// holds only an error value loses the formula that carried it.
std::string MarkErrorCells(std::string_view Xml) {
  static constexpr std::string_view key = "t=\"str\"";
  std::string out;
  size_t copied = 0;
  for (size_t at = Xml.find(key); at != std::string_view::npos; at = Xml.find(key, at + key.size())) {
    const size_t tagEnd = Xml.find('>', at);
    const size_t cellEnd = tagEnd == std::string_view::npos ? tagEnd : Xml.find("</c>", tagEnd);
    if (cellEnd == std::string_view::npos) break;
    const std::string_view inner = Xml.substr(tagEnd + 1, cellEnd - tagEnd - 1);
    const size_t v = inner.rfind("<v>");
    if (v == std::string_view::npos || !inner.ends_with("</v>")) continue;
    const std::string_view value = inner.substr(v + 3, inner.size() - v - 7);
    if (!SheetErrorValue(Utf8ToString(value))) continue;
    out.append(Xml.substr(copied, at - copied));
    out.append("t=\"e\"");
    if (inner.substr(0, v) == "<f>" + std::string(value) + "</f>") {
      out.append(Xml.substr(at + key.size(), tagEnd + 1 - at - key.size()));
      out.append("<v>").append(value).append("</v>");
      copied = cellEnd;
    } else {
      copied = at + key.size();
    }
  }
  if (copied == 0) return std::string(Xml);
  out.append(Xml.substr(copied));
  return out;
}

void Check(lxw_error Error, const char* What) {
  if (Error != LXW_NO_ERROR)
    throw EWriteError(Utf8ToString(std::string("Cannot write the workbook (") + What + "): " + lxw_strerror(Error)));
}

}  // namespace

struct TExportOptions {
  String Title;
  TFont* TitleFont = nullptr;
  Boolean AutoAddFrame = false;
  Boolean ExportPic = true;
  Integer SheetIndex = 0;
  String SheetName;
};

// One export run. The grid is read only through its public members.
class TXlsxJob {
 public:
  // Out of the class, where the types its members hold are complete.
  TXlsxJob(TCustomKelGrid& Grid, const TExportOptions& Options, TGridJobPacing& Pacing);
  ~TXlsxJob();
  TXlsxJob(const TXlsxJob&) = delete;
  TXlsxJob& operator=(const TXlsxJob&) = delete;

  void Run(const String& FileName);
  // Run's work, in the working directory.
  void Assemble(const String& FileName);
  // Total and reached progress steps.
  Integer Total() const { return FTotal; }

 private:
  void Step() {
    ++FPos;
    FPacing.Step(FPos);
    if (G.GetOnImportExportProgress()) G.GetOnImportExportProgress()(&G, FTotal, FPos);
  }
  void Layout();
  void StartRow(lxw_row_t SheetRow, Integer GridRow);
  void WriteTitle();
  void WriteColumnTitles();
  // What a formula reads from a cell, and whether the sheet holds it.
  TFormulaCell FormulaCell(Integer Row, Integer Col);
  // A line the grid's formulas do not count (a row a filter hides), which
  // a sheet counts.
  Boolean Uncounted(const TRowInfo& Info, const TKelColumn* Column) const;
  // What a formula cell goes out with: the grid's value, or for a formula
  // in an uncounted line (and what such a formula reads) the value the
  // sheet computes for it there.
  TCustomKelGrid::TFormulaOutcome FormulaResult(TCellInfo* Cell, Integer Row, Integer Col);
  // OnExportCell's answer for a numeric or formula cell, asked once per
  // cell: a formula may need it before the cell's own turn.
  Boolean ExportAsText(Integer Row, Integer Col);
  void WriteCell(Integer Row, Integer Col);
  void WritePicture(TCellInfo* Cell, lxw_row_t R, lxw_col_t C, TColor Back);
  void WritePageSetup();
  // Sheet row and column of a grid row and column; -1 when left out.
  int64_t SheetRow(Integer Row) const { return FRowMap[Row]; }
  int64_t SheetCol(Integer Col) const { return FColMap[Col]; }
  // Exported columns (rows) among Col .. Col + Count - 1.
  Integer ExportedCols(Integer Col, Integer Count) const;
  Integer ExportedRows(Integer Row, Integer Count) const;
  // What a cell shows of its format: straight from the cell, or through
  // the grid's cell data when the application's OnGetCellData may change it.
  struct TLook;
  void LookOfCell(TLook& L, const TCellInfo& Cell);
  // Cell is the cell D was filled from, whose font (or the grid's) says
  // how many lines an underline D keeps has.
  void LookOfData(TLook& L, const TCellData& D, const TCellInfo& Cell);
  // The grid's cell data filled for Cell as the painters fill it.
  TCellData& CellDataOf(TCellInfo* Cell, Integer Row, Integer Col, TColor Back);
  void Edges(TCellStyle& S, const TLook& L) const;
  // The format of a cell that looks like L on Back, with or without split
  // texts (SplitWrap: they take the cell's place and wrap), in NumFormat
  // (nil: general). The origin of a merged block (BlockIndex >= 0, over
  // BlockRows x BlockCols sheet cells) keeps its look without frames for
  // the cells it covers; each of those draws its own frames.
  struct TFormatMemo;
  // Shows: the format fills the cell or draws an edge of it.
  lxw_format* CellFormat(const TLook& L, TColor Back, Integer Col, Boolean Split, Boolean SplitWrap,
                         const std::string* NumFormat, Integer BlockIndex, Boolean& Shows, Integer BlockRows = 1,
                         Integer BlockCols = 1);
  // A font's name and size as the workbook gets them: the name through the
  // cell data's code-page form, the size through a font's height.
  const std::string& FontNameOf(const String& Name);
  const std::string& FontNameOf(const AnsiString& Name);
  Integer FontSizeOf(Integer Size);

  TCustomKelGrid& G;
  const TExportOptions& O;
  TGridJobPacing& FPacing;
  // The working directory outlives the workbook, which a failed run closes
  // into it.
  std::unique_ptr<TScratchDir> FScratch;
  lxw_workbook* FWorkbook = nullptr;
  lxw_worksheet* FSheet = nullptr;
  std::unique_ptr<TStyleBook> FStyles;
  std::vector<int64_t> FRowMap, FColMap;
  Integer FHeadingRows = 0;
  int64_t FLastSheetCol = -1;
  Boolean FConstantMemory = false;
  // The sheet's view of the grid for the formulas that keep their form.
  TFormulaSheet FFormulaSheet;
  // Set while the formula of an uncounted line is written: the cells it
  // reads count as the sheet counts them.
  Boolean FCountHidden = false;
  // The formulas' values with every line counted, found when the first
  // formula of an uncounted line goes out.
  std::optional<std::unordered_map<const TCellInfo*, TCustomKelGrid::TFormulaOutcome>> FCounting;
  // The column-title row is written.
  Boolean FColumnTitles = false;
  // OnExportCell's answers by cell: 0 not asked yet, 1 no, 2 yes.
  std::vector<uint8_t> FAsText;
  Integer FTotal = 0, FPos = 0;
  // Row heights in points, set when the row is started (constant-memory
  // mode takes a row's settings only while it is the current row).
  std::vector<double> FRowPoints;
  std::vector<Boolean> FRowHidden;
  // The look of each merged block's origin, which its covered cells share.
  std::unordered_map<Integer, TCellStyle> FBlockStyles;
  // Picture data stays alive until the workbook is written.
  std::vector<QByteArray> FPictures;
  // Per column: its automatic height wraps the text of its cells.
  std::vector<Boolean> FColWraps;
  // The cell data is read only when the application may change it.
  Boolean FThroughCellData = false;
  std::unique_ptr<TNumberFormats> FNumberFormats;
  // The cells' own format codes, each kept once: a format is known by the
  // address of its code.
  std::set<std::string> FCodes;
  // The last font name and size converted, and their results.
  String FFontKey;
  AnsiString FAnsiFontKey;
  std::string FFontName, FAnsiFontName;
  Boolean FHaveFontName = false, FHaveAnsiFontName = false;
  Integer FSizeKey = 0, FSize = 0;
  Boolean FHaveSize = false;
  // Reused from cell to cell, so that a cell allocates nothing of its own.
  TCellStyle FStyle;
  std::vector<TFormatMemo> FColMemo;
  static constexpr size_t RecordBytes = offsetof(TCellRecFields, FBarCode_ShowText) + 1;
  struct TRecordLook;
  std::vector<TRecordLook> FRecordLooks;
  String FText16;
  std::string FText8;
  // Cells holding error values were written.
  Boolean FErrorCells = false;
};

struct TXlsxJob::TLook {
  struct TSide {
    Boolean Line = false, Frame = false;
    Integer Width = 1;
    TPenStyle Style = psSolid;
    TColor Color = clBlack;
    bool operator==(const TSide&) const = default;
  };
  // Compared by address only: the text behind it is compared apart.
  const std::string* FontName = nullptr;
  Integer FontSize = 0;
  TColor FontColor = 0;
  Boolean Bold = false, Italic = false, Strike = false;
  uint8_t Underline = 0;  // 0 none, 1 single, 2 double
  TAlignment HAlign = taLeftJustify;
  TVerAlignment VAlign = vtaCenter;
  Boolean WordWrap = false, Shrink = false, VerticalText = false;
  Integer FontAngle = 0;
  TColor Back = clWhite;
  // A hatch drawn in BiasColor over the background.
  TBrushStyle Brush = bsSolid;
  uint8_t Indent = 0;  // levels of a sheet's indent
  TSide Left, Top, Right, Bottom;
  // Used only by a split cell, whose diagonal they draw.
  TBiasDirection BiasDirection = bdDown;
  TPenStyle BiasStyle = psSolid;
  Integer BiasWidth = 1;
  TColor BiasColor = 0;
  Boolean ThousandSeparators = false;
  Integer Digits = 0;
  Boolean TrimZero = false;
  bool operator==(const TLook&) const = default;
};

// The record a column's last cell with a record had, up to its last field
// (not the padding after it), and the look read from it.
struct TXlsxJob::TRecordLook {
  static_assert(std::is_standard_layout_v<TCellRecFields>);
  Boolean Valid = false;
  unsigned char Fields[RecordBytes] = {};
  TLook Look;
};

// What a cell's format is made of besides its look, and the format last made
// from them in a column: down a column most cells look alike, and comparing
// with the cell above costs less than building the format and looking it up.
struct TXlsxJob::TFormatMemo {
  TLook Look;
  std::string FontName;
  TColor Back = clWhite;
  Boolean Split = false, SplitWrap = false;
  const std::string* NumFormat = nullptr;
  lxw_format* Format = nullptr;
  Boolean Shows = false;
};

TXlsxJob::TXlsxJob(TCustomKelGrid& Grid, const TExportOptions& Options, TGridJobPacing& Pacing)
    : G(Grid), O(Options), FPacing(Pacing) {}

TXlsxJob::~TXlsxJob() {
  if (FWorkbook) workbook_close(FWorkbook);  // a failed run: the file is dropped with the directory
}

Integer TXlsxJob::ExportedCols(Integer Col, Integer Count) const {
  Integer n = 0;
  for (Integer c = Col; c < std::min(Col + Count, G.GetCols()); ++c)
    if (FColMap[c] >= 0) ++n;
  return n;
}

Integer TXlsxJob::ExportedRows(Integer Row, Integer Count) const {
  Integer n = 0;
  for (Integer r = Row; r < std::min(Row + Count, G.GetRows()); ++r)
    if (FRowMap[r] >= 0) ++n;
  return n;
}

void TXlsxJob::Layout() {
  const Integer rows = G.GetRows(), cols = G.GetCols();
  FColMap.assign(cols, -1);
  FRowMap.assign(rows, -1);
  int64_t next = 0;
  for (Integer c = 0; c < cols; ++c)
    if (G.GetColVisible(c) || G.GetExportHiddenCol()) FColMap[c] = next++;
  FLastSheetCol = next - 1;
  FColumnTitles = G.GetGridType() == gtGrid;
  FHeadingRows = (O.Title.empty() ? 0 : 1) + (FColumnTitles ? 1 : 0);
  next = FHeadingRows;
  for (Integer r = 0; r < rows; ++r)
    if (G.GetRowVisible(r) || G.GetExportHiddenRow()) FRowMap[r] = next++;
  if (next > LXW_ROW_MAX || FLastSheetCol >= LXW_COL_MAX)
    throw EWriteError(u"The sheet has more rows or columns than a workbook holds");
  // Merged blocks and the title are merged ranges, which need the whole
  // sheet in memory; so do pictures, which are anchored by the heights of
  // the rows they lie on, and the library keeps a row's height only while
  // it is the current one in the constant-memory mode.
  FConstantMemory = O.Title.empty();
  TCellList* list = G.GetCellList();
  for (Integer i = 0, n = list->GetCount(); FConstantMemory && i < n; ++i) {
    TCellInfo* cell = list->Get(i);
    if (!cell) continue;
    const TPicture* picture = cell->GraphicIfAny();
    const TGraphic* graphic = picture ? picture->GetGraphic() : nullptr;
    if (cell->GetRows() > 1 || cell->GetCols() > 1 || (O.ExportPic && graphic && !graphic->GetEmpty()))
      FConstantMemory = false;
  }
  FFormulaSheet.RowMap = &FRowMap;
  FFormulaSheet.ColMap = &FColMap;
  FFormulaSheet.Cell = [this](Integer Row, Integer Col) { return FormulaCell(Row, Col); };
  FTotal = cols + rows + cols * rows;
  FColWraps.assign(cols, false);
  for (Integer c = 0; c < cols; ++c)
    if (TKelColumn* column = G.Columns(c)) FColWraps[c] = column->GetAutoHeight();
  FThroughCellData = static_cast<bool>(G.GetOnGetCellData());
  FColMemo.assign(cols, TFormatMemo{});
  FRecordLooks.assign(cols, TRecordLook{});
}

const std::string& TXlsxJob::FontNameOf(const String& Name) {
  if (!FHaveFontName || Name != FFontKey) {
    FFontKey = Name;
    FFontName = Utf8(AnsiToString(StringToAnsi(Name)));
    FHaveFontName = true;
  }
  return FFontName;
}

const std::string& TXlsxJob::FontNameOf(const AnsiString& Name) {
  if (!FHaveAnsiFontName || Name != FAnsiFontKey) {
    FAnsiFontKey = Name;
    FAnsiFontName = Utf8(AnsiToString(Name));
    FHaveAnsiFontName = true;
  }
  return FAnsiFontName;
}

Integer TXlsxJob::FontSizeOf(Integer Size) {
  if (!FHaveSize || Size != FSizeKey) {
    TFont font;
    font.SetSize(Size);
    FSizeKey = Size;
    FSize = font.GetSize();
    FHaveSize = true;
  }
  return FSize;
}

// The same attributes InitFromCell gives the cell data, without the many the
// export never reads; a frame's width, style and colour count only on a
// line that is framed, so only there are they read.
void TXlsxJob::LookOfCell(TLook& L, const TCellInfo& Cell) {
  const TFont* f = Cell.FontIfAny();
  if (f == nullptr) f = G.GetFont();
  L.FontName = &FontNameOf(f->GetName());
  L.FontSize = FontSizeOf(f->GetSize());
  L.FontColor = f->GetColor();
  const TFontStyles st = f->GetStyle();
  L.Bold = st.Contains(fsBold);
  L.Italic = st.Contains(fsItalic);
  L.Strike = st.Contains(fsStrikeOut);
  L.Underline = UnderlineByte(st);
  // The top and bottom lines depend on the row (grouped rows leave them
  // out), so they are always asked for.
  L.Top.Line = Cell.GetTopLine();
  L.Top.Frame = L.Top.Line && Cell.GetTopFrame();
  if (L.Top.Frame) L.Top = {true, true, Cell.GetTopFrameWidth(), Cell.GetTopFrameStyle(), Cell.GetTopFrameColor()};
  L.Bottom.Line = Cell.GetBottomLine();
  L.Bottom.Frame = L.Bottom.Line && Cell.GetBottomFrame();
  if (L.Bottom.Frame)
    L.Bottom = {true, true, Cell.GetBottomFrameWidth(), Cell.GetBottomFrameStyle(), Cell.GetBottomFrameColor()};
  // Everything else comes from the cell's record alone when it has one:
  // a record equal to the one the last cell of the column had gives the
  // same answers.
  const TCellRec* rec = Cell.Rec();
  TRecordLook& memo = FRecordLooks[Cell.GetCol()];
  if (rec && memo.Valid && std::memcmp(memo.Fields, static_cast<const TCellRecFields*>(rec), RecordBytes) == 0) {
    const TLook& m = memo.Look;
    L.HAlign = m.HAlign;
    L.VAlign = m.VAlign;
    L.WordWrap = m.WordWrap;
    L.Shrink = m.Shrink;
    L.VerticalText = m.VerticalText;
    L.FontAngle = m.FontAngle;
    L.Left = m.Left;
    L.Right = m.Right;
    L.BiasDirection = m.BiasDirection;
    L.BiasStyle = m.BiasStyle;
    L.BiasWidth = m.BiasWidth;
    L.BiasColor = m.BiasColor;
    L.Brush = m.Brush;
    L.Indent = m.Indent;
    L.ThousandSeparators = m.ThousandSeparators;
    L.Digits = m.Digits;
    L.TrimZero = m.TrimZero;
    return;
  }
  L.HAlign = Cell.GetAlignment();
  L.VAlign = Cell.GetVerAlignment();
  L.WordWrap = Cell.GetWordWrap();
  L.Shrink = Cell.GetShrinkToFit();
  L.VerticalText = Cell.GetVerticalText();
  L.FontAngle = Cell.GetFontAngle();
  L.Left.Line = Cell.GetLeftLine();
  L.Left.Frame = L.Left.Line && Cell.GetLeftFrame();
  if (L.Left.Frame) L.Left = {true, true, Cell.GetLeftFrameWidth(), Cell.GetLeftFrameStyle(), Cell.GetLeftFrameColor()};
  L.Right.Line = Cell.GetRightLine();
  L.Right.Frame = L.Right.Line && Cell.GetRightFrame();
  if (L.Right.Frame)
    L.Right = {true, true, Cell.GetRightFrameWidth(), Cell.GetRightFrameStyle(), Cell.GetRightFrameColor()};
  L.BiasDirection = Cell.GetBiasDirection();
  L.BiasStyle = Cell.GetBiasStyle();
  L.BiasWidth = Cell.GetBiasWidth();
  L.BiasColor = Cell.GetBiasColor();
  L.Brush = Cell.GetBrushStyle();
  L.Indent = IndentOf(L.HAlign, Cell.GetTextLMargin(), Cell.GetTextRMargin(), G.Columns(Cell.GetCol()));
  L.ThousandSeparators = Cell.GetThousandSeparators();
  L.Digits = Cell.GetDigits();
  L.TrimZero = Cell.GetTrimZero();
  if (rec) {
    memo.Valid = true;
    std::memcpy(memo.Fields, static_cast<const TCellRecFields*>(rec), RecordBytes);
    memo.Look = L;
  }
}

void TXlsxJob::LookOfData(TLook& L, const TCellData& D, const TCellInfo& Cell) {
  L.FontName = &FontNameOf(D.GetFontName());
  L.FontSize = FontSizeOf(D.GetFontSize());
  L.FontColor = D.GetFontColor();
  L.Bold = D.GetFontBold();
  L.Italic = D.GetFontItalic();
  L.Strike = D.GetFontStrikethrough();
  const TFont* f = Cell.FontIfAny();
  if (f == nullptr) f = G.GetFont();
  L.Underline = !D.GetFontUnderline() ? 0 : f->GetStyle().Contains(fsDoubleUnderline) ? 2 : 1;
  L.HAlign = D.GetHorAlignment();
  L.VAlign = D.GetVerAlignment();
  L.WordWrap = D.GetWordWrap();
  L.Shrink = D.GetShrinkToFit();
  L.VerticalText = D.GetVerticalText();
  L.FontAngle = D.GetFontAngle();
  L.Back = D.GetBackColor();
  L.Left = {D.GetLeftLine(), D.GetLeftFrame(), D.GetLeftFrameWidth(), D.GetLeftFrameStyle(), D.GetLeftFrameColor()};
  L.Top = {D.GetTopLine(), D.GetTopFrame(), D.GetTopFrameWidth(), D.GetTopFrameStyle(), D.GetTopFrameColor()};
  L.Right = {D.GetRightLine(), D.GetRightFrame(), D.GetRightFrameWidth(), D.GetRightFrameStyle(),
             D.GetRightFrameColor()};
  L.Bottom = {D.GetBottomLine(), D.GetBottomFrame(), D.GetBottomFrameWidth(), D.GetBottomFrameStyle(),
              D.GetBottomFrameColor()};
  L.BiasDirection = D.GetBiasDirection();
  L.BiasStyle = D.GetBiasStyle();
  L.BiasWidth = D.GetBiasWidth();
  L.BiasColor = D.GetBiasColor();
  L.Brush = D.GetBrushStyle();
  L.Indent = IndentOf(L.HAlign, D.GetTextLMargin(), D.GetTextRMargin(), G.Columns(Cell.GetCol()));
  L.ThousandSeparators = D.GetThousandSeparators();
  L.Digits = D.GetDigits();
  L.TrimZero = D.GetTrimZero();
}

TCellData& TXlsxJob::CellDataOf(TCellInfo* Cell, Integer Row, Integer Col, TColor Back) {
  TCellData& data = *G.GetCellData();
  data.Init();
  data.InitFromCell(Cell, G.GetFont());
  data.SetBackColor(Back);
  if (FThroughCellData) G.GetOnGetCellData()(&G, Row, Col, &data);
  return data;
}

void TXlsxJob::StartRow(lxw_row_t R, Integer GridRow) {
  lxw_row_col_options opt{};
  opt.hidden = FRowHidden[GridRow];
  Check(worksheet_set_row_opt(FSheet, R, FRowPoints[GridRow], nullptr, &opt), "row height");
}

void TXlsxJob::Edges(TCellStyle& S, const TLook& L) const {
  struct TSide {
    const TLook::TSide& In;
    TEdge* Out;
  };
  const TSide sides[4] = {{L.Left, &S.Left}, {L.Top, &S.Top}, {L.Right, &S.Right}, {L.Bottom, &S.Bottom}};
  for (const TSide& side : sides) {
    const TLook::TSide& s = side.In;
    // A frame shows as its own line; a plain grid line is left to the
    // spreadsheet's own grid unless every edge is to be framed.
    Integer width = 0;
    TPenStyle style = psSolid;
    TColor color = clBlack;
    Boolean styled = false;
    if (s.Line && s.Frame) {
      width = s.Width;
      style = s.Style;
      color = s.Color;
      styled = true;
    } else if (s.Line) {
      width = 1;
      color = O.AutoAddFrame ? clBlack : G.GetLineColor();
    }
    if (O.AutoAddFrame) {
      if (width == 0) {
        width = 1;
        style = psSolid;
      }
      styled = true;
    }
    if (width == 0 || !styled || style == psClear) {
      *side.Out = TEdge{};
      continue;
    }
    *side.Out = TEdge{EdgeStyle(style, width), RgbOf(color)};
  }
}

void TXlsxJob::WriteTitle() {
  TCellStyle s;
  if (O.TitleFont) SetFont(s, *O.TitleFont);
  s.HAlign = LXW_ALIGN_CENTER;
  s.VAlign = LXW_ALIGN_VERTICAL_CENTER;
  s.NumFormat = "@";
  lxw_format* f = FStyles->Get(s);
  const std::string title = Utf8(O.Title);
  if (FLastSheetCol > 0)
    Check(worksheet_merge_range(FSheet, 0, 0, 0, static_cast<lxw_col_t>(FLastSheetCol), title.c_str(), f), "title");
  else Check(worksheet_write_string(FSheet, 0, 0, title.c_str(), f), "title");
}

Boolean TXlsxJob::Uncounted(const TRowInfo& Info, const TKelColumn* Column) const {
  return !G.GetGrouped() && !G.GetIncludeHiddenData() &&
         (Info.Height <= 0 || Column == nullptr || Column->GetWidth() <= 0);
}

TCustomKelGrid::TFormulaOutcome TXlsxJob::FormulaResult(TCellInfo* Cell, Integer Row, Integer Col) {
  if (FCountHidden || Uncounted(G.GetRowHeights()[static_cast<size_t>(Row)], G.Columns(Col))) {
    // The grid gives such a formula what it reads from its hidden line as
    // empty; the sheet computes it from what the line holds.
    if (!FCounting) FCounting = G.FormulaValuesCountingHidden();
    if (auto it = FCounting->find(Cell); it != FCounting->end()) return it->second;
  }
  return TCustomKelGrid::TFormulaOutcome{Cell->GetFormulaValue(), G.FormulaHasError(Row, Col)};
}

TFormulaCell TXlsxJob::FormulaCell(Integer Row, Integer Col) {
  using K = TFormulaCell;
  // What the grid counts: the rows of the user's data, and of those only
  // the shown lines unless the grid counts hidden ones too.
  const TRowInfo& info = G.GetRowHeights()[static_cast<size_t>(Row)];
  const TKelColumn* column = G.Columns(Col);
  const Boolean counted = RowKindTraits(info).Data && (FCountHidden || !Uncounted(info, column));
  const Boolean onSheet = SheetRow(Row) >= 0 && SheetCol(Col) >= 0;
  if (!counted) return K{onSheet ? K::Unusable : K::Skip};
  if (!onSheet) return K{};
  TCellInfo* cell = G.GetCellList()->Get(Row * G.GetCols() + Col);
  if (cell && !cell->GetNeedDraw()) return K{K::Covered};
  const TCellType type = cell ? cell->GetCellType() : column ? column->GetCellType() : ctEdit;
  const TValueType vt = cell ? cell->GetValueType() : column ? column->GetValueType() : vtString;
  const AnsiChar password = cell ? cell->GetPasswordChar() : column ? column->GetPasswordChar() : 0;
  // The sheet holds a state, a mask or a text the grid does not read.
  if (CellKind(type).Mark == TCellMark::CheckBox || password != 0 ||
      (cell && (!cell->GetLeftText().empty() || !cell->GetRightText().empty())))
    return K{};
  const String text = cell ? cell->GetText() : G.GetCellText(Row, Col);
  if (G.GetOnGetText()) {
    String shown = text;
    G.GetOnGetText()(&G, Row, Col, shown);
    if (shown != text) return K{};
  }
  if (IsFormulaText(text) && cell) {
    const TCustomKelGrid::TFormulaOutcome result = FormulaResult(cell, Row, Col);
    if (result.Failed) return K{};
    // A shown formula that reads hidden lines goes out as the grid's
    // value, which is then what the sheet holds there.
    if (FCountHidden && !Uncounted(info, column) &&
        (G.FormulaHasError(Row, Col) || VarToStr(result.Value) != VarToStr(cell->GetFormulaValue())))
      return K{};
    const Variant& value = result.Value;
    if (value.IsString()) return K{K::Text, 0, value.AsString(), true};
    return K{K::Number, value.AsDouble(), String(), true};
  }
  if (text.empty()) return K{K::Empty};
  // A text kept from reading as a formula: the sheet holds it without the
  // escape the grid's formulas read.
  if (ConvertCellText(text) != text) return K{};
  // Dates and the spelled-out forms go out otherwise than the grid reads
  // them; a number goes out as the same number or not at all.
  double date = 0;
  const std::string* timeFormat = nullptr;
  if (vt == vtChineseLongCurr || vt == vtChineseShortCurr || vt == vtChineseDate ||
      (CellKind(type).DateText && TryStrToDate(text, date)))
    return K{};
  // A time goes out as its days, which the grid's formulas read too; held
  // as a text ("@") it goes out as the text, which they do not.
  const Boolean textCode = cell && NumberCodeIsText(cell->GetNumberFormat());
  if (TextAsTime(text, date, timeFormat)) return textCode ? K{} : K{K::Number, date};
  String digits = text;
  std::erase(digits, u',');
  double read = 0, written = 0;
  if (TryStrToFloat(digits, read)) {
    if (textCode) return K{};
    // A word the grid shows wrapped goes out as it shows, which is not what
    // its formulas read.
    const Boolean thousands = cell ? cell->GetThousandSeparators() : column && column->GetThousandSeparators();
    if (vt == vtWord && thousands && ShownWord(text) != read) return K{};
    if (TextAsNumber(text, written) && written == read && (IsNumberValueType(vt) || !NumberShowsOtherwise(text)) &&
        !ExportAsText(Row, Col))
      return K{K::Number, read};
    return K{};
  }
  return K{K::Text, 0, text};
}

Boolean TXlsxJob::ExportAsText(Integer Row, Integer Col) {
  if (!G.GetOnExportCell()) return false;
  if (FAsText.empty()) FAsText.assign(static_cast<size_t>(G.GetRows()) * static_cast<size_t>(G.GetCols()), 0);
  uint8_t& answer = FAsText[static_cast<size_t>(Row) * static_cast<size_t>(G.GetCols()) + static_cast<size_t>(Col)];
  if (answer == 0) {
    Boolean isString = false;
    G.GetOnExportCell()(&G, Row, Col, isString);
    answer = isString ? 2 : 1;
  }
  return answer == 2;
}

void TXlsxJob::WriteColumnTitles() {
  const lxw_row_t r = O.Title.empty() ? 0 : 1;
  if (G.GetTitleHeight() > 0) {
    Check(worksheet_set_row(FSheet, r, std::min(PixelsToPoints(G.GetTitleHeight()), MaxRowPoints), nullptr),
          "title row");
  }
  for (Integer c = 0; c < G.GetCols(); ++c) {
    if (SheetCol(c) < 0) continue;
    const TKelColumnTitle* title = G.Columns(c) ? G.Columns(c)->GetTitle() : nullptr;
    if (!title) continue;
    TCellStyle s;
    if (title->GetFont()) SetFont(s, *title->GetFont());
    s.HAlign = HAlignOf(title->GetAlignment());
    s.VAlign = LXW_ALIGN_VERTICAL_CENTER;
    SetFill(s, title->GetColor());
    s.NumFormat = "@";
    Check(worksheet_write_string(FSheet, r, static_cast<lxw_col_t>(SheetCol(c)), Utf8(title->GetCaption()).c_str(),
                                 FStyles->Get(s)),
          "column title");
  }
}

void TXlsxJob::WritePicture(TCellInfo* Cell, lxw_row_t R, lxw_col_t C, TColor Back) {
  TPicture* picture = Cell->GraphicIfAny();
  TGraphic* graphic = picture ? picture->GetGraphic() : nullptr;
  if (!graphic || graphic->GetEmpty()) return;
  const TRect cell = Cell->GetRect();
  Integer w = graphic->GetWidth(), h = graphic->GetHeight();
  if (Cell->GetStretch() || w <= 0 || h <= 0) {
    w = cell.Width();
    h = cell.Height();
  }
  w = std::clamp<Integer>(w, 1, std::max<Integer>(cell.Width(), 1));
  h = std::clamp<Integer>(h, 1, std::max<Integer>(cell.Height(), 1));
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(w, h);
  TCanvas* canvas = bitmap.GetCanvas();
  canvas->GetBrush()->SetColor(Back);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(TRect{0, 0, w, h});
  graphic->Draw(canvas, TRect{0, 0, w, h});
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(bitmap.GetImage())) return;
  // Placed inside the cell as the cell paints it.
  const Integer freeX = std::max<Integer>(cell.Width() - w, 0), freeY = std::max<Integer>(cell.Height() - h, 0);
  lxw_image_options opt{};
  switch (Cell->GetGraphicHorAlignment()) {
    case taCenter: opt.x_offset = freeX / 2; break;
    case taRightJustify: opt.x_offset = std::max<Integer>(freeX - Cell->GetGraphicRMargin(), 0); break;
    default: opt.x_offset = std::min<Integer>(Cell->GetGraphicLMargin(), freeX);
  }
  switch (Cell->GetGraphicVerAlignment()) {
    case vtaCenter: opt.y_offset = freeY / 2; break;
    case vtaBottom: opt.y_offset = std::max<Integer>(freeY - Cell->GetGraphicBMargin(), 0); break;
    default: opt.y_offset = std::min<Integer>(Cell->GetGraphicTMargin(), freeY);
  }
  FPictures.push_back(bytes);
  const QByteArray& kept = FPictures.back();
  Check(worksheet_insert_image_buffer_opt(FSheet, R, C, reinterpret_cast<const unsigned char*>(kept.constData()),
                                          static_cast<size_t>(kept.size()), &opt),
        "picture");
}

lxw_format* TXlsxJob::CellFormat(const TLook& L, TColor Back, Integer Col, Boolean Split, Boolean SplitWrap,
                                 const std::string* NumFormat, Integer BlockIndex, Boolean& Shows, Integer BlockRows,
                                 Integer BlockCols) {
  TFormatMemo& memo = FColMemo[Col];
  if (BlockIndex < 0 && memo.Format && memo.NumFormat == NumFormat && memo.Back == Back && memo.Split == Split &&
      memo.SplitWrap == SplitWrap && memo.Look == L && memo.FontName == *L.FontName) {
    Shows = memo.Shows;
    return memo.Format;
  }
  TCellStyle& style = FStyle;
  style.FontName = *L.FontName;
  style.FontSize = L.FontSize;
  style.FontColor = RgbOf(L.FontColor);
  style.Bold = L.Bold;
  style.Italic = L.Italic;
  style.Strike = L.Strike;
  style.Underline = L.Underline;
  style.HAlign = HAlignOf(L.HAlign);
  style.Indent = L.Indent;
  style.VAlign = VAlignOf(L.VAlign);
  style.Wrap = L.WordWrap || FColWraps[Col];
  style.Shrink = L.Shrink;
  style.Rotation = 0;
  if (L.VerticalText) style.Rotation = 270;
  else if (const Integer angle = L.FontAngle % 360; angle != 0)
    style.Rotation = static_cast<int16_t>(std::clamp<Integer>(angle > 180 ? angle - 360 : angle, -90, 90));
  SetFill(style, Back);
  SetPattern(style, L.Brush, Back, L.BiasColor);
  // The edges come last (a merged block keeps its look without them).
  style.Left = style.Top = style.Right = style.Bottom = TEdge{};
  style.DiagType = 0;
  style.Diagonal = TEdge{};
  if (Split) {
    style.DiagType = L.BiasDirection == bdUp ? LXW_DIAGONAL_BORDER_UP : LXW_DIAGONAL_BORDER_DOWN;
    style.Diagonal = TEdge{EdgeStyle(L.BiasStyle, L.BiasWidth), RgbOf(L.BiasColor)};
  }
  style.NumFormat.clear();
  if (BlockIndex >= 0) FBlockStyles[BlockIndex] = style;
  Edges(style, L);
  if (BlockIndex >= 0) {
    // The origin's right and bottom frames lie on the block's outline, where
    // the covered cells there draw their own: inside it the origin has none.
    if (BlockCols > 1) style.Right = TEdge{};
    if (BlockRows > 1) style.Bottom = TEdge{};
  }
  if (SplitWrap) style.Wrap = true;
  if (NumFormat) style.NumFormat = *NumFormat;
  lxw_format* f = FStyles->Get(style);
  Shows =
      style.Filled || style.Left.Style || style.Top.Style || style.Right.Style || style.Bottom.Style || style.DiagType;
  if (BlockIndex < 0) {
    memo.Look = L;
    memo.FontName = *L.FontName;
    memo.Back = Back;
    memo.Split = Split;
    memo.SplitWrap = SplitWrap;
    memo.NumFormat = NumFormat;
    memo.Format = f;
    memo.Shows = Shows;
  }
  return f;
}

void TXlsxJob::WriteCell(Integer Row, Integer Col) {
  const int64_t sr = SheetRow(Row), sc = SheetCol(Col);
  const lxw_row_t R = static_cast<lxw_row_t>(sr);
  const lxw_col_t C = static_cast<lxw_col_t>(sc);
  TCellList* list = G.GetCellList();
  const Integer index = Row * G.GetCols() + Col;
  TCellInfo* real = list->Get(index);
  // A position without a cell object takes its column's defaults through a
  // cell that stands there only for this export.
  std::unique_ptr<TCellInfo> scratch;
  TCellInfo* cell = real;
  if (!cell) {
    scratch = std::make_unique<TCellInfo>(&G, Row, Col);
    cell = scratch.get();
  }
  TColor back = cell->GetBackColor();
  if (G.GetOnDrawCellColor() && Row < static_cast<Integer>(G.GetRowHeights().size()) &&
      RowKindTraits(G.GetRowHeights()[Row]).Data)
    G.GetOnDrawCellColor()(&G, Row, Col, back);
  TLook look;
  TCellData* data = nullptr;
  if (FThroughCellData) {
    data = &CellDataOf(cell, Row, Col, back);
    LookOfData(look, *data, *cell);
    back = look.Back;
  } else {
    LookOfCell(look, *cell);
    look.Back = back;
  }

  const Boolean covered = real && !real->GetNeedDraw();
  if (covered) {
    // A cell under a merged block keeps the block's look and its own
    // frames, on the block's outline too: the grid draws them there, in
    // place of the first cell's.
    TCellStyle style;
    const Integer origin = real->GetMergeRow() * G.GetCols() + real->GetMergeCol();
    if (auto it = FBlockStyles.find(origin); it != FBlockStyles.end()) style = it->second;
    Edges(style, look);
    Check(worksheet_write_blank(FSheet, R, C, FStyles->Get(style)), "cell");
    return;
  }

  // Most records hold no texts at all: then neither split text is read.
  const TCellRec* rec = cell->Rec();
  const Boolean recordTexts = rec && rec->FStrings;
  const String leftText = recordTexts ? cell->GetLeftText() : String();
  const String rightText = recordTexts ? cell->GetRightText() : String();
  const Boolean split = !leftText.empty() || !rightText.empty();
  const Integer spanRows = cell->GetRows(), spanCols = cell->GetCols();
  const Boolean block = real && (spanRows > 1 || spanCols > 1);

  // The stored text goes into a buffer kept from cell to cell, without a
  // string of its own per cell.
  String& text = FText16;
  if (std::u16string_view stored; real && real->StoredTextIfPlain(stored)) text.assign(stored);
  else text = G.GetCellText(Row, Col);
  if (G.GetOnGetText()) G.GetOnGetText()(&G, Row, Col, text);
  if (const AnsiChar pw = cell->GetPasswordChar(); pw != 0) {
    const String mask = AnsiToString(AnsiString(1, pw));
    text.assign(text.size(), mask.size() == 1 ? mask[0] : u'*');
  }
  Boolean splitWrap = false;
  if (text.empty() && split) {
    // The two texts of a split cell: the upper right one first, as a
    // spreadsheet user lays them out over a diagonal.
    text = rightText + u"\n" + leftText;
    splitWrap = true;
  }

  static const std::string textFormat = "@", dateFormat = "yyyy\\-mm\\-dd";
  const std::string* numFormat = nullptr;
  const TValueType vt = cell->GetValueType();
  // The sheet's own code, which the cell shows its value through; a text
  // held as a text ("@") goes out as one, whatever it reads as.
  const String code = recordTexts ? rec->GetString(rsNumberFormat) : String();
  const Boolean textCode = NumberCodeIsText(code);
  enum { kText, kNumber, kFormula, kBlank, kBoolean } kind = kText;
  TCustomKelGrid::TFormulaOutcome result;  // a formula's value
  double number = 0;
  Boolean hexNumber = false;
  std::string formula;
  Boolean computed = false;  // the text is a formula's value
  if (CellKind(cell->GetCellType()).Mark == TCellMark::CheckBox) {
    // A check box is its state.
    kind = kBoolean;
  } else if (IsFormulaText(text)) {
    // A formula keeps its form where the spreadsheet computes the same;
    // otherwise (the grid's own words, a function the spreadsheet lacks,
    // a cell the sheet holds differently) its value goes out.
    result = FormulaResult(cell, Row, Col);
    const Variant& value = result.Value;
    const Boolean failed = result.Failed;
    // The formula of a line the grid does not count reads its cells as the
    // sheet does, which counts every line.
    FCountHidden = Uncounted(G.GetRowHeights()[static_cast<size_t>(Row)], G.Columns(Col));
    const Boolean kept = SpreadsheetFormula(G, text, !failed && value.IsString(), FFormulaSheet, formula);
    FCountHidden = false;
    if (kept) {
      kind = kFormula;
    } else if (failed || value.IsString()) {
      text = failed ? Utf8ToString(ErrorOfFailure(value)) : value.AsString();
      kind = kText;
      computed = true;
    } else {
      number = value.AsDouble();
      kind = kNumber;
    }
  } else if (text.empty()) {
    kind = kBlank;
  } else if (vt == vtChineseLongCurr || vt == vtChineseShortCurr || vt == vtChineseDate) {
    // The spelled-out money and date forms have no number format: the text
    // the grid shows goes out as it is.
    G.AddThousandSept(cell, text, data ? data : &CellDataOf(cell, Row, Col, back));
    kind = kText;
  } else if (CellKind(cell->GetCellType()).DateText && TryStrToDate(text, number)) {
    kind = kNumber;
    numFormat = &dateFormat;
  } else if (!textCode && TextAsTime(text, number, numFormat)) {
    kind = kNumber;
  } else if (!textCode && TextAsNumber(text, number) && (IsNumberValueType(vt) || !NumberShowsOtherwise(text))) {
    kind = kNumber;
  } else if (!textCode && HexadecimalInteger(text, number)) {
    // "$FF" is a number to the export's test, so it takes a number format;
    // the text itself goes out as the grid shows it.
    hexNumber = true;
  }
  // A word with thousands separators goes out as the word the grid shows;
  // a formula whose value it shows otherwise goes out as that word.
  if (vt == vtWord && look.ThousandSeparators) {
    if (kind == kNumber && !IsFormulaText(text)) {
      number = ShownWord(text);
    } else if (kind == kNumber || kind == kFormula) {
      const Variant& value = result.Value;
      const double shown = ShownWord(VarToStr(value));
      if (kind == kNumber || shown != value.AsDouble()) {
        kind = kNumber;
        number = shown;
      }
    }
  }
  const Boolean formulaValue = kind == kNumber && IsFormulaText(text);
  if (kind == kNumber || kind == kFormula) {
    const Boolean isString = ExportAsText(Row, Col);
    if (isString && kind == kNumber) {
      kind = kText;
    } else if (isString) {
      numFormat = &textFormat;
    } else if (!numFormat) {
      // A formula whose result is a text or an error has no number to size
      // the format by; it is formatted as a zero would be.
      double value = number;
      if (kind == kFormula) {
        value = result.Failed || result.Value.IsString() ? 0.0 : result.Value.AsDouble();
      }
      numFormat = &FNumberFormats->Get(vt, look.ThousandSeparators, look.Digits, look.TrimZero, value,
                                       kind == kFormula || formulaValue, text);
    }
  }
  if (kind == kText && hexNumber && !ExportAsText(Row, Col)) {
    numFormat = &FNumberFormats->Get(vt, look.ThousandSeparators, look.Digits, look.TrimZero, number, false, text);
  } else if (kind == kText) {
    numFormat = &textFormat;
    // A text the cell keeps from reading as a formula goes out as the text
    // it shows, a string the spreadsheet does not compute either.
    if (!computed) text = ConvertCellText(text);
  }

  // The cell's code is its number format, unless the application asked
  // for a text.
  if (!code.empty() && (kind == kNumber || kind == kFormula || (kind == kText && !computed)) &&
      !(kind != kText && numFormat == &textFormat))
    numFormat = &*FCodes.insert(StringToUtf8(code)).first;

  // A hyperlink cell shows its text in blue, whatever its font's colour.
  const Boolean link = cell->GetCellType() == ctHyperLink && kind == kText && !text.empty();
  if (link) look.FontColor = clBlue;
  Boolean shows = false;
  const Integer rows = block ? std::max<Integer>(ExportedRows(Row, spanRows), 1) : 1;
  const Integer cols = block ? std::max<Integer>(ExportedCols(Col, spanCols), 1) : 1;
  lxw_format* f = CellFormat(look, back, Col, split, splitWrap, numFormat, block ? index : -1, shows, rows, cols);
  if (block) {
    if (rows > 1 || cols > 1)
      Check(worksheet_merge_range(FSheet, R, C, R + rows - 1, static_cast<lxw_col_t>(C + cols - 1), "", f), "merge");
  }
  switch (kind) {
    case kBlank:
      // A blank cell that shows nothing of its own is left out.
      if (block || shows) Check(worksheet_write_blank(FSheet, R, C, f), "cell");
      break;
    case kText:
      if (SheetErrorValue(text)) {
        // An error value is written as the formula of that error holding
        // it as its result: the only form of an error the library writes.
        const char* error = Utf8Into(FText8, text);
        Check(worksheet_write_formula_str(FSheet, R, C, error, f, error), "cell");
        FErrorCells = true;
      } else if (!link || !WriteLink(FSheet, R, C, text, f)) {
        Check(worksheet_write_string(FSheet, R, C, Utf8Into(FText8, text), f), "cell");
      }
      break;
    case kNumber: Check(worksheet_write_number(FSheet, R, C, number, f), "cell"); break;
    case kBoolean: Check(worksheet_write_boolean(FSheet, R, C, cell->GetChecked(), f), "cell"); break;
    case kFormula: {
      const Variant& value = result.Value;
      const char* code = formula.c_str();
      if (result.Failed) {
        Check(worksheet_write_formula_str(FSheet, R, C, code, f, ErrorOfFailure(value)), "formula");
        FErrorCells = true;
      } else if (value.IsString())
        Check(worksheet_write_formula_str(FSheet, R, C, code, f, Utf8(value.AsString()).c_str()), "formula");
      else Check(worksheet_write_formula_num(FSheet, R, C, code, f, value.AsDouble()), "formula");
      break;
    }
  }
  // Without a record the hint is the column's; a record without texts has none.
  if (const String hint = recordTexts || !rec ? cell->GetHint() : String(); !hint.empty())
    Check(worksheet_write_comment(FSheet, R, C, Utf8(hint).c_str()), "hint");
  if (O.ExportPic && real) WritePicture(real, R, C, back);
}

// The print settings of the grid's print component, when it has one that
// gives them; a grid without one keeps the workbook's defaults.
void TXlsxJob::WritePageSetup() {
  const auto* source = dynamic_cast<const IGridPageSetupSource*>(G.GetPrintControl());
  if (!source) return;
  TGridPageSetup setup;
  source->GetPageSetup(setup);
  // The title rows (columns) as they landed on the sheet: those of them
  // left out are not repeated.
  TPrintTitles titles;
  for (Integer r = 0; r < std::min(setup.TitleRows, G.GetRows()); ++r)
    if (SheetRow(r) >= 0) {
      if (titles.FirstRow < 0) titles.FirstRow = SheetRow(r);
      titles.LastRow = SheetRow(r);
    }
  for (Integer c = 0; c < std::min(setup.TitleColumns, G.GetCols()); ++c)
    if (SheetCol(c) >= 0) {
      if (titles.FirstCol < 0) titles.FirstCol = SheetCol(c);
      titles.LastCol = SheetCol(c);
    }
  xlsxexport::WritePageSetup(FSheet, setup, titles);
}

// The names of the sheets that go into a workbook whose sheets are named
// Existing: the grid's in place of sheet Index, or the sheets from after
// the last one up to Index, named as a spreadsheet names new sheets; the
// grid's sheet takes SheetName when it is given. No two sheets of a
// workbook share a name (whatever their case).
std::vector<String> NewSheetNames(const std::vector<String>& Existing, Integer Index, const String& SheetName) {
  const auto taken = [&](const String& Name, size_t Except) {
    for (size_t i = 0; i < Existing.size(); ++i)
      if (i != Except && WideUpperCase(Existing[i]) == WideUpperCase(Name)) return true;
    return false;
  };
  const size_t index = static_cast<size_t>(Index);
  if (!SheetName.empty() && taken(SheetName, index))
    throw EWriteError(u"The workbook already has a sheet named \"" + SheetName + u"\"");
  if (index < Existing.size()) return {SheetName.empty() ? Existing[index] : SheetName};
  std::vector<String> names;
  for (size_t at = Existing.size(); at <= index; ++at) {
    String name;
    for (size_t n = at + 1; name.empty() || taken(name, SIZE_MAX) ||
                            std::find(names.begin(), names.end(), name) != names.end() || name == SheetName;
         ++n)
      name = u"Sheet" + IntToStr(static_cast<int64_t>(n));
    names.push_back(at == index && !SheetName.empty() ? SheetName : name);
  }
  return names;
}

void TXlsxJob::Run(const String& FileName) {
  Layout();
  FScratch = std::make_unique<TScratchDir>("kelbox-xlsx");
  try {
    Assemble(FileName);
  } catch (const Exception&) {
    // The libraries that write into the working directory report a full
    // file system as a failed write of theirs: it is named for what it is.
    const std::string folder = FScratch->Path().substr(0, FScratch->Path().rfind('/'));
    struct statvfs fs {};
    if (statvfs(FScratch->Path().c_str(), &fs) == 0 && uint64_t{fs.f_bavail} * fs.f_frsize < (uint64_t{64} << 10))
      throw EWriteError(u"The temporary folder \"" + Utf8ToString(folder) + u"\" is full (" +
                        Utf8ToString(std::strerror(ENOSPC)) + u"): the workbook cannot be assembled there.");
    throw;
  }
}

void TXlsxJob::Assemble(const String& FileName) {
  const std::string path = FScratch->FilePath("book.xlsx");
  lxw_workbook_options options{};
  options.constant_memory = FConstantMemory;
  options.tmpdir = const_cast<char*>(FScratch->Path().c_str());
  options.use_zip64 = LXW_TRUE;
  FWorkbook = workbook_new_opt(path.c_str(), &options);
  if (!FWorkbook) throw EOutOfMemory(u"Cannot start a workbook");
  FStyles = std::make_unique<TStyleBook>(FWorkbook);
  FNumberFormats = std::make_unique<TNumberFormats>(G.GetCurrencySymbol());
  // A workbook that exists keeps its sheets: the library writes only the
  // new ones, which then go into it.
  const Integer sheetIndex = std::max<Integer>(O.SheetIndex, 0);
  const QFileInfo target(QString::fromStdU16String(FileName));
  std::unique_ptr<TZipPackage> existing;
  if (target.isFile() && target.size() > 0) existing = TZipPackage::OpenFile(FileName);
  std::vector<String> names(static_cast<size_t>(sheetIndex) + 1);
  if (existing) names = NewSheetNames(WorkbookSheetNames(*existing), sheetIndex, O.SheetName);
  else names.back() = O.SheetName;  // the library names the others
  for (const String& name : names) {
    const std::string utf8 = Utf8(name);
    lxw_worksheet* ws = workbook_add_worksheet(FWorkbook, name.empty() ? nullptr : utf8.c_str());
    if (!ws) throw EWriteError(u"The sheet name \"" + name + u"\" cannot name a worksheet");
    FSheet = ws;
  }

  // Column widths, then row heights, each one progress step.
  for (Integer c = 0; c < G.GetCols(); ++c) {
    if (SheetCol(c) >= 0) {
      const Boolean visible = G.GetColVisible(c);
      lxw_row_col_options opt{};
      opt.hidden = !visible;
      const auto sc = static_cast<lxw_col_t>(SheetCol(c));
      Check(worksheet_set_column_pixels_opt(FSheet, sc, sc, visible ? static_cast<uint32_t>(G.GetColWidth(c)) : 0,
                                            nullptr, &opt),
            "column width");
    }
    Step();
  }
  FRowPoints.assign(G.GetRows(), 0);
  FRowHidden.assign(G.GetRows(), false);
  for (Integer r = 0; r < G.GetRows(); ++r) {
    const Boolean visible = G.GetRowVisible(r);
    // Whole points, rounded half to even.
    FRowPoints[r] = visible ? std::min(static_cast<double>(Round(PixelsToPoints(G.GetRowHeight(r)))), MaxRowPoints) : 0;
    FRowHidden[r] = !visible;
    Step();
  }
  if (!O.Title.empty()) WriteTitle();
  if (FColumnTitles) WriteColumnTitles();
  if (G.GetGridType() != gtInvoice) {
    const Integer fixRows = G.GetFixRowCount(), fixCols = G.GetFixColCount();
    const Integer frozenRows = fixRows > 0 ? ExportedRows(0, fixRows) : 0;
    const Integer frozenCols = fixCols > 0 ? ExportedCols(0, fixCols) : 0;
    if (frozenRows > 0 || frozenCols > 0)
      worksheet_freeze_panes(FSheet, static_cast<lxw_row_t>(FHeadingRows + frozenRows),
                             static_cast<lxw_col_t>(frozenCols));
  }

  WritePageSetup();

  for (Integer r = 0; r < G.GetRows(); ++r) {
    if (SheetRow(r) < 0) {
      FPos += G.GetCols();
      continue;
    }
    StartRow(static_cast<lxw_row_t>(SheetRow(r)), r);
    for (Integer c = 0; c < G.GetCols(); ++c) {
      if (SheetCol(c) >= 0) WriteCell(r, c);
      Step();
    }
  }

  lxw_workbook* book = FWorkbook;
  FWorkbook = nullptr;
  Check(workbook_close(book), "saving");
  std::string result = path;
  if (FErrorCells) {
    const auto made = TZipPackage::OpenFile(QFile::decodeName(path.c_str()).toStdU16String());
    const std::string sheetPart = "xl/worksheets/sheet" + std::to_string(names.size()) + ".xml";
    result = FScratch->FilePath("errors.xlsx");
    TZipWriter out(result);
    for (size_t i = 0; i < made->Count(); ++i) {
      if (made->Name(i) == sheetPart) out.Add(sheetPart, MarkErrorCells(made->Read(i)));
      else out.Copy(*made, i);
    }
    out.Close();
  }
  if (existing) {
    const auto made = TZipPackage::OpenFile(QFile::decodeName(result.c_str()).toStdU16String());
    result = FScratch->FilePath("spliced.xlsx");
    TZipWriter out(result);
    SpliceSheets(*existing, *made, static_cast<size_t>(sheetIndex), FScratch->Path(), out);
    out.Close();
  }
  QFile built(QFile::decodeName(result.c_str()));
  if (!built.open(QIODevice::ReadOnly)) throw EReadError(u"Cannot read back the workbook just written");
  AtomicSaveToFile(FileName, [&](TStream& S) {
    std::vector<char> chunk(1 << 16);
    for (;;) {
      const qint64 n = built.read(chunk.data(), static_cast<qint64>(chunk.size()));
      if (n < 0) throw EReadError(u"Cannot read back the workbook just written");
      if (n == 0) break;
      S.WriteBuffer(chunk.data(), n);
    }
  });
}

}  // namespace xlsxexport

Boolean TCustomKelGrid::ExportToExcel(const WideString& FileName, const WideString& Title, TFont* TitleFont,
                                      Boolean AutoAddFrame, TProgressBar* Progress, Boolean ExportPic,
                                      Integer SheetIndex, const WideString& SheetName) {
  FExportError.clear();
  xlsxexport::TExportOptions options;
  options.Title = Title;
  options.TitleFont = TitleFont;
  options.AutoAddFrame = AutoAddFrame;
  options.ExportPic = ExportPic;
  options.SheetIndex = SheetIndex;
  options.SheetName = SheetName;
  Boolean ok = false;
  Integer total = GetCols() + GetRows() + GetCols() * GetRows();
  {
    // The cursor and the bar over every step of the export, back as they
    // were at its end, also after a failure.
    TGridJobPacing pacing(Progress, total);
    try {
      xlsxexport::TXlsxJob job(*this, options, pacing);
      try {
        job.Run(FileName);
        ok = true;
      } catch (...) {
        total = job.Total() > 0 ? job.Total() : total;
        throw;
      }
    } catch (const Exception& e) {
      FExportError = e.Message();
    } catch (const std::exception& e) {
      FExportError = Utf8ToString(e.what());
    }
  }
  // The end is reported also after a failure.
  if (FOnImportExportProgress) FOnImportExportProgress(this, total, total);
  return ok;
}

Boolean TCustomKelGrid::ExportToExcel(const WideString& FileName, TProgressBar* Progress) {
  return ExportToExcel(FileName, WideString(), nullptr, false, Progress, true, 0, WideString());
}

}  // namespace kelbox
