// Qt input into messages: mouse buttons, double clicks, moves and the wheel
// with MK_ states and client coordinates; keys as VK_ codes with their key
// data, followed by WM_CHAR for their text; input-method text as WM_CHAR.
#include "platform/windows/Input.h"

#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <array>

#include "platform/windows/Metrics.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

namespace wnd {
void PostAction(std::function<void()> action);
void BeginSizeMove(HWND h, LRESULT Hit);
}

namespace {

std::array<uint8_t, 256> g_Keys{};  // bit 7 down, bit 0 toggled
TPoint g_CursorPos;

// A child window the user moves or sizes with the left button held on its
// border (or where its hit test answers the caption): the edge taken, the
// pointer and the window's bounds (in its parent's client coordinates)
// when it began.
struct TSizeMove {
  HWND Window = nullptr;
  LRESULT Hit = HTNOWHERE;
  TPoint Start;
  TRect Bounds;
} g_SizeMove;

// Follows the pointer: the edges taken move by its travel.
void TrackSizeMove() {
  const TSizeMove& t = g_SizeMove;
  const Integer dx = g_CursorPos.X - t.Start.X, dy = g_CursorPos.Y - t.Start.Y;
  TRect r = t.Bounds;
  if (t.Hit == HTCAPTION) {
    r = TRect{r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
  } else {
    if (t.Hit == HTLEFT || t.Hit == HTTOPLEFT || t.Hit == HTBOTTOMLEFT) r.Left = std::min(r.Left + dx, r.Right);
    if (t.Hit == HTRIGHT || t.Hit == HTTOPRIGHT || t.Hit == HTBOTTOMRIGHT) r.Right = std::max(r.Right + dx, r.Left);
    if (t.Hit == HTTOP || t.Hit == HTTOPLEFT || t.Hit == HTTOPRIGHT) r.Top = std::min(r.Top + dy, r.Bottom);
    if (t.Hit == HTBOTTOM || t.Hit == HTBOTTOMLEFT || t.Hit == HTBOTTOMRIGHT) r.Bottom = std::max(r.Bottom + dy, r.Top);
  }
  SetWindowPos(t.Window, nullptr, r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Set while the controls' statics are made: a function-local static, so it
// exists before anyone installs into it.
TKeyPreTranslate& PreTranslate() {
  static TKeyPreTranslate hook;
  return hook;
}

// A disabled window takes no input, and neither does any window inside it:
// the windows of a form a modal form has disabled stay out of reach.
bool TakesInput(HWND h) {
  for (; h; h = GetParent(h))
    if (!IsWindowEnabled(h)) return false;
  return true;
}

void SetKey(int vk, bool down) {
  if (vk <= 0 || vk > 255) return;
  uint8_t& k = g_Keys[static_cast<size_t>(vk)];
  if (down && !(k & 0x80)) k ^= 1;
  k = static_cast<uint8_t>((k & 1) | (down ? 0x80 : 0));
}

void SyncModifiers(Qt::KeyboardModifiers mods) {
  SetKey(VK_SHIFT, mods & Qt::ShiftModifier);
  SetKey(VK_CONTROL, mods & Qt::ControlModifier);
  SetKey(VK_MENU, mods & Qt::AltModifier);
}

void SyncButtons(Qt::MouseButtons b) {
  SetKey(VK_LBUTTON, b & Qt::LeftButton);
  SetKey(VK_RBUTTON, b & Qt::RightButton);
  SetKey(VK_MBUTTON, b & Qt::MiddleButton);
  SetKey(VK_XBUTTON1, b & Qt::XButton1);
  SetKey(VK_XBUTTON2, b & Qt::XButton2);
}

WORD MouseKeys(Qt::MouseButtons b, Qt::KeyboardModifiers mods) {
  WORD k = 0;
  if (b & Qt::LeftButton) k |= MK_LBUTTON;
  if (b & Qt::RightButton) k |= MK_RBUTTON;
  if (b & Qt::MiddleButton) k |= MK_MBUTTON;
  if (b & Qt::XButton1) k |= MK_XBUTTON1;
  if (b & Qt::XButton2) k |= MK_XBUTTON2;
  if (mods & Qt::ShiftModifier) k |= MK_SHIFT;
  if (mods & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

DWORD EventTime(const QInputEvent* e) {
  return e->timestamp() != 0 ? static_cast<DWORD>(e->timestamp()) : GetTickCount();
}

// Client button messages: down, up, double click for left, right, middle.
UINT ButtonMessage(Qt::MouseButton b, int kind, bool nonClient) {
  UINT base;
  switch (b) {
    case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
    case Qt::XButton1:
    case Qt::XButton2: base = WM_XBUTTONDOWN; break;
    default: return 0;
  }
  if (nonClient) {
    if (base == WM_XBUTTONDOWN) return 0;
    base = base - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
  }
  return base + static_cast<UINT>(kind);
}

void DeliverMouse(QMouseEvent* e) {
  QPoint g = e->globalPosition().toPoint();
  g_CursorPos = TPoint{g.x(), g.y()};
  SyncButtons(e->buttons());
  SyncModifiers(e->modifiers());
  wnd::SetMessageContext(EventTime(e), g_CursorPos);
}

bool HandleMouse(HWND h, QMouseEvent* e) {
  DeliverMouse(e);
  if (g_SizeMove.Window != nullptr) {
    // A move or size in progress takes the mouse until the button is let go.
    if (!IsWindow(g_SizeMove.Window)) {
      g_SizeMove = TSizeMove{};
    } else if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) {
      TrackSizeMove();
      if (!(e->buttons() & Qt::LeftButton)) g_SizeMove = TSizeMove{};
      return true;
    } else {
      return true;
    }
  }
  TPoint screen = g_CursorPos;
  HWND capture = GetCapture();
  HWND target = capture ? capture : h;
  if (!IsWindow(target)) return true;
  if (!capture && !TakesInput(target)) return true;

  // Qt tells a double click from two clicks (by the desktop's interval and
  // distance) and delivers it in place of the second press, as the
  // double-click message does.
  int kind = 0;  // 0 down, 1 up, 2 double click, -1 move
  switch (e->type()) {
    case QEvent::MouseButtonPress: kind = 0; break;
    case QEvent::MouseButtonRelease: kind = 1; break;
    case QEvent::MouseButtonDblClick: kind = 2; break;
    case QEvent::MouseMove: kind = -1; break;
    default: return true;
  }

  LRESULT hit = HTCLIENT;
  if (!capture) {
    hit = SendMessage(target, WM_NCHITTEST, 0, PointToLParam(screen.X, screen.Y));
    if (!IsWindow(target)) return true;
  }
  UINT clientMsg = kind < 0 ? WM_MOUSEMOVE : ButtonMessage(e->button(), kind, false);
  if (clientMsg == 0) return true;

  if (!capture) {
    SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(hit)), static_cast<WORD>(clientMsg)));
    if (!IsWindow(target)) return true;
  }
  WPARAM xbutton = 0;
  if (e->button() == Qt::XButton1) xbutton = 1;
  if (e->button() == Qt::XButton2) xbutton = 2;
  if (hit == HTCLIENT || capture) {
    TPoint p = screen;
    ScreenToClient(target, &p);
    WPARAM keys = MouseKeys(e->buttons(), e->modifiers());
    if (clientMsg >= WM_XBUTTONDOWN && clientMsg <= WM_XBUTTONDBLCLK) keys |= xbutton << 16;
    SendMessage(target, clientMsg, keys, PointToLParam(p.X, p.Y));
  } else if (hit != HTNOWHERE && hit != HTERROR && hit != HTTRANSPARENT) {
    UINT nc = kind < 0 ? WM_NCMOUSEMOVE : ButtonMessage(e->button(), kind, true);
    if (nc) SendMessage(target, nc, static_cast<WPARAM>(hit), PointToLParam(screen.X, screen.Y));
  }
  return true;
}

bool HandleWheel(HWND h, QWheelEvent* e) {
  QPoint g = e->globalPosition().toPoint();
  g_CursorPos = TPoint{g.x(), g.y()};
  SyncButtons(e->buttons());
  SyncModifiers(e->modifiers());
  wnd::SetMessageContext(EventTime(e), g_CursorPos);
  // The wheel scrolls the window under the pointer (the window whose
  // widget Qt gave the event), as desktops do, whichever has the keyboard;
  // a window holding the mouse has it. What a window leaves unhandled goes
  // on to its parent.
  HWND target = GetCapture();
  if (!target) target = h;
  if (!TakesInput(target)) return true;
  WORD keys = MouseKeys(e->buttons(), e->modifiers());
  LPARAM pos = PointToLParam(g.x(), g.y());
  QPoint d = e->angleDelta();
  if (d.y() != 0)
    SendMessage(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(d.y()))), pos);
  if (d.x() != 0 && IsWindow(target))
    SendMessage(target, WM_MOUSEHWHEEL, MAKEWPARAM(keys, static_cast<WORD>(static_cast<SHORT>(-d.x()))), pos);
  return true;
}

