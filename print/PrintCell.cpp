// Printing the inside of one grid cell onto a page (or a preview page's
// metafile): its background, the grid's owner drawing, a raised face, its
// picture or mark, and its content by type: rich text, word-wrapped text,
// a diagonal header, a barcode, vertical, money, turned or plain text. A
// position without a cell object prints the same way from its column and
// the grid's cell-data handler. Edges are drawn by a second pass over the
// block (PrintFrames), except around an owner-drawn cell.
//
// Printing only reads the grid: it never makes a cell object, so a print
// leaves the sheet exactly as it found it.
#include <algorithm>
#include <cmath>
#include <memory>

#include "content/metafile/MetafileEn.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/FieldStandIn.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/TextLines.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "print/KelPrint.h"
#include "print/PrintDraw.h"
#include "print/PrintText.h"

namespace kelbox {

// One cell being printed: where it lies in print pixels and on the device,
// and what its content steps need beyond the attribute functions.
struct TKelPrint::TCellPrint {
  TCellInfo* Cell = nullptr;  // null for a position without a cell object
  Integer Row = 0, Col = 0;
  Integer SrcLeft = 0, SrcTop = 0, DestLeft = 0, DestTop = 0;
  double ScaleX = 1.0, ScaleY = 1.0;
  Boolean Mono = false;
  TRect P{};       // print pixels (the whole block for a merge origin)
  TRect R{};       // P on the device
  TRect Inner{};   // P inside its frames, less the origin
  TRect Screen{};  // the cell on the grid's window
  TColor FillColor = clWhite;
  TValueType ValueType = vtString;
  TCellType CellType = ctEdit;
  Boolean Coded = false;    // its value shown through its number format code
  Boolean General = false;  // ... a sheet's General format
  AnsiChar PasswordChar = 0;
  Boolean Money = false;  // ruled money digits

  TCellPrint(TCellInfo* ACell, Integer ARow, Integer ACol, Integer ASrcLeft, Integer ASrcTop, Integer ADestLeft,
             Integer ADestTop, double AScaleX, double AScaleY, Boolean AMono)
      : Cell(ACell),
        Row(ARow),
        Col(ACol),
        SrcLeft(ASrcLeft),
        SrcTop(ASrcTop),
        DestLeft(ADestLeft),
        DestTop(ADestTop),
        ScaleX(AScaleX),
        ScaleY(AScaleY),
        Mono(AMono) {}

  // A rectangle in print pixels less the origin.
  TRect Shift(const TRect& Print) const {
    return TRect{Print.Left - SrcLeft, Print.Top - SrcTop, Print.Right - SrcLeft, Print.Bottom - SrcTop};
  }
  // A shifted rectangle on the device, each edge rounded on its own.
  TRect ToDevice(const TRect& Shifted) const {
    return TRect{X(Shifted.Left), Y(Shifted.Top), X(Shifted.Right), Y(Shifted.Bottom)};
  }
  Integer X(Integer Shifted) const { return SaturateInt32(RoundHalfAway(Shifted * ScaleX) + DestLeft); }
  Integer Y(Integer Shifted) const { return SaturateInt32(RoundHalfAway(Shifted * ScaleY) + DestTop); }
  // One print pixel on the device.
  Integer PixelX() const { return SaturateInt32(RoundHalfAway(ScaleX)); }
  Integer PixelY() const { return SaturateInt32(RoundHalfAway(ScaleY)); }
};

namespace {

// Narrows the canvas clip to a rectangle and gives the old clip back.
class TPrintCellClip {
 public:
  TPrintCellClip(TCanvas* Canvas, const TRect& R) : FDC(Canvas->GetHandle()), FSaved(CreateRectRgn(0, 0, 0, 0)) {
    FHad = GetClipRgn(FDC, FSaved);
    IntersectClipRect(FDC, R.Left, R.Top, R.Right, R.Bottom);
  }
  ~TPrintCellClip() {
    SelectClipRgn(FDC, FHad == 1 ? FSaved : nullptr);
    DeleteObject(FSaved);
  }
  TPrintCellClip(const TPrintCellClip&) = delete;
  TPrintCellClip& operator=(const TPrintCellClip&) = delete;

