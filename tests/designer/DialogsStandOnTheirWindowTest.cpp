// Each dialog a person opens from the designer, the preview or a program's
// grid stands on the window it serves: a dialog-type window transient for
// that window, which is what a window manager needs to keep the dialog
// above it. Run again on an X display with a window manager (the last test
// here), each also checks WM_TRANSIENT_FOR as the window manager reads it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>

#include "dialogs/CellFormatForm.h"
#include "dialogs/FilterForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Application.h"
#include "platform/controls/ControlHost.h"
#include "platform/controls/DialogsFind.h"
#include "platform/controls/Menus.h"
#include "platform/printing/Printers.h"
#include "platform/windows/MessageQueue.h"
#include "print/KelPreview.h"
#include "print/KelPrint.h"
#include "tests/designer/DesignCommandsFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

QWidget* FrameOf(TWinControl* C) {
  QWidget* w = C && C->HandleAllocated() ? GetWindowWidget(C->GetHandle()) : nullptr;
  return w ? w->window() : nullptr;
}

bool OnX() { return QGuiApplication::platformName() == "xcb"; }

// WM_TRANSIENT_FOR of an X window as xprop prints it.
QString TransientForOnX(WId Id) {
  QProcess p;
  p.start("xprop", {"-id", QString::number(Id), "WM_TRANSIENT_FOR"});
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Dialog is shown as a dialog transient for Owner; on an X display the
// window manager reads Owner's window in the dialog's WM_TRANSIENT_FOR.
void ExpectStandsOn(QWidget* Dialog, QWidget* Owner, const std::string& What) {
  SCOPED_TRACE(What);
  ASSERT_NE(Dialog, nullptr);
  ASSERT_NE(Owner, nullptr);
  ASSERT_TRUE(Dialog->isVisible());
  ASSERT_NE(Dialog->windowHandle(), nullptr);
  EXPECT_EQ(Dialog->windowHandle()->type(), Qt::Dialog);
  EXPECT_EQ(Dialog->windowHandle()->transientParent(), Owner->windowHandle());
  if (!OnX()) return;
  const QString want = QString("window id # 0x%1").arg(Owner->winId(), 0, 16);
  QString seen;
  for (int i = 0; i < 100 && !seen.endsWith(want); ++i) {
    ProcessMessages();
    seen = TransientForOnX(Dialog->winId());
    if (!seen.endsWith(want)) QThread::msleep(30);
  }
  EXPECT_TRUE(seen.endsWith(want)) << seen.toStdString() << ", wanted " << want.toStdString();
}

// The designer's commands, their questions answered, on a machine without
// a printer (print offers a PDF file).
class DialogsStandOnTheirWindow : public DesignCommandsFixture {
 protected:
  void SetUp() override {
    delete SetPrinter(new TPrinter(tpkNone));
    DesignCommandsFixture::SetUp();
    D->GetKelPrint()->SetShowProgress(false);
    Fill(4, 3);
    Current(1, 1);
    G->SetFocus();
    ProcessMessages();
  }
  void TearDown() override {
    DesignCommandsFixture::TearDown();
    ProcessMessages();
    delete SetPrinter(nullptr);
  }
};

TEST_F(DialogsStandOnTheirWindow, EachDialogOfTheDesignersCommandsStandsOnTheDesigner) {
  const struct {
    const char16_t* Command;
    const char16_t* Dialog;
  } cases[] = {
      {u"menCellStyle", u"TfrmEntityStyle"}, {u"menColumnStyle", u"TfrmEntityStyle"},
      {u"menAbout", u"TfrmAbout"},           {u"menInsertRows", u"TdlgInsertCount"},
      {u"menFileNew", u"TfrmTableRC"},       {u"menPrint", u"TfrmPrintSetting"},
  };
  for (const auto& c : cases) {
    const std::string what = StringToUtf8(c.Command);
    String shown;
    OnForm = [&](TCustomForm* F) -> Integer {
      shown = F->ClassName();
      ExpectStandsOn(FrameOf(F), FrameOf(D.get()), what);
      return mrCancel;
    };
    // New asks first whether to save the changed sheet: no.
    Answers = {IDNO};
    Click(c.Command);
    EXPECT_EQ(shown, c.Dialog) << what;
  }
}

TEST_F(DialogsStandOnTheirWindow, ThePrintDialogOverThePreviewStandsOnThePreview) {
  D->GetKelPrint()->SetModalPreview(true);
  bool printAsked = false;
  OnForm = [&](TCustomForm* F) -> Integer {
    if (auto* preview = dynamic_cast<TfrmKelPreview*>(F)) {
      ProcessMessages();
      QTest::mouseClick(preview->GetButton("btnPrint")->GetWidget(), Qt::LeftButton);
      ProcessMessages();
      return mrCancel;
    }
    printAsked = F->ClassName() == u"TfrmPrintSetting";
    TCustomForm* preview = nullptr;
    for (Integer i = 0; i < Screen->GetFormCount(); ++i)
      if (Screen->GetForms(i)->ClassName() == u"TfrmKelPreview") preview = Screen->GetForms(i);
    ExpectStandsOn(FrameOf(F), FrameOf(preview), "print over the preview");
    return mrCancel;
  };
  Click(u"menPreview");
  EXPECT_TRUE(printAsked);
}

TEST_F(DialogsStandOnTheirWindow, TheFindDialogStandsOnTheDesignerNotOnQtsLeaderWindow) {
  QTest::keyClick(GetWindowWidget(G->GetHandle()), Qt::Key_F, Qt::ControlModifier);
  ProcessMessages();
  TKelFindDialog* find = G->GetFindDialog();
  ASSERT_TRUE(find->IsOpen());
  ExpectStandsOn(find->GetDialogWindow(), FrameOf(D.get()), "find");
  find->CloseDialog();
  ProcessMessages();
}

// A program's window as the README builds it: a Qt window with the grid in
// its layout, and a line edit beside it.
struct ProgramWindow {
  QWidget Window;
  QLineEdit* Edit;
  TKelGrid* Grid = new TKelGrid(nullptr);
  ProgramWindow() {
    auto* layout = new QVBoxLayout(&Window);
    Edit = new QLineEdit(&Window);
    layout->addWidget(Edit);
    layout->addWidget(new TControlHost(Grid, &Window));
    Grid->SetGridType(gtGrid);
    Grid->SetRows(5);
    Grid->SetCols(3);
    Window.resize(480, 320);
    Window.show();
    ProcessMessages();
  }
};

// The grid's own command from another window: the form has no owner and
// the keyboard is in that other window, yet the dialog serves the grid.
TEST(DialogsOfAProgramsGrid, TheGridsCellFormatCommandStandsOnTheGridsWindowWhereverTheKeyboardIs) {
  RegisterCellFormatDialog();
  ProgramWindow program, other;
  other.Window.activateWindow();
  other.Edit->setFocus();
  ProcessMessages();
  bool shown = false;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm) return IDCANCEL;
    shown = true;
    ExpectStandsOn(FrameOf(R.Form), &program.Window, "cell format");
    return mrCancel;
  });
  program.Grid->ShowCellFormatDialog(1, 1, nullptr);
  EXPECT_TRUE(shown);
}

