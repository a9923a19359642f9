// The plain hint window.
#include "platform/controls/HintWindow.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {

// The static is made on first use, so a class can be set at any time, even while other globals are
// being set up.
THintWindowClass& HintClass() {
  static THintWindowClass make = [](TComponent* AOwner) { return new THintWindow(AOwner); };
  return make;
}

// CalcHintRect and Paint must share these flags, or the text would wrap differently from how it
// was measured. DT_NOPREFIX shows an ampersand as it is.
constexpr UINT kHintText = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX;

}  // namespace

void SetHintWindowClass(THintWindowClass Value) {
  // An empty function brings the plain window back, so the stored class can always be called.
  if (Value) HintClass() = std::move(Value);
  else HintClass() = [](TComponent* AOwner) { return new THintWindow(AOwner); };
}

const THintWindowClass& GetHintWindowClass() { return HintClass(); }

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetColor(clInfoBk);
  GetCanvas()->GetFont()->Assign(*GetFont());
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // WS_POPUP and WS_CHILD exclude each other, so the child style has to go.
  Params.Style = (Params.Style | WS_POPUP | WS_BORDER) & ~static_cast<DWORD>(WS_CHILD);
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WndParent = nullptr;
}

void THintWindow::CreateWnd() {
  TCustomControl::CreateWnd();
  // No frame of the desktop's, no task-bar entry, never the focus.
  if (QWidget* w = GetWindowWidget(FHandle)) {
    QWidget* top = w->window();
    // Qt hides a widget whose window flags change; ActivateHint shows it afterwards.
    top->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    top->setAttribute(Qt::WA_ShowWithoutActivating);
  }
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint) {
  // Measured off the window, which may have no size yet.
  TBitmap measure;
  measure.SetSize(1, 1);
  TCanvas* c = measure.GetCanvas();
  c->GetFont()->Assign(*GetFont());
  // The height starts at 0 because DT_CALCRECT works it out from the wrapped lines, and narrows
  // the width for a short text.
  TRect r = Rect(0, 0, MaxWidth, 0);
  // Text of 100 x 13 gives a window of 106 x 17: Paint's insets take 4 and 2, the border 2 each
  // way.
  DrawText(c->GetHandle(), AHint, &r, kHintText | DT_CALCRECT);
  // The text's margins and the border.
  return Rect(0, 0, r.Right + 6, r.Bottom + 4);
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  SetCaption(AHint);
  SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  SetWindowPos(GetHandle(), HWND_TOPMOST(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), SWP_NOACTIVATE);
  // Both calls carry their no-activate flag, since either could otherwise take the focus from the
  // control being used.
  ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
  Invalidate();
}

void THintWindow::CancelHint() {
  // A hint that was never shown has no window to hide.
  if (HandleAllocated()) ShowWindow(FHandle, SW_HIDE);
}

void THintWindow::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(r);
  c->GetFont()->Assign(*GetFont());
  c->GetBrush()->SetStyle(bsClear);
  TRect text = Rect(r.Left + 2, r.Top + 1, r.Right - 2, r.Bottom - 1);
  DrawText(c->GetHandle(), GetCaption(), &text, kHintText);
}

Integer THintWindow::CursorMarginBelowHotSpot() {
  QCursor cur = CursorOf(::kelbox::GetCursor());
  QPixmap pm = cur.pixmap();
  if (pm.isNull()) return GetSystemMetrics(SM_CYCURSOR);
  const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  // Rows are searched from the bottom up for the first pixel that is not fully transparent. With
  // that pixel in row 20 and the hot spot in row 4 the result is 17.
  for (int y = img.height(); y-- > 0;)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) != 0) return y + 1 - cur.hotSpot().y();
  // Reached when the image has no visible pixel at all.
  return GetSystemMetrics(SM_CYCURSOR);
}

}  // namespace kelbox