 private:
  HDC FDC;
  HRGN FSaved;
  int FHad = 0;
};

// A rectangle at most one pixel wide or high shows no line of text.
Boolean PrintTextTooSmall(const TRect& T) { return T.Right - T.Left - 1 <= 0 || T.Bottom - T.Top - 1 <= 0; }

Boolean PrintIsBooleanField(TField* Field) { return Field != nullptr && Field->GetDataType() == ftBoolean; }

// A record-row cell of a column that shows a check box has no text.
Boolean PrintCheckBoxColumn(TCustomKelGrid* Grid, Integer Row, Integer Col, Boolean Body) {
  const TKelColumn* column = Grid->Columns(Col);
  if (column == nullptr) return false;
  if (!(Body ? Grid->IsBodyDBCell(Row, Col) : Grid->IsDBCell(Row, Col))) return false;
  return PrintIsBooleanField(column->GetField()) || column->GetValueChecked() != column->GetValueUnChecked();
}

// The money value of a text: a text that does not read as a finite number
// counts as 0.
double PrintMoneyValue(const String& Text) {
  double value = 0.0;
  if (!TryStrToFloat(Text, value) || !std::isfinite(value)) return 0.0;
  return value;
}

}  // namespace

TRect TKelPrint::GetDrawRect(const TRect& Rect, Integer Width, Integer Height, TAlignment Align,
                             TVerAlignment VerAlign) {
  return TCustomKelGrid::GetDrawRect(Rect, Width, Height, Align, VerAlign);
}

void TKelPrint::PrintCellBackground(TCanvas* Canvas, const TCellPrint& C, const TRect& Area, TColor PatternColor) {
  TBrush* brush = Canvas->GetBrush();
  TBrushStyle style = CellBrushStyle(C.Row, C.Col, FCellData.get());
  if (style == bsClear) style = bsSolid;
  brush->SetStyle(style);
  const TPicture* picture = FKelGrid->PeekBackGround();
  const TGraphic* graphic = picture != nullptr ? picture->GetGraphic() : nullptr;
  if (graphic != nullptr && graphic->GetWidth() != 0 && graphic->GetHeight() != 0) {
    // The page composition has laid the sheet's picture into FBackBmp at
    // the print zoom. It is placed in print pixels and scaled onto the
    // device like the cells, so that paper and preview show it at its
    // screen size. Paper has no window to fix a picture to: one fixed to
    // the window prints from the sheet's corner, as the unscrolled window
    // shows it, tiled or once with the brush beyond it (a copy of the
    // bitmap past its edge would print black).
    DrawBackGroundScaled(FKelGrid->GetTileBackGround(), Canvas, FBackBmp.get(), FBackBmp->GetWidth(),
                         FBackBmp->GetHeight(), C.P, C.R,
                         [&C](const TRect& Print) { return C.ToDevice(C.Shift(Print)); });
    return;
  }
  if (style == bsSolid) {
    // The paper is white already: a page of plain cells costs no fills.
    if (brush->GetColor() != clWhite) Canvas->FillRect(Area);
    return;
  }
  // The pattern's lines in the pattern colour over the background colour,
  // as large on paper as on the screen: a device's own hatch repeats every
  // eight of its pixels, a speck on a printer.
  const Integer w = std::max(1, SaturateInt32(RoundHalfAway(8 * C.ScaleX)));
  const Integer h = std::max(1, SaturateInt32(RoundHalfAway(8 * C.ScaleY)));
  TBitmap* tile = HatchTile(style, brush->GetColor(), PatternColor, w, h);
  brush->SetBitmap(tile);
  Canvas->FillRect(Area);
  brush->SetBitmap(nullptr);
  brush->SetStyle(style);
  brush->SetColor(PatternColor);
}

TBitmap* TKelPrint::HatchTile(TBrushStyle Style, TColor Back, TColor Fore, Integer Width, Integer Height) {
  TBitmap* kept = FHatch.Bitmap.get();
  if (kept && FHatch.Style == Style && FHatch.Back == Back && FHatch.Fore == Fore && kept->GetWidth() == Width &&
      kept->GetHeight() == Height)
    return kept;
  // Drawn as the screen draws the pattern, then enlarged pixel by pixel.
  TBitmap screen;
  screen.SetPixelFormat(pf32bit);
  screen.SetSize(8, 8);
  TCanvas* c = screen.GetCanvas();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(Back);
  c->FillRect(TRect{0, 0, 8, 8});
  c->GetBrush()->SetColor(Fore);
  c->GetBrush()->SetStyle(Style);
  c->FillRect(TRect{0, 0, 8, 8});
  auto tile = std::make_unique<TBitmap>();
  tile->SetPixelFormat(pf32bit);
  tile->SetSize(Width, Height);
  tile->GetCanvas()->StretchDraw(TRect{0, 0, Width, Height}, &screen);
  FHatch = THatchTile{Style, Back, Fore, std::move(tile)};
  return FHatch.Bitmap.get();
}

Boolean TKelPrint::PrintOwnerDrawing(TCanvas* Canvas, const TCellPrint& C, TFont* Font, Boolean ClipToCell) {
  const Integer w = C.P.Right - C.P.Left, h = C.P.Bottom - C.P.Top;
  // A hidden row or column has nothing to draw into.
  if (w <= 0 || h <= 0) return false;
  Boolean handled = false;
  auto metafile = std::make_unique<TMetafileEn>();
  metafile->SetWidth(w);
  metafile->SetHeight(h);
  {
    // Freeing the canvas ends the recording, also when the handler raises.
    TMetafileCanvasEn recording(metafile.get(), nullptr);
    if (!C.Mono && recording.GetBrush()->GetColor() != clWhite) recording.FillRect(TRect{0, 0, w, h});
    AssignFont(&recording, Font, FCellData.get());
    FKelGrid->GetOnDrawCell()(FKelGrid, C.Row, C.Col, &recording, TRect{0, 0, w, h}, handled);
  }
  if (ClipToCell) {
    TPrintCellClip clip(Canvas, C.R);
    Canvas->StretchDraw(C.R, metafile.get());
  } else {
    Canvas->StretchDraw(C.R, metafile.get());
  }
  return handled;
}

void TKelPrint::PrintTextColor(TCanvas* Canvas, Boolean HyperLink) {
  TFont* font = Canvas->GetFont();
  if (HyperLink) font->SetColor(static_cast<TColor>(0xFF0000));
  if (!FColorPrinter && font->GetColor() != clWhite) font->SetColor(clBlack);
}

void TKelPrint::PrintDiagonalHeader(TCanvas* Canvas, const TCellPrint& C, TFont* Font, const String& LeftText,
                                    const String& RightText) {
  TPrintCellData* data = FCellData.get();
  const Integer row = C.Row, col = C.Col;
  AssignFont(Canvas, Font, data);
  const Integer zL = ZoomValue(CellTextLMargin(row, col, data)), zT = ZoomValue(CellTextTMargin(row, col, data));
  const Integer zR = ZoomValue(CellTextRMargin(row, col, data)), zB = ZoomValue(CellTextBMargin(row, col, data));
  TPen* pen = Canvas->GetPen();
  pen->SetColor(CellBiasColor(row, col, data));
  pen->SetStyle(CellBiasStyle(row, col, data));
  pen->SetWidth(CellBiasWidth(row, col, data));
  const TRect& P = C.P;
  const TRect clip = C.R;
  auto text = [&](Integer X, Integer Y, const String& Text) {
    if (!Text.empty()) TextOutClipped(Canvas, clip, X, Y, Text);
  };
  if (CellBiasDirection(row, col, data) == bdUp) {
    // The segment from the bottom left to the top right, given top end
    // first: a line drawn as a left or right side runs downwards.
    LineTo(Canvas, TPoint{P.Right - C.SrcLeft - 1, P.Top - C.SrcTop + 1},
           TPoint{P.Left - C.SrcLeft + 1, P.Bottom - C.SrcTop - 1}, 1, C.DestLeft, C.DestTop, C.ScaleX, C.ScaleY, 0, 0,
           0, 0);
    // The left text at the top left, the right text at the bottom right.
    const TRect l = C.Shift(TRect{P.Left + zL, P.Top + zT, P.Right, P.Bottom});
    if (l.Right - l.Left - 1 > 0 && l.Bottom - l.Top - 1 > 0) {
      const TRect d = C.ToDevice(l);
      text(d.Left, d.Top, LeftText);
    }
    const TRect corner = C.ToDevice(C.Shift(TRect{P.Right - zR, P.Bottom - zB, P.Right - zR, P.Bottom - zB}));
    text(corner.Left - CanvasTextWidth(Canvas, RightText), corner.Top - CanvasTextHeight(Canvas, RightText), RightText);
    return;
  }
  LineTo(Canvas, TPoint{P.Left - C.SrcLeft + 1, P.Top - C.SrcTop + 1},
         TPoint{P.Right - C.SrcLeft, P.Bottom - C.SrcTop - 2}, 1, C.DestLeft, C.DestTop, C.ScaleX, C.ScaleY, 0, 0, 0,
         0);
  // The left text at the bottom left, the right text at the top right.
  const TRect l = C.Shift(TRect{P.Left + zL, P.Bottom - zB, P.Right, P.Bottom - zB});
  if (l.Right - l.Left - 1 > 0) {
    const TRect d = C.ToDevice(l);
    text(d.Left, d.Top - CanvasTextHeight(Canvas, LeftText), LeftText);
  }
  const TRect r = C.Shift(TRect{P.Right - zR, P.Top + zT, P.Right - zR, P.Bottom});
  if (r.Bottom - r.Top - 1 <= 0) return;
  const TRect d = C.ToDevice(r);
  text(d.Left - CanvasTextWidth(Canvas, RightText), d.Top, RightText);
}

void TKelPrint::PrintLineText(TCanvas* Canvas, const TCellPrint& C, TRect T, String Text, TAlignment HA,
                              TVerAlignment VA, Integer Angle, Boolean Shrink, Boolean Vertical) {
  TPrintCellData* data = FCellData.get();
  if (C.ValueType == vtBarCode) {
    PrintBarCode(Canvas, C.Row, C.Col, C.ScaleX, C.ScaleY, C.SrcLeft, C.SrcTop, C.DestLeft, C.DestTop, Text, C.Screen,
                 C.P);
    return;
  }
  if (Vertical && !Shrink) {
    const Integer space = CellVerticalTextSpace(C.Row, C.Col, data);
    const TRect d = C.ToDevice(T);
    Text = PrintedNumberText(
        Canvas, C.ValueType, C.CellType, Text, TNumberBox{T.Right - T.Left, T.Bottom - T.Top, 0, true, space},
        TNumberBox{d.Right - d.Left, d.Bottom - d.Top, 0, true, SaturateInt32(RoundHalfAway(space * C.ScaleY))},
        C.Coded, C.General);
    if (C.Cell != nullptr)
      DrawVerticalText(space, Canvas, C.Cell, T, Text, HA, VA, C.DestLeft, C.DestTop, C.ScaleX, C.ScaleY);
    else DrawEmptyCellVerticalText(space, Canvas, T, Text, HA, VA, C.DestLeft, C.DestTop, C.ScaleX, C.ScaleY);
    return;
  }
  double value = 0.0;
  if (C.Money && !Text.empty()) {
    value = PrintMoneyValue(Text);
    Text = Format(u"%.*f", {FKelGrid->GetCurrencyDigits(), value});
  }
  const TRect source = T;
  T = C.ToDevice(T);
  if (Shrink) {
    ShrinkFontToWidth(Canvas, Text, T);
    if (!C.Money) Text = NumberTextToFit(Canvas, C.ValueType, Text, T.Right - T.Left, C.CellType, C.Coded, C.General);
    Angle = 0;
  } else if (!C.Money) {
    Text = PrintedNumberText(Canvas, C.ValueType, C.CellType, Text,
                             TNumberBox{source.Right - source.Left, source.Bottom - source.Top, Angle},
                             TNumberBox{T.Right - T.Left, T.Bottom - T.Top, Angle}, C.Coded, C.General);
  }
  TRect at = GetTextRect(Canvas, Text, T, HA, VA, Angle);
  // The clip reaches one device pixel further on each side.
  T.Left -= 1;
  T.Right += 1;
  if (C.Money) {
    DrawCurrenyCell(CellPrintCurrencyLine(C.Row, C.Col, data), Canvas, C.DestLeft, C.DestTop, C.ScaleX, C.ScaleY,
                    C.Inner, T, at.Top, FKelGrid->GetDecimalSeparatorColor(), FKelGrid->GetThousandSeparatorColor(),
                    StringToAnsi(FKelGrid->GetCurrencySymbol()), Text, value, C.PasswordChar,
                    C.ValueType == vtChineseCurrency);
    return;
  }
  if (Angle % 360 == 0) {
    if (!HasLineBreak(Text)) {
      TextOutInside(Canvas, T, at, Text);
      return;
    }
    ForEachTextLine(
        Text, T.Left + 1, at.Top, T.Right - 1, T.Bottom,
        [&](const String& Line, const TRect& Room) { return GetTextRect(Canvas, Line, Room, HA, vtaTop, 0); },
        [&](const String& Line, const TRect& Box) { TextOutInside(Canvas, T, Box, Line); });
    return;
  }
  // Where the turned text's origin lies in its box: across by OffsetX,
  // down by OffsetY.
  Integer offsetY = 0, offsetX = 0;
  GetRotatedTextExtent(CanvasTextWidth(Canvas, Text), CanvasTextHeight(Canvas, Text), Angle, offsetY, offsetX);
  at.Left += offsetX;
  at.Top += offsetY;
  const HDC dc = Canvas->GetHandle();
  HFONT turned = CreateAngleFont(Canvas->GetFont(), Angle);
  const HGDIOBJ previous = SelectObject(dc, turned);
  try {
    TextOutClipped(Canvas, T, at.Left, at.Top, Text);
  } catch (...) {
    SelectObject(dc, previous);
    DeleteObject(turned);
    throw;
  }
  SelectObject(dc, previous);
  DeleteObject(turned);
}

namespace {

// The canvas set up for a cell: solid brush and pen, the grid's line colour
// and the background, or black on white for black-and-white printing.
void PrintCellPens(TCanvas* Canvas, Boolean Mono, TColor LineColor, TColor Background) {
  TPen* pen = Canvas->GetPen();
  pen->SetColor(Mono ? clBlack : LineColor);
  pen->SetWidth(1);
  Canvas->GetBrush()->SetColor(Mono ? clWhite : Background);
}

}  // namespace

void TKelPrint::DrawCell(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                         Integer DestTop, double ScaleX, double ScaleY, Boolean Mono) {
  if (Cell == nullptr || Canvas == nullptr || FKelGrid == nullptr) return;
  if (!Cell->GetNeedDraw()) {
    // A covered cell prints its merge origin with the whole block; the
    // caller's clip keeps it inside the part being printed. An origin
    // without a cell object prints from its column: printing makes none.
    const Integer row = Cell->GetMergeRow(), col = Cell->GetMergeCol();
    if (FKelGrid->ErrorRowCol(row, col)) return;
    TCellInfo* origin = CellObject(row, col);
    if (origin == nullptr) {
      DrawEmptyCell(Canvas, row, col, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
      return;
    }
    Cell = origin;
  }
  TCellPrint C(Cell, Cell->GetRow(), Cell->GetCol(), SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
  const Integer row = C.Row, col = C.Col;
  TPrintCellData* data = FillCellData(FCellData.get(), row, col);

  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetPen()->SetStyle(psSolid);
  Canvas->GetPen()->SetMode(pmCopy);
  // The colour event first; the cell-data event has the last word.
  TColor background = Cell->GetBackColor();
  if (FKelGrid->GetOnDrawCellColor()) FKelGrid->GetOnDrawCellColor()(FKelGrid, row, col, background);
  if (data->TestSet(cdBackColor)) background = data->GetBackColor();
  PrintCellPens(Canvas, Mono, FKelGrid->GetLineColor(), background);

  C.P = Cell->GetPrintRect();
  C.R = C.ToDevice(C.Shift(C.P));
  auto inset = [](Boolean Line, Boolean Frame, Integer Width) { return Line && Frame ? Width : 1; };
  C.Inner = C.Shift(TRect{
      C.P.Left + inset(CellLeftLine(row, col, data), CellLeftFrame(row, col, data), CellLeftFrameWidth(row, col, data)),
      C.P.Top + inset(CellTopLine(row, col, data), CellTopFrame(row, col, data), CellTopFrameWidth(row, col, data)),
      C.P.Right -
          inset(CellRightLine(row, col, data), CellRightFrame(row, col, data), CellRightFrameWidth(row, col, data)),
      C.P.Bottom - inset(CellBottomLine(row, col, data), CellBottomFrame(row, col, data),
                         CellBottomFrameWidth(row, col, data))});
  C.Screen = Cell->GetRect();
  C.FillColor = Canvas->GetBrush()->GetColor();
  C.ValueType = Cell->GetValueType();
  C.CellType = Cell->GetCellType();
  C.Coded = CellShowsValueThroughCode(*Cell);
  C.General = CellShowsGeneral(*Cell);
  C.PasswordChar = Cell->GetPasswordChar();
  const Boolean showLine = CellShowCurrencyLine(row, col, data);
  C.Money = (C.ValueType == vtCurrency && showLine) || C.ValueType == vtChineseCurrency;

  const Boolean printable = CellPrintable(row, col, data);
  if (!printable) return;
  if (!Mono)
    PrintCellBackground(Canvas, C, C.R, data->TestSet(cdBiasColor) ? data->GetBiasColor() : Cell->GetBiasColor());
  TFont* font = Cell->PeekFont() ? Cell->GetFont() : FKelGrid->GetFont();
  if (FKelGrid->GetOnDrawCell() && PrintOwnerDrawing(Canvas, C, font, false)) {
    Rectangle(Canvas, C.P, row, col, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
    return;
  }

  if (CellCtl3D(row, col, data) && !Mono) {
    // Beside a raised neighbour the face starts a pixel further in, so the
    // two faces do not share an edge.
    TRect face = C.R;
    if (PrecedingRow3D(row, col)) face.Top += C.PixelY();
    if (PrecedingCol3D(row, col)) face.Left += C.PixelX();
    DrawCtl3DFace(Canvas, face, CellBackColor(row, col, data));
  }
  const Boolean graphicDone = DrawGraphic(Canvas, Cell, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY);
  if (Cell->GetCellType() == ctRadioButton || graphicDone) return;

  Canvas->GetBrush()->SetStyle(bsClear);
  const String leftText = Cell->GetLeftText(), rightText = Cell->GetRightText();
  if (!leftText.empty() || !rightText.empty()) {
    PrintDiagonalHeader(Canvas, C, font, leftText, rightText);
    return;
  }

  const TRect T = C.Shift(TRect{
      C.P.Left + ZoomValue(CellTextLMargin(row, col, data)), C.P.Top + ZoomValue(CellTextTMargin(row, col, data)),
      C.P.Right - ZoomValue(CellTextRMargin(row, col, data)), C.P.Bottom - ZoomValue(CellTextBMargin(row, col, data))});
  const Boolean canDraw = FKelGrid->CellTextCanDraw(row, col);
  if (canDraw && Cell->GetCellType() == ctRichEdit) {
    PrintRichText(Canvas, row, col, ScaleX, ScaleY, SrcLeft, SrcTop, DestLeft, DestTop, T, C.P.Right - C.P.Left,
                  C.FillColor, Cell->GetAutoHeight() || CellWordWrap(row, col, data), C.Screen);
    Canvas->GetFont()->SetColor(clBlack);
    return;
  }

  AssignFont(Canvas, font, data);
  // The colour the cell's number format gives its value, as on screen.
  if (TColor code = 0; !data->TestSet(cdFontColor) && CellCodeColor(*Cell, code)) Canvas->GetFont()->SetColor(code);
  PrintTextColor(Canvas, Cell->GetCellType() == ctHyperLink);
  const Boolean shrink = CellShrinkToFit(row, col, data);
  const Integer angle = CellFontAngle(row, col, data);
  const Boolean vertical = CellVerticalText(row, col, data);
  TField* master = FKelGrid->MasterDBField(row, col);
  const Boolean masterCheck =
      master != nullptr && (PrintIsBooleanField(master) || Cell->GetValueChecked() != Cell->GetValueUnChecked());
  if (!shrink && angle % 360 == 0 && !C.Money && C.ValueType != vtBarCode &&
      ((Cell->GetAutoHeight() && !vertical) || CellWordWrap(row, col, data))) {
    if (masterCheck && PrintCheckBoxColumn(FKelGrid, row, col, true)) return;
    DrawAutoText(Canvas, Cell, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY);
    return;
  }

  String text;
  if (canDraw) {
    // A cell showing a check box has no text beside it.
    if (!masterCheck && !PrintCheckBoxColumn(FKelGrid, row, col, true)) text = Cell->GetText();
    text = IsFormulaText(text) ? VarToStr(Cell->GetFormulaValue()) : ConvertCellText(text);
    if (FKelGrid->GetOnGetText()) FKelGrid->GetOnGetText()(FKelGrid, row, col, text);
    if (!C.Money) AddThousandSept(Cell, text);
    if (Cell->GetIsNumber() && Cell->GetNumberFormat().empty()) {
      // Decimals beyond the cell's digits are cut, not rounded (a format
      // code shows its own decimals).
      const size_t point = text.find(u'.');
      const Integer digits = CellDigits(row, col, data);
      if (point != String::npos && digits >= 0 && static_cast<size_t>(digits) < text.size() - point - 1)
        text.resize(point + 1 + static_cast<size_t>(digits));
    }
    // A sheet's money code shows its own symbol.
    if (C.ValueType == vtCurrency && !showLine && !text.empty() && !C.Coded)
      text = FKelGrid->GetCurrencySymbol() + text;
    if (C.PasswordChar != 0 && !C.Money) AddPassWord(Cell, text);
  }

  if (PrintTextTooSmall(T)) return;
  TAlignment ha = CellHorAlignment(row, col, data);
  TVerAlignment va = CellVerAlignment(row, col, data);
  // Here the alignment event has the last word.
  if (FKelGrid->GetOnGetAlignment()) FKelGrid->GetOnGetAlignment()(FKelGrid, row, col, ha, va);
  PrintLineText(Canvas, C, T, text, ha, va, angle, shrink, vertical);
}

void TKelPrint::DrawEmptyCell(TCanvas* Canvas, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop,
                              Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY, Boolean Mono) {
  if (Canvas == nullptr || FKelGrid == nullptr || FKelGrid->ErrorRowCol(Row, Col)) return;
  TPrintCellData* data = FillCellData(FCellData.get(), Row, Col);
  TKelColumn* column = FKelGrid->Columns(Col);
  if (column == nullptr) return;

  TCellPrint C(nullptr, Row, Col, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono);
  C.P = FKelGrid->GetCellPrintRect(Row, Col);
  Canvas->GetPen()->SetMode(pmCopy);
  Canvas->GetPen()->SetStyle(psSolid);
  Canvas->GetBrush()->SetStyle(bsSolid);
  // A position has no frames of its own: its inside is one pixel in.
  const TRect shifted = C.Shift(C.P);
  C.Inner = TRect{shifted.Left + 1, shifted.Top + 1, shifted.Right - 1, shifted.Bottom - 1};
  // Here the colour event has the last word over the cell-data event.
  TColor background = CellBackColor(Row, Col, data);
  if (FKelGrid->GetOnDrawCellColor()) FKelGrid->GetOnDrawCellColor()(FKelGrid, Row, Col, background);
  PrintCellPens(Canvas, Mono, FKelGrid->GetLineColor(), background);
  C.R = C.ToDevice(shifted);
  C.Screen = FKelGrid->GetCellRect(Row, Col);
  C.FillColor = Canvas->GetBrush()->GetColor();
  C.ValueType = column->GetValueType();
  C.CellType = column->GetCellType();
  C.PasswordChar = column->GetPasswordChar();
  const Boolean showLine = CellShowCurrencyLine(Row, Col, data);
  C.Money = (C.ValueType == vtCurrency && showLine) || C.ValueType == vtChineseCurrency;

  if (!CellPrintable(Row, Col, data)) return;
  const Boolean raised = CellCtl3D(Row, Col, data);
  if (!Mono) {
    TRect area = C.R;
    if (raised) {
      area.Left += C.PixelX();
      area.Top += C.PixelY();
    }
    PrintCellBackground(Canvas, C, area, data->TestSet(cdBiasColor) ? data->GetBiasColor() : clBlack);
  }
  if (FKelGrid->GetOnDrawCell()) {
    if (PrintOwnerDrawing(Canvas, C, FKelGrid->GetFont(), true)) {
      if (FDrawGridLine)
        RectangleEmptyCell(Canvas, C.P, Row, Col, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, Mono,
                           FKelGrid->GetCellTopLine(Row, Col), FKelGrid->GetCellBottomLine(Row, Col));
      return;
    }
  }

  if (raised && !Mono) {
    if (PrecedingRow3D(Row, Col)) C.R.Top += C.PixelY();
    if (PrecedingCol3D(Row, Col)) C.R.Left += C.PixelX();
    if (FDrawGridLine) DrawCtl3DFace(Canvas, C.R, CellBackColor(Row, Col, data));
  }
  Boolean graphicDone = false;
  const TCellType type =
      DrawEmptyCellGraphic(Canvas, Row, Col, SrcLeft, SrcTop, DestLeft, DestTop, ScaleX, ScaleY, graphicDone);
  if (type == ctRadioButton || graphicDone) return;

  Canvas->GetBrush()->SetStyle(bsClear);
  const TRect T = C.Shift(TRect{
      C.P.Left + ZoomValue(CellTextLMargin(Row, Col, data)), C.P.Top + ZoomValue(CellTextTMargin(Row, Col, data)),
      C.P.Right - ZoomValue(CellTextRMargin(Row, Col, data)), C.P.Bottom - ZoomValue(CellTextBMargin(Row, Col, data))});
  const Boolean canDraw = FKelGrid->CellTextCanDraw(Row, Col);
  if (canDraw && type == ctRichEdit) {
    PrintRichText(Canvas, Row, Col, ScaleX, ScaleY, SrcLeft, SrcTop, DestLeft, DestTop, T, C.R.Right - C.R.Left,
                  C.FillColor, CellWordWrap(Row, Col, data), C.Screen);
    Canvas->GetFont()->SetColor(clBlack);
    return;
  }

  String text;
  if (canDraw) {
    if (!PrintCheckBoxColumn(FKelGrid, Row, Col, false)) text = FKelGrid->GetCellText(Row, Col);
    if (FKelGrid->GetOnGetText()) FKelGrid->GetOnGetText()(FKelGrid, Row, Col, text);
  }
  AssignFont(Canvas, FKelGrid->GetFont(), data);

  // Here the cell-data event has the last word over the alignment event.
  auto alignment = [&](TAlignment& HA, TVerAlignment& VA) {
    HA = FKelGrid->GetCellAlignment(Row, Col);
    VA = column->GetVerAlignment();
    if (FKelGrid->GetOnGetAlignment()) FKelGrid->GetOnGetAlignment()(FKelGrid, Row, Col, HA, VA);
    if (data->TestSet(cdHorAlignment)) HA = data->GetHorAlignment();
    if (data->TestSet(cdVerAlignment)) VA = data->GetVerAlignment();
  };
  TAlignment ha = taLeftJustify;
  TVerAlignment va = vtaTop;
  if (text.empty()) {
    // An empty money position prints its ruling alone, when it has one.
    if (!C.Money || !CellPrintCurrencyLine(Row, Col, data) || PrintTextTooSmall(T)) return;
    alignment(ha, va);
    C.PasswordChar = 0;
    PrintLineText(Canvas, C, T, String(), ha, va, 0, false, false);
    return;
  }
  if (!C.Money) {
    AddEmptyCellThousandSept(Row, Col, column, text);
    if (C.ValueType == vtCurrency) text = FKelGrid->GetCurrencySymbol() + text;
    if (C.PasswordChar != 0) AddEmptyCellPassWord(column, text);
  }
  PrintTextColor(Canvas, column->GetCellType() == ctHyperLink);

  const Boolean shrink = CellShrinkToFit(Row, Col, data);
  const Integer angle = CellFontAngle(Row, Col, data);
  const Boolean vertical = CellVerticalText(Row, Col, data);
  if (!shrink && angle % 360 == 0 && !C.Money && C.ValueType != vtBarCode &&
      ((column->GetAutoHeight() && !vertical) || CellWordWrap(Row, Col, data))) {
    DrawEmptyCellAutoText(Canvas, Row, Col, column, text, C.P, FKelGrid->GetCellAlignment(Row, Col), SrcLeft, SrcTop,
                          DestLeft, DestTop, ScaleX, ScaleY);
    return;
  }
  if (PrintTextTooSmall(T)) return;
  alignment(ha, va);
  PrintLineText(Canvas, C, T, text, ha, va, angle, shrink, vertical);
}

}  // namespace kelbox
