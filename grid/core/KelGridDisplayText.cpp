// What a cell shows: its display text (formula result, converted entry, host
// override, number format, cut decimals, password mask) and the word-wrapped
// drawing of it inside the cell's text margins, which also grows or shrinks
// a row whose height follows its text.
#include <algorithm>
#include <limits>

#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridTextMeasure.h"

namespace kelbox {

namespace {

// Steps shared by the display text and the drawn text of a cell object, up
// to (not including) the password mask.
String FormattedCellText(TCustomKelGrid& g, TCellInfo* Cell, TCellData* CellData) {
  const Integer row = Cell->GetRow(), col = Cell->GetCol();
  if (!g.CellTextCanDraw(row, col)) return String();
  String text = Cell->GetText();
  if (IsFormulaText(text)) {
    text = Cell->Rec() ? VarToStr(Cell->GetFormulaValue()) : String(u"0");
  } else {
    text = ConvertCellText(text);
  }
  if (g.GetOnGetText()) g.GetOnGetText()(&g, row, col, text);
  g.AddThousandSept(Cell, text, CellData);
  // Decimals beyond the cell's digit count are cut, not rounded (a
  // format code shows its own decimals).
  if (Cell->GetIsNumber() && Cell->GetNumberFormat().empty()) {
    const size_t point = text.find(u'.');
    const auto digits = static_cast<size_t>(std::max<Integer>(Cell->GetDigits(), 0));
    if (point != String::npos && text.size() - point - 1 > digits) text.resize(point + 1 + digits);
  }
  return text;
}

// Saves the clip region of a DC and puts it back (or removes the clipping
// when there was none), also when an exception passes.
class ClipSaver {
 public:
  explicit ClipSaver(HDC DC) : FDC(DC), FSaved(CreateRectRgn(0, 0, 0, 0)) { FHad = GetClipRgn(DC, FSaved) == 1; }
  ~ClipSaver() {
    SelectClipRgn(FDC, FHad ? FSaved : nullptr);
    DeleteObject(FSaved);
  }
  ClipSaver(const ClipSaver&) = delete;
  ClipSaver& operator=(const ClipSaver&) = delete;