TEST(DialogsOfAProgramsGrid, TheTextFilterStandsOnTheProgramsWindow) {
  RegisterFilterDialogs();
  ProgramWindow program;
  TKelGridOptions o = program.Grid->GetOptions();
  o.Include(kgoShowFilter);
  program.Grid->SetOptions(o);
  for (Integer r = 0; r < 5; ++r) program.Grid->Cells(r, 1)->SetText(r % 2 ? u"pear" : u"plum");
  ProcessMessages();
  TInnerPanel* strip = program.Grid->GetTopPanel();
  const TRect b = strip->FilterButtonRect(1);
  String shown;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkPopupMenu) {
      // The last item: filter by the texts of the column.
      R.Chosen = R.Menu->GetItems()->GetItems(6);
    } else if (R.Kind == mkModalForm) {
      shown = R.Form->ClassName();
      ExpectStandsOn(FrameOf(R.Form), &program.Window, "text filter");
      return mrCancel;
    }
    return 0;
  });
  QTest::mouseClick(GetWindowWidget(strip->GetHandle()), Qt::LeftButton, Qt::NoModifier,
                    QPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2));
  ProcessMessages();
  EXPECT_EQ(shown, u"TfrmFilterByText");
}

// The tests above again, on an X server with a window manager, where the
// window manager's view (WM_TRANSIENT_FOR) is checked too.
TEST(DialogsOnADesktop, TheWindowManagerSeesEachDialogTransientForTheWindowItServes) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xauth", "openbox", "xprop"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_SKIP() << tool << " is not installed (packages xvfb, xauth, openbox, x11-utils): no desktop to check on";
  // The window manager is up once it has marked the root window.
  const QString script =
      "openbox >/dev/null 2>&1 & wm=$!\n"
      "i=0\n"
      "until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do\n"
      "  i=$((i+1)); [ $i -gt 200 ] && { echo 'openbox did not start'; kill $wm; exit 3; }; sleep 0.05\n"
      "done\n"
      // What the X libraries keep until exit is no leak of ours; the same
      // tests run offscreen in this process under the leak checker. The X
      // keymap reader copies names with strndup from buffers that are not
      // terminated but long enough for the length it gives, which the strict
      // string check reports as a read past the buffer.
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:strict_string_checks=0\" QT_QPA_PLATFORM=xcb "
      "\"$1\" "
      "--gtest_filter=\"$2\" 2>&1; rc=$?\n"
      "kill $wm; exit $rc\n";
  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  run.start(QStandardPaths::findExecutable("xvfb-run"),
            {"-a", "-s", "-screen 0 1280x1024x24", "sh", "-c", script, "sh", QCoreApplication::applicationFilePath(),
             "DialogsStandOnTheirWindow.*:DialogsOfAProgramsGrid.*"});
  ASSERT_TRUE(run.waitForFinished(240000));
  const QString out = QString::fromUtf8(run.readAll());
  EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ]") && !out.contains("SKIPPED") && !out.contains("Running 0 tests"))
      << out.toStdString();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