bool HandleKey(HWND h, QKeyEvent* e) {
  bool down = e->type() == QEvent::KeyPress;
  if (!down && e->isAutoRepeat()) return true;  // a held key repeats its key-down only
  bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
  WORD vk = VirtualKeyFromQtKey(e->key(), keypad);
  QString text = e->text();
  if (vk == 0 && !text.isEmpty()) vk = VK_PACKET;
  SyncModifiers(e->modifiers());
  SetKey(vk, down);
  wnd::SetMessageContext(EventTime(e), g_CursorPos);

  HWND target = GetFocus();
  if (!target) target = h;
  if (!TakesInput(target)) return true;
  // The focus moved by a key shows where it went (see SetFocus).
  const wnd::KeyScope keyScope;

  bool alt = (e->modifiers() & Qt::AltModifier) != 0;
  bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
  bool sys = (alt && !ctrl) || vk == VK_F10;
  DWORD data = static_cast<DWORD>(std::max(1, e->count())) & 0xFFFF;
  data |= (e->nativeScanCode() & 0xFF) << 16;
  if (IsExtendedKey(vk, keypad)) data |= KF_EXTENDED_BIT;
  if (alt) data |= KF_ALTDOWN_BIT;
  if (!down || e->isAutoRepeat()) data |= KF_REPEAT_BIT;
  if (!down) data |= KF_UP_BIT;
  LPARAM l = static_cast<LPARAM>(static_cast<int32_t>(data));

  if (vk != 0) {
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    if (down && PreTranslate()) {
      // A copy: the hook may replace itself while it runs.
      const TKeyPreTranslate hook = PreTranslate();
      if (hook(target, msg, vk, l)) return true;
      if (!IsWindow(target)) return true;
    }
    SendMessage(target, msg, vk, l);
  }
  if (!down || text.isEmpty() || vk == VK_DELETE) return true;
  if (ctrl && !alt) {
    // Ctrl with a letter types its control character (Ctrl+V is #22), as
    // the platform translates it, whatever text the Qt event carries.
    if (vk >= 'A' && vk <= 'Z') {
      text = QString(QChar(static_cast<char16_t>(vk - 'A' + 1)));
    } else if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint() && !c.isSpace(); })) {
      // Ctrl with a digit or a punctuation key is a command (Ctrl+1), not
      // typing: it reaches the handlers as its key-down only.
      return true;
    }
  }
  // The characters go to the window that had the key, before anything its
  // key-down handler posted, as the platform translates them ahead of it.
  for (QChar c : text) {
    if (!IsWindow(target)) break;
    SendMessage(target, sys ? WM_SYSCHAR : WM_CHAR, c.unicode(), l);
  }
  return true;
}

