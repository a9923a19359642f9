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
  return app == nullptr || app->thread() == QThread::currentThread();
}

bool GuiThreadOnly(const char* routine) {
  if (OnGuiThread()) return true;
  std::string message = std::string(routine) +
                        " used outside the GUI thread: windows and their message queue belong to the thread "
                        "that runs the application";
#ifndef NDEBUG
  throw EInvalidOperation(message);
#else
  static std::atomic<bool> warned{false};
  if (!warned.exchange(true)) qWarning("%s", message.c_str());
  return false;
#endif
}

}  // namespace kelbox::wnd
