/*
 * Splits keyboard and mouse input between a multi-line cell editor and the grid that owns the
 * cell. The editor half asks for its grid on each call and does nothing when there is none. The
 * input half is a Qt event filter on two widgets, the text area and the client widget of the
 * editor's window. Watch must run again whenever either widget is replaced. FPassing links the two
 * filters: while it is set, events reach the text area unfiltered and input it leaves over stops
 * at the client.
 */
#include "grid/interaction/MultiLineCellEditor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <utility>

#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/Window.h"

namespace kelbox {

void TMultiLineCellEditor::FilterChar(Char& Key) {
  TCustomKelGrid* grid = CellGrid();
  if (!grid) return;
  if ((Key == 10 || Key == 13) && GetKeyState(VK_CONTROL) < 0) {
    Key = CellCanModify() && CellDirectInput() ? Char(13) : Char(0);
    return;
  }
  grid->KeyPress(Key);
  // Key is read after the grid's KeyPress. Ctrl+C (3) matches neither branch, so copying still
  // works in a cell that can't be modified but takes direct input.
  if (Key == 8 || Key == 22 || Key == 24 || (Key >= 0x20 && Key <= 0xF8F5)) {
    if (!CellCanModify()) Key = 0;
  } else if (Key == 9 || Key == 27) {
    Key = 0;
  }
  if (!CellDirectInput()) Key = 0;
}

void TMultiLineCellEditor::GridKeyUp(Word& Key, TShiftState Shift) {
  if (TCustomKelGrid* grid = CellGrid()) grid->KeyUp(Key, Shift);
}

void TMultiLineCellEditor::GridDblClick() {
  if (TCustomKelGrid* grid = CellGrid()) grid->DblClick();
}

bool TMultiLineCellEditor::GridMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  TCustomKelGrid* grid = CellGrid();
  return grid ? grid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

void TMultiLineCellEditor::ClickedInside() {
  if (TCustomKelGrid* grid = CellGrid()) grid->FEditors.ClearDirectInput();
}

// ---- the text area's mouse

TCellEditorInput::TCellEditorInput(TWinControl* Editor, std::function<void()> Pressed,
                                   std::function<void()> DoubleClicked)
    : FEditor(Editor), FPressed(std::move(Pressed)), FDoubleClicked(std::move(DoubleClicked)) {}

TCellEditorInput::~TCellEditorInput() {
  for (QWidget* w : {FTextArea.data(), FClient.data()})
    if (w) w->removeEventFilter(this);
}

void TCellEditorInput::Watch(QWidget* TextArea) {
  // The handle is asked for only once allocated, so watching does not itself create the window.
  QWidget* client = FEditor->HandleAllocated() ? GetWindowWidget(FEditor->GetHandle()) : nullptr;
  for (auto [held, now] : {std::pair{&FTextArea, TextArea}, std::pair{&FClient, client}}) {
    if (*held == now) continue;
    if (*held) (*held)->removeEventFilter(this);
    *held = now;
    if (now) now->installEventFilter(this);
  }
}

void TCellEditorInput::Pass(QObject* Target, QEvent* E) {
  // The old value is restored rather than false, so a nested Pass does not end the outer one
  // early.
  const bool old = FPassing;
  FPassing = true;
  QCoreApplication::sendEvent(Target, E);
  FPassing = old;
}

void TCellEditorInput::TakeFocus() {
  const HWND h = FEditor->GetHandle();
  if (GetFocus() != h && IsWindowVisible(h) && IsWindowEnabled(h)) ::kelbox::SetFocus(h);
}

void TCellEditorInput::DoubleClick(QObject* Watched, QEvent* E) {
  Pass(Watched, E);
  try {
    if (FDoubleClicked) FDoubleClicked();
  } catch (...) {
    if (Application) Application->HandleException(FEditor);
  }
}

bool TCellEditorInput::eventFilter(QObject* Watched, QEvent* E) {
  const QEvent::Type type = E->type();
  if (Watched == FClient) {
    const bool input = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::Wheel ||
                       (type >= QEvent::MouseButtonPress && type <= QEvent::MouseMove);
    // Qt offers input the text area ignored to its parents; accepting it here stops it from being
    // handled a second time.
    if (!FPassing || !input) return false;
    E->accept();
    return true;
  }
  if (Watched != FTextArea || FPassing) return false;
  switch (type) {
    case QEvent::MouseButtonPress: {
      if (FPressed) FPressed();
      const auto* press = static_cast<QMouseEvent*>(E);
      // Any press uses up the stamp, even a right one, so one grid press completes at most one
      // double click.
      const DWORD stamp = std::exchange(FClickTime, 0);
      const DWORD time = press->timestamp() != 0 ? static_cast<DWORD>(press->timestamp()) : GetTickCount();
      // Unsigned subtraction survives the tick counter's wrap: stamp 0xFFFFFF00 and time 0x64 give
      // 0x164, or 356 ms.
      if (stamp == 0 || press->button() != Qt::LeftButton || time - stamp >= GetDoubleClickTime()) return false;
      // The grid's press opened the editor under the pointer: this press
      // is the second half of the user's double click.
      QMouseEvent dbl(QEvent::MouseButtonDblClick, press->position(), press->scenePosition(), press->globalPosition(),
                      press->button(), press->buttons(), press->modifiers());
      DoubleClick(Watched, &dbl);
      return true;
    }
    case QEvent::MouseButtonDblClick: DoubleClick(Watched, E); return true;
    case QEvent::Wheel:
      // As the window layer hands it on: to the window with the focus.
      if (FClient) QCoreApplication::sendEvent(FClient, E);
      return true;
    default: return false;
  }
}

}  // namespace kelbox
