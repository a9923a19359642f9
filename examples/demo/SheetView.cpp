// The demo's sheet control.
#include "SheetView.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/ScrollBars.h"

namespace kelbox::demo {

// csOpaque declares that the control covers its whole area itself, which Paint does by filling the
// client area first.
TSheetView::TSheetView(TComponent* AOwner) : TCustomControl(AOwner) {
  SetTabStop(true);
  SetColor(clWindow);
  FControlStyle |= csOpaque;
  SetBounds(0, 0, 420, 260);
}

// The base class fills Params first; the scroll bar styles are then added to what it chose.
void TSheetView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_HSCROLL | WS_VSCROLL;
  Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Only cells with text are stored, so empty text removes the entry. The position is not checked
// here; a cell outside the sheet would be kept but not drawn.
void TSheetView::SetCell(Integer Row, Integer Col, const String& Text) {
  if (Text.empty()) FCells.erase({Row, Col});
  else FCells[{Row, Col}] = Text;
  Invalidate();
}

// Counts whole rows below the title row: a client area ten and a half rows high gives 9. The
// minimum of 1 keeps paging and scrolling working in a tiny window.
Integer TSheetView::VisibleRows() { return std::max(1, (GetClientHeight() - kRowHeight) / kRowHeight); }
Integer TSheetView::VisibleCols() { return std::max(1, (GetClientWidth() - kTitleWidth) / kColWidth); }

// Works in client pixels relative to the scroll position, so a cell scrolled off to the top or
// left gets a rectangle under or beyond the titles.
TRect TSheetView::CellRect(Integer Row, Integer Col) {
  Integer x = kTitleWidth + (Col - FLeftCol) * kColWidth;
  Integer y = kRowHeight + (Row - FTopRow) * kRowHeight;
  return Rect(x, y, x + kColWidth, y + kRowHeight);
}

// The reverse of CellRect. The title test comes first, so the divisions never see a negative
// number. Past the sheet's end it answers false with Row and Col already written, so callers must
// not use them then.
bool TSheetView::CellAt(Integer X, Integer Y, Integer& Row, Integer& Col) {
  if (X < kTitleWidth || Y < kRowHeight) return false;
  Row = FTopRow + (Y - kRowHeight) / kRowHeight;
  Col = FLeftCol + (X - kTitleWidth) / kColWidth;
  return Row < kRows && Col < kCols;
}

// Paints in layers, each over the last: titles, cell fills, grid lines, texts, then the current
// cell's frame. Fills drawn later would wipe out the lines and texts.
void TSheetView::Paint() {
  TCanvas* c = GetCanvas();
  TRect client = GetClientRect();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clWindow);
  c->FillRect(client);
  // Titles.
  c->GetBrush()->SetColor(clBtnFace);
  c->FillRect(Rect(0, 0, client.Right, kRowHeight));
  c->FillRect(Rect(0, 0, kTitleWidth, client.Bottom));
  // One more than the whole rows, so that a row cut off by the window's edge is drawn too; the
  // limit itself is not drawn.
  Integer lastRow = std::min(kRows, FTopRow + VisibleRows() + 1);
  Integer lastCol = std::min(kCols, FLeftCol + VisibleCols() + 1);
  c->GetFont()->SetColor(clBtnText);
  c->GetBrush()->SetStyle(bsClear);
  for (Integer col = FLeftCol; col < lastCol; ++col) {
    TRect r = CellRect(FTopRow, col);
    String name(1, static_cast<Char>(u'A' + col));
    TSize ext = c->TextExtent(name);
    c->TextRect(Rect(r.Left, 0, r.Right, kRowHeight), r.Left + (kColWidth - ext.cx) / 2, (kRowHeight - ext.cy) / 2,
                name);
  }
  for (Integer row = FTopRow; row < lastRow; ++row) {
    TRect r = CellRect(row, FLeftCol);
    String name = IntToStr(row + 1);
    TSize ext = c->TextExtent(name);
    c->TextRect(Rect(0, r.Top, kTitleWidth, r.Bottom), (kTitleWidth - ext.cx) / 2, r.Top + (kRowHeight - ext.cy) / 2,
                name);
  }
  // Cell backgrounds: banded rows, the cell under the mouse, the current cell.
  c->GetBrush()->SetStyle(bsSolid);
  for (Integer row = FTopRow; row < lastRow; ++row) {
    for (Integer col = FLeftCol; col < lastCol; ++col) {
      // The later test wins: the current cell's colour covers the one for the mouse, which covers
      // the band.
      TColor fill = (row % 2) ? static_cast<TColor>(0xFAF4EE) : clWindow;
      if (row == FHotRow && col == FHotCol) fill = static_cast<TColor>(0xD8F0FF);
      if (row == FRow && col == FCol) fill = static_cast<TColor>(0xF0D8B0);
      c->GetBrush()->SetColor(fill);
      c->FillRect(CellRect(row, col));
    }
  }
  // Grid lines.
  c->GetPen()->SetColor(static_cast<TColor>(0xC0C0C0));
  // Runs one past the last row to draw the line that closes it. Each line lies on the last pixel
  // before a row, the first one on the title's bottom edge.
  for (Integer row = FTopRow; row <= lastRow; ++row) {
    Integer y = kRowHeight + (row - FTopRow) * kRowHeight - 1;
    c->MoveTo(0, y);
    c->LineTo(client.Right, y);
  }
  for (Integer col = FLeftCol; col <= lastCol; ++col) {
    Integer x = kTitleWidth + (col - FLeftCol) * kColWidth - 1;
    c->MoveTo(x, 0);
    c->LineTo(x, client.Bottom);
  }
  // Texts.
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetColor(clWindowText);
  // Goes through all stored cells and skips those out of view. Text ends 4 pixels from the right
  // edge, so one too long for its cell loses its beginning.
  for (const auto& [pos, text] : FCells) {
    auto [row, col] = pos;
    if (row < FTopRow || row >= lastRow || col < FLeftCol || col >= lastCol) continue;
    TRect r = CellRect(row, col);
    TSize ext = c->TextExtent(text);
    c->TextRect(Rect(r.Left + 1, r.Top, r.Right - 2, r.Bottom - 1), r.Right - 4 - ext.cx,
                r.Top + (kRowHeight - ext.cy) / 2, text);
  }
  // The current cell's frame.
  if (FRow >= FTopRow && FCol >= FLeftCol) {
    TRect r = CellRect(FRow, FCol);
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(static_cast<TColor>(0x7A3D00));
    // Two rectangles, one a pixel inside the other, make a frame two pixels thick; the outer one
    // covers the grid lines above and to the left.
    c->FrameRect(Rect(r.Left - 1, r.Top - 1, r.Right, r.Bottom));
    c->FrameRect(Rect(r.Left, r.Top, r.Right - 1, r.Bottom - 1));
  }
}

