// The posted-message queue on top of Qt's event loop, sending, peeking and
// registered message numbers.
#include "platform/windows/MessageQueue.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <deque>
#include <map>
#include <mutex>

#include "platform/rtl/SysUtils.h"
#include "platform/windows/GuiThread.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Timers.h"
#include "platform/windows/WindowObject.h"

namespace kelbox {

namespace {

struct Posted {
  uint64_t Seq = 0;
  MSG Msg;
  std::function<void()> Action;  // internal deliveries that keep their place in the order
};

std::deque<Posted>& Queue() {
  static std::deque<Posted> q;
  return q;
}
uint64_t g_Seq = 0;
DWORD g_MessageTime = 0;
TPoint g_MessagePt;

const QEvent::Type kPostedEvent = static_cast<QEvent::Type>(QEvent::User + 0x4B0);
const QEvent::Type kInboxEvent = static_cast<QEvent::Type>(QEvent::User + 0x4B2);

// Messages other threads posted wait here, in the order they were posted,
// until the GUI thread takes them into the queue.
struct Inbox {
  std::mutex Lock;
  std::deque<MSG> Items;
};
Inbox& TheInbox() {
  static Inbox inbox;
  return inbox;
}
void TakeInbox();

// One Qt event per posted message, carrying its sequence number: when it
// arrives, every message up to that number is delivered. Messages taken out
// by PeekMessage are simply no longer there.
class TPostedEvent : public QEvent {
 public:
  explicit TPostedEvent(uint64_t seq) : QEvent(kPostedEvent), Seq(seq) {}
  uint64_t Seq;
};

class TPump : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() == kInboxEvent) {
      TakeInbox();
      return true;
    }
    if (e->type() != kPostedEvent) return QObject::event(e);
    uint64_t upTo = static_cast<TPostedEvent*>(e)->Seq;
    while (!Queue().empty() && Queue().front().Seq <= upTo) {
      Posted p = std::move(Queue().front());
      Queue().pop_front();
      if (p.Action) {
        p.Action();
      } else {
        DispatchMessage(&p.Msg);
      }
    }
    return true;
  }
};

TPump* Pump() {
  // Lives as long as the process, on the GUI thread even when another
  // thread's PostMessage made it.
  static TPump* pump = [] {
    auto* made = new TPump();
    wnd::MoveToGuiThread(made);
    return made;
  }();
  return pump;
}

void Enqueue(Posted p) {
  if (!wnd::GuiThreadOnly("The message queue")) return;
  p.Seq = ++g_Seq;
  uint64_t seq = p.Seq;
  Queue().push_back(std::move(p));
  QCoreApplication::postEvent(Pump(), new TPostedEvent(seq));
}

// On the GUI thread: what other threads posted goes behind everything
// queued so far.
void TakeInbox() {
  std::deque<MSG> arrived;
  {
    std::lock_guard<std::mutex> lock(TheInbox().Lock);
    arrived.swap(TheInbox().Items);
  }
  for (MSG& m : arrived) {
    Posted p;
    p.Msg = m;
    GetCursorPos(&p.Msg.pt);  // the pointer is the GUI thread's to read
    Enqueue(std::move(p));
  }
}

bool InboxEmpty() {
  std::lock_guard<std::mutex> lock(TheInbox().Lock);
  return TheInbox().Items.empty();
}

// PostMessage from another thread: only the inbox and Qt's thread-safe
// event posting are touched here.
BOOL PostFromOtherThread(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !wnd::IsLiveHandle(hwnd)) return 0;
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  bool wake;
  {
    std::lock_guard<std::mutex> lock(TheInbox().Lock);
    wake = TheInbox().Items.empty();
    TheInbox().Items.push_back(m);
  }
  // One wake-up for a burst: the GUI thread takes all that waits at once.
  if (wake) QCoreApplication::postEvent(Pump(), new QEvent(kInboxEvent));
  return 1;
}

bool InRange(UINT m, UINT min, UINT max) { return (min == 0 && max == 0) || (m >= min && m <= max); }

}  // namespace

namespace wnd {

LRESULT Dispatch(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The record stays alive while its procedure runs, even when the
  // procedure destroys its own window.
  std::shared_ptr<Window> w = Find(h);
  if (!w || w->Dead) return 0;
  // So does the procedure, even when it replaces itself meanwhile.
  std::shared_ptr<const TWndMethod> proc = w->Proc;
  TMessage m{msg, wParam, lParam, 0};
  if (proc && *proc) (*proc)(m);
  else DefWindowProc(h, m);
  return m.Result;
}

void SetMessageContext(DWORD time, TPoint pt) {
  g_MessageTime = time;
  g_MessagePt = pt;
}

// Posts an action that runs in order with the posted messages.
void PostAction(std::function<void()> action) {
  Posted p;
  p.Action = std::move(action);
  Enqueue(std::move(p));
}

}  // namespace wnd

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!wnd::GuiThreadOnly("SendMessage")) return 0;
  return wnd::Dispatch(hwnd, msg, wParam, lParam);
}