// Input-method text: one WM_CHAR per UTF-16 unit, each to the window that
// has the focus when it is delivered, and each after whatever the previous
// one posted — so a first character that opens an editor (and hands itself
// on by posting) is followed into that editor by the rest, in order.
void DeliverCommitted(HWND fallback, std::shared_ptr<std::u16string> text, size_t index) {
  if (index >= text->size()) return;
  HWND target = GetFocus();
  if (!target) target = fallback;
  if (IsWindow(target)) SendMessage(target, WM_CHAR, (*text)[index], 1);
  if (index + 1 < text->size())
    wnd::PostAction([fallback, text, index] { DeliverCommitted(fallback, text, index + 1); });
}

bool HandleInputMethod(HWND h, QInputMethodEvent* e) {
  QString commit = e->commitString();
  if (commit.isEmpty()) return true;
  auto text = std::make_shared<std::u16string>(commit.toStdU16String());
  DeliverCommitted(h, text, 0);
  return true;
}

}  // namespace

TKeyPreTranslate SetKeyPreTranslate(TKeyPreTranslate Hook) {
  TKeyPreTranslate old = std::move(PreTranslate());
  PreTranslate() = std::move(Hook);
  return old;
}

namespace wnd {

bool TranslateInput(HWND h, QWidget* receiver, QEvent* e) {
  (void)receiver;
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return HandleMouse(h, static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
      return HandleWheel(h, static_cast<QWheelEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return HandleKey(h, static_cast<QKeyEvent*>(e));
    case QEvent::InputMethod:
      return HandleInputMethod(h, static_cast<QInputMethodEvent*>(e));
    default:
      return false;
  }
}

}  // namespace wnd

WORD VirtualKeyFromQtKey(int k, bool keypad) {
  if (keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<WORD>(VK_NUMPAD0 + (k - Qt::Key_0));
    switch (k) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<WORD>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return static_cast<WORD>('0' + (k - Qt::Key_0));
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Shifted digits of the common layout name their digit key.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

bool IsExtendedKey(WORD vk, bool keypad) {
  switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_SNAPSHOT:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_APPS:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    case VK_RETURN:
      return keypad;
    default:
      return false;
  }
}

SHORT GetKeyState(int vkey) {
  if (vkey <= 0 || vkey > 255) return 0;
  uint8_t k = g_Keys[static_cast<size_t>(vkey)];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

SHORT GetAsyncKeyState(int vkey) {
  if (vkey <= 0 || vkey > 255) return 0;
  return (g_Keys[static_cast<size_t>(vkey)] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetCursorPos(TPoint* point) {
  if (!point) return 0;
  *point = g_CursorPos;
  return 1;
}

BOOL SetCursorPos(int x, int y) {
  g_CursorPos = TPoint{x, y};
  QCursor::setPos(x, y);
  return 1;
}

// The default handling of a left press on a child window's border or
// caption: the window follows the pointer until the button is let go.
void wnd::BeginSizeMove(HWND h, LRESULT Hit) {
  const HWND parent = GetParent(h);
  if (parent == nullptr || !(GetKeyState(VK_LBUTTON) & 0x8000)) return;
  TRect r;
  GetWindowRect(h, &r);
  TPoint corners[2] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
  MapWindowPoints(nullptr, parent, corners, 2);
  g_SizeMove = TSizeMove{h, Hit, g_CursorPos, TRect{corners[0].X, corners[0].Y, corners[1].X, corners[1].Y}};
}

}  // namespace kelbox
