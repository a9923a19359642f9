// Fixed system metrics, the tick count and the beep.
#include "platform/windows/Metrics.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyleHints>
#include <chrono>

namespace kelbox {

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN: {
      // This size stands when there is no primary screen. The full-screen metrics return the whole
      // screen too, with nothing taken off for a caption or task bar.
      QSize s(800, 600);
      if (QScreen* screen = QGuiApplication::primaryScreen()) s = screen->size();
      return (index == SM_CXSCREEN || index == SM_CXFULLSCREEN) ? s.width() : s.height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
      return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    case SM_SWAPBUTTON: return 0;
    // An index not listed gives 0, which a caller cannot tell from the real 0 of SM_SWAPBUTTON.
    default: return 0;
  }
}

DWORD GetTickCount() {
  using namespace std::chrono;
  // The steady clock does not jump when the system time is set. The cast keeps the low 32 bits, so
  // the count wraps after about 49.7 days; unsigned subtraction of two counts still gives the time
  // between them.
  return static_cast<DWORD>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

UINT GetDoubleClickTime() {
  int ms = QGuiApplication::styleHints()->mouseDoubleClickInterval();
  // An interval of zero or less would make double clicks impossible, so 500 ms is used instead.
  return ms > 0 ? static_cast<UINT>(ms) : 500;
}

BOOL MessageBeep(UINT type) {
  (void)type;
  QApplication::beep();
  return 1;
}

}  // namespace kelbox
