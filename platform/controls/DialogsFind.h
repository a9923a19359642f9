// The modeless find and replace dialogs. Execute shows the dialog (a small
// window of our own on Qt widgets) and returns at once; the buttons fire
// OnFind and OnReplace with Options and the texts describing the request,
// and closing the dialog fires OnClose and remembers where it stood, so the
// next Execute opens it there again.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/Dialogs.h"

class QDialog;

namespace kelbox {

enum TFindOption : uint8_t {
  frDown,
  frFindNext,
  frHideMatchCase,
  frHideWholeWord,
  frHideUpDown,
  frMatchCase,
  frDisableMatchCase,
  frDisableUpDown,
  frDisableWholeWord,
  frReplace,
  frReplaceAll,
  frWholeWord,
  frShowHelp
};
using TFindOptions = uint32_t;
constexpr TFindOptions FindOpt(TFindOption o) { return 1u << o; }

class TFindDialogWindow;

class KELBOX_API TKelFindDialog : public TCustomDialog {
 public:
  explicit TKelFindDialog(TComponent* AOwner);
  // Closes an open dialog without firing its events.
  ~TKelFindDialog() override;

  // Shows the dialog, or brings the open one to the front; always True.
  bool Execute() override;
  // Closes the open dialog once the messages now queued are handled.
  void CloseDialog();
  bool IsOpen() const;

  TFindOptions GetOptions() const { return FOptions; }
  void SetOptions(TFindOptions Value) { FOptions = Value; }
  bool HasOption(TFindOption O) const { return (FOptions & FindOpt(O)) != 0; }
  // At most 255 characters are kept.
  String GetFindText() const { return FFindText; }
  void SetFindText(const String& Value);
  String GetReplaceText() const { return FReplaceText; }
  void SetReplaceText(const String& Value);
  // The open window's top-left corner, else where it will open; (-1, -1)
  // opens it centred.
  TPoint GetPosition() const;
  void SetPosition(const TPoint& Value);
  Integer GetLeft() const { return GetPosition().X; }
  void SetLeft(Integer Value) { SetPosition(TPoint{Value, GetPosition().Y}); }
  Integer GetTop() const { return GetPosition().Y; }
  void SetTop(Integer Value) { SetPosition(TPoint{GetPosition().X, Value}); }

  void SetOnFind(TNotifyEvent E) { FOnFind = std::move(E); }
  void SetOnReplace(TNotifyEvent E) { FOnReplace = std::move(E); }

  // The open dialog window (nullptr when closed), for tests and for
  // applications that place it themselves.
  QDialog* GetDialogWindow() const;

  String ClassName() const override { return u"TKelFindDialog"; }

 protected:
  virtual void Find();
  virtual void Replace();
  // Whether the window shows the replace field and buttons.
  virtual bool IsReplaceDialog() const { return false; }

 private:
  friend class TFindDialogWindow;
  // A button of the window was pressed (frFindNext, frReplace,
  // frReplaceAll) or the window closed.
  void Command(TFindOption Which);
  void WindowClosed();

  TFindOptions FOptions = FindOpt(frDown);
  TPoint FPosition{-1, -1};
  String FFindText, FReplaceText;
  TFindDialogWindow* FWindow = nullptr;
  TNotifyEvent FOnFind, FOnReplace;
};

class KELBOX_API TKelReplaceDialog : public TKelFindDialog {
 public:
  using TKelFindDialog::TKelFindDialog;
  String ClassName() const override { return u"TKelReplaceDialog"; }

 protected:
  bool IsReplaceDialog() const override { return true; }
};

}  // namespace kelbox
