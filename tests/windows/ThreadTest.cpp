// Windows and their message queue belong to the GUI thread: other threads
// may post messages, and everything else they try is refused.
#include <atomic>
#include <functional>
#include <map>
#include <thread>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Caret.h"
#include "platform/windows/Timers.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

constexpr UINT kFromWorker = WM_USER + 201, kFromGui = WM_USER + 202, kPing = WM_USER + 203;

TEST(Threads, MessagesPostedByWorkersArriveInOrderOnTheGuiThread) {
  const std::thread::id gui = std::this_thread::get_id();
  bool allOnGui = true;  // outlives the window, which still reports its destruction
  Recorder r;
  r.OnMessage = [&](TMessage&) { allOnGui = allOnGui && std::this_thread::get_id() == gui; };
  constexpr int kWorkers = 4, kEach = 2000, kGuiPosts = 500;
  std::atomic<int> refused{0}, running{kWorkers};
  std::vector<std::thread> workers;
  for (int t = 0; t < kWorkers; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i)
        if (!PostMessage(r.Handle, kFromWorker, static_cast<WPARAM>(t), i)) ++refused;
      --running;
    });
  }
  // The GUI thread posts and delivers while the workers post.
  int guiPosted = 0;
  while (running > 0 || guiPosted < kGuiPosts) {
    if (guiPosted < kGuiPosts) PostMessage(r.Handle, kFromGui, 0, guiPosted++);
    ProcessMessages();
  }
  for (auto& w : workers) w.join();
  ProcessMessages();

  EXPECT_EQ(refused, 0);
  EXPECT_TRUE(allOnGui);
  std::map<int, std::vector<LPARAM>> byWorker;
  std::vector<LPARAM> fromGui;
  for (const TMessage& m : r.Log) {
    if (m.Msg == kFromWorker) byWorker[static_cast<int>(m.WParam)].push_back(m.LParam);
    if (m.Msg == kFromGui) fromGui.push_back(m.LParam);
  }
  std::vector<LPARAM> expected(kEach);
  for (int i = 0; i < kEach; ++i) expected[static_cast<size_t>(i)] = i;
  ASSERT_EQ(byWorker.size(), static_cast<size_t>(kWorkers));
  for (auto& [t, seen] : byWorker) {
    SCOPED_TRACE(::testing::Message() << "worker " << t);
    EXPECT_EQ(seen, expected);  // each one, once, in the order posted
  }
  expected.resize(kGuiPosts);
  EXPECT_EQ(fromGui, expected);
}

TEST(Threads, PeekMessageSeesWhatAWorkerPosted) {
  Recorder r;
  std::thread([&] {
    PostMessage(r.Handle, kFromWorker, 1, 0);
    PostMessage(nullptr, kFromWorker, 2, 0);  // for the GUI thread itself
    PostMessage(r.Handle, kFromWorker, 3, 0);
  }).join();
  // No event loop has run: the queue takes the worker's messages itself.
  std::vector<WPARAM> seen;
  MSG m;
  while (PeekMessage(&m, nullptr, kFromWorker, kFromWorker, PM_REMOVE)) seen.push_back(m.wParam);
  EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3}));
  ProcessMessages();
  EXPECT_TRUE(r.Only(kFromWorker).empty());
}

TEST(Threads, WorkerPostsToDeadWindowsGoNowhere) {
  HWND gone;
  {
    Recorder r;
    gone = r.Handle;
  }
  BOOL toGone = -1, toNothing = -1, toDoomed = -1;
  Recorder doomed;
  std::thread([&] {
    toGone = PostMessage(gone, kFromWorker, 0, 0);
    toNothing = PostMessage(reinterpret_cast<HWND>(0x7654321), kFromWorker, 0, 0);
    toDoomed = PostMessage(doomed.Handle, kFromWorker, 0, 0);
  }).join();
  EXPECT_FALSE(toGone);
  EXPECT_FALSE(toNothing);
  EXPECT_TRUE(toDoomed);
  HWND h = doomed.Handle;
  DestroyWindow(h);  // before the posted message is delivered
  ProcessMessages();
  EXPECT_TRUE(doomed.Only(kFromWorker).empty());
  EXPECT_EQ(doomed.Log.back().Msg, static_cast<UINT>(WM_NCDESTROY));
}

