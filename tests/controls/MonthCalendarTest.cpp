// The month calendar over Qt's calendar widget: the date in and out, a
// click on a day selecting it with MCN_SELECT, keys handed on moving the
// selection, and the day-state request of a newly shown month.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QTest>
#include <QTextCharFormat>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/MonthCalendar.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Records the notifications a subclass sees.
struct SpyCalendar : TMonthCalendar {
  explicit SpyCalendar(TComponent* O) : TMonthCalendar(O) {}
  std::vector<int32_t> Codes;
  void WndProc(TMessage& M) override {
    if (M.Msg == CN_NOTIFY && M.LParam) Codes.push_back(reinterpret_cast<const NMHDR*>(M.LParam)->code);
    TMonthCalendar::WndProc(M);
  }
};

// Clicks the cell of the calendar's table that shows Day of the current month.
bool ClickDay(QCalendarWidget* W, int Day) {
  auto* view = W->findChild<QAbstractItemView*>();
  if (!view) return false;
  QAbstractItemModel* m = view->model();
  for (int r = 1; r < m->rowCount(); ++r)
    for (int c = 0; c < m->columnCount(); ++c) {
      const QModelIndex i = m->index(r, c);
      // The first row may show the end of the previous month.
      if (m->data(i).toInt() != Day || (r == 1 && Day > 7) || (r >= 5 && Day < 15)) continue;
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(i).center());
      return true;
    }
  return false;
}

TEST(MonthCalendar, DateClickKeysAndDayState) {
  TForm form(nullptr);
  form.SetBounds(50, 50, 400, 300);
  auto* cal = new SpyCalendar(&form);
  cal->SetParent(&form);
  cal->SetAutoSize(true);
  int clicks = 0;
  cal->SetOnClick([&](TObject*) { ++clicks; });
  std::vector<TDateTime> asked;
  cal->SetOnGetMonthInfo([&](TObject*, TDateTime Month, Cardinal& Bold) {
    asked.push_back(Month);
    Bold = 1u << 9;
  });
  form.Show();
  ProcessMessages();
  const TDateTime may = EncodeDate(2024, 5, 14);
  cal->SetDate(may + 0.75);
  EXPECT_EQ(cal->GetDate(), may) << "the time of day is dropped";
  QCalendarWidget* w = cal->GetCalendarWidget();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->selectedDate(), QDate(2024, 5, 14));
  EXPECT_TRUE(cal->Codes.empty() || cal->Codes.back() == MCN_GETDAYSTATE) << "setting the date selects nothing";
  // The control takes the widget's natural size.
  EXPECT_GE(cal->GetClientRect().Width(), w->sizeHint().width());
  // Showing May asked for its bold days.
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked.back(), EncodeDate(2024, 5, 1));
  EXPECT_TRUE(w->dateTextFormat(QDate(2024, 5, 10)).fontWeight() == QFont::Bold);
  cal->Codes.clear();
  ASSERT_TRUE(ClickDay(w, 20));
  ProcessMessages();
  EXPECT_EQ(cal->GetDate(), EncodeDate(2024, 5, 20));
  ASSERT_FALSE(cal->Codes.empty());
  EXPECT_EQ(cal->Codes.back(), MCN_SELECT);
  EXPECT_EQ(clicks, 1);
  // Keys sent to the window move the selection; Enter picks it.
  SendMessage(cal->GetHandle(), WM_KEYDOWN, VK_DOWN, 0);
  SendMessage(cal->GetHandle(), WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(cal->GetDate(), EncodeDate(2024, 5, 26));
  EXPECT_EQ(clicks, 1);
  SendMessage(cal->GetHandle(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(clicks, 2);
  SendMessage(cal->GetHandle(), WM_KEYDOWN, VK_NEXT, 0);
  ProcessMessages();
  EXPECT_EQ(asked.back(), EncodeDate(2024, 6, 1));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
