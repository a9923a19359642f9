// What the memo and rich-text cell editors do alike, whatever control each
// is built on: which keys go to the grid (as in every text cell editor,
// TCellEditorKeys; the vertical keys and Enter stay in the text), which
// typed characters the cell takes, whether a paste, cut or clear may
// change it, and what the grid hears of key-ups, double clicks, the wheel
// and clicks inside the editor. Each editor answers a few questions about
// its text and cell; the handling lives here once, so that a key cannot
// do one thing in a memo cell and another in a rich cell.
#pragma once

#include "platform/rtl/Export.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "grid/interaction/CellEditorKeys.h"
#include "platform/controls/ControlTypes.h"
#include "platform/windows/WinTypes.h"

namespace kelbox {

class TCustomKelGrid;
class TWinControl;

class KELBOX_API TMultiLineCellEditor : public TCellEditorKeys {
 protected:
  ~TMultiLineCellEditor() = default;

  // The cell takes typed input, pastes, cuts and clears.
  virtual Boolean CellDirectInput() const = 0;

  // ---- the shared handling (the keys going down: RouteKeyDown)
  // A typed character. Ctrl+Enter breaks the line whatever the grid does
  // with Enter; every other character goes to the grid's KeyPress first.
  // Text, Backspace, Ctrl+V and Ctrl+X are dropped when the text may not
  // change, Tab and Esc always, and everything when the cell takes no
  // direct input. A character that is left goes on to the control.
  void FilterChar(Char& Key);
  // Whether a paste, cut or clear may go ahead.
  Boolean ClipboardAllowed() const { return CellDirectInput(); }
  // After the control's own handling, the grid's.
  void GridKeyUp(Word& Key, TShiftState Shift);
  void GridDblClick();
  bool GridMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);
  // A click inside the editor: the arrows move the caret again.
  void ClickedInside();
};

// The Qt side of the two editors' mouse input. Their text areas are Qt
// widgets that take the mouse themselves, so what reaches one is caught on
// its way in: a press inside calls Pressed, a double click selects its
// word and then calls DoubleClicked (as a window procedure would: an
// exception goes to the application's handler), and the wheel goes to the
// editor's window, whose wheel handling is the grid's. While an event is
// handed to the text here, what the text leaves of it goes no further up
// than the editor's window, which has had it already.
class KELBOX_API TCellEditorInput : public QObject {
 public:
  TCellEditorInput(TWinControl* Editor, std::function<void()> Pressed, std::function<void()> DoubleClicked);
  ~TCellEditorInput() override;
  // Follows the present text area and window (both made anew with the
  // editor's window).
  void Watch(QWidget* TextArea);
  bool eventFilter(QObject* Watched, QEvent* E) override;
  // The time of the grid press that opened the editor: a left press on the
  // text area soon after it completes a double click.
  void StampClick(DWORD Time) { FClickTime = Time; }

 protected:
  // Delivers E to Target past this filter.
  void Pass(QObject* Target, QEvent* E);
  // Gives the editor's window the focus it needs for its key messages.
  void TakeFocus();
  TWinControl* GetEditor() const { return FEditor; }
  // The window's client widget, which turns Qt input into its messages.
  QWidget* GetClient() const { return FClient; }
  bool GetPassing() const { return FPassing; }

 private:
  // Hands a double click to the text area, then to the editor.
  void DoubleClick(QObject* Watched, QEvent* E);

  TWinControl* FEditor;
  std::function<void()> FPressed, FDoubleClicked;
  DWORD FClickTime = 0;
  QPointer<QWidget> FTextArea, FClient;
  bool FPassing = false;
};

}  // namespace kelbox
