// Message numbers, the codes carried in message parameters, the message
// record TMessage and the typed views the message handlers read it through.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/windows/WinTypes.h"

namespace kelbox {

// ---- window messages --------------------------------------------------------
enum : UINT {
  // The enumerators convert to UINT without a cast, so they compare with TMessage::Msg and serve
  // as case labels directly.
  WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003, WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008, WM_ENABLE = 0x000A,
  WM_SETREDRAW = 0x000B, WM_SETTEXT = 0x000C, WM_GETTEXT = 0x000D, WM_GETTEXTLENGTH = 0x000E,
  WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
  WM_SYSCOLORCHANGE = 0x0015, WM_SHOWWINDOW = 0x0018, WM_SETTINGCHANGE = 0x001A,
  WM_ACTIVATEAPP = 0x001C, WM_CANCELMODE = 0x001F, WM_SETCURSOR = 0x0020,
  WM_MOUSEACTIVATE = 0x0021, WM_GETMINMAXINFO = 0x0024, WM_NEXTDLGCTL = 0x0028,
  WM_DRAWITEM = 0x002B, WM_MEASUREITEM = 0x002C, WM_SETFONT = 0x0030, WM_GETFONT = 0x0031,
  WM_WINDOWPOSCHANGING = 0x0046, WM_WINDOWPOSCHANGED = 0x0047, WM_NOTIFY = 0x004E,
  WM_HELP = 0x0053, WM_CONTEXTMENU = 0x007B, WM_GETICON = 0x007F, WM_SETICON = 0x0080,
  WM_NCCREATE = 0x0081, WM_NCDESTROY = 0x0082, WM_NCCALCSIZE = 0x0083, WM_NCHITTEST = 0x0084,
  WM_NCPAINT = 0x0085, WM_NCACTIVATE = 0x0086, WM_GETDLGCODE = 0x0087,
  WM_NCMOUSEMOVE = 0x00A0, WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2,
  WM_NCLBUTTONDBLCLK = 0x00A3, WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5,
  WM_NCRBUTTONDBLCLK = 0x00A6, WM_NCMBUTTONDOWN = 0x00A7, WM_NCMBUTTONUP = 0x00A8,
  WM_NCMBUTTONDBLCLK = 0x00A9,
  // WM_KEYFIRST and WM_KEYLAST only bound the range 0x0100..0x0109, for calls such as PeekMessage.
  // They share their values with WM_KEYDOWN and WM_UNICHAR, so one switch cannot have a case for
  // both names of a pair.
  WM_KEYFIRST = 0x0100, WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102,
  WM_DEADCHAR = 0x0103, WM_SYSKEYDOWN = 0x0104, WM_SYSKEYUP = 0x0105, WM_SYSCHAR = 0x0106,
  WM_SYSDEADCHAR = 0x0107, WM_UNICHAR = 0x0109, WM_KEYLAST = 0x0109,
  WM_IME_STARTCOMPOSITION = 0x010D, WM_IME_ENDCOMPOSITION = 0x010E, WM_IME_COMPOSITION = 0x010F,
  WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111, WM_SYSCOMMAND = 0x0112, WM_TIMER = 0x0113,
  WM_HSCROLL = 0x0114, WM_VSCROLL = 0x0115, WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117,
  WM_MENUSELECT = 0x011F, WM_ENTERIDLE = 0x0121,
  WM_CTLCOLORMSGBOX = 0x0132, WM_CTLCOLOREDIT = 0x0133, WM_CTLCOLORLISTBOX = 0x0134,
  WM_CTLCOLORBTN = 0x0135, WM_CTLCOLORDLG = 0x0136, WM_CTLCOLORSCROLLBAR = 0x0137,
  WM_CTLCOLORSTATIC = 0x0138,
  // The range 0x0200..0x020E holds the client-area moves, buttons and wheels. The WM_NC mouse
  // messages (0x00A0 on), WM_MOUSEHOVER and WM_MOUSELEAVE lie outside it and need a range of their
  // own.
  WM_MOUSEFIRST = 0x0200, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A, WM_XBUTTONDOWN = 0x020B,
  WM_XBUTTONUP = 0x020C, WM_XBUTTONDBLCLK = 0x020D, WM_MOUSEHWHEEL = 0x020E, WM_MOUSELAST = 0x020E,
  WM_PARENTNOTIFY = 0x0210, WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212,
  WM_SIZING = 0x0214, WM_CAPTURECHANGED = 0x0215, WM_MOVING = 0x0216,
  WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232,
  WM_IME_SETCONTEXT = 0x0281, WM_IME_NOTIFY = 0x0282, WM_IME_CHAR = 0x0286,
  WM_MOUSEHOVER = 0x02A1, WM_MOUSELEAVE = 0x02A3,
  WM_CUT = 0x0300, WM_COPY = 0x0301, WM_PASTE = 0x0302, WM_CLEAR = 0x0303, WM_UNDO = 0x0304,
  WM_PRINT = 0x0317, WM_PRINTCLIENT = 0x0318,
  // Numbers counted up from WM_APP must stay below CM_BASE: WM_APP + 0x3000 is already 0xB000, the
  // number of CM_ACTIVATE.
  WM_USER = 0x0400, WM_APP = 0x8000,
};

// Messages of the component framework, between controls and to themselves.
enum : UINT {
  // The block runs up to CN_BASE at 0xBC00, which leaves room for offsets 0 to 0xBFF.
  CM_BASE = 0xB000,
  CM_ACTIVATE = CM_BASE + 0, CM_DEACTIVATE = CM_BASE + 1, CM_GOTFOCUS = CM_BASE + 2,
  CM_LOSTFOCUS = CM_BASE + 3, CM_CANCELMODE = CM_BASE + 4, CM_DIALOGKEY = CM_BASE + 5,
  CM_DIALOGCHAR = CM_BASE + 6, CM_FOCUSCHANGED = CM_BASE + 7, CM_PARENTFONTCHANGED = CM_BASE + 8,
  CM_PARENTCOLORCHANGED = CM_BASE + 9, CM_HITTEST = CM_BASE + 10, CM_VISIBLECHANGED = CM_BASE + 11,
  CM_ENABLEDCHANGED = CM_BASE + 12, CM_COLORCHANGED = CM_BASE + 13, CM_FONTCHANGED = CM_BASE + 14,
  CM_CURSORCHANGED = CM_BASE + 15, CM_CTL3DCHANGED = CM_BASE + 16,
  CM_PARENTCTL3DCHANGED = CM_BASE + 17, CM_TEXTCHANGED = CM_BASE + 18,
  CM_MOUSEENTER = CM_BASE + 19, CM_MOUSELEAVE = CM_BASE + 20, CM_MENUCHANGED = CM_BASE + 21,
  CM_APPKEYDOWN = CM_BASE + 22, CM_APPSYSCOMMAND = CM_BASE + 23, CM_BUTTONPRESSED = CM_BASE + 24,
  CM_SHOWINGCHANGED = CM_BASE + 25, CM_ENTER = CM_BASE + 26, CM_EXIT = CM_BASE + 27,
  CM_DESIGNHITTEST = CM_BASE + 28, CM_ICONCHANGED = CM_BASE + 29, CM_WANTSPECIALKEY = CM_BASE + 30,
  CM_INVOKEHELP = CM_BASE + 31, CM_WINDOWHOOK = CM_BASE + 32, CM_RELEASE = CM_BASE + 33,
  CM_SHOWHINTCHANGED = CM_BASE + 34, CM_PARENTSHOWHINTCHANGED = CM_BASE + 35,
  CM_SYSCOLORCHANGE = CM_BASE + 36, CM_WININICHANGE = CM_BASE + 37, CM_FONTCHANGE = CM_BASE + 38,
  CM_TIMECHANGE = CM_BASE + 39, CM_TABSTOPCHANGED = CM_BASE + 40, CM_UIACTIVATE = CM_BASE + 41,
  CM_UIDEACTIVATE = CM_BASE + 42, CM_DOCWINDOWACTIVATE = CM_BASE + 43,
  CM_CONTROLLISTCHANGE = CM_BASE + 44, CM_GETDATALINK = CM_BASE + 45, CM_CHILDKEY = CM_BASE + 46,
  CM_DRAG = CM_BASE + 47, CM_HINTSHOW = CM_BASE + 48, CM_DIALOGHANDLE = CM_BASE + 49,
  CM_ISTOOLCONTROL = CM_BASE + 50, CM_RECREATEWND = CM_BASE + 51, CM_INVALIDATE = CM_BASE + 52,
  CM_SYSFONTCHANGED = CM_BASE + 53, CM_CONTROLCHANGE = CM_BASE + 54, CM_CHANGED = CM_BASE + 55,
  // The offsets have gaps, and 60 and 61 are taken by the enum that follows. The compiler accepts
  // equal values, so a new message has to be checked against both lists.
  CM_BORDERCHANGED = CM_BASE + 59, CM_MOUSEWHEEL = CM_BASE + 67,
};

// A control's reading order changed, or its parent's.
enum : UINT { CM_BIDIMODECHANGED = CM_BASE + 60, CM_PARENTBIDIMODECHANGED = CM_BASE + 61 };

// Notifications a parent reflects back to the control that sent them.
enum : UINT {
  // A reflected number is the original plus this base: WM_COMMAND 0x0111 becomes 0xBD11, and
  // subtracting the base gives the original back. Only originals below WM_USER fit, since 0xBC00 +
  // 0x0400 is 0xC000, where the numbers of RegisterWindowMessage begin.
  CN_BASE = 0xBC00,
  // CN_CHARTOITEM adds a plain number because the window messages above have no name for it.
  CN_CHARTOITEM = CN_BASE + 0x002F, CN_COMMAND = CN_BASE + WM_COMMAND,
  CN_CTLCOLOREDIT = CN_BASE + WM_CTLCOLOREDIT, CN_CTLCOLORLISTBOX = CN_BASE + WM_CTLCOLORLISTBOX,
  CN_CTLCOLORSTATIC = CN_BASE + WM_CTLCOLORSTATIC, CN_DRAWITEM = CN_BASE + WM_DRAWITEM,
  CN_HSCROLL = CN_BASE + WM_HSCROLL, CN_VSCROLL = CN_BASE + WM_VSCROLL,
  CN_KEYDOWN = CN_BASE + WM_KEYDOWN, CN_KEYUP = CN_BASE + WM_KEYUP, CN_CHAR = CN_BASE + WM_CHAR,
  CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN, CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
  CN_MEASUREITEM = CN_BASE + WM_MEASUREITEM, CN_NOTIFY = CN_BASE + WM_NOTIFY,
};

// Edit control messages.
enum : UINT {
  // The control messages fill gaps in the window message numbers: edit 0x00B0..0x00D7, combo box
  // 0x0140..0x0160, list box 0x0180..0x01A9. One switch on Msg can therefore handle them beside
  // the WM_ cases.
  EM_GETSEL = 0x00B0, EM_SETSEL = 0x00B1, EM_GETRECT = 0x00B2, EM_SETRECT = 0x00B3,
  EM_SETRECTNP = 0x00B4, EM_SCROLL = 0x00B5, EM_LINESCROLL = 0x00B6, EM_SCROLLCARET = 0x00B7,
  EM_GETMODIFY = 0x00B8, EM_SETMODIFY = 0x00B9, EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB,
  EM_LINELENGTH = 0x00C1, EM_REPLACESEL = 0x00C2, EM_GETLINE = 0x00C4, EM_LIMITTEXT = 0x00C5,
  EM_CANUNDO = 0x00C6, EM_UNDO = 0x00C7, EM_LINEFROMCHAR = 0x00C9, EM_EMPTYUNDOBUFFER = 0x00CD,
  EM_GETFIRSTVISIBLELINE = 0x00CE, EM_SETREADONLY = 0x00CF, EM_SETMARGINS = 0x00D3,
  EM_GETMARGINS = 0x00D4, EM_GETLIMITTEXT = 0x00D5, EM_POSFROMCHAR = 0x00D6,
  EM_CHARFROMPOS = 0x00D7,
};
// List box messages.
enum : UINT {
  LB_ADDSTRING = 0x0180, LB_INSERTSTRING = 0x0181, LB_DELETESTRING = 0x0182,
  LB_RESETCONTENT = 0x0184, LB_SETSEL = 0x0185, LB_SETCURSEL = 0x0186, LB_GETSEL = 0x0187,
  LB_GETCURSEL = 0x0188, LB_GETTEXT = 0x0189, LB_GETTEXTLEN = 0x018A, LB_GETCOUNT = 0x018B,
  LB_SELECTSTRING = 0x018C, LB_GETTOPINDEX = 0x018E, LB_FINDSTRING = 0x018F,
  LB_SETTOPINDEX = 0x0197, LB_GETITEMRECT = 0x0198, LB_SETITEMHEIGHT = 0x01A0,
  LB_GETITEMHEIGHT = 0x01A1, LB_FINDSTRINGEXACT = 0x01A2, LB_ITEMFROMPOINT = 0x01A9,
};
// Negative because 0 is a good answer, the index of the first item. Keep the result in a signed
// type when testing for it.
constexpr LRESULT LB_ERR = -1;
// Combo box messages.
enum : UINT {
  CB_GETEDITSEL = 0x0140, CB_LIMITTEXT = 0x0141, CB_SETEDITSEL = 0x0142, CB_ADDSTRING = 0x0143,
  CB_DELETESTRING = 0x0144, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
  CB_GETLBTEXTLEN = 0x0149, CB_INSERTSTRING = 0x014A, CB_RESETCONTENT = 0x014B,
  CB_FINDSTRING = 0x014C, CB_SELECTSTRING = 0x014D, CB_SETCURSEL = 0x014E,
  CB_SHOWDROPDOWN = 0x014F, CB_SETITEMHEIGHT = 0x0153, CB_GETITEMHEIGHT = 0x0154,
  CB_GETDROPPEDSTATE = 0x0157, CB_FINDSTRINGEXACT = 0x0158, CB_SETDROPPEDWIDTH = 0x0160,
};
constexpr LRESULT CB_ERR = -1;

// ---- codes carried in parameters --------------------------------------------

// Scroll request codes (WM_HSCROLL / WM_VSCROLL low word).
enum : WORD {
  // The vertical and horizontal names share values (SB_LINEUP and SB_LINELEFT are both 0), so one
  // handler can serve both directions, but a switch may name only one of each pair.
  SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2, SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4, SB_THUMBTRACK = 5, SB_TOP = 6,
  SB_LEFT = 6, SB_BOTTOM = 7, SB_RIGHT = 7, SB_ENDSCROLL = 8,
};
// Key and button states of mouse messages.
enum : WORD {
  // These are bits that arrive combined: the left button held with Ctrl gives 0x0009. Test them
  // with &, not with ==.
  MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002, MK_SHIFT = 0x0004, MK_CONTROL = 0x0008,
  MK_MBUTTON = 0x0010, MK_XBUTTON1 = 0x0020, MK_XBUTTON2 = 0x0040,
};
// One notch of the wheel. A delta of -240 divided by this gives -2 notches, while integer division
// turns anything smaller than a notch into 0, so a handler that wants such turns has to add them
// up.
constexpr int WHEEL_DELTA = 120;
// Hit-test codes (WM_NCHITTEST result).
enum : LRESULT {
  // The two negative codes are why the type is signed; a code carried in a 16-bit half must be
  // widened as signed to match them again.
  HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCLIENT = 1, HTCAPTION = 2, HTSYSMENU = 3,
  HTGROWBOX = 4, HTSIZE = 4, HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7, HTMINBUTTON = 8,
  HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13, HTTOPRIGHT = 14,
  HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18, HTCLOSE = 20, HTHELP = 21,
};
// WM_SIZE types.
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// WM_GETDLGCODE answers.
enum : LRESULT {
  // An answer is a set of bits: arrows and characters together are 0x0081. DLGC_WANTALLKEYS and
  // DLGC_WANTMESSAGE are the same bit, so a receiver cannot tell them apart.
  DLGC_WANTARROWS = 0x0001, DLGC_WANTTAB = 0x0002, DLGC_WANTALLKEYS = 0x0004,
  DLGC_WANTMESSAGE = 0x0004, DLGC_HASSETSEL = 0x0008, DLGC_DEFPUSHBUTTON = 0x0010,
  DLGC_UNDEFPUSHBUTTON = 0x0020, DLGC_RADIOBUTTON = 0x0040, DLGC_WANTCHARS = 0x0080,
  DLGC_STATIC = 0x0100, DLGC_BUTTON = 0x2000,
};
// WM_ACTIVATE states and WM_MOUSEACTIVATE answers.
enum : WORD { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// None of the answers is 0, so a Result still at its initial 0 can be told from an answer. The
// ANDEAT forms also discard the click.
enum : LRESULT { MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4 };

// ---- the message record -------------------------------------------------------

struct KELBOX_API TMessage {
  // The record carries the parameters in and the answer out. Result starts at 0, so a message that
  // no handler answers returns 0 unless the sender set something else.
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  // Splits the low 32 bits: a WParam of 0x00780008 gives 0x0008 here and 0x0078 from WParamHi.
  WORD WParamLo() const { return LOWORD(WParam); }
  WORD WParamHi() const { return HIWORD(WParam); }
  // The halves come out unsigned; the views cast them to SHORT where a value may be negative.
  WORD LParamLo() const { return LOWORD(static_cast<uintptr_t>(LParam)); }
  WORD LParamHi() const { return HIWORD(static_cast<uintptr_t>(LParam)); }
};

// A message as the queue holds it.
struct KELBOX_API MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  // Compare two times by unsigned subtraction, which stays right across the wrap at 2^32: 5 -
  // 0xFFFFFFFB is 10.
  DWORD time = 0;
  TPoint pt;
};

// The typed views read and write the fields of one TMessage; they hold a
// reference, so a handler that sets a field (a key to 0, a result) changes
// the message its caller sees.
class KELBOX_API TWMView {
 public:
  // The record must outlive the view. The non-const reference keeps a temporary from being passed.
  explicit TWMView(TMessage& m) : FM(m) {}
  UINT Msg() const { return FM.Msg; }
  LRESULT Result() const { return FM.Result; }
  void SetResult(LRESULT r) { FM.Result = r; }
  TMessage& Message() { return FM; }