// A worker registers the message it is going to post.
TEST(Threads, WorkersRegisterMessagesToo) {
  constexpr int kWorkers = 4, kNames = 50;
  std::vector<std::vector<UINT>> got(kWorkers);
  std::vector<std::thread> workers;
  for (int t = 0; t < kWorkers; ++t) {
    workers.emplace_back([&got, t] {
      for (int i = 0; i < kNames; ++i)
        got[static_cast<size_t>(t)].push_back(RegisterWindowMessage(u"kelbox.thread.test." + IntToStr(i)));
    });
  }
  for (auto& w : workers) w.join();
  for (int t = 1; t < kWorkers; ++t) EXPECT_EQ(got[static_cast<size_t>(t)], got[0]);
  std::vector<UINT> unique = got[0];
  std::sort(unique.begin(), unique.end());
  EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());
  EXPECT_EQ(RegisterWindowMessage(u"KELBOX.THREAD.TEST.7"), got[0][7]);
}

// Everything but PostMessage, called from a worker: debug builds raise
// EInvalidOperation naming the routine, release builds refuse; either way
// nothing happens to the window or the queue.
TEST(Threads, WindowsAndTheQueueRefuseOtherThreads) {
  Recorder r;
  Recorder other;
  ProcessMessages();
  SetFocus(other.Handle);
  HWND h = r.Handle;
  r.Clear();
  struct Case {
    const char* Name;            // what the error names: the routine, or the table it looks its handle up in
    std::function<bool()> Call;  // true: the call did something
  };
  const Case cases[] = {
      {"CreateWindowEx", [] { return CreateWindowEx(TCreateWindowParams{}) != nullptr; }},
      {"DestroyWindow", [h] { return DestroyWindow(h) != 0; }},
      {"The window handle table", [h] { return IsWindow(h) != 0; }},
      {"SendMessage", [h] { return SendMessage(h, kPing, 0, 0) != 0; }},
      {"The window handle table", [h] { return ShowWindow(h, SW_HIDE) != 0; }},
      {"The window handle table", [h] { return MoveWindow(h, 0, 0, 10, 10, 1) != 0; }},
      {"The window handle table", [h] { return InvalidateRect(h, nullptr, 1) != 0; }},
      {"SetFocus", [h] { return SetFocus(h) != nullptr; }},
      {"SetCapture", [h] { return SetCapture(h) != nullptr; }},
      {"SetTimer", [h] { return SetTimer(h, 7, 1, nullptr) != 0; }},
      {"CreateCaret", [h] { return CreateCaret(h, nullptr, 2, 10) != 0; }},
      {"PeekMessage",
       [] {
         MSG m;
         return PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) != 0;
       }},
      {"DispatchMessage",
       [h] {
         MSG m{};
         m.hwnd = h;
         m.message = kPing;
         DispatchMessage(&m);
         return false;
       }},
      {"PostQuitMessage",
       [] {
         PostQuitMessage(3);
         return false;
       }},
      {"ProcessMessages",
       [] {
         ProcessMessages();
         return false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << (&c - cases) << ": " << c.Name);
    bool did = false, threw = false;
    std::string what;
    std::thread([&] {
      try {
        did = c.Call();
      } catch (const EInvalidOperation& e) {
        threw = true;
        what = e.what();
      }
    }).join();
#ifdef NDEBUG
    EXPECT_FALSE(threw);
#else
    EXPECT_TRUE(threw);
    EXPECT_NE(what.find(c.Name), std::string::npos) << what;
    EXPECT_NE(what.find("used outside the GUI thread"), std::string::npos) << what;
#endif
    EXPECT_FALSE(did);
  }
  // The window is as it was, its procedure never ran, and the queue holds
  // nothing from the worker.
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_EQ(GetFocus(), other.Handle);
  EXPECT_EQ(GetCapture(), nullptr);
  TRect rc;
  GetWindowRect(h, &rc);
  EXPECT_EQ(rc.Width(), 200);
  MSG m;
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_FALSE(KillTimer(h, 7));
  EXPECT_FALSE(ShowCaret(h));
  EXPECT_TRUE(r.Log.empty());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
