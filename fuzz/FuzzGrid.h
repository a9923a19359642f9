// What the grid's fuzz targets share: a headless application for the grid
// windows, fontconfig's own allocations kept out of the leak report, and
// the grid's whole state as bytes, so a target can tell that a rejected
// input changed nothing. Each target is a program of its own, so the
// definitions here stand once per program.
#pragma once

#include <QApplication>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "grid/core/KelGrid.h"

// The system font library keeps process-wide caches that it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kelbox::fuzz {

// The application the grid's windows need, without a display.
inline void StartHeadless(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(*argc, *argv);
}

// The grid as a plain, uncompressed grid stream.
inline std::vector<uint8_t> GridImage(TKelGrid* g) {
  TMemoryStream s;
  g->SaveToStream(&s, false, true);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

}  // namespace kelbox::fuzz