 protected:
  // Copies of a view refer to the same record, and the reference member means a view cannot be
  // assigned to another.
  TMessage& FM;
};

// Mouse buttons and moves: client coordinates, MK_ key states.
class KELBOX_API TWMMouse : public TWMView {
 public:
  using TWMView::TWMView;
  WORD Keys() const { return FM.WParamLo(); }
  // The cast restores the sign: with the mouse captured and 10 pixels left of the client area the
  // half is 0xFFF6, which must read as -10 and not 65526.
  SHORT XPos() const { return static_cast<SHORT>(FM.LParamLo()); }
  SHORT YPos() const { return static_cast<SHORT>(FM.LParamHi()); }
  TPoint Pos() const { return TPoint{XPos(), YPos()}; }
};
using TWMLButtonDown = TWMMouse;
using TWMLButtonUp = TWMMouse;
using TWMLButtonDblClk = TWMMouse;
using TWMRButtonDown = TWMMouse;
using TWMRButtonUp = TWMMouse;
using TWMMouseMove = TWMMouse;

// The wheel: screen coordinates, signed delta in multiples of WHEEL_DELTA.
class KELBOX_API TWMMouseWheel : public TWMView {
 public:
  using TWMView::TWMView;
  WORD Keys() const { return FM.WParamLo(); }
  // A turn towards the user arrives as 0xFF88, which the cast makes -120.
  SHORT WheelDelta() const { return static_cast<SHORT>(FM.WParamHi()); }
  // Being on the screen, the position must be converted before it is compared with the client
  // coordinates of TWMMouse.
  SHORT XPos() const { return static_cast<SHORT>(FM.LParamLo()); }
  SHORT YPos() const { return static_cast<SHORT>(FM.LParamHi()); }
};

// Keys and characters: the virtual key or the UTF-16 unit, and the key
// data (repeat count, scan code, extended, context and transition bits).
class KELBOX_API TWMKey : public TWMView {
 public:
  using TWMView::TWMView;
  Word CharCode() const { return FM.WParamLo(); }
  // Replaces the whole WParam, not just the half that CharCode reads. Setting 0 is how a handler
  // marks the key as used up.
  void SetCharCode(Word c) { FM.WParam = c; }
  // The transition bit is the sign bit, so the value is negative for a released key; test single
  // bits with a mask.
  int32_t KeyData() const { return static_cast<int32_t>(FM.LParam); }
};
using TWMChar = TWMKey;
using TWMKeyDown = TWMKey;
using TWMKeyUp = TWMKey;
using TWMSysKeyDown = TWMKey;

class KELBOX_API TWMScroll : public TWMView {
 public:
  using TWMView::TWMView;
  SHORT ScrollCode() const { return static_cast<SHORT>(FM.WParamLo()); }
  // Only 16 bits travel in the message, so the range is -32768..32767. The position has a meaning
  // with SB_THUMBPOSITION and SB_THUMBTRACK.
  SHORT Pos() const { return static_cast<SHORT>(FM.WParamHi()); }
  // Null when the message comes from the window's own scroll bar and not from a scroll bar
  // control.
  HWND ScrollBar() const { return reinterpret_cast<HWND>(FM.LParam); }
};
using TWMHScroll = TWMScroll;
using TWMVScroll = TWMScroll;

class KELBOX_API TWMSize : public TWMView {
 public:
  using TWMView::TWMView;
  WPARAM SizeType() const { return FM.WParam; }
  // Sizes stay unsigned, unlike the coordinates of TWMMove, so a width reaches up to 65535.
  WORD Width() const { return FM.LParamLo(); }
  WORD Height() const { return FM.LParamHi(); }
};

class KELBOX_API TWMMove : public TWMView {
 public:
  using TWMView::TWMView;
  // Signed, as a window may lie partly left of or above its origin: 0xFFF8 is -8.
  SHORT XPos() const { return static_cast<SHORT>(FM.LParamLo()); }
  SHORT YPos() const { return static_cast<SHORT>(FM.LParamHi()); }
};

class KELBOX_API TWMTimer : public TWMView {
 public:
  using TWMView::TWMView;
  // Takes the whole WParam, since an ID may be as wide as a pointer.
  UINT_PTR TimerID() const { return FM.WParam; }
};

// WM_SETFOCUS: the window that lost the focus; WM_KILLFOCUS: the one that
// receives it (either may be null).
class KELBOX_API TWMFocus : public TWMView {
 public:
  using TWMView::TWMView;
  HWND FocusedWnd() const { return reinterpret_cast<HWND>(FM.WParam); }
};
using TWMSetFocus = TWMFocus;
using TWMKillFocus = TWMFocus;

// WM_NCHITTEST: screen coordinates; the answer is an HT code in Result.
class KELBOX_API TWMNCHitTest : public TWMView {
 public:
  using TWMView::TWMView;
  SHORT XPos() const { return static_cast<SHORT>(FM.LParamLo()); }
  SHORT YPos() const { return static_cast<SHORT>(FM.LParamHi()); }
  TPoint Pos() const { return TPoint{XPos(), YPos()}; }
};

class KELBOX_API TWMSetCursor : public TWMView {
 public:
  using TWMView::TWMView;
  HWND CursorWnd() const { return reinterpret_cast<HWND>(FM.WParam); }
  // Signed so that the result compares with the HT codes: 0xFFFE reads as -2, HTERROR.
  SHORT HitTest() const { return static_cast<SHORT>(FM.LParamLo()); }
  WORD MouseMsg() const { return FM.LParamHi(); }
};

class KELBOX_API TWMCommand : public TWMView {
 public:
  using TWMView::TWMView;
  WORD ItemID() const { return FM.WParamLo(); }
  WORD NotifyCode() const { return FM.WParamHi(); }
  // Null for a command from a menu or an accelerator, where ItemID alone tells what was chosen.
  HWND Ctl() const { return reinterpret_cast<HWND>(FM.LParam); }
};

// WM_PAINT and WM_ERASEBKGND: a DC the sender prepared, or none.
class KELBOX_API TWMPaint : public TWMView {
 public:
  using TWMView::TWMView;
  // DeliverPaint sends WM_PAINT with 0, so the handler gets its DC from BeginPaint, which in turn
  // sends WM_ERASEBKGND with that DC here.
  HDC DC() const { return reinterpret_cast<HDC>(FM.WParam); }
};
using TWMEraseBkgnd = TWMPaint;

// The positions a WM_WINDOWPOSCHANGED carries (LParam points at it).
struct KELBOX_API WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  // Which of these count depends on flags: with SWP_NOSIZE, for example, cx and cy are not to be
  // used.
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  UINT flags = 0;
};
class KELBOX_API TWMWindowPosMsg : public TWMView {
 public:
  using TWMView::TWMView;
  // Points at the sender's record, so a handler copies what it needs after the message returns.
  const WINDOWPOS* WindowPos() const { return reinterpret_cast<const WINDOWPOS*>(FM.LParam); }
};
using TWMWindowPosChanged = TWMWindowPosMsg;

using TWMCancelMode = TWMView;
using TWMGetDlgCode = TWMView;

}  // namespace kelbox
