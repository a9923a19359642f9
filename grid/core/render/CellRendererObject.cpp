// Painting one cell object: the merge origin, the host's overrides and
// colour resolved into the cell's attributes, the font, the background
// (colour, pattern or the grid's picture), owner drawing, the picture and
// frames or a raised face, the hint mark and the in-cell buttons. The text
// comes from CellRendererText.cpp.
#include <algorithm>

#include "grid/core/RowKinds.h"
#include "grid/core/CellKinds.h"
#include "grid/cellmodel/CellDrawing.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/core/KelGridPaintUtil.h"
#include "grid/core/render/CellPaintState.h"
#include "grid/core/render/CellRenderer.h"
#include "grid/core/render/ScaleScope.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// Narrows the clip to R for the object's life. GetClipRgn gives 1 when the device context had a
// clip, which is copied into FSaved, and 0 when it had none. The saved region is in device units,
// so a mapping set on the context does not matter to it.
TCellClip::TCellClip(TCanvas* Canvas, const TRect& R) : FDC(Canvas->GetHandle()) {
  FSaved = CreateRectRgn(0, 0, 0, 0);
  FHad = GetClipRgn(FDC, FSaved);
  IntersectClipRect(FDC, R.Left, R.Top, R.Right, R.Bottom);
}

TCellClip::~TCellClip() {
  // Without an earlier clip a null region takes the clipping off altogether; selecting the empty
  // FSaved instead would hide all later drawing. SelectClipRgn copies the region, so it can be
  // deleted right after.
  SelectClipRgn(FDC, FHad == 1 ? FSaved : nullptr);
  DeleteObject(FSaved);
}

namespace {

// Gives the canvas pen its settings back when it goes out of scope.
class TPenKeeper {
 public:
  explicit TPenKeeper(TCanvas* Canvas) : FCanvas(Canvas) { FSaved.Assign(*Canvas->GetPen()); }
  ~TPenKeeper() { FCanvas->GetPen()->Assign(FSaved); }
  TPenKeeper(const TPenKeeper&) = delete;
  TPenKeeper& operator=(const TPenKeeper&) = delete;

