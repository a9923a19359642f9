// A program that lists stand-in printers on the application's printer ends
// cleanly: the printer, destroyed with the program's other statics, still
// finds its stand-ins, whichever was made first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

#include "platform/printing/StandInPrinters.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

constexpr char kChildMark[] = "KELBOX_STAND_IN_EXIT_CHILD";

// As a program does: the application's printer first, its stand-ins next.
// In the child run it leaves them in place for the program's exit.
TEST(StandInExit, StandInsListOnTheApplicationPrinter) {
  TPrinter* printer = Printer();
  SetStandInPrinters(printer, {u"Front desk", u"Back office"});
  EXPECT_EQ(printer->GetPrinters(), (std::vector<String>{u"Front desk", u"Back office"}));
  EXPECT_EQ(printer->GetPrinterIndex(), 0);
  if (std::getenv(kChildMark) == nullptr) SetStandInPrinters(printer, {});
}

TEST(StandInExit, AProgramWithStandInsEndsCleanly) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildMark, "1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=StandInExit.StandInsListOnTheApplicationPrinter"});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray out = child.readAll();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
