// Test entry point: a headless Qt application exists for the whole run, so
// fonts, images and (where linked) widgets work in every suite.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef KELBOX_TEST_WIDGETS
#include <QApplication>
using TestApp = QApplication;
#else
#include <QGuiApplication>
using TestApp = QGuiApplication;
#endif

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  TestApp app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
