// The designer's two windows take the keyboard and the wheel as a user
// expects: the menu's shortcuts work whichever of them is active, and the
// wheel scrolls the window under the pointer, not the one with the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/StdEdits.h"
#include "platform/windows/ScrollBars.h"
#include "platform/windows/Window.h"
#include "tests/designer/DesignCommandsFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using DesignInput = DesignCommandsFixture;

// Makes Frame the active window, as a click on it does, and answers the
// widget its keys go to.
QWidget* InputActivate(QWidget* Frame) {
  QApplication::setActiveWindow(Frame);
  QCoreApplication::processEvents();
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == Frame ? focus : Frame;
}

TEST_F(DesignInput, TheMenuShortcutsWorkFromEitherWindow) {
  const String file = Path("keys.kld");
  D->SetInternalDesign(false);
  D->SetFileName(file);
  Fill(4, 4);
  TfrmInspForm* insp = D->GetInspForm();
  ASSERT_TRUE(insp->GetVisible());
  QWidget* const frames[] = {D->GetHostWidget()->window(), insp->GetHostWidget()->window()};
  for (QWidget* frame : frames) {
    SCOPED_TRACE(frame == frames[1] ? "the inspector window active" : "the designer's window active");
    G->SetFocus();
    QWidget* keys = InputActivate(frame);
    ASSERT_EQ(QApplication::activeWindow(), frame);

    Change();
    QTest::keyClick(keys, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(D->GetModified()) << "Ctrl+S saved";

    G->SelectCells(1, 1, 2, 2);
    QTest::keyClick(keys, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(G->Cells(1, 1)->GetRows(), 2) << "Ctrl+M merged";
    Current(1, 1);
    Click(u"menUnMerge");

    QTest::keyClick(keys, Qt::Key_F11);
    EXPECT_FALSE(insp->GetVisible()) << "F11 hid the inspector";
    Click(u"menInspector");
    ASSERT_TRUE(insp->GetVisible());
    DeleteFile(file);
  }
}

// The keys an edit box of the inspector takes for itself (copy, paste) stay
// with it: the menu's Ctrl+C and Ctrl+V are for the sheet.
TEST_F(DesignInput, TheInspectorsEditBoxKeepsItsOwnEditingKeys) {
  Fill(4, 4);
  Current(1, 1);
  TfrmInspForm* insp = D->GetInspForm();
  ASSERT_TRUE(insp->GetVisible());
  insp->SetActivePage(TfrmInspForm::pgCell);
  QCoreApplication::processEvents();
  TInspector* page = insp->GetCellInspector();
  page->SetItemIndex(2);
  QCoreApplication::processEvents();
  InputActivate(insp->GetHostWidget()->window());
  page->GetEditor()->SetFocus();
  QCoreApplication::processEvents();
  auto* box = qobject_cast<QLineEdit*>(page->GetEditor()->GetEditWidget());
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), box);
  box->setText(QStringLiteral("abc"));
  box->selectAll();
  QTest::keyClick(box->window()->windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(Clipboard()->GetAsText(), u"abc");
  box->setText(QStringLiteral("x"));
  box->end(false);
  QTest::keyClick(box->window()->windowHandle(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box->text(), QStringLiteral("xabc"));
  EXPECT_EQ(G->GetCellText(1, 1), u"1,1");
}

// With the sheet holding the keyboard, the wheel over the inspector scrolls
// the inspector's page, and the wheel over the sheet the sheet.
TEST_F(DesignInput, TheWheelScrollsTheWindowUnderThePointer) {
  Fill(300, 4);
  Current(0, 0);
  TfrmInspForm* insp = D->GetInspForm();
  ASSERT_TRUE(insp->GetVisible());
  insp->SetActivePage(TfrmInspForm::pgCell);
  QCoreApplication::processEvents();
  TInspector* page = insp->GetCellInspector();
  G->SetFocus();
  ASSERT_EQ(GetFocus(), G->GetHandle());
  const auto wheel = [](HWND Over) {
    QWidget* w = GetWindowWidget(Over);
    QWheelEvent e(QPointF(20, 20), QPointF(w->mapToGlobal(QPoint(20, 20))), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
    QCoreApplication::processEvents();
  };
  const Integer top = page->GetTopOff();
  const Integer sheet = GetScrollPos(G->GetHandle(), SB_VERT);
  wheel(page->GetHandle());
  EXPECT_LT(page->GetTopOff(), top) << "the page scrolled";
  EXPECT_EQ(GetScrollPos(G->GetHandle(), SB_VERT), sheet) << "the sheet stayed";
  EXPECT_EQ(GetFocus(), G->GetHandle());

  const Integer scrolled = page->GetTopOff();
  wheel(G->GetHandle());
  EXPECT_GT(GetScrollPos(G->GetHandle(), SB_VERT), sheet);
  EXPECT_EQ(page->GetTopOff(), scrolled);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
