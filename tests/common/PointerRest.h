// The pointer as a user moves it onto a point of a window and lets it
// rest there: what Qt sends, moves and then the tool-tip event, to the
// widget under the pointer.
#pragma once

#include <QCoreApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/windows/Window.h"

namespace kelbox::test {

// At is in the window's client coordinates; without Rest only the move.
inline void Hover(HWND Window, QPoint At, bool Rest = true) {
  QWidget* client = GetWindowWidget(Window);
  QWidget* w = client;
  if (QWidget* child = client->childAt(At)) w = child;
  const QPoint g = client->mapToGlobal(At);
  const QPoint local = w->mapFromGlobal(g);
  QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(g), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
  if (!Rest) return;
  QHelpEvent tip(QEvent::ToolTip, local, g);
  QCoreApplication::sendEvent(w, &tip);
}

}  // namespace kelbox::test
