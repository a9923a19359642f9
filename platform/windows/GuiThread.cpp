// Which thread windows belong to, and the check that they are used there.
#include "platform/windows/GuiThread.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <atomic>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace kelbox::wnd {

bool OnGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  // The GUI thread is whichever one the application object lives in, so no thread id is stored
  // here.
  return app == nullptr || app->thread() == QThread::currentThread();
}

bool GuiThreadOnly(const char* routine) {
  if (OnGuiThread()) return true;
  std::string message = std::string(routine) +
                        " used outside the GUI thread: windows and their message queue belong to the thread "
                        "that runs the application; other threads may only PostMessage";
#ifndef NDEBUG
  throw EInvalidOperation(message);
#else
  // One flag serves all routines: after a stray SendMessage has warned, a stray SetFocus is
  // refused silently. The atomic exchange lets just one of several racing threads print.
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) qWarning("%s", message.c_str());
  return false;
#endif
}

void MoveToGuiThread(QObject* object) {
  if (QCoreApplication* app = QCoreApplication::instance()) {
    // Qt only lets an object be pushed away from its current thread, so its maker must call this.
    if (object->thread() != app->thread()) object->moveToThread(app->thread());
  }
}

}  // namespace kelbox::wnd
