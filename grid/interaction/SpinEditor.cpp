// The spin editor: its up/down button pair, the steps by the cell's
// increment from the buttons, the arrows and the wheel, and the repeat of
// a held button (the first after 400 ms, then every 100 ms, for as long as
// the left mouse button stays down wherever the pointer goes).
#include <QWidget>

#include "grid/core/KelGridCells.h"
#include "grid/interaction/CellButtonsValue.h"
#include "grid/interaction/InplaceEdit.h"
#include "platform/controls/Timer.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {
constexpr Cardinal SpinFirstDelay = 400;
constexpr Cardinal SpinRepeat = 100;
}  // namespace

TInplaceSpinEditor::TInplaceSpinEditor(TComponent* AOwner) : TInplaceEditorList(AOwner) {
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetOnTimer([this](TObject* Sender) { Timer(Sender); });
}

TInplaceSpinEditor::~TInplaceSpinEditor() {
  if (FTimer) FTimer->SetEnabled(false);
}

TValueType TInplaceSpinEditor::ValueType() {
  if (!FGrid || FGrid->ErrorRowCol(FRow, FCol)) return vtFloat;
  return EnsureCellAt(*FGrid, FRow, FCol)->GetValueType();
}

double TInplaceSpinEditor::GetValue() { return SpinTextValue(GetText(), ValueType()); }

void TInplaceSpinEditor::SetValue(double Value) { SetText(SpinValueText(Value, ValueType())); }

void TInplaceSpinEditor::Step(Boolean Up) {
  const String old = GetText();
  const String text = SpinValueText(GetValue() + (Up ? FIncrement : -FIncrement), ValueType());
  // The text goes in without its change notice; an unchanged text (case
  // aside) tells nobody.
  FQuietChange = true;
  try {
    SetText(text);
  } catch (...) {
    FQuietChange = false;
    throw;
  }
  FQuietChange = false;
  if (CompareText(GetText(), old) == 0) return;
  // A step is the user's change: the editor is modified before the change
  // notice stores the text in the cell and fires OnChange.
  SetModified(true);
  if (!HandleAllocated()) return;
  const HWND h = GetHandle();
  const WPARAM code = MAKEWPARAM(static_cast<WORD>(GetWindowLongPtr(h, GWLP_ID)), EN_CHANGE);
  if (const HWND parent = ::kelbox::GetParent(h)) SendMessage(parent, WM_COMMAND, code, reinterpret_cast<LPARAM>(h));
  else Perform(CN_COMMAND, code, reinterpret_cast<LPARAM>(h));
}

void TInplaceSpinEditor::ButtonUp() { Step(true); }
void TInplaceSpinEditor::ButtonDown() { Step(false); }

TRect TInplaceSpinEditor::ButtonRect() {
  if (RightToLeft()) return TRect{0, 0, FButtonWidth, GetHeight()};
  return TRect{GetWidth() - FButtonWidth, 0, GetWidth(), GetHeight()};
}

void TInplaceSpinEditor::UpdateContents() {
  TInplaceEditorList::UpdateContents();
  // The spin pair takes the place of any drop-down button.
  FEditStyle = esSimple;
  FActiveList = nullptr;
  if (FGrid && !FGrid->ErrorRowCol(FRow, FCol)) FIncrement = EnsureCellAt(*FGrid, FRow, FCol)->GetIncrement();
  BoundsChanged();
}

void TInplaceSpinEditor::BoundsChanged() {
  TInplaceEditorList::BoundsChanged();
  FitEditWidget(FButtonWidth);
}

void TInplaceSpinEditor::PaintButtonArea() {
  if (!FGrid || !HandleAllocated()) return;
  HDC dc = GetDC(GetHandle());
  if (!dc) return;
  TCanvas canvas;
  canvas.SetHandle(dc);
  FGrid->PaintSpinButton(&canvas, TRect{0, -1, GetWidth(), GetHeight()}, FSpinPressed && FPressUpBtn,
                         FSpinPressed && !FPressUpBtn);
  canvas.SetHandle(nullptr);
  ReleaseDC(GetHandle(), dc);
}

void TInplaceSpinEditor::KeyDown(Word& Key, TShiftState Shift) {
  if ((Key == VK_UP || Key == VK_DOWN) && CanStep()) {
    Step(Key == VK_UP);
    Key = 0;
    return;
  }
  TInplaceEditorList::KeyDown(Key, Shift);
}

Boolean TInplaceSpinEditor::CanStep() {
  return FGrid && !FGrid->ErrorRowCol(FRow, FCol) && !FGrid->CellReadOnly(EnsureCellAt(*FGrid, FRow, FCol));
}

bool TInplaceSpinEditor::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (!CanStep() || WheelDelta == 0) return TInplaceEditorList::DoMouseWheel(Shift, WheelDelta, MousePos);
  // The control's own wheel handling, not the grid's: each whole notch is
  // one step, and the fractions of one wait here for the rest of it.
  TCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
  return true;
}

bool TInplaceSpinEditor::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (!CanStep()) return TInplaceEditorList::DoMouseWheelDown(Shift, MousePos);
  Step(false);
  return true;
}

bool TInplaceSpinEditor::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!CanStep()) return TInplaceEditorList::DoMouseWheelUp(Shift, MousePos);
  Step(true);
  return true;
}

void TInplaceSpinEditor::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TInplaceEditorList::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !OverButton(TPoint{X, Y}) || !FGrid || FGrid->ErrorRowCol(FRow, FCol)) return;
  // The repeat watches the mouse button itself, so the pointer may leave
  // the window while the button is held.
  if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
  FSpinTracking = true;
  FSpinPressed = true;
  // The middle row belongs to the up half.
  FPressUpBtn = Y <= GetHeight() / 2;
  PaintButtonArea();
  if (FGrid->CellReadOnly(EnsureCellAt(*FGrid, FRow, FCol))) return;
  Step(FPressUpBtn);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(SpinFirstDelay);
  FTimer->SetEnabled(true);
}

void TInplaceSpinEditor::Timer(TObject*) {
  FTimer->SetInterval(SpinRepeat);
  if (GetKeyState(VK_LBUTTON) >= 0 || !FSpinPressed) {
    StopSpin();
    return;
  }
  Step(FPressUpBtn);
}

void TInplaceSpinEditor::StopSpin() {
  FTimer->SetEnabled(false);
  if (!FSpinTracking) return;
  FSpinTracking = FSpinPressed = false;
  PaintButtonArea();
}

void TInplaceSpinEditor::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TInplaceEditorList::MouseUp(Button, Shift, X, Y);
  StopSpin();
}

void TInplaceSpinEditor::WMKillFocus(TWMKillFocus& Message) {
  StopSpin();
  TInplaceEditorList::WMKillFocus(Message);
}

// The repeat does not hold the mouse, so a cancel (a dialog coming up, the
// form leaving) must end it: the left button may stay down a while longer.
void TInplaceSpinEditor::WMCancelMode(TWMCancelMode& Message) {
  StopSpin();
  TInplaceEditorList::WMCancelMode(Message);
}

}  // namespace kelbox
