// The flat edit: the window keeps a three-pixel non-client border that the
// control paints itself, so the look follows the hover and focus state
// however the desktop style draws edits; the text widget fills the client.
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
    return;
  }
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(FHandle, &ps);
  if (dc) {
    TRect r{};
    ::kelbox::GetClientRect(FHandle, &r);
    HBRUSH b = CreateSolidBrush(ColorToRGB(FColor));
    FillRect(dc, &r, b);
    DeleteObject(b);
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
  if (Message.Msg == WM_NCCALCSIZE) {
    // The border is ours: the client lies three pixels inside the window
    // on every side, whatever the styles say.
    if (TRect* r = reinterpret_cast<TRect*>(Message.LParam))
      *r = TRect{r->Left + BorderWidth, r->Top + BorderWidth, r->Right - BorderWidth, r->Bottom - BorderWidth};
    Message.Result = 0;
    return;
  }
  if (Message.Msg == WM_NCPAINT) {
    DrawBorder(nullptr);
    return;
  }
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
  const int saved = SaveDC(dc);
  if (flags & PRF_NONCLIENT) {
    const int border = SaveDC(dc);
    DrawBorder(dc);
    RestoreDC(dc, border);
  }
  // The client lies inside the border when that is printed too.
  if ((flags & PRF_NONCLIENT) && HandleAllocated()) {
    TPoint origin{0, 0};
    ::kelbox::ClientToScreen(FHandle, &origin);
    TRect window{};
    GetWindowRect(FHandle, &window);
    const int dx = origin.X - window.Left, dy = origin.Y - window.Top;
    TRect client{};
    ::kelbox::GetClientRect(FHandle, &client);
    IntersectClipRect(dc, dx, dy, dx + client.Width(), dy + client.Height());
    OffsetViewportOrgEx(dc, dx, dy, nullptr);
  }
  if (flags & PRF_CLIENT) {
    // The background as a paint draws it, then the text widget as Qt
    // draws it.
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
  RestoreDC(dc, saved);
}

}  // namespace kelbox
