// The widgets that host a window: the frame (border, scroll bars) and the
// client area, which presents the backing image and takes the input.
#include <QFocusEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiInternal.h"
#include "platform/windows/Caret.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/WindowObject.h"

namespace kelbox::wnd {

extern int g_InputDepth;

namespace {

// Counts the event handlers of the layer's widgets that are running (the
// widget itself may be gone when one ends: a deferred deletion).
struct DepthGuard {
  DepthGuard() { ++g_InputDepth; }
  ~DepthGuard() { --g_InputDepth; }
};

QColor Sys(int index) {
  COLORREF c = GetSysColor(index);
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

TFrameWidget::TFrameWidget(HWND h, QWidget* parent) : QWidget(parent), FHandle(h) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

bool TFrameWidget::event(QEvent* e) {
  DepthGuard guard;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
      if (IsWindow(FHandle)) TranslateInput(FHandle, this, e);
      return true;
    case QEvent::Resize:
    case QEvent::Move: {
      // A top-level window moved or sized by the user.
      std::shared_ptr<Window> w = Find(FHandle);
      if (w && !w->Parent && isWindow()) {
        QRect g = geometry();
        TRect nb = Rect(g.left(), g.top(), g.left() + g.width(), g.top() + g.height());
        if (!(nb == w->Bounds)) SetWindowPos(FHandle, nullptr, nb.Left, nb.Top, nb.Width(), nb.Height(),
                                           SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return QWidget::event(e);
    }
    case QEvent::Close:
      if (IsWindow(FHandle)) {
        SendMessage(FHandle, WM_CLOSE, 0, 0);
        e->ignore();
        return true;
      }
      return QWidget::event(e);
    default:
      return QWidget::event(e);
  }
}

void TFrameWidget::paintEvent(QPaintEvent*) {
  std::shared_ptr<Window> w = Find(FHandle);
  if (!w) return;
  if (w->OwnNonClient) {
    // The window draws its own border: asked for it when it is out of
    // date, then shown as it drew it.
    if (w->NcDirty) {
      w->NcDirty = false;
      Dispatch(FHandle, WM_NCPAINT, 1, 0);
      w = Find(FHandle);
      if (!w || w->Dead || !w->OwnNonClient) return;
    }
    QPainter p(this);
    p.drawImage(0, 0, w->NonClient);
    return;
  }
  QPainter p(this);
  QRect r = rect();
  // The size box between two scroll bars.
  if (w->HBar.Shown && w->VBar.Shown) {
    const QRect& c = w->ClientInFrame;
    int cx = w->VBar.Bar ? w->VBar.Bar->width() : 0;
    bool left = (w->ExStyle & WS_EX_LEFTSCROLLBAR) != 0;
    QRect box(left ? c.left() - cx : c.right() + 1, c.bottom() + 1, cx, height() - c.bottom() - 1 - w->Border());
    p.fillRect(box, Sys(COLOR_BTNFACE));
  }
  int b = w->Border();
  if (b == 0) return;
  QRect o = r.adjusted(0, 0, -1, -1);
  if (w->Style & (WS_BORDER | WS_THICKFRAME)) {
    p.setPen(Sys(COLOR_WINDOWFRAME));
    p.drawRect(o);
    o.adjust(1, 1, -1, -1);
  }
  if (w->ExStyle & WS_EX_CLIENTEDGE) {
    // Sunken: shadow over dark shadow at the top and left, highlight over
    // light at the bottom and right.
    auto edge = [&](QRect rr, QColor tl, QColor br) {
      p.setPen(tl);
      p.drawLine(rr.topLeft(), rr.topRight());
      p.drawLine(rr.topLeft(), rr.bottomLeft());
      p.setPen(br);
      p.drawLine(rr.bottomLeft(), rr.bottomRight());
      p.drawLine(rr.topRight(), rr.bottomRight());
    };
    edge(o, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    edge(o.adjusted(1, 1, -1, -1), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
  }
}

TClientWidget::TClientWidget(HWND h, QWidget* parent) : QWidget(parent), FHandle(h) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(true);
  // The layer moves the focus itself (SetFocus); Qt does not on clicks.
  setFocusPolicy(Qt::NoFocus);
}

bool TClientWidget::event(QEvent* e) {
  DepthGuard guard;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
      if (IsWindow(FHandle)) TranslateInput(FHandle, this, e);
      e->accept();
      return true;
    case QEvent::ShortcutOverride:
      return QWidget::event(e);
    case QEvent::Enter:
    case QEvent::Leave:
      // The pointer came over or left the window (or went on to a child):
      // the control's enter and leave notifications, as hot looks and
      // hints rely on them.
      if (IsWindow(FHandle)) SendMessage(FHandle, e->type() == QEvent::Enter ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
      return true;
    case QEvent::FocusIn: {
      auto* fe = static_cast<QFocusEvent*>(e);
      if (fe->reason() != Qt::OtherFocusReason) FocusFromQt(FHandle);
      return true;
    }
    case QEvent::FocusOut:
      return true;
    default:
      return QWidget::event(e);
  }
}

void TClientWidget::paintEvent(QPaintEvent* e) {
  std::shared_ptr<Window> w = Find(FHandle);
  if (!w) return;
  // The image is only read here, so a DC's painter on it stays begun: a
  // cell repainted on its own then does not begin a painter anew each time
  // its window shows it. (The raster engine writes to the image's pixels as
  // it draws, keeping nothing back.)
  // Drawing through a DC still held since it was last shown goes out at
  // the next turn: a widget cannot ask for more while it paints.
  ShowDrawnLater(*w);
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  const QRegion& region = e->region();
  for (const QRect& r : region) p.drawImage(r, w->Image, r);
  // Mostly what is shown is just what was asked for: nothing is left.
  if (region.rectCount() == 1 && region.boundingRect().contains(w->ToShow.boundingRect())) w->ToShow = QRegion();
  else w->ToShow -= region;
  QRect caret;
  if (CaretRectFor(FHandle, &caret)) {
    p.setCompositionMode(QPainter::CompositionMode_Difference);
    p.fillRect(caret, Qt::white);
  }
}

QVariant TClientWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
      TPoint pos;
      if (GetCaretPos(&pos)) return QRect(pos.X, pos.Y, 1, 16);
      return QRect(0, 0, 1, 16);
    }
    default: return QWidget::inputMethodQuery(query);
  }
}

}  // namespace kelbox::wnd