 private:
  TCanvas* FCanvas;
  TPen FSaved;
};

void SetStyle(TFont* F, TFontStyle Style, Boolean On) {
  TFontStyles s = F->GetStyle();
  if (On) s.Include(Style);
  else s.Exclude(Style);
  F->SetStyle(s);
}

// The cell's font (or the grid's) with the overrides applied in order.
void SetCellFont(const TCellPaintState& S) {
  // Three layers, the later winning: the cell's own font or else the grid's, the colour from the
  // number format, then the record. A red from the format stays red unless the record assigns a
  // colour or the cell is a link.
  TFont* f = S.Canvas->GetFont();
  if (TFont* own = S.Origin->FontIfAny()) f->Assign(*own);
  else f->Assign(*S.Grid->GetFont());
  // The colour the cell's number format gives its value; what the cell-data
  // handler assigns still wins.
  if (TColor code = 0; CellCodeColor(*S.Origin, code)) f->SetColor(code);
  const TCellData* cd = S.CD;
  if (cd->TestSet(cdFontSize)) f->SetSize(cd->GetFontSize());
  if (cd->TestSet(cdFontBold)) SetStyle(f, fsBold, cd->GetFontBold());
  if (cd->TestSet(cdFontItalic)) SetStyle(f, fsItalic, cd->GetFontItalic());
  if (cd->TestSet(cdFontStrikethrough)) SetStyle(f, fsStrikeOut, cd->GetFontStrikethrough());
  if (cd->TestSet(cdFontUnderline)) SetStyle(f, fsUnderline, cd->GetFontUnderline());
  if (cd->TestSet(cdFontCharset)) f->SetCharset(cd->GetFontCharset());
  if (cd->TestSet(cdFontName)) f->SetName(AnsiToString(cd->GetFontName()));
  if (cd->TestSet(cdFontColor)) f->SetColor(cd->GetFontColor());
  // A link is always blue.
  if (CellKind(S.Origin->GetCellType()).Link) f->SetColor(static_cast<TColor>(0xFF0000));
}

Boolean Meets(const TRect& A, const TRect& B) {
  return std::max(A.Left, B.Left) < std::min(A.Right, B.Right) && std::max(A.Top, B.Top) < std::min(A.Bottom, B.Bottom);
}

// The background area R2: the grid's picture, a pattern over the back
// colour, or the (selection-tinted) brush colour.
void PaintBackground(const TCellPaintState& S, Boolean PictureTint) {
  // Fills with the brush colour the caller has set and may leave another in the brush, so
  // DrawCellObject saves the colour before the call and puts it back after. PictureTint is apart
  // from S.Tint because the plain look never tints the picture.
  TCanvas* c = S.Canvas;
  TBrush* brush = c->GetBrush();
  TBrushStyle style = S.Attr.BrushStyle;
  if (style == bsClear) style = bsSolid;
  brush->SetStyle(style);
  TGraphic* picture = S.Grid->BackGroundGraphic();
  if (picture != nullptr && picture->GetWidth() != 0 && picture->GetHeight() != 0) {
    if (Meets(S.R2, S.Grid->GetClientRect())) S.Grid->CopyBackGround(c, S.R2, S.R2, PictureTint);
  } else if (style != bsSolid) {
    brush->SetStyle(bsSolid);
    // Back colour first, then the pattern over it. The clear pen keeps Rectangle from outlining
    // the area, and the solid style returns for the lines drawn later.
    c->FillRect(S.R2);
    brush->SetColor(S.Grid->BrushColor(S.Attr.BiasColor, S.Tint));
    brush->SetStyle(style);
    c->GetPen()->SetStyle(psClear);
    c->Rectangle(S.R2.Left, S.R2.Top, S.R2.Right, S.R2.Bottom);
    c->GetPen()->SetStyle(psSolid);
  } else {
    brush->SetColor(S.Grid->BrushColor(brush->GetColor(), S.Tint));
    c->FillRect(S.R2);
  }
}

void PaintHint(const TCellPaintState& S) {
  if (S.Attr.HasHint) DrawHintSymbol(S.Canvas, S.R0);
}

// Moves one side inward by the frame width when both its grid line and its
// frame are on, else by one pixel.
Integer Inset(Boolean Line, Boolean Frame, Integer Width) { return Line && Frame ? Width : 1; }

TRect FrameInset(const TCellPaintState& S) {
  const TCellInfo* o = S.Origin;
  // Each side is decided by itself. With R1 from 0 to 80, a left line and frame both on at width 3
  // move the left edge to 3, while a right side without a frame moves in by one, to 79.
  TRect r = S.R1;
  r.Left += Inset(S.Ov(cdLeftLine, S.CD->GetLeftLine(), o->GetLeftLine()),
                  S.Ov(cdLeftFrame, S.CD->GetLeftFrame(), o->GetLeftFrame()),
                  S.Ov(cdLeftFrameWidth, S.CD->GetLeftFrameWidth(), o->GetLeftFrameWidth()));
  r.Top += Inset(S.Ov(cdTopLine, S.CD->GetTopLine(), o->GetTopLine()),
                 S.Ov(cdTopFrame, S.CD->GetTopFrame(), o->GetTopFrame()),
                 S.Ov(cdTopFrameWidth, S.CD->GetTopFrameWidth(), o->GetTopFrameWidth()));
  r.Right -= Inset(S.Ov(cdRightLine, S.CD->GetRightLine(), o->GetRightLine()),
                   S.Ov(cdRightFrame, S.CD->GetRightFrame(), o->GetRightFrame()),
                   S.Ov(cdRightFrameWidth, S.CD->GetRightFrameWidth(), o->GetRightFrameWidth()));
  r.Bottom -= Inset(S.Ov(cdBottomLine, S.CD->GetBottomLine(), o->GetBottomLine()),
                    S.Ov(cdBottomFrame, S.CD->GetBottomFrame(), o->GetBottomFrame()),
                    S.Ov(cdBottomFrameWidth, S.CD->GetBottomFrameWidth(), o->GetBottomFrameWidth()));
  return r;
}

}  // namespace

