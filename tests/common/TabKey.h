// Tab and Shift+Tab as a user presses them: to the widget Qt gives the
// keyboard (the focus window's, or the one it hands its focus to), the
// release to wherever the focus went.
#pragma once

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include "platform/windows/Window.h"

namespace kelbox::test {

inline QWidget* KeyboardWidget() {
  QWidget* w = GetWindowWidget(GetFocus());
  while (w && w->focusProxy()) w = w->focusProxy();
  return w;
}

inline void PressTab(bool Shift = false) {
  const int key = Shift ? Qt::Key_Backtab : Qt::Key_Tab;
  const Qt::KeyboardModifiers m = Shift ? Qt::ShiftModifier : Qt::NoModifier;
  if (QWidget* w = KeyboardWidget()) {
    QKeyEvent press(QEvent::KeyPress, key, m, "\t");
    QCoreApplication::sendEvent(w, &press);
  }
  if (QWidget* w = KeyboardWidget()) {
    QKeyEvent release(QEvent::KeyRelease, key, m, "\t");
    QCoreApplication::sendEvent(w, &release);
  }
}

}  // namespace kelbox::test
