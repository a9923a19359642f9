// TMonthCalendar: a month calendar over Qt's calendar widget, lying in our
// window. Picking a day (a click or Enter) selects the date and notifies
// the control with CN_NOTIFY / MCN_SELECT; showing another month asks for
// the month's bold days with MCN_GETDAYSTATE (OnGetMonthInfo answers).
// Subclasses see both notifications in their window procedure.
#pragma once

#include "platform/rtl/Export.h"

#include <QPointer>
#include <memory>

#include "platform/controls/WinControl.h"

class QCalendarWidget;
class QWidget;

namespace kelbox {

// The header of a notification (lParam of WM_NOTIFY / CN_NOTIFY).
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  int32_t code = 0;
};

// Month calendar notifications.
enum : int32_t { MCN_SELCHANGE = -749, MCN_GETDAYSTATE = -747, MCN_SELECT = -746 };

// Month is the first day of the month shown; each set bit n of
// MonthBoldInfo makes day n + 1 bold.
using TOnGetMonthInfoEvent = std::function<void(TObject* Sender, TDateTime Month, Cardinal& MonthBoldInfo)>;

class TCalendarBridge;

class KELBOX_API TMonthCalendar : public TWinControl {
 public:
  explicit TMonthCalendar(TComponent* AOwner);
  ~TMonthCalendar() override;
  // The selected date (the time of day is dropped).
  TDateTime GetDate() const { return FDate; }
  void SetDate(TDateTime Value);
  // The control's size follows the calendar's natural size.
  bool GetAutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  void SetOnGetMonthInfo(TOnGetMonthInfoEvent E) { FOnGetMonthInfo = std::move(E); }
  // The Qt widget (nullptr before the window exists); tests reach it here.
  QCalendarWidget* GetCalendarWidget() const;
  String ClassName() const override { return u"TMonthCalendar"; }

 protected:
  friend class TCalendarBridge;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;
  void WMSize(TWMSize& Message) override;
  void CMFontChanged(TMessage& Message) override;
  // Sends the notification to the control as its parent would reflect it.
  void Notify(int32_t Code);
  // The user picked a day.
  void UserSelect(TDateTime Value);
  void AdjustSize();

 private:
  QPointer<QWidget> FWidget;
  std::unique_ptr<TCalendarBridge> FBridge;
  TDateTime FDate = 0;
  // The month the last MCN_GETDAYSTATE asks about.
  TDateTime FDayStateMonth = 0;
  bool FAutoSize = false;
  // While the control itself moves the widget's selection.
  bool FSetting = false;
  TOnGetMonthInfoEvent FOnGetMonthInfo;
};

}  // namespace kelbox