TCellAttributes TCellRenderer::ResolveCellObject(TCellInfo* Origin, TCellData* Data, Boolean Hints) const {
  TCustomKelGrid* Grid = &FGrid;
  auto ov = [Data](Byte Bit, auto Assigned, auto Own) { return Data->TestSet(Bit) ? Assigned : Own; };
  const Integer row = Origin->GetRow(), col = Origin->GetCol();
  TCellAttributes a;
  a.BackColor = Origin->GetBackColor();
  // The handler is asked for data rows alone and starts from the cell's own colour; the record is
  // read after it and wins. The row is checked against the list because nothing before has tested
  // the origin's row.
  if (Grid->FOnDrawCellColor && row < static_cast<Integer>(Grid->GetRowHeights().size()) &&
      RowKindTraits(Grid->GetRowHeights()[static_cast<size_t>(row)]).Data)
    Grid->FOnDrawCellColor(Grid, row, col, a.BackColor);
  a.BackColor = ov(cdBackColor, Data->GetBackColor(), a.BackColor);
  a.BrushStyle = ov(cdBrushStyle, Data->GetBrushStyle(), Origin->GetBrushStyle());
  a.BiasColor = ov(cdBiasColor, Data->GetBiasColor(), Origin->GetBiasColor());
  // An assigned false lowers the face here, whereas for a position without a cell object any
  // assigned value raises it.
  a.Ctl3D = ov(cdCtl3D, Data->GetCtl3D(), Origin->GetCtl3D());
  if (Hints && Grid->GetOptions().Contains(kgoShowHintSymbol))
    a.HasHint = !(Data->TestSet(cdHint) ? Data->GetHint() : Origin->GetHint()).empty();

  a.CellType = Origin->GetCellType();
  a.HyperLink = CellKind(a.CellType).Link;
  const TCellType type = a.CellType;
  const Boolean hasButton = CellKind(type).Button != TCellButton::None;
  a.ButtonWidth = hasButton && Grid->GetOptions().Contains(kgoAlwaysShowButton) ? Grid->FButtonWidth : 0;

  a.ValueType = Origin->GetValueType();
  a.TextLMargin = ov(cdTextLMargin, Integer{Data->GetTextLMargin()}, Integer{Origin->GetTextLMargin()});
  a.TextTMargin = ov(cdTextTMargin, Integer{Data->GetTextTMargin()}, Integer{Origin->GetTextTMargin()});
  a.TextRMargin = ov(cdTextRMargin, Integer{Data->GetTextRMargin()}, Integer{Origin->GetTextRMargin()});
  a.TextBMargin = ov(cdTextBMargin, Integer{Data->GetTextBMargin()}, Integer{Origin->GetTextBMargin()});
  a.WordWrap = ov(cdWordWrap, Data->GetWordWrap(), Origin->GetWordWrap());
  a.AutoHeight = Origin->GetAutoHeight();
  a.VerticalText = ov(cdVerticalText, Data->GetVerticalText(), Origin->GetVerticalText());
  a.ShrinkToFit = ov(cdShrinkToFit, Data->GetShrinkToFit(), Origin->GetShrinkToFit());
  a.ShowCurrencyLine = ov(cdShowCurrencyLine, Data->GetShowCurrencyLine(), Origin->GetShowCurrencyLine());
  a.FontAngle = ov(cdFontAngle, Integer{Data->GetFontAngle()}, Integer{Origin->GetFontAngle()});
  a.Digits = ov(cdDigits, Integer{Data->GetDigits()}, Integer{Origin->GetDigits()});
  a.PasswordChar = Origin->GetPasswordChar();
  return a;
}