// Callers may pass a position outside the sheet, as the keys do at its edges; it is brought back
// inside. The view then scrolls just enough: with 10 visible rows from row 0, going to row 10
// makes row 1 the top.
void TSheetView::MoveTo(Integer Row, Integer Col) {
  FRow = std::clamp(Row, 0, kRows - 1);
  FCol = std::clamp(Col, 0, kCols - 1);
  Integer top = FTopRow, left = FLeftCol;
  if (FRow < top) top = FRow;
  if (FRow >= top + VisibleRows()) top = FRow - VisibleRows() + 1;
  if (FCol < left) left = FCol;
  if (FCol >= left + VisibleCols()) left = FCol - VisibleCols() + 1;
  ScrollTo(top, left);
  // Needed even after ScrollTo, which returns without repainting when the view stays put.
  Invalidate();
}

void TSheetView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (CanFocus() && !Focused()) SetFocus();
  Integer row, col;
  if (Button == mbLeft && CellAt(X, Y, row, col)) MoveTo(row, col);
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TSheetView::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  Integer row = -1, col = -1;
  // -1 stands for no cell, and also clears what CellAt may have written. Repainting only on a
  // change of cell spares a repaint for each mouse step.
  if (!CellAt(X, Y, row, col)) row = col = -1;
  if (row != FHotRow || col != FHotCol) {
    FHotRow = row;
    FHotCol = col;
    Invalidate();
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

// The base class sees the key first and may change it. A key handled here is set to 0 to mark it
// as used; the others return early with Key untouched.
void TSheetView::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  switch (Key) {
    case VK_UP: MoveTo(FRow - 1, FCol); break;
    case VK_DOWN:
    case VK_RETURN: MoveTo(FRow + 1, FCol); break;
    case VK_LEFT: MoveTo(FRow, FCol - 1); break;
    case VK_RIGHT:
    case VK_TAB: MoveTo(FRow, FCol + 1); break;
    case VK_PRIOR: MoveTo(FRow - VisibleRows(), FCol); break;
    case VK_NEXT: MoveTo(FRow + VisibleRows(), FCol); break;
    case VK_HOME: MoveTo(FRow, 0); break;
    case VK_END: MoveTo(FRow, kCols - 1); break;
    case VK_DELETE: SetCell(FRow, FCol, String()); break;
    default: return;
  }
  Key = 0;
}

