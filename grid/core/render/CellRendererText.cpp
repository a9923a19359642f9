// The text of a painted cell object: two labels beside a diagonal line,
// word-wrapped text, the display text (formula value, host text, number
// format, currency symbol, password mask) drawn plain, rotated, shrunk,
// vertical, as ruled currency digits or as a barcode.
#include <memory>

#include "grid/core/CellKinds.h"
#include "grid/core/RowKinds.h"
#include "grid/core/TextLines.h"
#include "grid/cellmodel/CellBarcode.h"
#include "grid/cellmodel/CellDrawing.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/FieldStandIn.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/render/CellPaintState.h"
#include "grid/core/render/CellRenderer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

namespace {

// Paints the text of one cell object and reports through TCellTextResult what was done.
// CellObjectText is the entry: it tries the exclusive forms first (diagonal labels, rich text,
// wrapped text) and returns from each. Otherwise it builds one string step by step and hands it to
// the barcode, vertical or single-line painter. All of them work on the shared TCellPaintState,
// whose TextRect CellObjectText must set before the single-line painter reads it. Values that
// exist both in the cell and in the CD record are chosen between through S.Ov.
Boolean Drawable(const TRect& R) { return R.Width() >= 2 && R.Height() >= 2; }

// A bound field that shows as a check box has no text.
Boolean CheckBoxField(TField* Field, const String& Checked, const String& UnChecked) {
  // A Boolean field counts even when both strings are equal. Without one, any difference between
  // the two strings is enough, so a null Field with only one string set still gives true.
  return (Field != nullptr && Field->GetDataType() == ftBoolean) || Checked != UnChecked;
}

// Both labels are measured with the font already on the canvas, so the cell's font must be
// selected first. The pen's colour, style and width are changed and not put back.
void PaintDiagonal(TCellPaintState& S, const String& LeftText, const String& RightText) {
  TCanvas* c = S.Canvas;
  const TCellInfo* o = S.Origin;
  TPen* pen = c->GetPen();
  pen->SetColor(S.Ov(cdBiasColor, S.CD->GetBiasColor(), o->GetBiasColor()));
  pen->SetStyle(S.Ov(cdBiasStyle, S.CD->GetBiasStyle(), o->GetBiasStyle()));
  pen->SetWidth(S.Ov(cdBiasWidth, S.CD->GetBiasWidth(), o->GetBiasWidth()));
  const Integer lm = S.Attr.TextLMargin, tm = S.Attr.TextTMargin, rm = S.Attr.TextRMargin, bm = S.Attr.TextBMargin;
  const TRect b = S.R0;
  TPoint p1, p2;
  TRect left, right;
  // The line decides which corners are free. Going up it runs from bottom left to top right, so
  // the left label takes the top left corner and the right label the bottom right. Otherwise the
  // labels take the bottom left and top right corners. For a cell 0,0,100,40 with right and bottom
  // margins of 2, no button and a right label of 30 by 12, the first case gives the right label
  // 68,26,98,38.
  if (S.Ov(cdBiasDirection, S.CD->GetBiasDirection(), o->GetBiasDirection()) == bdUp) {
    p1 = TPoint{b.Left + 1, b.Bottom - 1};
    p2 = TPoint{b.Right - 1, b.Top + 1};
    left = TRect{b.Left + lm, b.Top + tm, b.Right, b.Bottom};
    right.Right = b.Right - rm - S.Attr.ButtonWidth;
    right.Left = right.Right - CanvasTextWidth(c, RightText);
    right.Bottom = b.Bottom - bm;
    right.Top = right.Bottom - CanvasTextHeight(c, RightText);
  } else {
    p1 = TPoint{b.Left + 1, b.Top + 1};
    p2 = TPoint{b.Right, b.Bottom - 2};
    left.Left = b.Left + lm;
    left.Bottom = b.Bottom - bm;
    left.Top = left.Bottom - CanvasTextHeight(c, LeftText);
    left.Right = b.Right;
    right.Right = b.Right - rm - S.Attr.ButtonWidth;
    right.Left = right.Right - CanvasTextWidth(c, RightText);
    right.Top = b.Top + tm;
    right.Bottom = b.Bottom;
  }
  S.Grid->LineTo(c, p1, p2, 1);
  // Each label is tested by itself, so one with no room is left out while the other is still
  // drawn.
  if (Drawable(left)) CanvasTextRect(c, left, left.Left, left.Top, LeftText);
  if (Drawable(right)) CanvasTextRect(c, right, right.Left, right.Top, RightText);
}

// The symbol is built on a bitmap of its own and then copied unscaled to the cell, so a failure
// while building leaves the cell's canvas untouched.
void PaintBarcode(TCellPaintState& S, const String& Text) {
  const TCellInfo* o = S.Origin;
  const TCellData* cd = S.CD;
  TBarCodeInfo info;
  info.Text = Text;
  info.Modul = S.Ov(cdBarCode_Modul, cd->GetBarCode_Modul(), o->GetBarCode_Modul());
  info.Ratio = S.Ov(cdBarCode_Ratio, cd->GetBarCode_Ratio(), o->GetBarCode_Ratio());
  info.Typ = S.Ov(cdBarCode_Typ, cd->GetBarCode_Typ(), o->GetBarCode_Typ());
  info.Checksum = S.Ov(cdBarCode_Checksum, cd->GetBarCode_Checksum(), o->GetBarCode_Checksum());
  info.CheckSumMethod = S.Ov(cdBarCode_CheckSumMethod, cd->GetBarCode_CheckSumMethod(), o->GetBarCode_CheckSumMethod());
  info.Angle = S.Ov(cdBarCode_Angle, cd->GetBarCode_Angle(), o->GetBarCode_Angle());
  info.Color = S.Ov(cdBarCode_Color, cd->GetBarCode_Color(), o->GetBarCode_Color());
  info.ColorBar = S.Ov(cdBarCode_ColorBar, cd->GetBarCode_ColorBar(), o->GetBarCode_ColorBar());
  info.ShowText = S.Ov(cdBarCode_ShowText, cd->GetBarCode_ShowText(), o->GetBarCode_ShowText());
  // Left and top get two pixels beyond their margins, right and bottom do not: a cell starting at
  // 10 with a left margin of 3 places the symbol at 15.
  const TRect r{S.R0.Left + S.Ov<Integer>(cdGraphicLMargin, cd->GetGraphicLMargin(), o->GetGraphicLMargin()) + 2,
                S.R0.Top + S.Ov<Integer>(cdGraphicTMargin, cd->GetGraphicTMargin(), o->GetGraphicTMargin()) + 2,
                S.R0.Right - S.Ov<Integer>(cdGraphicRMargin, cd->GetGraphicRMargin(), o->GetGraphicRMargin()),
                S.R0.Bottom - S.Ov<Integer>(cdGraphicBMargin, cd->GetGraphicBMargin(), o->GetGraphicBMargin())};
  // At 0 and 180 degrees the bars stand upright and take their length from the rectangle's height,
  // at other angles from its width. A room of 120 by 40 gives 40 at 0 degrees and 120 at 90.
  info.Height = info.Angle == 0.0 || info.Angle == 180.0 ? r.Height() : r.Width();
  auto bmp = std::make_unique<TBitmap>();
  try {
    DrawBarCode(bmp.get(), bmp->GetCanvas(), info);
  } catch (const Exception&) {
    // A text the symbology cannot encode shows no bars; painting goes on.
    return;
  }
  TCellClip clip(S.Canvas, r);
  S.Canvas->Draw(r.Left, r.Top, bmp.get());
}

// The text drawn in one line: ruled currency digits, or plain at the
// origin the layout gives, or turned by the font angle.
void PaintLineText(TCellPaintState& S, String Text, TAlignment Alignment, TVerAlignment VerAlignment, Integer Angle,
                   Boolean Shrink, Boolean Currency) {
  TCustomKelGrid* g = S.Grid;
  TCanvas* c = S.Canvas;
  double value = 0.0;
  if (Currency) {
    // Text that is empty or not a number is drawn as zero. With two currency digits and a point as
    // separator, 12.5 becomes 12.50 and a word becomes 0.00.
    if (!Text.empty() && !TryStrToFloat(Text, value)) value = 0.0;
    Text = Format(u"%.*f", {g->GetCurrencyDigits(), value});
  }
  // The font is shrunk before anything below measures the text, and the angle is dropped, so
  // shrunk text is drawn level.
  if (Shrink) {
    ShrinkFontToFit(c, Text, S.TextRect);
    Angle = 0;
  }
  // Ruled money digits keep their own form; a shrunk font is measured as
  // it is.
  if (!Currency) {
    // Both flags are false when there is no origin cell.
    const bool coded = S.Origin && CellShowsValueThroughCode(*S.Origin);
    const bool general = S.Origin && CellShowsGeneral(*S.Origin);
    Text = Shrink
               ? NumberTextToFit(c, S.Attr.ValueType, Text, S.TextRect.Width(), S.Attr.CellType, coded, general)
               : NumberTextToFit(c, S.Attr.ValueType, Text, TNumberBox{S.TextRect.Width(), S.TextRect.Height(), Angle},
                                 S.Attr.CellType, coded, general);
  }
  // The position is taken only now because the steps above may have changed both the string and
  // the font, and alignment depends on the size of what is really drawn.
  const TRect at = g->GetTextRect(c, Text, S.TextRect, Alignment, VerAlignment, Angle);
  const Integer x = at.Left, y = at.Top;
  // The drawing rectangle is a copy, one pixel wider on each side; alignment has already used the
  // unwidened S.TextRect, which stays as it was.
  TRect tr = S.TextRect;
  tr.Left -= 1;
  tr.Right += 1;
  // Only y is used from the computed position. The digits are placed from the frame and text
  // rectangles, and the password character goes along because the text arrives here unmasked.
  if (Currency) {
    g->DrawCurrenyCell(c, S.FrameRect, tr, y, g->GetDecimalSeparatorColor(), g->GetThousandSeparatorColor(),
                       g->GetCurrencySymbol(), Text, value, S.Attr.PasswordChar, S.Attr.ValueType == vtChineseCurrency);
    return;
  }
  // The remainder makes 360 and -360 count as level too.
  if (Angle % 360 == 0) {
    if (!HasLineBreak(Text)) {
      CanvasTextRect(c, tr, x, y, Text);
      return;
    }
    // The whole block was aligned vertically when y was computed, so each line is placed with
    // vtaTop from there and aligned only horizontally, by its own width.
    ForEachTextLine(
        Text, S.TextRect.Left, y, S.TextRect.Right, tr.Bottom,
        [&](const String& Line, const TRect& Room) { return g->GetTextRect(c, Line, Room, Alignment, vtaTop, 0); },
        [&](const String& Line, const TRect& Box) { CanvasTextRect(c, tr, Box.Left, Box.Top, Line); });
    return;
  }
  Integer dx = 0, dy = 0;
  // The size is measured before the turned font is selected, so the offset is worked out from the
  // level text.
  RotatedTextOrigin(CanvasTextWidth(c, Text), CanvasTextHeight(c, Text), Angle, dx, dy);
  HFONT turned = CreateAngleFont(c->GetFont(), Angle);
  const HDC dc = c->GetHandle();
  const HGDIOBJ old = SelectObject(dc, turned);
  CanvasTextRect(c, tr, x + dx, y + dy, Text);
  // The old font goes back first, since GDI must not be asked to delete a font still selected in a
  // device context.
  SelectObject(dc, old);
  DeleteObject(turned);
}

}  // namespace

