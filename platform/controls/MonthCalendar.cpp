/*
 * Keeps the selected day as a whole TDateTime and mirrors it in a QCalendarWidget made in
 * CreateWnd and deleted in DestroyWnd. Picks arrive through the bridge at UserSelect, which stores
 * the day and sends MCN_SELECT through Notify; WndProc turns that message into the OnClick call,
 * and MCN_GETDAYSTATE into the question for bold days. Moves by the control itself raise FSetting,
 * so that UserSelect does not take them for picks.
 */
#include "platform/controls/MonthCalendar.h"

#include <QCalendarWidget>
#include <QDate>
#include <QTextCharFormat>
#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

namespace {

// Day 0 of TDateTime: 1.0 is 31 December 1899 and 2.0 is 1 January 1900.
const QDate Epoch(1899, 12, 30);

// Rounds down below zero too: 2.75 gives day 2, -0.5 gives day -1.
QDate ToQDate(TDateTime D) { return Epoch.addDays(static_cast<qint64>(std::floor(D))); }
TDateTime FromQDate(const QDate& D) { return static_cast<TDateTime>(Epoch.daysTo(D)); }

// Keys, clicks and the focus stay with whoever shows the calendar.
void NoFocus(QWidget* W) {
  W->setFocusPolicy(Qt::NoFocus);
  // The calendar's grid and navigation buttons are child widgets with focus policies of their own.
  for (QWidget* c : W->findChildren<QWidget*>()) c->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

// Turns the widget's signals into the control's notifications.
class TCalendarBridge : public QObject {
 public:
  explicit TCalendarBridge(TMonthCalendar* Owner) : FOwner(Owner) {}
  void Connect(QCalendarWidget* W) {
    QObject::connect(W, &QCalendarWidget::clicked, this, [this](const QDate& D) { FOwner->UserSelect(FromQDate(D)); });
    QObject::connect(W, &QCalendarWidget::activated, this,
                     [this](const QDate& D) { FOwner->UserSelect(FromQDate(D)); });
    QObject::connect(W, &QCalendarWidget::currentPageChanged, this, [this](int Year, int Month) {
      // Stored before Notify, because the notification carries no month and WndProc reads it from
      // this field.
      FOwner->FDayStateMonth = FromQDate(QDate(Year, Month, 1));
      FOwner->Notify(MCN_GETDAYSTATE);
    });
  }

 private:
  TMonthCalendar* FOwner;
};

TMonthCalendar::TMonthCalendar(TComponent* AOwner)
    : TWinControl(AOwner), FBridge(std::make_unique<TCalendarBridge>(this)) {
  FDate = std::floor(Date());
  SetBounds(0, 0, 191, 154);
}

TMonthCalendar::~TMonthCalendar() {
  // FWidget is a QPointer: if the host widget has already deleted its child, it is null and the
  // delete does nothing.
  delete FWidget;
  FWidget = nullptr;
}

QCalendarWidget* TMonthCalendar::GetCalendarWidget() const { return static_cast<QCalendarWidget*>(FWidget.data()); }

void TMonthCalendar::CreateWnd() {
  TWinControl::CreateWnd();
  QWidget* client = GetWindowWidget(FHandle);
  if (!client) return;
  auto* w = new QCalendarWidget(client);
  w->setGridVisible(false);
  w->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  FWidget = w;
  FSetting = true;
  w->setSelectedDate(ToQDate(FDate));
  FSetting = false;
  // Connected after the stored date is set, so that setting it sends no notification.
  FBridge->Connect(w);
  NoFocus(w);
  TRect r;
  ::kelbox::GetClientRect(FHandle, &r);
  w->setGeometry(0, 0, r.Width(), r.Height());
  w->show();
  AdjustSize();
}

void TMonthCalendar::DestroyWnd() {
  delete FWidget;
  FWidget = nullptr;
  TWinControl::DestroyWnd();
}

void TMonthCalendar::SetDate(TDateTime Value) {
  // NaN and infinity leave the date as it was; converting them to an integer in ToQDate would be
  // undefined.
  if (!std::isfinite(Value)) return;
  FDate = std::floor(Value);
  if (QCalendarWidget* w = GetCalendarWidget()) {
    FSetting = true;
    w->setSelectedDate(ToQDate(FDate));
    FSetting = false;
  }
}

void TMonthCalendar::SetAutoSize(bool Value) {
  FAutoSize = Value;
  AdjustSize();
}

void TMonthCalendar::AdjustSize() {
  QCalendarWidget* w = GetCalendarWidget();
  if (!FAutoSize || !w || !HandleAllocated()) return;
  const QSize hint = w->sizeHint();
  TRect client;
  ::kelbox::GetClientRect(FHandle, &client);
  // Adds the control's border to the hint: a control 195 wide with a client width of 191 and a
  // hint of 250 becomes 254 wide.
  SetBounds(FLeft, FTop, FWidth - client.Width() + hint.width(), FHeight - client.Height() + hint.height());
}

void TMonthCalendar::WMSize(TWMSize& Message) {
  TWinControl::WMSize(Message);
  if (FWidget && HandleAllocated()) {
    TRect r;
    ::kelbox::GetClientRect(FHandle, &r);
    FWidget->setGeometry(0, 0, r.Width(), r.Height());
  }
}

void TMonthCalendar::CMFontChanged(TMessage& Message) {
  TWinControl::CMFontChanged(Message);
  AdjustSize();
}

void TMonthCalendar::UserSelect(TDateTime Value) {
  if (FSetting) return;
  FDate = std::floor(Value);
  Notify(MCN_SELECT);
}

void TMonthCalendar::Notify(int32_t Code) {
  if (!HandleAllocated()) return;
  NMHDR hdr;
  hdr.hwndFrom = FHandle;
  hdr.idFrom = static_cast<UINT_PTR>(GetWindowLongPtr(FHandle, GWLP_ID));
  hdr.code = Code;
  // The header lives on this stack frame, so the message has to be handled before Notify returns.
  Perform(CN_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

void TMonthCalendar::WndProc(TMessage& Message) {
  if (Message.Msg == CN_NOTIFY && Message.LParam) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(Message.LParam);
    if (hdr->code == MCN_SELECT && FOnClick) FOnClick(this);
    if (hdr->code == MCN_GETDAYSTATE && FOnGetMonthInfo) {
      Cardinal bold = 0;
      FOnGetMonthInfo(this, FDayStateMonth, bold);
      if (QCalendarWidget* w = GetCalendarWidget()) {
        const QDate first = ToQDate(FDayStateMonth);
        for (int d = 0; d < first.daysInMonth(); ++d) {
          // Days whose bit is clear get a plain format, which wipes bold left from an earlier
          // answer. A mask of 5 makes days 1 and 3 bold.
          QTextCharFormat f;
          if (bold & (1u << d)) f.setFontWeight(QFont::Bold);
          w->setDateTextFormat(first.addDays(d), f);
        }
      }
    }
    Message.Result = 0;
    return;
  }
  if (Message.Msg == WM_KEYDOWN) {
    // Keys handed on by the control that keeps the focus move the
    // selection; Enter picks it.
    const Word key = LOWORD(Message.WParam);
    QDate d = ToQDate(FDate);
    switch (key) {
      case VK_LEFT: d = d.addDays(-1); break;
      case VK_RIGHT: d = d.addDays(1); break;
      case VK_UP: d = d.addDays(-7); break;
      case VK_DOWN: d = d.addDays(7); break;
      // addMonths keeps the day within the target month: 31 March goes back to the last day of
      // February.
      case VK_PRIOR: d = d.addMonths(-1); break;
      case VK_NEXT: d = d.addMonths(1); break;
      case VK_RETURN:
        UserSelect(FDate);
        Message.Result = 0;
        return;
      default: TWinControl::WndProc(Message); return;
    }
    // Moving by key changes the date without MCN_SELECT; Enter sends that through UserSelect.
    SetDate(FromQDate(d));
    Message.Result = 0;
    return;
  }
  TWinControl::WndProc(Message);
}

}  // namespace kelbox
