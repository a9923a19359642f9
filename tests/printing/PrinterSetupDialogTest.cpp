// The printer set-up dialog: a confirmed choice of paper and orientation
// goes into the application's printer, a cancelled one and one asked for
// while printing leave the printer alone.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/controls/MessageBoxHook.h"
#include "platform/printing/PrinterSetupDialog.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct SetupFixture : ::testing::Test {
  QTemporaryDir Dir;
  std::unique_ptr<TPrinter> Old{SetPrinter(new TPrinter)};
  void TearDown() override { delete SetPrinter(Old.release()); }
};

TEST_F(SetupFixture, TheChosenPaperAndOrientationGoIntoThePrinter) {
  TDeviceMode start = Printer()->GetDeviceMode();
  start.Fields = TDeviceMode::dmPaperSize | TDeviceMode::dmOrientation | TDeviceMode::dmCopies;
  start.PaperSize = 9;
  start.Orientation = 1;
  start.Copies = 3;
  Printer()->SetDeviceMode(start);
  TKelPrinterSetupDialog dlg(nullptr);
  std::vector<TDeviceMode> shown;
  auto choose = [&](Integer Answer) {
    return [&, Answer](TModalRequest& R) -> Integer {
      EXPECT_EQ(R.Kind, mkPrinterSetupDialog);
      auto* d = dynamic_cast<TKelPrinterSetupDialog*>(R.Dialog);
      if (!d) return IDCANCEL;
      shown.push_back(d->GetDeviceMode());
      TDeviceMode m = d->GetDeviceMode();
      m.PaperSize = 11;
      m.Orientation = 2;
      m.Copies = 7;  // not the page set-up's to change
      d->SetDeviceMode(m);
      return Answer;
    };
  };
  {
    TModalHookScope hook(choose(IDCANCEL));
    EXPECT_FALSE(dlg.Execute());
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].PaperSize, 9);
  EXPECT_EQ(shown[0].PaperWidth, 2100);
  EXPECT_EQ(Printer()->GetDeviceMode().PaperSize, 9);
  EXPECT_EQ(Printer()->GetDeviceMode().Orientation, 1);
  {
    TModalHookScope hook(choose(IDOK));
    EXPECT_TRUE(dlg.Execute());
  }
  const TDeviceMode now = Printer()->GetDeviceMode();
  EXPECT_EQ(now.PaperSize, 11);
  EXPECT_EQ(now.PaperWidth, 1480);
  EXPECT_EQ(now.PaperLength, 2100);
  EXPECT_EQ(now.Orientation, 2);
  EXPECT_EQ(now.Copies, 3);
  EXPECT_EQ(dlg.GetDeviceMode().PaperSize, 11);
}

TEST_F(SetupFixture, NothingIsAskedWhilePrintingOrWithoutADisplay) {
  TKelPrinterSetupDialog dlg(nullptr);
  // No hook on the offscreen platform: no one to ask.
  EXPECT_FALSE(dlg.Execute());
  bool asked = false;
  TModalHookScope hook([&](TModalRequest&) -> Integer {
    asked = true;
    return IDOK;
  });
  Printer()->SetOutputFileName(Dir.filePath(u"out.pdf"_qs).toStdU16String());
  Printer()->BeginDoc();
  EXPECT_FALSE(dlg.Execute());
  EXPECT_FALSE(asked);
  Printer()->EndDoc();
  EXPECT_TRUE(dlg.Execute());
  EXPECT_TRUE(asked);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