void TSheetView::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  // Typing has no edit mode: characters go straight onto the end of the stored text, and backspace
  // takes the last one off. count is asked first because the map's [] would add an empty entry for
  // a blank cell.
  if (Key == u'\b') {
    String t = FCells.count({FRow, FCol}) ? FCells[{FRow, FCol}] : String();
    if (!t.empty()) t.pop_back();
    SetCell(FRow, FCol, t);
  } else if (Key >= 32) {
    String t = FCells.count({FRow, FCol}) ? FCells[{FRow, FCol}] : String();
    SetCell(FRow, FCol, t + Key);
  }
}

bool TSheetView::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // One notch away from the user is 120 and gives -3, three rows up; with Shift it moves columns
  // instead. The current cell stays where it is.
  Integer lines = -WheelDelta / WHEEL_DELTA * 3;
  if (Shift & ssShift) ScrollTo(FTopRow, FLeftCol + lines);
  else ScrollTo(FTopRow + lines, FLeftCol);
  return true;
}

void TSheetView::UpdateScrollBars() {
  if (!HandleAllocated()) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // nMax is the last index, and the page size shortens the thumb's travel to kRows -
  // VisibleRows(), the same limit that ScrollTo keeps.
  si.nMax = kRows - 1;
  si.nPage = static_cast<UINT>(VisibleRows());
  si.nPos = FTopRow;
  SetScrollInfo(GetHandle(), SB_VERT, &si, 1);
  si.nMax = kCols - 1;
  si.nPage = static_cast<UINT>(VisibleCols());
  si.nPos = FLeftCol;
  SetScrollInfo(GetHandle(), SB_HORZ, &si, 1);
}

// The keys, the wheel and the scroll bars all move the view through here, which keeps bars and
// picture in step. The inner max covers a window larger than the sheet, where clamp would
// otherwise get an upper bound below its lower one.
void TSheetView::ScrollTo(Integer TopRow, Integer LeftCol) {
  TopRow = std::clamp(TopRow, 0, std::max(0, kRows - VisibleRows()));
  LeftCol = std::clamp(LeftCol, 0, std::max(0, kCols - VisibleCols()));
  if (TopRow == FTopRow && LeftCol == FLeftCol) return;
  FTopRow = TopRow;
  FLeftCol = LeftCol;
  UpdateScrollBars();
  Invalidate();
}

void TSheetView::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  // A new size changes how many rows and columns fit, and with that the bars' page size.
  UpdateScrollBars();
}

// Answers the wanted position without limiting it: SB_BOTTOM gives Count, past the end, and
// ScrollTo brings it back. It serves both bars, as the left and right codes have the same values
// as up and down.
Integer TSheetView::Scroll(Integer Bar, Integer Code, Integer Pos, Integer Current, Integer Count, Integer Page) {
  switch (Code) {
    case SB_LINEUP: return Current - 1;
    case SB_LINEDOWN: return Current + 1;
    case SB_PAGEUP: return Current - Page;
    case SB_PAGEDOWN: return Current + Page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return Count;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The message carries only 16 bits of the position.
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      if (GetScrollInfo(GetHandle(), Bar, &si)) return si.nTrackPos;
      return Pos;
    }
    default: return Current;
  }
}

void TSheetView::WMVScroll(TWMScroll& Message) {
  ScrollTo(Scroll(SB_VERT, Message.ScrollCode(), Message.Pos(), FTopRow, kRows, VisibleRows()), FLeftCol);
}

void TSheetView::WMHScroll(TWMScroll& Message) {
  ScrollTo(FTopRow, Scroll(SB_HORZ, Message.ScrollCode(), Message.Pos(), FLeftCol, kCols, VisibleCols()));
}

// Asks for arrow keys and characters to come to this control rather than serve to move around a
// dialog.
void TSheetView::WMGetDlgCode(TWMGetDlgCode& Message) { Message.SetResult(DLGC_WANTARROWS | DLGC_WANTCHARS); }

}  // namespace kelbox::demo
