// Window timers on Qt timers.
#include "platform/windows/Timers.h"

#include <QObject>
#include <QTimerEvent>
#include <map>

#include "platform/windows/GuiThread.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

namespace {

// Maps window timers onto Qt timers of one shared host object, in a table keyed by Qt's timer id.
// SetTimer and KillTimer search that table by window and id, while a Qt tick looks its entry up
// directly and turns it into WM_TIMER. Each entry is erased along with its Qt timer.
struct TimerEntry {
  HWND Window = nullptr;
  UINT_PTR Id = 0;
  TIMERPROC Proc = nullptr;
};

class TTimerHost : public QObject {
 public:
  std::map<int, TimerEntry> ByQtId;

  int Find(HWND h, UINT_PTR id) const {
    for (auto& [q, t] : ByQtId)
      if (t.Window == h && t.Id == id) return q;
    return 0;
  }

 protected:
  void timerEvent(QTimerEvent* e) override {
    auto it = ByQtId.find(e->timerId());
    if (it == ByQtId.end()) {
      killTimer(e->timerId());
      return;
    }
    // A copy, because the handler called below may kill or restart this very timer and so erase
    // the entry.
    TimerEntry t = it->second;
    if (t.Window && !IsWindow(t.Window)) {
      killTimer(e->timerId());
      ByQtId.erase(it);
      return;
    }
    MSG m;
    m.hwnd = t.Window;
    m.message = WM_TIMER;
    m.wParam = t.Id;
    m.lParam = reinterpret_cast<LPARAM>(t.Proc);
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    // A window's timer carries its Proc in lParam through DispatchMessage; only a timer without a
    // window has it called from here.
    if (t.Window) DispatchMessage(&m);
    else if (t.Proc) t.Proc(nullptr, WM_TIMER, t.Id, m.time);
  }
};

TTimerHost* Host() {
  static TTimerHost* host = new TTimerHost();  // lives as long as the process
  return host;
}

UINT_PTR g_NextThreadTimer = 0x7FFF0000;

}  // namespace

namespace wnd {

void ForgetTimers(HWND h) {
  TTimerHost* host = Host();
  for (auto it = host->ByQtId.begin(); it != host->ByQtId.end();) {
    if (it->second.Window == h) {
      host->killTimer(it->first);
      it = host->ByQtId.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace wnd

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (!wnd::GuiThreadOnly("SetTimer")) return 0;
  if (hwnd && !IsWindow(hwnd)) return 0;
  TTimerHost* host = Host();
  // Without a window the caller's id is ignored; the first one given out is 0x7FFF0001.
  if (!hwnd) id = ++g_NextThreadTimer;
  if (int old = host->Find(hwnd, id)) {
    host->killTimer(old);
    host->ByQtId.erase(old);
  }
  // An elapse of 0 becomes 10 ms, and the upper limit keeps the value positive as an int.
  int interval = static_cast<int>(std::max<UINT>(std::min<UINT>(elapse, 0x7FFFFFFF), USER_TIMER_MINIMUM));
  int q = host->startTimer(interval, Qt::PreciseTimer);
  if (q == 0) return 0;
  host->ByQtId[q] = TimerEntry{hwnd, id, proc};
  return hwnd ? (id != 0 ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  if (!wnd::GuiThreadOnly("KillTimer")) return 0;
  TTimerHost* host = Host();
  int q = host->Find(hwnd, id);
  if (!q) return 0;
  host->killTimer(q);
  host->ByQtId.erase(q);
  return 1;
}

}  // namespace kelbox
