// What every fuzz target that draws shares: a headless application, the
// system font library's own allocations kept out of the leak report, and
// the one-time loading of the fonts done before the first input. Each
// target is a program of its own, so the definitions here stand once per
// program.
#pragma once

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdlib>

// The system font library keeps process-wide caches that it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kelbox::fuzz {

// Draws a line of text once, so that the font database and the glyph
// caches are loaded before the first input: on a busy machine that takes
// seconds, which the first input drawing text would otherwise be charged
// with against the limit of a second per input.
inline void WarmUp() {
  QImage img(64, 16, QImage::Format_RGB32);
  QPainter p(&img);
  p.drawText(2, 12, QStringLiteral("Ab 1,5 \u5317"));
}

// The application the grid's windows need, without a display. It lives
// until the process ends and is never destroyed: destroyed from the exit
// handlers (as a static one is), Qt's clean-up runs after its own globals
// are gone and crashes once a hatched brush has been drawn, which metafiles
// in pictures, cells and RTF documents do.
inline void StartHeadless(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication* app = new QApplication(*argc, *argv);
  (void)app;
  WarmUp();
}

}  // namespace kelbox::fuzz
