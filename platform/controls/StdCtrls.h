// The small standard controls of dialog forms: TLabel, TBevel, TButton,
// TCheckBox, TRadioButton, TComboBox (a drop-down list) and TUpDown. Each
// is our window with a real Qt widget filling its client area, so the
// look, the keyboard and accessibility are Qt's own. The state (caption,
// check mark, item index, position) lives in the control, so it can be set
// and read before the window exists and survives a new window.
#pragma once

#include "platform/rtl/Export.h"

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/controls/WinControl.h"
#include "platform/rtl/Classes.h"

namespace kelbox {

// The common part: makes the widget with the window and keeps it sized to
// the client area.
class TWidgetKeys;

// The widget takes the keyboard as Qt gives it, with two exceptions that
// keep the form's order: the window's focus follows the widget's, and Tab
// and Shift+Tab reach the window, which hands them to its form.
class KELBOX_API TWidgetControl : public TWinControl {
 public:
  explicit TWidgetControl(TComponent* AOwner);
  ~TWidgetControl() override;
  // The Qt widget (nullptr before the window exists); tests drive it here.
  QWidget* GetWidget() const { return FWidget; }
  String ClassName() const override { return u"TWidgetControl"; }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DefaultHandler(TMessage& Message) override;
  void SetTextValue(const String& Value) override;
  void CMFontChanged(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  virtual QWidget* MakeWidget(QWidget* Parent) = 0;
  // Brings the widget up to the control's state.
  virtual void SyncWidget() {}
  // The widget's access key was pressed; true when the control used it.
  virtual bool AccessKey() { return false; }
  // While the control writes into its widget: the widget's signals are
  // echoes, not the user.
  bool FSyncing = false;
  QPointer<QWidget> FWidget;

 private:
  friend class TWidgetKeys;
  void ApplyFont();
  std::unique_ptr<TWidgetKeys> FKeys;
};

// A caption's "&" marks its access key ("&&" shows one "&"). With a
// focus control, the access key (Alt and the letter) moves the focus to
// it and the letter shows underlined; without one the mark is not shown.
class KELBOX_API TLabel : public TWidgetControl {
 public:
  explicit TLabel(TComponent* AOwner) : TWidgetControl(AOwner) {}
  TWinControl* GetFocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  // A caption longer than the label's width goes on in further lines,
  // broken between words, from the label's top; without it the caption
  // stays on one line and what does not fit is cut.
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  String ClassName() const override { return u"TLabel"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override;
  bool AccessKey() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TWinControl* FFocusControl = nullptr;
  bool FWordWrap = false;
  // The access key taken on the label's widget, 0 when none.
  int FShortcutId = 0;
};

// A sunken frame that groups controls.
class KELBOX_API TBevel : public TWidgetControl {
 public:
  explicit TBevel(TComponent* AOwner) : TWidgetControl(AOwner) {}
  String ClassName() const override { return u"TBevel"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
};

class KELBOX_API TButton : public TWidgetControl {
 public:
  explicit TButton(TComponent* AOwner);
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool Value);
  bool GetCancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  // Gives the parent form the button's modal result, then runs OnClick.
  void Click() override;
  String ClassName() const override { return u"TButton"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override;
  // Return clicks the focused button, else the default one; Esc clicks the
  // cancel button. Neither with Shift, Ctrl or Alt held.
  void CMDialogKey(TWMKey& Message) override;

 private:
  TModalResult FModalResult = mrNone;
  bool FDefault = false;
  bool FCancel = false;
};

class KELBOX_API TCheckBox : public TWidgetControl {
 public:
  explicit TCheckBox(TComponent* AOwner);
  bool GetChecked() const { return FChecked; }
  // A change runs OnClick, as a click on the box does.
  virtual void SetChecked(bool Value);
  String ClassName() const override { return u"TCheckBox"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override;
  // Sets the mark quietly; false when it was already so.
  bool SetState(bool Value);
  bool FChecked = false;
};

// Checking a radio button unchecks the other radio buttons of its parent;
// only becoming checked runs OnClick.
class KELBOX_API TRadioButton : public TCheckBox {
 public:
  explicit TRadioButton(TComponent* AOwner) : TCheckBox(AOwner) {}
  void SetChecked(bool Value) override;
  String ClassName() const override { return u"TRadioButton"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
};

// A drop-down list: the user picks one of Items.
class KELBOX_API TComboBox : public TWidgetControl {
 public:
  explicit TComboBox(TComponent* AOwner);
  ~TComboBox() override;
  TStrings* GetItems() const { return FItems.get(); }
  // -1: nothing chosen. An index outside the items chooses nothing.
  Integer GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  // The text of the chosen item (empty when none).
  String GetText() override;
  void SetOnChange(TNotifyEvent E) { FOnChange = std::move(E); }
  String ClassName() const override { return u"TComboBox"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override;

 private:
  std::unique_ptr<TStringList> FItems;
  Integer FItemIndex = -1;
  TNotifyEvent FOnChange;
};

// Two arrow buttons that step Position between Min and Max; with an
// associate (an edit beside it) the position is shown in, and read back
// from, the associate's text, and with ArrowKeys the Up and Down keys
// pressed in the associate step it as the arrows do. The arrows never take
// the keyboard.
class KELBOX_API TUpDown : public TWidgetControl {
 public:
  explicit TUpDown(TComponent* AOwner);
  ~TUpDown() override;
  Integer GetMin() const { return FMin; }
  void SetMin(Integer Value);
  Integer GetMax() const { return FMax; }
  void SetMax(Integer Value);
  Integer GetIncrement() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  // A step past one end goes round to the other; without it the position
  // stops at the end.
  bool GetWrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }
  bool GetArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value) { FArrowKeys = Value; }
  // With an associate: the number its text holds, kept inside Min..Max (the
  // last position when the text is no number).
  Integer GetPosition();
  // Kept inside Min..Max; written into the associate's text.
  void SetPosition(Integer Value);
  TWinControl* GetAssociate() const { return FAssociate; }
  void SetAssociate(TWinControl* Value);
  // One step up (Delta > 0) or down, as the arrow buttons do: the new
  // position, then OnClick.
  void Step(Integer Delta);
  String ClassName() const override { return u"TUpDown"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  Integer Clamp(Integer Value) const;
  // The associate's messages pass here first, for its arrow keys.
  void AssociateProc(TMessage& Message);
  void ReleaseAssociate();
  Integer FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
  bool FWrap = false;
  bool FArrowKeys = true;
  TWinControl* FAssociate = nullptr;
  // The associate's window procedure before this control took its keys.
  TWndMethod FAssociateProc;
};

}  // namespace kelbox
