// Sending, posting and peeking messages.
//
// SendMessage runs the window procedure at once and returns its result.
// PostMessage queues the message behind everything already queued; the Qt
// event loop delivers it once the code running now has returned, in the
// order of posting. A message whose window has been destroyed by then is
// dropped, never delivered.
//
// Windows and this queue belong to the thread that runs the application
// (the GUI thread); calling them from another thread is a fault that debug
// builds report with EInvalidOperation and release builds refuse.
// PostMessage is the exception: any thread may post, and the message is
// handed over to the GUI thread, behind what that thread queued before it
// arrived; the messages one thread posts keep their order.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/windows/Messages.h"

namespace kelbox {

KELBOX_API LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The message record form: the result lands in message.Result.
KELBOX_API void SendMessage(HWND hwnd, TMessage& message);
// hwnd nullptr posts a message for the GUI thread (PeekMessage sees it,
// DispatchMessage drops it). False for a handle that is not a window. Safe
// from any thread.
KELBOX_API BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
KELBOX_API void PostQuitMessage(int exitCode);

enum : UINT { PM_NOREMOVE = 0x0000, PM_REMOVE = 0x0001, PM_NOYIELD = 0x0002 };
// Looks at the posted messages (and pending WM_PAINTs) for hwnd (nullptr:
// any window and the thread) in the range min..max (0, 0: all), without
// running the event loop. With PM_REMOVE the message leaves the queue and
// the caller dispatches it; WM_PAINT stays until the window is validated.
KELBOX_API BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags);
KELBOX_API LRESULT DispatchMessage(const MSG* msg);
// Characters already come with the key messages; kept for callers' loops.
inline BOOL TranslateMessage(const MSG*) { return 0; }

// A message number unique to the name (0xC000..0xFFFF), the same for the
// same name in any letter case; 0 for an empty name. Safe from any thread.
KELBOX_API UINT RegisterWindowMessage(const String& name);

// Runs the event loop until no posted message, paint or deferred deletion
// is left (bounded, so a handler that keeps posting cannot hang it).
KELBOX_API void ProcessMessages();
// The same, leaving the user's keys, clicks and wheel turns queued for the
// event loop's next turn: a long job keeps its windows painting without
// the user changing what it works on while it runs.
KELBOX_API void ProcessMessagesExceptInput();
// The tick count when the message being handled was generated.
KELBOX_API DWORD GetMessageTime();
// The pointer position (screen) when it was generated.
KELBOX_API DWORD GetMessagePos();

}  // namespace kelbox
