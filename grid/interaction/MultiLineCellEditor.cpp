#include "grid/interaction/MultiLineCellEditor.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

void TMultiLineCellEditor::RouteKeyDown(Word& Key, TShiftState Shift) {
  TCustomKelGrid* grid = CellGrid();
  if (!grid) return;
  const bool always = grid->FOptions.Contains(kgoAlwaysShowEditor);
  const bool direct = grid->FDirectInputEdit;
  const bool ctrl = (Shift & ssCtrl) != 0;
  // At the start: the caret at 0 and nothing or everything selected from
  // there; at the end: the caret at the end and nothing or everything
  // selected up to it. Looked at only when it matters: it may cost the
  // length of the text.
  auto atEdge = [this](bool Left) {
    Integer start = 0, end = 0, caret = 0, length = 0;
    CellSelection(start, end, caret, length);
    if (Left) return caret == 0 && start == 0 && (end == 0 || end == length);
    return caret == length && (start == 0 || start == end) && end == length;
  };
  // The grid's OnKeyDown, with the grid as sender.
  auto onKeyDown = [&] {
    if (!grid->FOnKeyDown) return;
    TKeyEvent handler = grid->FOnKeyDown;  // the handler may replace itself
    handler(grid, Key, Shift);
  };
  auto toGrid = [&] {
    grid->KeyDown(Key, Shift);
    Key = 0;
  };
  switch (Key) {
    case VK_ESCAPE: toGrid(); break;
    case VK_INSERT:
      if (Shift == 0) toGrid();
      else if (Shift == ssShift && !CellCanModify()) Key = 0;
      break;
    case VK_LEFT:
      if (direct || (always && (ctrl || atEdge(true)))) toGrid();
      break;
    case VK_RIGHT:
      if (direct || (always && (ctrl || atEdge(false)))) toGrid();
      break;
    case VK_HOME:
      if (always && (ctrl || atEdge(true))) toGrid();
      break;
    case VK_END:
      if (always && (ctrl || atEdge(false))) toGrid();
      break;
    case VK_F2:
      onKeyDown();
      if (Key == VK_F2) {
        CellDeselect();
        Key = 0;
      }
      break;
    case VK_TAB:
      if (!(Shift & ssAlt)) toGrid();
      break;
    case VK_DELETE:
      if (ctrl) toGrid();
      else if (!CellCanModify()) Key = 0;
      break;
    default: break;  // Up, Down, Page Up, Page Down and Enter stay here.
  }
  if (Key != 0) onKeyDown();
}

void TMultiLineCellEditor::FilterChar(Char& Key) {
  TCustomKelGrid* grid = CellGrid();
  if (!grid) return;
  if ((Key == 10 || Key == 13) && GetKeyState(VK_CONTROL) < 0) {
    Key = CellCanModify() && CellDirectInput() ? Char(13) : Char(0);
    return;
  }
  grid->KeyPress(Key);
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
  if (TCustomKelGrid* grid = CellGrid()) grid->FDirectInputEdit = false;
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
  QWidget* client = FEditor->HandleAllocated() ? GetWindowWidget(FEditor->GetHandle()) : nullptr;
  for (auto [held, now] : {std::pair{&FTextArea, TextArea}, std::pair{&FClient, client}}) {
    if (*held == now) continue;
    if (*held) (*held)->removeEventFilter(this);
    *held = now;
    if (now) now->installEventFilter(this);
  }
}

void TCellEditorInput::Pass(QObject* Target, QEvent* E) {
  const bool old = FPassing;
  FPassing = true;
  QCoreApplication::sendEvent(Target, E);
  FPassing = old;
}

void TCellEditorInput::TakeFocus() {
  const HWND h = FEditor->GetHandle();
  if (GetFocus() != h && IsWindowVisible(h) && IsWindowEnabled(h)) ::kelbox::SetFocus(h);
}

bool TCellEditorInput::eventFilter(QObject* Watched, QEvent* E) {
  const QEvent::Type type = E->type();
  if (Watched == FClient) {
    const bool input = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::Wheel ||
                       (type >= QEvent::MouseButtonPress && type <= QEvent::MouseMove);
    if (!FPassing || !input) return false;
    E->accept();
    return true;
  }
  if (Watched != FTextArea || FPassing) return false;
  switch (type) {
    case QEvent::MouseButtonPress:
      if (FPressed) FPressed();
      return false;
    case QEvent::MouseButtonDblClick:
      Pass(Watched, E);
      try {
        if (FDoubleClicked) FDoubleClicked();
      } catch (...) {
        if (Application) Application->HandleException(FEditor);
      }
      return true;
    case QEvent::Wheel:
      // As the window layer hands it on: to the window with the focus.
      if (FClient) QCoreApplication::sendEvent(FClient, E);
      return true;
    default: return false;
  }
}

}  // namespace kelbox