// S.Origin and S.CD must be set, as both are used without a test. Result is assigned only on the
// wrapped path; Buttons becomes true on the wrapped and the final path, not after diagonal labels
// or rich text.
TCellTextResult TCellRenderer::CellObjectText(TCellPaintState& S) {
  TCustomKelGrid* g = S.Grid;
  TCellInfo* o = S.Origin;
  const TCellData* cd = S.CD;
  const Integer row = S.Row, col = S.Col;
  TCellTextResult out;

  // One label is enough to replace the cell's normal text altogether. This path leaves before
  // S.TextRect is set and works from S.R0.
  const String leftText = o->GetLeftText(), rightText = o->GetRightText();
  if (!leftText.empty() || !rightText.empty()) {
    PaintDiagonal(S, leftText, rightText);
    return out;
  }
  const TCellAttributes& a = S.Attr;
  // The rectangle can come out inverted: a cell 20 wide with margins of 2 and a button of 18 gives
  // a width of -2. The final path tests for that before drawing.
  S.TextRect = TRect{S.R0.Left + a.TextLMargin, S.R0.Top + a.TextTMargin, S.R0.Right - a.TextRMargin - a.ButtonWidth,
                     S.R0.Bottom - a.TextBMargin};

  // Grouped display: the grouped column's body cells and the leading
  // cells of a group row show no text.
  Boolean blank = false;
  // A row beyond the row records has nothing to look up and is not blanked.
  if (row < static_cast<Integer>(g->GetRowHeights().size())) {
    const TRowInfo& info = g->GetRowHeights()[static_cast<size_t>(row)];
    const TKelColumn* column = g->Columns(col);
    if (RowKindTraits(info).BlankInGroupedColumns && column != nullptr && column->GetColGrouped() &&
        g->FGroupHeaderRow <= row && row <= g->FGroupFooterRow)
      blank = true;
    if (!LevelSpanCovers(RowKindTraits(info).Text, col, info.GroupedCol - 1)) blank = true;
  }

  // A blanked rich cell skips this branch and goes on below with an empty string.
  if (CellKind(a.CellType).RichText && !blank) {
    // Rich content is drawn by a renderer of the painting pool.
    const TKelColumn* column = g->Columns(col);
    S.Canvas->GetBrush()->SetStyle(bsClear);
    g->DrawRichText(S.Canvas, row, col, S.TextRect, (column != nullptr && column->GetAutoHeight()) || a.WordWrap);
    return out;
  }

  const Boolean shrink = a.ShrinkToFit;
  const Boolean vertical = a.VerticalText;
  const Integer angle = a.FontAngle;
  const Boolean currencyLine = a.ShowCurrencyLine;
  const TValueType vt = a.ValueType;
  const Boolean currency = a.CurrencyGrid();

  // Wrapped text gets S.R0 and the button width instead of S.TextRect, and the text steps below
  // are not run for it here. A check-box field suppresses the drawing but still sets Buttons.
  if (a.WrappedText()) {
    TField* master = g->MasterDBField(row, col);
    if (master == nullptr || !CheckBoxField(master, o->GetValueChecked(), o->GetValueUnChecked()))
      out.Result = g->DrawAutoText(S.Canvas, o, S.R0, S.Attr.ButtonWidth);
    out.Buttons = true;
    return out;
  }

  WideString text;
  if (!blank) {
    TField* master = g->MasterDBField(row, col);
    if (master != nullptr && CheckBoxField(master, o->GetValueChecked(), o->GetValueUnChecked())) {
      // a check-box field: no text
    } else if (g->IsBodyDBCell(row, col) && g->Columns(col) != nullptr &&
               CheckBoxField(g->Columns(col)->GetField(), g->Columns(col)->GetValueChecked(),
                             g->Columns(col)->GetValueUnChecked())) {
      // a body cell of a check-box column: no text
    } else {
      text = o->GetText();
    }
    // A formula cell shows its computed value, or 0 when it has no record; other text goes through
    // ConvertCellText.
    if (IsFormulaText(text)) text = o->Rec() != nullptr ? VarToStr(o->GetFormulaValue()) : String(u"0");
    else text = ConvertCellText(text);
    // The handler runs after the formula value is in place and before separators, decimals, symbol
    // and mask, so it sees the bare text. It is also called for check-box fields, with empty text,
    // but not for blanked cells.
    if (g->OnGetText) g->OnGetText(g, row, col, text);
    // Ruled currency text stays without separators because PaintLineText parses it back into a
    // number, and a string that does not parse would be drawn as zero.
    if (!currency) g->AddThousandSept(o, text, g->FRenderCaches.CellData());
    // A format code shows its own decimals.
    if (o->GetIsNumber() && o->GetNumberFormat().empty()) {
      const Integer p = WidePosEx(u".", text, 1);
      const Integer digits = a.Digits;
      // The position p counts from 1, so size minus p is the number of decimals. Surplus ones are
      // cut, not rounded: 12.3456 with two digits has p 3 and four decimals, and is cut to five
      // characters, 12.34.
      if (p > 0 && static_cast<Integer>(text.size()) - p > digits)
        text.resize(static_cast<size_t>(p + std::max<Integer>(digits, 0)));
    }
    // A sheet's money code shows its own symbol.
    if (vt == vtCurrency && !currencyLine && !text.empty() && !CellShowsValueThroughCode(*o))
      text = g->FCurrency.Symbol + text;
    // Masking comes last so that it also covers the separators and the symbol. Ruled currency is
    // left out, since its text must still parse.
    if (a.PasswordChar != 0 && !currency) TCustomKelGrid::AddPassWord(a.PasswordChar, text);
  }

  // Set before the size test, so a cell too small for text still reports it.
  out.Buttons = true;
  if (!Drawable(S.TextRect)) return out;
  TAlignment alignment = o->GetAlignment();
  TVerAlignment verAlignment = o->GetVerAlignment();
  Integer space = o->GetVerticalTextSpace();
  // Three sources in rising order: the cell's own alignment, the handler's, then the CD record
  // through Ov. The vertical spacing has no handler step.
  if (g->FOnGetAlignment) g->FOnGetAlignment(g, row, col, alignment, verAlignment);
  alignment = S.Ov(cdHorAlignment, cd->GetHorAlignment(), alignment);
  verAlignment = S.Ov(cdVerAlignment, cd->GetVerAlignment(), verAlignment);
  space = S.Ov(cdVerticalTextSpace, cd->GetVerticalTextSpace(), space);

  // A barcode wins over every other form, and shrinking wins over vertical text: a cell with both
  // is drawn by PaintLineText as one level text.
  if (vt == vtBarCode) PaintBarcode(S, text);
  else if (vertical && !shrink)
    g->DrawVerticalText(
        space, S.Canvas, S.TextRect,
        NumberTextToFit(S.Canvas, vt, text, TNumberBox{S.TextRect.Width(), S.TextRect.Height(), 0, true, space},
                        S.Attr.CellType, CellShowsValueThroughCode(*o), CellShowsGeneral(*o)),
        alignment, verAlignment);
  else PaintLineText(S, text, alignment, verAlignment, angle, shrink, currency);
  return out;
}

}  // namespace kelbox
