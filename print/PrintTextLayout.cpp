// Text laid out inside a printed cell: the block its lines take, and
// word-wrapped text in the cell's rectangle less its text margins.
#include <algorithm>

#include "grid/cellmodel/CellRec.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/TextDraw.h"
#include "platform/rtl/Variant.h"
#include "print/KelPrint.h"
#include "print/PrintText.h"

namespace kelbox {

namespace {

// A print pixel (less the origin) on the device, as the cell painters place
// it.
Integer WrapToDevice(Integer Value, Integer Origin, double Scale, Integer Dest) {
  return SaturateInt32(RoundHalfAway((int64_t{Value} - Origin) * Scale) + Dest);
}

// Keeps the device's clip region and gives it back (none when it had none).
class TWrapClip {
 public:
  explicit TWrapClip(HDC DC) : FDC(DC), FSaved(CreateRectRgn(0, 0, 0, 0)) { FHad = GetClipRgn(DC, FSaved) == 1; }
  ~TWrapClip() {
    SelectClipRgn(FDC, FHad ? FSaved : nullptr);
    DeleteObject(FSaved);
  }
  TWrapClip(const TWrapClip&) = delete;
  TWrapClip& operator=(const TWrapClip&) = delete;

 private:
  HDC FDC;
  HRGN FSaved;
  Boolean FHad = false;
};

// Text word-wrapped into R (print pixels: the cell's rectangle, its text
// margins still to come off) of the cell at (Row, Col), when the cell wraps
// or grows with its text. A cell object and a bare position differ only in
// where their text, rectangle and automatic height come from.
void DrawWrappedText(TKelPrint& Print, TPrintCellData* Data, TCanvas* Canvas, Integer Row, Integer Col,
                     TValueType ValueType, TCellType CellType, Boolean Coded, Boolean General, String Text, TRect R,
                     Boolean AutoHeight, Integer SrcLeft, Integer SrcTop, Integer DestLeft, Integer DestTop,
                     double ScaleX, double ScaleY) {
  R.Left += Print.ZoomValue(Print.CellTextLMargin(Row, Col, Data));
  R.Right -= Print.ZoomValue(Print.CellTextRMargin(Row, Col, Data));
  R.Top += Print.ZoomValue(Print.CellTextTMargin(Row, Col, Data));
  R.Bottom -= Print.ZoomValue(Print.CellTextBMargin(Row, Col, Data));
  if (!AutoHeight && !Print.CellWordWrap(Row, Col, Data)) return;
  TRect d{WrapToDevice(R.Left, SrcLeft, ScaleX, DestLeft), WrapToDevice(R.Top, SrcTop, ScaleY, DestTop),
          WrapToDevice(R.Right, SrcLeft, ScaleX, DestLeft), WrapToDevice(R.Bottom, SrcTop, ScaleY, DestTop)};
  // A number is never broken into lines.
  Text = Print.PrintedNumberText(Canvas, ValueType, CellType, Text, TNumberBox{R.Right - R.Left, R.Bottom - R.Top},
                                 TNumberBox{d.Right - d.Left, d.Bottom - d.Top}, Coded, General);

  TAlignment ha = Print.CellHorAlignment(Row, Col, Data);
  TVerAlignment va = Print.CellVerAlignment(Row, Col, Data);
  TCustomKelGrid* grid = Print.GetKelGrid();
  if (grid->GetOnGetAlignment()) grid->GetOnGetAlignment()(grid, Row, Col, ha, va);
  const UINT flag = ha == taLeftJustify ? DT_LEFT : ha == taRightJustify ? DT_RIGHT : DT_CENTER;
  const UINT format = flag | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL;

  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  const HDC dc = Canvas->GetHandle();
  TWrapClip clip(dc);
  IntersectClipRect(dc, d.Left, d.Top, d.Right, d.Bottom);
  if (Text.empty()) return;
  const auto count = static_cast<Integer>(std::min<size_t>(Text.size(), INT32_MAX));
  TRect m = d;
  KelDrawText(dc, Text.data(), count, m, format | DT_CALCRECT);
  const Integer needed = m.Bottom - m.Top;
  // A centred text taller than the cell starts above it: the middle shows.
  if (va == vtaBottom) d.Top = d.Bottom - needed;
  else if (va == vtaCenter) d.Top += (d.Bottom - d.Top - needed) / 2;
  KelDrawText(dc, Text.data(), count, d, format);
}

}  // namespace

TRect TKelPrint::GetTextRect(TCanvas* Canvas, const String& Text, const TRect& Rect, TAlignment Align,
                             TVerAlignment VerAlign, Integer Angle) {
  TStringList lines;
  lines.SetText(Text);
  Integer width = 0;
  int64_t height = 0;
  for (int32_t i = 0; i < lines.GetCount(); ++i) {
    const String line = lines.Get(i);
    if (line.empty()) continue;
    // One measure gives both sides: laying the line out is the dear part.
    TSize extent;
    if (Win32PlatformIsUnicode) {
      CountTextCharsLaidOut(line.size());
      extent = Canvas->TextExtent(line);
    } else {
      extent = TSize{CanvasTextWidth(Canvas, line), CanvasTextHeight(Canvas, line)};
    }
    Integer w = extent.cx, h = extent.cy;
    if (Angle % 360 != 0) {
      Integer offY = 0, offX = 0;
      print_text::RotatedTextExtent(w, h, Angle, offY, offX);
    }
    width = std::max(width, w);
    height += h;
  }
  return TCustomKelGrid::GetDrawRect(Rect, width, SaturateInt32(height), Align, VerAlign);
}

void TKelPrint::DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                             Integer DestTop, double ScaleX, double ScaleY) {
  if (!Canvas || !Cell || !FKelGrid) return;
  const Integer row = Cell->GetRow(), col = Cell->GetCol();
  TPrintCellData* data = FCellData.get();
  String text;
  if (FKelGrid->CellTextCanDraw(row, col)) {
    text = Cell->GetText();
    if (IsFormulaText(text)) text = Cell->Rec() ? VarToStr(Cell->GetFormulaValue()) : String(u"0");
    else text = ConvertCellText(text);
    if (FKelGrid->GetOnGetText()) FKelGrid->GetOnGetText()(FKelGrid, row, col, text);
    AddThousandSept(Cell, text);
    if (Cell->GetIsNumber() && Cell->GetNumberFormat().empty()) {
      // Decimals past the digit count are cut, not rounded; the point stays
      // (a format code shows its own decimals).
      const size_t point = text.find(u'.');
      const auto digits = static_cast<size_t>(std::max<Integer>(CellDigits(row, col, data), 0));
      if (point != String::npos && text.size() - point - 1 > digits) text.resize(point + 1 + digits);
    }
    // A sheet's money code shows its own symbol.
    if (Cell->GetValueType() == vtCurrency && !text.empty() && !CellShowsValueThroughCode(*Cell))
      text = FKelGrid->GetCurrencySymbol() + text;
    if (Cell->GetPasswordChar() != 0) AddPassWord(Cell, text);
  }
  DrawWrappedText(*this, data, Canvas, row, col, Cell->GetValueType(), Cell->GetCellType(),
                  CellShowsValueThroughCode(*Cell), CellShowsGeneral(*Cell), text, Cell->GetPrintRect(),
                  Cell->GetAutoHeight(), SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY);
}

void TKelPrint::DrawEmptyCellAutoText(TCanvas* Canvas, Integer Row, Integer Col, TKelColumn* Column, const String& Text,
                                      const TRect& Rect, TAlignment /*Align*/, Integer SrcLeft, Integer SrcTop,
                                      Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY) {
  if (!Canvas || !FKelGrid) return;
  DrawWrappedText(*this, FCellData.get(), Canvas, Row, Col, Column ? Column->GetValueType() : vtString,
                  Column ? Column->GetCellType() : ctEdit, false, false, Text, Rect, Column && Column->GetAutoHeight(),
                  SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY);
}

}  // namespace kelbox
