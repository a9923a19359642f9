// The buttons a cell carries without an open editor: the drop-down and
// ellipsis buttons and the two halves of the spin button, painted on the
// grid's canvas, and the hit tests the mouse handling asks before it presses
// one. They look exactly like the open editor's buttons so that opening the
// editor over the cell does not make the button jump.
#include <algorithm>

#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"

namespace kelbox {
namespace {

// Pen and brush of the canvas as the cell painting left them; the buttons
// are drawn in between and must not change how the cell goes on.
class TSavedTools {
 public:
  explicit TSavedTools(TCanvas* Canvas) : FCanvas(Canvas) {
    FPen.Assign(*Canvas->GetPen());
    FBrush.Assign(*Canvas->GetBrush());
  }
  ~TSavedTools() {
    FCanvas->SetPen(FPen);
    FCanvas->SetBrush(FBrush);
  }
  TSavedTools(const TSavedTools&) = delete;
  TSavedTools& operator=(const TSavedTools&) = delete;

 private:
  TCanvas* FCanvas;
  TPen FPen;
  TBrush FBrush;
};

void Line(TCanvas* Canvas, TColor Color, const TPoint& A, const TPoint& B, const TPoint& C) {
  Canvas->GetPen()->SetColor(Color);
  Canvas->MoveTo(A.X, A.Y);
  Canvas->LineTo(B.X, B.Y);
  Canvas->LineTo(C.X, C.Y);
}

// The raised (or, pressed, sunken) face of a button; gives back the face
// rectangle that the glyph is centred in. A hot face (the pointer over a
// released button) is lit, so the user sees what a press would hit.
TRect PaintFace(TCanvas* Canvas, const TRect& Button, Boolean Pressed, Boolean Hot = false) {
  TRect r{Button.Left + 1, Button.Top + 1, Button.Right - 1, Button.Bottom - 2};
  Canvas->GetPen()->SetStyle(psSolid);
  Canvas->GetPen()->SetWidth(1);
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(Hot && !Pressed ? clBtnHighlight : clBtnFace);
  Canvas->FillRect(r);
  const TColor light = Pressed ? clBtnShadow : clSilver;
  const TColor dark = Pressed ? clSilver : clBtnShadow;
  const TPoint bottomLeft{r.Left, r.Bottom - 1}, topLeft{r.Left, r.Top}, topRight{r.Right - 1, r.Top},
      bottomRight{r.Right - 1, r.Bottom - 1};
  Line(Canvas, light, bottomLeft, topLeft, topRight);
  Line(Canvas, dark, topRight, bottomRight, bottomLeft);
  return r;
}

void Dot(TCanvas* Canvas, Integer X, Integer Y, Integer W, Integer H) { Canvas->FillRect(TRect{X, Y, X + W, Y + H}); }

// A 7 x 4 downward arrow: rows of 7, 5, 3 and 1 black pixels.
void PaintDownArrow(TCanvas* Canvas, const TRect& Face, Boolean Pressed) {
  const Integer shift = Pressed ? 1 : 0;
  const Integer x = Face.Left + (Face.Width() - 7) / 2 + 1 + shift;
  const Integer y = Face.Top + (Face.Height() - 4) / 2 + 1 + shift;
  Canvas->GetBrush()->SetColor(clBlack);
  for (Integer row = 0; row < 4; ++row) Dot(Canvas, x + row, y + row, 7 - 2 * row, 1);
}

void PaintDots(TCanvas* Canvas, const TRect& Face, Integer ButtonWidth, Boolean Pressed) {
  const Integer side = std::max<Integer>(1, ButtonWidth / 8);
  const Integer shift = Pressed ? 1 : 0;
  const Integer x = (Face.Left + Face.Right) / 2 - 1 + shift;
  const Integer y = (Face.Top + Face.Bottom) / 2 - 1 + shift;
  Canvas->GetBrush()->SetColor(clBlack);
  for (const Integer dx : {-2 * side, 0, 2 * side}) Dot(Canvas, x + dx, y, side, side);
}

// One half of a spin button: a face and a small filled triangle around the
// half's centre pointing up or down.
void PaintSpinHalf(TCanvas* Canvas, const TRect& Half, Boolean Up, Boolean Pressed, Boolean Hot) {
  PaintFace(Canvas, Half, Pressed, Hot);
  const Integer cx = Half.Left + Half.Width() / 2, cy = Half.Top + Half.Height() / 2;
  const Integer tip = Up ? -1 : 1;
  const TPoint points[3] = {{cx, cy + tip}, {cx + 2, cy - tip}, {cx - 2, cy - tip}};
  Canvas->GetPen()->SetColor(clBlack);
  Canvas->GetBrush()->SetColor(clBlack);
  Canvas->Polygon(points, 3);
}

Boolean Inside(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

}  // namespace

TRect TCustomKelGrid::CellButtonRect(const TRect& R) const {
  if (UseRightToLeftAlignment()) return TRect{R.Left, R.Top + 1, R.Left + FButtonWidth, R.Bottom};
  return TRect{R.Right - FButtonWidth + 1, R.Top + 1, R.Right, R.Bottom};
}

// The spin button is one pixel wider than the drop-down button: its two
// halves need the room for their frames.
TRect TCustomKelGrid::CellSpinButtonRect(const TRect& R) const {
  if (UseRightToLeftAlignment()) return TRect{R.Left, R.Top + 1, R.Left + FButtonWidth, R.Bottom};
  return TRect{R.Right - FButtonWidth, R.Top + 1, R.Right, R.Bottom};
}

void TCustomKelGrid::PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle EditStyle, Boolean Pressed) {
  PaintButton(Canvas, R, EditStyle, Pressed, false);
}

void TCustomKelGrid::PaintButton(TCanvas* Canvas, const TRect& R, TEditStyle EditStyle, Boolean Pressed, Boolean Hot) {
  if (!Canvas || (EditStyle != esPickList && EditStyle != esEllipsis)) return;
  const TSavedTools saved(Canvas);
  const TRect face = PaintFace(Canvas, CellButtonRect(R), Pressed, Hot);
  if (EditStyle == esPickList) PaintDownArrow(Canvas, face, Pressed);
  else PaintDots(Canvas, face, FButtonWidth, Pressed);
}

void TCustomKelGrid::PaintSpinButton(TCanvas* Canvas, const TRect& R, Boolean UpPressed, Boolean DownPressed) {
  PaintSpinButton(Canvas, R, UpPressed, DownPressed, false, false);
}

void TCustomKelGrid::PaintSpinButton(TCanvas* Canvas, const TRect& R, Boolean UpPressed, Boolean DownPressed,
                                     Boolean UpHot, Boolean DownHot) {
  if (!Canvas) return;
  const TSavedTools saved(Canvas);
  const TRect spin = CellSpinButtonRect(R);
  const Integer half = spin.Height() / 2;
  PaintSpinHalf(Canvas, TRect{spin.Left, spin.Top, spin.Right, spin.Top + half}, true, UpPressed, UpHot);
  PaintSpinHalf(Canvas, TRect{spin.Left, spin.Top + half, spin.Right, spin.Top + 2 * half}, false, DownPressed,
                DownHot);
}

void TCustomKelGrid::PaintCellButtons(TCanvas* Canvas, const TRect& R, Integer Row, Integer Col, TCellType Type) {
  if (!FOptions.Contains(kgoAlwaysShowButton)) return;
  const Boolean held = CellButtonHeld(Row, Col);
  const Boolean hot = FHotButton.Row == Row && FHotButton.Col == Col;
  switch (const TCellButton button = CellKind(Type).Button) {
    case TCellButton::PickList:
    case TCellButton::Ellipsis: PaintButton(Canvas, R, EditStyleOf(button), held, hot); break;
    case TCellButton::Spin:
      PaintSpinButton(Canvas, R, held && FPointer.Press().ButtonUp, held && FPointer.Press().ButtonDown,
                      hot && FHotButtonUp, hot && !FHotButtonUp);
      break;
    case TCellButton::None: break;
  }
}

void TCustomKelGrid::TrackCellButtonHot(const TPoint& P) {
  TRowCol hot{-1, -1};
  Boolean up = false;
  if (FOptions.Contains(kgoAlwaysShowButton) && P.X >= 0 && P.Y >= 0) {
    Integer row = -1, col = -1;
    InternalCellFromPoint(P, row, col);
    if (!ErrorRowCol(row, col)) {
      TRect ignored;
      const TCellType type = TestCellType(row, col, ignored);
      const TRect r = CellRect(row, col);
      Boolean down = false;
      const TCellButton button = CellKind(type).Button;
      if (((button == TCellButton::PickList || button == TCellButton::Ellipsis) && OverCellButton(r, P)) ||
          (button == TCellButton::Spin && OverCellSpinButton(r, P, down, up)))
        hot = TRowCol{row, col};
    }
  }
  if (hot == FHotButton && (hot.Row < 0 || up == FHotButtonUp)) return;
  // Both the button that was hot and the new one are painted again.
  const TRowCol old = FHotButton;
  FHotButton = hot;
  FHotButtonUp = up;
  for (const TRowCol& c : {old, hot})
    if (!ErrorRowCol(c.Row, c.Col) && HandleAllocated()) InvalidateRect(CellRect(c.Row, c.Col), false);
}

Boolean TCustomKelGrid::OverCellButton(const TRect& R, const TPoint& P) const { return Inside(CellButtonRect(R), P); }

Boolean TCustomKelGrid::OverCellSpinButton(const TRect& R, const TPoint& P, Boolean& DownHalf, Boolean& UpHalf) const {
  DownHalf = UpHalf = false;
  const TRect spin = CellSpinButtonRect(R);
  if (!Inside(spin, P)) return false;
  // The middle row belongs to the up half.
  UpHalf = P.Y <= spin.Top + spin.Height() / 2;
  DownHalf = !UpHalf;
  return true;
}

void TCustomKelGrid::PressCellButton(TMouseButton Button, const TPoint& P) {
  if (Button != mbLeft || !FOptions.Contains(kgoAlwaysShowButton)) return;
  Integer row = -1, col = -1;
  InternalCellFromPoint(P, row, col);
  if (ErrorRowCol(row, col)) return;
  TRect ignored;
  const TCellType type = TestCellType(row, col, ignored);
  const TRect r = CellRect(row, col);
  TCanvas* canvas = GetCanvas();
  Boolean up = false, down = false;
  const TCellButton button = CellKind(type).Button;
  switch (button) {
    case TCellButton::PickList:
    case TCellButton::Ellipsis:
      if (!OverCellButton(r, P)) return;
      break;
    case TCellButton::Spin:
      if (!OverCellSpinButton(r, P, down, up)) return;
      break;
    case TCellButton::None: return;
  }
  // The outlines are drawn inverted over the cell: take them off while the
  // button is drawn, or the button would come out inverted where they cross.
  RestoreSelectionHotRect();
  RestoreSelectionFocusRect();
  if (button == TCellButton::Spin) PaintSpinButton(canvas, r, up, down);
  else PaintButton(canvas, r, EditStyleOf(button), true);
  DrawSelectionFocusRect();
  FPointer.PressButton(row, col, up, down);
  PressEditorButton(true);
  if (button == TCellButton::Spin) StartSpinRepeat();
}

// The text editor open over the cell shows its own button where the cell's
// is: it looks pressed while the cell's button is held.
void TCustomKelGrid::PressEditorButton(Boolean Pressed) {
  if (!FEditors.EditorMode() || FEditors.EditType() != ectEdit) return;
  TInplaceEditorList* editor = FEditors.Edit();
  if (!editor || editor->FPressed == Pressed || editor->GetEditStyle() == esSimple) return;
  editor->FPressed = Pressed;
  editor->PaintButtonArea();
}

Boolean TCustomKelGrid::ReleaseCellButton(TShiftState Shift, const TPoint& P) {
  if (!FPointer.Press().ButtonPress || (Shift & ssDouble)) return false;
  FPointer.ReleaseButton();
  StopSpinRepeat();
  PressEditorButton(false);
  if (ErrorRowCol(FPointer.Press().ButtonRow, FPointer.Press().ButtonCol)) return false;
  const Integer row = FPointer.Press().ButtonRow, col = FPointer.Press().ButtonCol;
  TRect ignored;
  const TCellType type = TestCellType(row, col, ignored);
  const TRect r = CellRect(row, col);
  TCanvas* canvas = GetCanvas();
  Boolean over = false;
  switch (const TCellButton button = CellKind(type).Button) {
    case TCellButton::PickList:
    case TCellButton::Ellipsis:
      RestoreSelectionFocusRect();
      PaintButton(canvas, r, EditStyleOf(button), false, OverCellButton(r, P));
      DrawSelectionFocusRect();
      over = OverCellButton(r, P);
      break;
    case TCellButton::Spin:
      RestoreSelectionFocusRect();
      PaintSpinButton(canvas, r, false, false);
      DrawSelectionFocusRect();
      break;
    case TCellButton::None: return false;
  }
  CellButtonReleased(type, row, col, over);
  return true;
}

}  // namespace kelbox