 private:
  HDC FDC;
  HRGN FSaved;
  bool FHad = false;
};

}  // namespace

String TCustomKelGrid::CellDisplayText(Integer Row, Integer Col) {
  if (ErrorRowCol(Row, Col)) return String();
  if (TCellInfo* cell = FSheet.CellList()->Get(Row * GetCols() + Col)) {
    String text = FormattedCellText(*this, cell, nullptr);
    if (cell->GetPasswordChar() != 0) AddPassWord(cell->GetPasswordChar(), text);
    return text;
  }
  TKelColumn* column = Columns(Col);
  String text;
  if (CellTextCanDraw(Row, Col)) {
    bool blank = false;
    if (IsBodyDBCell(Row, Col) && column) {
      // A bound check-box column is drawn as a mark, not as text.
      const TField* field = column->GetField();
      blank = (field && field->GetDataType() == ftBoolean) ||
              column->GetValueChecked() != column->GetValueUnChecked();
    }
    if (!blank) text = GetCellText(Row, Col);
    if (OnGetText) OnGetText(this, Row, Col, text);
  }
  if (!text.empty() && column) {
    if (column->GetValueType() == vtCurrency && column->GetShowCurrencyLine()) return text;
    AddEmptyCellThousandSept(Row, Col, column, text, nullptr);
    AddEmptyCellPassWord(column, text);
  }
  return text;
}

Boolean TCustomKelGrid::DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, const TRect& Rect, Integer ButtonWidth) {
  if (!Canvas || !Cell) return false;
  TCellData* cd = FRenderCaches.CellData();
  String text = FormattedCellText(*this, Cell, cd);
  // A sheet's money code shows its own symbol.
  if (!text.empty() && Cell->GetValueType() == vtCurrency && !CellShowsValueThroughCode(*Cell))
    text = FCurrency.Symbol + text;
  if (Cell->GetPasswordChar() != 0) AddPassWord(Cell->GetPasswordChar(), text);

  const auto margin = [cd](TCellDataBit Bit, Word Own) -> Integer {
    if (!cd->TestSet(Bit)) return Own;
    switch (Bit) {
      case cdTextLMargin: return cd->GetTextLMargin();
      case cdTextTMargin: return cd->GetTextTMargin();
      case cdTextRMargin: return cd->GetTextRMargin();
      default: return cd->GetTextBMargin();
    }
  };
  TRect t = Rect;
  t.Left += margin(cdTextLMargin, Cell->GetTextLMargin());
  t.Right -= margin(cdTextRMargin, Cell->GetTextRMargin()) + ButtonWidth;
  t.Top += margin(cdTextTMargin, Cell->GetTextTMargin());
  t.Bottom -= margin(cdTextBMargin, Cell->GetTextBMargin());
  const TRect clip = t;
  // A number is never broken into lines.
  text = NumberTextToFit(Canvas, Cell->GetValueType(), text, TNumberBox{t.Width(), t.Height()}, Cell->GetCellType(),
                         CellShowsValueThroughCode(*Cell), CellShowsGeneral(*Cell));

  TAlignment h = Cell->GetAlignment();
  TVerAlignment v = Cell->GetVerAlignment();
  if (FOnGetAlignment) FOnGetAlignment(this, Cell->GetRow(), Cell->GetCol(), h, v);
  if (cd->TestSet(cdHorAlignment)) h = cd->GetHorAlignment();
  if (cd->TestSet(cdVerAlignment)) v = cd->GetVerAlignment();

  UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;
  if (h == taRightJustify) format |= DT_RIGHT;
  else if (h == taCenter) format |= DT_CENTER;
  else format |= DT_LEFT;

  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  const HDC dc = Canvas->GetHandle();
  const Integer available = t.Bottom - t.Top;
  // Only the lines that can show are laid out: those that fill four times
  // the cell's height, which leaves a centred or bottom-aligned text that
  // is somewhat too tall for its cell placed as the whole text would be. A
  // text taller than that is shown from its first line whatever its
  // vertical alignment: its middle or end would need every line of it laid
  // out on every repaint.
  // (Held in the 32-bit range: a cell may be nearly as tall as it.)
  const Integer enough =
      static_cast<Integer>(std::min<int64_t>(int64_t{4} * std::max(available, 0), std::numeric_limits<Integer>::max()));
  const size_t shown = paint::WrappedLength(dc, text.c_str(), text.size(), t.Right - t.Left, format, enough);
  const bool tooTall = shown < text.size();
  TRect measured = t;
  KelDrawText(dc, text.c_str(), static_cast<Integer>(shown), measured, format | DT_CALCRECT);
  const Integer needed = measured.Bottom - measured.Top;

  const Integer row = Cell->GetRow(), col = Cell->GetCol();
  if (Canvas == GetCanvas() && !text.empty() && Cell->GetAutoHeight() && !ErrorRow(row) &&
      FSheet.RowRecords()[row].Height > 0 && std::abs(needed - available) > 2 && GetMaxRowAutoHeightIndex(row) == col) {
    const Integer height = GetRowAutoHeight(row, col, text);
    if (height != FSheet.RowRecords()[row].Height) {
      SetRowHeight(row, height);
      return true;
    }
  }

  if (!tooTall && v == vtaBottom) t.Top = t.Bottom - needed;
  else if (!tooTall && v == vtaCenter) t.Top += (available - needed) / 2;

  ClipSaver saver(dc);
  IntersectClipRect(dc, clip.Left, clip.Top, clip.Right, clip.Bottom);
  KelDrawText(dc, text.c_str(), static_cast<Integer>(shown), t, format);
  return false;
}

}  // namespace kelbox
