// The inspector window: its kept place (first showing, restoring, off the
// screen, broken values), the object box, the View menu's mark, and the
// pages filling the window as it is sized.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QSettings>
#include <QWheelEvent>
#include <QWidget>

#include <functional>
#include <map>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/controls/Application.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Replaces the kept record with Values (none: no record at all).
void KeepInspectorPlace(const std::map<QString, QString>& Values) {
  const QString name = QString::fromStdU16String(TInspectorLayout::FileName());
  QFile::remove(name);
  if (Values.empty()) return;
  QSettings s(name, QSettings::IniFormat);
  s.beginGroup(QStringLiteral("Inspector"));
  for (const auto& [key, value] : Values) s.setValue(key, value);
  s.endGroup();
  s.sync();
}

TRect ShownInspectorBounds() {
  TfrmDesign d(nullptr);
  TfrmInspForm* f = d.GetInspForm();
  f->Show();
  const TRect r = f->GetBoundsRect();
  f->Close();
  return r;
}

TEST(DesignInspForm, KeptPlaceIsReadValueByValueAndKeptOnTheScreen) {
  const Integer sw = Screen->GetWidth(), sh = Screen->GetHeight();
  TRect defaults;
  {
    KeepInspectorPlace({});
    TfrmDesign d(nullptr);
    defaults = d.GetInspForm()->GetBoundsRect();
    EXPECT_EQ(defaults.Width(), 235);
    EXPECT_EQ(defaults.Height(), 370);
    EXPECT_EQ(defaults.Left, d.GetClientWidth() - 235 - 50);
  }
  struct Case {
    const char* Name;
    std::map<QString, QString> Kept;
    TRect Expected;
  };
  const Case cases[] = {
      {"no record: the designer's defaults", {}, defaults},
      {"a record", {{"Left", "40"}, {"Top", "50"}, {"Width", "300"}, {"Height", "420"}}, Bounds(40, 50, 300, 420)},
      {"beyond the right and above the top",
       {{"Left", QString::number(sw - 9)}, {"Top", "-1"}, {"Width", "300"}, {"Height", "420"}},
       Bounds(10, 30, 300, 420)},
      {"left of the screen and below it",
       {{"Left", "-5"}, {"Top", QString::number(sh - 19)}, {"Width", "300"}, {"Height", "420"}},
       Bounds(10, 30, 300, 420)},
      {"at the last places still shown",
       {{"Left", QString::number(sw - 10)}, {"Top", QString::number(sh - 20)}, {"Width", "300"}, {"Height", "420"}},
       Bounds(sw - 10, sh - 20, 300, 420)},
      {"a size taken as kept, small or larger than the screen",
       {{"Left", "20"}, {"Top", "20"}, {"Width", "100"}, {"Height", QString::number(sh + 50)}},
       Bounds(20, 20, 100, sh + 50)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KeepInspectorPlace(c.Kept);
    EXPECT_EQ(ShownInspectorBounds(), c.Expected);
  }
}

TEST(DesignInspForm, AKeptRecordWithAValueMissingOrNoNumberIsTheSettingsError) {
  const std::map<QString, QString> broken[] = {
      {{"Left", "abc"}, {"Top", "77"}, {"Width", "300"}, {"Height", "420"}},
      {{"Left", "40"}, {"Top", "50"}, {"Height", "420"}},
      {{"Left", "40"}, {"Top", "50"}, {"Width", ""}, {"Height", "420"}},
  };
  for (const auto& kept : broken) {
    KeepInspectorPlace(kept);
    TfrmDesign d(nullptr);
    EXPECT_THROW(d.GetInspForm()->Show(), ERegistryException);
  }
  // The values before the broken one are taken, in the order Left, Top,
  // Width, Height.
  KeepInspectorPlace({{"Left", "40"}, {"Top", "50"}, {"Width", "x"}, {"Height", "420"}});
  TfrmDesign d(nullptr);
  const TRect before = d.GetInspForm()->GetBoundsRect();
  EXPECT_THROW(d.GetInspForm()->Show(), ERegistryException);
  EXPECT_EQ(d.GetInspForm()->GetBoundsRect(), Bounds(40, 50, before.Width(), before.Height()));
}

TEST(DesignInspForm, ClosingKeepsThePlaceForTheNextShowing) {
  KeepInspectorPlace({});
  {
    TfrmDesign d(nullptr);
    TfrmInspForm* f = d.GetInspForm();
    f->Show();
    f->SetBounds(61, 72, 250, 333);
    f->Close();
    EXPECT_FALSE(f->GetVisible());
  }
  EXPECT_EQ(ShownInspectorBounds(), Bounds(61, 72, 250, 333));
  // A record that cannot be read as settings at all still opens.
  QFile file(QString::fromStdU16String(TInspectorLayout::FileName()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("\x01\x02[Inspector\nLeft=\xff\xfe\n=\n");
  file.close();
  TfrmDesign d(nullptr);
  d.GetInspForm()->Show();
  EXPECT_TRUE(d.GetInspForm()->GetVisible());
  EXPECT_EQ(d.GetInspForm()->GetWidth(), 235);
}

TEST(DesignInspForm, ObjectBoxNamesTheCurrentCellOrColumn) {
  TfrmDesign d(nullptr);
  TKelGrid* w = d.GetKelGrid1();
  w->SetRows(6);
  w->SetCols(8);
  TfrmInspForm* f = d.GetInspForm();
  TComboBox* box = f->GetObjectBox();
  auto shown = [&](TfrmInspForm::TPage Page) {
    f->SetActivePage(Page);
    return box->GetItems()->GetCount() == 0 ? String(u"(empty)") : box->GetText();
  };
  d.UpdateObject();
  EXPECT_EQ(shown(TfrmInspForm::pgCell), u"(empty)");
  w->SetRow(3);
  w->SetCol(5);
  // As the page refresh does when the current cell moves.
  d.UpdateObject();
  EXPECT_EQ(shown(TfrmInspForm::pgCell), u"Cells(3,5)");
  EXPECT_EQ(shown(TfrmInspForm::pgColumn), u"Columns(5)");
  EXPECT_EQ(shown(TfrmInspForm::pgGrid), u"(empty)");
  EXPECT_EQ(shown(TfrmInspForm::pgReport), u"(empty)");
  EXPECT_EQ(shown(TfrmInspForm::pgCell), u"Cells(3,5)");
  EXPECT_EQ(box->GetItemIndex(), 0);
}

// The designer opens in front of its inspector window, and the tool
// button and the View menu bring the inspector window forward.
TEST(DesignInspForm, OpeningKeepsTheDesignerInFrontAndTheCommandsBringTheWindowForward) {
  TfrmDesign d(nullptr);
  d.Show();
  ProcessMessages();
  TfrmInspForm* f = d.GetInspForm();
  ASSERT_TRUE(f->GetVisible());
  QWidget* designer = d.GetHostWidget()->window();
  QWidget* inspector = f->GetHostWidget()->window();
  EXPECT_EQ(QApplication::activeWindow(), designer);

  d.FindAction(u"btnShowPro")->Click();
  ProcessMessages();
  EXPECT_EQ(QApplication::activeWindow(), inspector);
  designer->activateWindow();
  ProcessMessages();
  TDesignAction* mark = d.FindAction(u"menInspector");
  mark->Click();
  ASSERT_FALSE(f->GetVisible());
  mark->Click();
  ProcessMessages();
  EXPECT_EQ(QApplication::activeWindow(), inspector);
  f->Close();
}

TEST(DesignInspForm, ViewMenuMarkFollowsTheWindow) {
  TfrmDesign d(nullptr);
  d.Show();
  TfrmInspForm* f = d.GetInspForm();
  TDesignAction* mark = d.FindAction(u"menInspector");
  ASSERT_NE(d.GetMenuBar()->ActionOf(mark), nullptr);
  EXPECT_EQ(d.GetMenuBar()->ActionOf(mark)->shortcut(), QKeySequence(Qt::Key_F11));

  mark->Click();
  EXPECT_TRUE(mark->GetChecked());
  EXPECT_TRUE(f->GetVisible());
  mark->Click();
  EXPECT_FALSE(mark->GetChecked());
  EXPECT_FALSE(f->GetVisible());
  // The tool button shows the window and leaves the mark alone.
  d.FindAction(u"btnShowPro")->Click();
  EXPECT_TRUE(f->GetVisible());
  EXPECT_FALSE(mark->GetChecked());
  mark->Click();
  ASSERT_TRUE(mark->GetChecked());
  // Closing the window from its frame only hides it, and clears the mark.
  f->Close();
  EXPECT_FALSE(f->GetVisible());
  EXPECT_FALSE(mark->GetChecked());
  EXPECT_EQ(d.GetInspForm(), f);
  d.Hide();
}

TEST(DesignInspForm, PagesFillTheWindowBelowTheObjectBox) {
  TfrmDesign d(nullptr);
  TfrmInspForm* f = d.GetInspForm();
  f->Show();
  for (const TSize size : {TSize{300, 500}, TSize{180, 200}}) {
    f->SetBounds(f->GetLeft(), f->GetTop(), size.cx, size.cy);
    TWinControl* page = f->GetPageArea(f->GetActivePage());
    EXPECT_EQ(page->GetTop() + page->GetHeight(), f->GetClientHeight() + 2);
    EXPECT_EQ(page->GetWidth(), f->GetClientWidth());
    EXPECT_GT(page->GetTop(), f->GetObjectBox()->GetTop() + f->GetObjectBox()->GetHeight());
  }
  f->Close();
}

TEST(DesignInspForm, WheelAndLossOfActivationReachThePageShown) {
  TfrmDesign d(nullptr);
  TfrmInspForm* f = d.GetInspForm();
  TInspector* cell = f->GetCellInspector();
  std::vector<Integer> committed;
  cell->BeginUpdate();
  for (int i = 0; i < 60; ++i)
    cell->AddProperty(u"Row" + IntToStr(i), Variant(i), dtInteger, nullptr, {}, nullptr, Variant(i), ssOpen);
  cell->SetOnModify([&](Integer Item) { committed.push_back(Item); });
  cell->SetItemIndex(0);
  cell->EndUpdate();
  f->Show();
  ProcessMessages();
  TComboBox* box = f->GetObjectBox();
  box->GetItems()->Add(u"Cells(0,0)");
  box->GetItems()->Add(u"Cells(1,1)");
  box->SetItemIndex(0);

  // The wheel over the object box scrolls the page, not the box.
  const Integer top = cell->GetTopOff();
  QWidget* boxWidget = box->GetWidget();
  ASSERT_NE(boxWidget, nullptr);
  const QPointF at(5, 5);
  QWheelEvent down(at, boxWidget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(boxWidget, &down);
  EXPECT_LT(cell->GetTopOff(), top);
  EXPECT_EQ(box->GetItemIndex(), 0);
  // Halves of a notch add up to one line.
  const Integer one = cell->GetTopOff();
  QWheelEvent half(at, boxWidget->mapToGlobal(at), QPoint(), QPoint(0, -60), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(boxWidget, &half);
  EXPECT_EQ(cell->GetTopOff(), one);
  QCoreApplication::sendEvent(boxWidget, &half);
  EXPECT_EQ(cell->GetTopOff(), one - (top - one));
  // On another page the wheel leaves the cell page alone.
  f->SetActivePage(TfrmInspForm::pgGrid);
  const Integer scrolled = cell->GetTopOff();
  QCoreApplication::sendEvent(boxWidget, &down);
  EXPECT_EQ(cell->GetTopOff(), scrolled);
  f->SetActivePage(TfrmInspForm::pgCell);

  // Switching to another window commits the value being typed.
  cell->SetItemIndex(2);
  cell->GetEditor()->SetText(u"42");
  cell->GetEditor()->SetModified(true);
  QEvent away(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(f->GetHostWidget()->window(), &away);
  EXPECT_EQ(committed, std::vector<Integer>{2});
  EXPECT_EQ(cell->GetPropValue(2), Variant(42));
  f->Close();
}

// Going back to the inspector window puts the caret in the value being
// edited, and going on to the designer's window keeps what was typed there.
TEST(DesignInspForm, ComingBackTypesIntoThePageAndLeavingCommits) {
  TfrmDesign d(nullptr);
  d.Show();
  ProcessMessages();
  TfrmInspForm* f = d.GetInspForm();
  f->Show();
  ProcessMessages();
  TInspector* cell = f->GetCellInspector();
  const Integer hint = cell->IndexOfName(u"Hint");
  cell->SetItemIndex(hint);
  QWidget* designer = d.GetHostWidget()->window();
  QWidget* inspector = f->GetHostWidget()->window();
  designer->activateWindow();
  ProcessMessages();

  inspector->activateWindow();
  ProcessMessages();
  ASSERT_EQ(QApplication::activeWindow(), inspector);
  ASSERT_EQ(QApplication::focusWidget(), cell->GetEditor()->GetEditWidget());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  QTest::keyClicks(QApplication::focusWidget(), "look here");
  designer->activateWindow();
  ProcessMessages();
  EXPECT_EQ(cell->GetItemValue(hint), u"look here");
  EXPECT_EQ(d.GetKelGrid1()->GetSelCell()->GetHint(), u"look here");
  f->Close();
}

// The menus' lines are plain separators: no "-" stands in them after the
// entries are brought up to date, as they are each time a menu opens.
TEST(DesignInspForm, MenuLinesShowNoText) {
  TfrmDesign d(nullptr);
  d.Show();
  d.GetMenuBar()->Sync();
  Integer lines = 0;
  std::function<void(TMenuItem*)> walk = [&](TMenuItem* Item) {
    for (Integer i = 0; i < Item->GetCount(); ++i) {
      TMenuItem* sub = Item->GetItems(i);
      if (sub->IsLine()) {
        QAction* a = d.GetMenuBar()->ActionOf(sub);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isSeparator());
        EXPECT_TRUE(a->text().isEmpty()) << a->text().toStdString();
        ++lines;
      }
      walk(sub);
    }
  };
  walk(d.GetMenuBar()->GetItems());
  EXPECT_GT(lines, 5);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