void SendMessage(HWND hwnd, TMessage& message) {
  if (!wnd::GuiThreadOnly("SendMessage")) {
    message.Result = 0;
    return;
  }
  message.Result = wnd::Dispatch(hwnd, message.Msg, message.WParam, message.LParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!wnd::OnGuiThread()) return PostFromOtherThread(hwnd, msg, wParam, lParam);
  if (hwnd && !IsWindow(hwnd)) return 0;
  Posted p;
  p.Msg.hwnd = hwnd;
  p.Msg.message = msg;
  p.Msg.wParam = wParam;
  p.Msg.lParam = lParam;
  p.Msg.time = GetTickCount();
  GetCursorPos(&p.Msg.pt);
  Enqueue(std::move(p));
  return 1;
}

void PostQuitMessage(int exitCode) {
  if (!wnd::GuiThreadOnly("PostQuitMessage")) return;
  Posted p;
  p.Msg.message = WM_QUIT;
  p.Msg.wParam = static_cast<WPARAM>(exitCode);
  p.Msg.time = GetTickCount();
  Enqueue(std::move(p));
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags) {
  if (!wnd::GuiThreadOnly("PeekMessage")) return 0;
  TakeInbox();
  auto& q = Queue();
  for (auto it = q.begin(); it != q.end();) {
    if (it->Action) {
      ++it;
      continue;
    }
    // Messages of windows destroyed meanwhile leave the queue unseen.
    if (it->Msg.hwnd && !IsWindow(it->Msg.hwnd)) {
      it = q.erase(it);
      continue;
    }
    bool forWindow = hwnd == nullptr || it->Msg.hwnd == hwnd ||
                     (hwnd == reinterpret_cast<HWND>(-1) && it->Msg.hwnd == nullptr);
    if (forWindow && InRange(it->Msg.message, min, max)) {
      if (msg) *msg = it->Msg;
      if (removeFlags & PM_REMOVE) q.erase(it);
      return 1;
    }
    ++it;
  }
  if (InRange(WM_PAINT, min, max)) {
    for (HWND h : wnd::AllWindows()) {
      if (hwnd && hwnd != reinterpret_cast<HWND>(-1) && h != hwnd) continue;
      std::shared_ptr<wnd::Window> w = wnd::Find(h);
      if (w && w->Redraw && !w->Update.isEmpty() && IsWindowVisible(h)) {
        if (msg) {
          *msg = MSG{};
          msg->hwnd = h;
          msg->message = WM_PAINT;
          msg->time = GetTickCount();
        }
        return 1;
      }
    }
  }
  return 0;
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!wnd::GuiThreadOnly("DispatchMessage")) return 0;
  if (!msg || !msg->hwnd) return 0;
  if (!IsWindow(msg->hwnd)) return 0;
  DWORD oldTime = g_MessageTime;
  TPoint oldPt = g_MessagePt;
  wnd::SetMessageContext(msg->time, msg->pt);
  LRESULT r = 0;
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
  } else if (msg->message == WM_PAINT) {
    wnd::DeliverPaint(msg->hwnd);
  } else {
    r = wnd::Dispatch(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  }
  wnd::SetMessageContext(oldTime, oldPt);
  return r;
}

UINT RegisterWindowMessage(const String& name) {
  if (name.empty()) return 0;
  // Any thread may register a name (a worker that posts it, say).
  static std::mutex lock;
  static std::map<String, UINT> registered;
  static UINT next = 0xC000;
  String key = AnsiUpperCase(name);
  std::lock_guard<std::mutex> hold(lock);
  auto it = registered.find(key);
  if (it != registered.end()) return it->second;
  if (next > 0xFFFF) return 0;
  registered.emplace(key, next);
  return next++;
}

namespace {

void RunMessages(QEventLoop::ProcessEventsFlags Flags) {
  for (int round = 0; round < 100; ++round) {
    TakeInbox();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const unsigned long showings = wnd::ShowingsDelivered();
    QCoreApplication::processEvents(Flags);
    bool pendingPaint = wnd::ShowingsDelivered() != showings;
    for (HWND h : wnd::AllWindows()) {
      std::shared_ptr<wnd::Window> w = wnd::Find(h);
      if (w && w->PaintQueued) pendingPaint = true;
    }
    if (Queue().empty() && !pendingPaint && InboxEmpty()) break;
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void ProcessMessages() {
  if (!wnd::GuiThreadOnly("ProcessMessages")) return;
  RunMessages(QEventLoop::AllEvents);
}

void ProcessMessagesExceptInput() {
  if (!wnd::GuiThreadOnly("ProcessMessagesExceptInput")) return;
  RunMessages(QEventLoop::ExcludeUserInputEvents);
}

DWORD GetMessageTime() { return g_MessageTime; }

DWORD GetMessagePos() {
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(g_MessagePt.X)),
                  static_cast<WORD>(static_cast<SHORT>(g_MessagePt.Y)));
}

}  // namespace kelbox