Boolean TCellRenderer::DrawCellObject(TCellInfo* Cell, Integer Offx, Integer Offy, const TCellPaintMode& Mode) {
  TCustomKelGrid* Grid = &FGrid;
  TCanvas* Canvas = FCanvas;
  if (Cell == nullptr || Canvas == nullptr) return false;
  TScaleScope scale(*this);
  TCellPaintState S;
  S.Grid = Grid;
  S.Canvas = Canvas;
  S.Offx = Offx;
  S.Offy = Offy;
  S.OwnCanvas = Canvas == Grid->GetCanvas();
  // The FocusSelect look needs the grid's window handle, and other drawing on the grid's own
  // canvas is skipped while updates are locked. A picture or page on another canvas is drawn
  // during an update all the same.
  if (Mode.FocusSelect) {
    if (!Grid->HandleAllocated()) return false;
  } else if (S.OwnCanvas && Grid->FCounters.UpdateCount() > 0) {
    return false;
  }

  // A covered cell paints its whole block from the origin.
  TCellInfo* origin = Cell;
  if (!Cell->GetNeedDraw()) {
    // The cell list runs row by row: with 10 columns, a merge origin at row 2, column 3 is entry
    // 23. From here on the origin is painted, not Cell, so each covered cell leads to the same
    // block.
    origin = Grid->FSheet.CellList()->Get(Cell->GetMergeRow() * Grid->GetCols() + Cell->GetMergeCol());
    if (origin == nullptr) return false;
  }
  S.Origin = origin;
  S.Row = origin->GetRow();
  S.Col = origin->GetCol();
  const Integer row = S.Row, col = S.Col;

  // The focus may be on any position of the block: an origin in row 2 spanning 3 rows takes in
  // rows 2 to 4.
  const Boolean inSpan = row <= Grid->FView.Row() && Grid->FView.Row() <= row + origin->GetRows() - 1 &&
                         col <= Grid->FView.Col() && Grid->FView.Col() <= col + origin->GetCols() - 1;
  S.Focused = inSpan && (Mode.FocusSelect || S.OwnCanvas) && !Mode.Page;
  const Boolean block = Grid->FView.MultiSelBegin().Row != -1;
  if (Mode.FocusSelect) {
    // Inside a block selection the current cell keeps its plain look.
    S.Selected = Mode.Selected && !(block && row == Grid->FView.Row() && col == Grid->FView.Col());
  } else {
    // Only the origin is tested against the block selection, so a merged block with its origin in
    // row 2 is not selected by a range that begins in row 3, though it may reach into it.
    S.Selected =
        S.Focused || (block && row >= Grid->FView.MultiSelBegin().Row && row <= Grid->FView.MultiSelEnd().Row &&
                      col >= Grid->FView.MultiSelBegin().Col && col <= Grid->FView.MultiSelEnd().Col);
  }
  // A page shows no selection, and neither does a grid while IsOtherGridActive holds; in that
  // second case S.Focused stays as it was.
  if (Mode.Page || (S.Selected && Grid->IsOtherGridActive())) S.Selected = false;
  S.Tint = Mode.FocusSelect ? S.Selected : S.Selected && S.OwnCanvas;

  TCellData* cd = Grid->FRenderCaches.CellData();
  S.CD = cd;
  // The record is shared by the cells painted in turn: Init drops the last cell's values, and S.CD
  // carries this cell's on to the font and frame steps.
  cd->Init();
  if (Grid->FOnGetCellData) Grid->FOnGetCellData(Grid, row, col, cd);

  S.R0 = origin->GetRect();
  // Margins are dropped only on another canvas outside the FocusSelect look. The sums are kept in
  // 64 bits, so adding a margin to a large offset cannot overflow.
  int64_t dx = Offx, dy = Offy;
  if (!Mode.FocusSelect && !S.OwnCanvas) {
    dx += Grid->FMargins.Left();
    dy += Grid->FMargins.Top();
  }
  S.R0 = paint::Offset(S.R0, -dx, -dy);

  // An open in-place editor follows its cell.
  if (!Mode.FocusSelect && !Mode.Page && Grid->FEditors.EditorMode() &&
      Grid->EditorOnCell(Grid->FEditors.EditType(), row, col, false))
    Grid->UpdateEditorPos(Grid->CellEditRect(col, row));

  TBrush* brush = Canvas->GetBrush();
  TPen* pen = Canvas->GetPen();
  brush->SetStyle(bsSolid);
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  S.Attr = ResolveCellObject(origin, cd, Mode.FocusSelect || S.OwnCanvas);
  const TColor back = S.Attr.BackColor;

  const Boolean plain = Mode.OnlyDrawText && !Mode.FocusSelect;
  pen->SetWidth(1);
  pen->SetColor(plain ? static_cast<TColor>(0x000000) : Grid->FColours.Line);
  brush->SetColor(plain ? static_cast<TColor>(0xFFFFFF) : back);

  S.R1 = S.R0;
  S.R2 = TRect{S.R0.Left + 1, S.R0.Top + 1, S.R0.Right, S.R0.Bottom};
  // No background at all in the plain look on a foreign canvas.
  const Boolean background = !(plain && !S.OwnCanvas);
  const Boolean pictureTint = !plain && S.Tint;
  const Integer index = row * Grid->GetCols() + col;

  const TCellType type = S.Attr.CellType;
  auto paintButtons = [&] {
    if (FCellButtons) Grid->PaintCellButtons(Canvas, S.R0, origin->GetRow(), origin->GetCol(), type);
  };

  if (Grid->FOnDrawCell) {
    // PaintBackground may leave a tint or hatch colour in the brush. The saved colour comes back
    // so that the handler, and the raised face further down, start from the untinted one.
    S.SavedBrush = brush->GetColor();
    if (background) PaintBackground(S, pictureTint);
    brush->SetColor(S.SavedBrush);
    Boolean handled = false;
    {
      // Pen and clip are both given back on leaving the block, also when the handler throws, so
      // the frame below is drawn without this clip and with the line pen.
      TPenKeeper keepPen(Canvas);
      SetCellFont(S);
      TCellClip clip(Canvas, S.R2);
      Grid->FOnDrawCell(Grid, row, col, Canvas, S.R2, handled);
    }
    // A handled cell ends with its frame, hint mark and buttons; the picture and text steps are
    // skipped.
    if (handled) {
      Grid->Rectangle(Canvas, S.R1, index, Offx, Offy, false, plain, S.Selected, S.Focused, back);
      PaintHint(S);
      paintButtons();
      return false;
    }
  } else {
    SetCellFont(S);
    S.SavedBrush = brush->GetColor();
    if (background) PaintBackground(S, pictureTint);
    brush->SetColor(S.SavedBrush);
  }

  S.FrameRect = FrameInset(S);

  Boolean complete = false;
  TRect scratch{};
  if (S.Attr.Ctl3D) {
    // A raised face; it starts one pixel further in beside a raised
    // neighbour so the two faces do not share an edge.
    TRect face = S.R0;
    if (Grid->PrecedingRow3D(row, col)) face.Top += 1;
    if (Grid->PrecedingCol3D(row, col)) face.Left += 1;
    DrawButtonFace(Canvas, face, brush->GetColor());
    complete = Grid->DrawGraphic(Canvas, origin, S.R0, scratch, S.Attr.ButtonWidth, Offx, Offy);
  } else {
    // Picture before frame, so that the lines lie on top. When complete comes back true, the text
    // step is skipped.
    complete = Grid->DrawGraphic(Canvas, origin, S.R0, scratch, S.Attr.ButtonWidth, Offx, Offy);
    Grid->Rectangle(Canvas, S.R1, index, Offx, Offy, false, plain, S.Selected, S.Focused, back);
  }

  PaintHint(S);

  if (CellKind(type).Mark == TCellMark::Radio || complete) return false;
  brush->SetStyle(bsClear);

  // The text step also decides whether the buttons are still to be drawn, so they come after it,
  // over the text. Its Result tells the paint pass whether a row height changed.
  const TCellTextResult text = CellObjectText(S);
  if (text.Buttons) paintButtons();
  return text.Result;
}

}  // namespace kelbox
