// Windows and their message queue belong to the GUI thread: what other
// threads try is refused.
#include <functional>
#include <thread>

#include "platform/rtl/Exceptions.h"
#include "platform/windows/Caret.h"
#include "platform/windows/Timers.h"
#include "tests/windows/WindowTestUtil.h"

namespace kelbox::test {
namespace {

constexpr UINT kPing = WM_USER + 203;

// Called from a worker: debug builds raise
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
      {"PostMessage", [h] { return PostMessage(h, kPing, 0, 0) != 0; }},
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

}  // namespace
}  // namespace kelbox::test
