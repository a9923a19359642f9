// The flat edit: the text widget lies three pixels inside the client area
// and the control paints the border round it itself, so the look follows
// the hover and focus state however the desktop style draws edits.
#include "platform/controls/FlatEdit.h"

#include <QWidget>

#include "platform/controls/FlatDraw.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/Paint.h"

namespace kelbox {

TKelFlatEdit::TKelFlatEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  FBorderStyle = bsNone;
  SetHeight(19);
}

void TKelFlatEdit::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  DrawBorder(nullptr);
}

bool TKelFlatEdit::IsActiveLook() { return !FFlat || FMouseInControl || FHasFocus; }

void TKelFlatEdit::NewAdjustHeight() { SetHeight(flat::TextHeight(FFont) + 6); }

void TKelFlatEdit::Loaded() {
  TCustomEdit::Loaded();
  NewAdjustHeight();
}

TRect TKelFlatEdit::WidgetRect() {
  TRect r = TCustomEdit::WidgetRect();
  return TRect{r.Left + BorderWidth, r.Top + BorderWidth, r.Right - BorderWidth, r.Bottom - BorderWidth};
}

void TKelFlatEdit::DrawBorder(HDC DC) {
  if (!DC && !HandleAllocated()) return;
  HDC dc = DC ? DC : GetWindowDC(FHandle);
  if (!dc) return;
  TRect r{0, 0, FWidth, FHeight};
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  HBRUSH window = GetSysColorBrush(COLOR_WINDOW);
  if (IsActiveLook()) {
    // A sunken outer edge, its light inner corner toned down to the face
    // colour, and a sunken inner edge on the right and bottom only.
    DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    const TRect left{r.Left, r.Top, r.Left + 1, r.Bottom - 1};
    const TRect top{r.Left, r.Top, r.Right - 1, r.Top + 1};
    FillRect(dc, &left, face);
    FillRect(dc, &top, face);
    DrawEdge(dc, &r, BDR_SUNKENINNER, BF_RIGHT | BF_BOTTOM);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    FrameRect(dc, &r, window);
  } else {
    FrameRect(dc, &r, face);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    FrameRect(dc, &r, face);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    FrameRect(dc, &r, window);
  }
  if (!DC) ReleaseDC(FHandle, dc);
}

void TKelFlatEdit::WMPaint(TWMPaint& Message) {
  if (!FHandle) return;
  if (Message.DC()) {
    TCustomEdit::WMPaint(Message);
    DrawBorder(Message.DC());
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  if (dc) {
    TRect r{0, 0, FWidth, FHeight};
    HBRUSH b = CreateSolidBrush(ColorToRGB(FColor));
    FillRect(dc, &r, b);
    DeleteObject(b);
    DrawBorder(dc);
  }
  EndPaint(FHandle, &ps);
}

void TKelFlatEdit::WMSetFocus(TWMSetFocus& Message) {
  FHasFocus = true;
  TCustomEdit::WMSetFocus(Message);
  DrawBorder(nullptr);
}

void TKelFlatEdit::WMKillFocus(TWMKillFocus& Message) {
  FHasFocus = false;
  TCustomEdit::WMKillFocus(Message);
  DrawBorder(nullptr);
}

void TKelFlatEdit::CMMouseEnter(TMessage& Message) {
  TCustomEdit::CMMouseEnter(Message);
  // A notice from a child (LParam) is no move of the pointer over us.
  if (Message.LParam != 0) return;
  FMouseInControl = true;
  DrawBorder(nullptr);
}

void TKelFlatEdit::CMMouseLeave(TMessage& Message) {
  TCustomEdit::CMMouseLeave(Message);
  if (Message.LParam != 0) return;
  // Only a flat edit tracks the hover; a non-flat one, sunken anyway, keeps
  // the mark until the pointer leaves it while flat.
  if (FFlat) FMouseInControl = false;
  DrawBorder(nullptr);
}

void TKelFlatEdit::CMEnabledChanged(TMessage& Message) {
  TCustomEdit::CMEnabledChanged(Message);
  SetColor(GetEnabled() ? clWindow : clBtnFace);
  if (HandleAllocated())
    RedrawWindow(FHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN | RDW_FRAME);
}

void TKelFlatEdit::CMFontChanged(TMessage& Message) {
  TCustomEdit::CMFontChanged(Message);
  if (!HasState(csLoading)) NewAdjustHeight();
}

void TKelFlatEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_PRINT) {
    WMPrint(Message);
    return;
  }
  if (Message.Msg == WM_PRINTCLIENT) {
    // The paint handler on the DC given, which is left as it was found.
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc) return;
    const int saved = SaveDC(dc);
    TMessage paint{WM_PAINT, Message.WParam, 0, 0};
    TWMPaint view(paint);
    WMPaint(view);
    RestoreDC(dc, saved);
    return;
  }
  TCustomEdit::Dispatch(Message);
}

void TKelFlatEdit::WMPrint(TMessage& Message) {
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  const LPARAM flags = Message.LParam;
  Message.Result = 1;
  if (!dc) return;
  if ((flags & PRF_CHECKVISIBLE) && !(HandleAllocated() && IsWindowVisible(FHandle))) return;
  if (flags & PRF_CLIENT) {
    // The background and border as a paint draws them, then the text
    // widget as Qt draws it.
    Perform(WM_PRINTCLIENT, Message.WParam, flags);
    if (FWidget) {
      const TRect r = WidgetRect();
      TBitmap shot;
      shot.SetImage(FWidget->grab().toImage());
      TCanvas canvas;
      canvas.SetHandle(dc);
      canvas.Draw(r.Left, r.Top, &shot);
      canvas.SetHandle(nullptr);
    }
  }
  if (flags & PRF_NONCLIENT) DrawBorder(dc);
}

}  // namespace kelbox
