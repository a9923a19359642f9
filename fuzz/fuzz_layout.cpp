// Any bytes as the ini file of a column layout: the grid takes the widths
// it can read, never crashes on a width of any size, paints with them, and
// a layout it saves loads into a like grid with the same widths, showing and
// hiding no column.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/FuzzGrid.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Paint.h"

using namespace kelbox;

namespace {

// In memory where the system has a memory file system: every input saves
// a layout, and the save's flush to a busy disk can outlast an input's
// time limit.
const QTemporaryDir& Dir() {
  static const QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                     ? QStringLiteral("/dev/shm/kelbox-layout-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/kelbox-layout-XXXXXX"));
  return dir;
}

String PathOf(const char* Name) { return Dir().filePath(QString::fromUtf8(Name)).toStdU16String(); }

// The grids stay for the whole run: a window per input would make it crawl.
// Each input sets their columns anew.
TKelGrid* Grid(int Which) {
  static TKelGrid* grids[2] = {nullptr, nullptr};
  if (!grids[Which]) {
    grids[Which] = new TKelGrid;
    grids[Which]->SetBounds(0, 0, 320, 160);
    grids[Which]->SetRows(4);
  }
  return grids[Which];
}

// Byte Mode picks the number of columns, a hidden column and the unit.
void Prepare(TKelGrid* g, uint8_t Mode) {
  g->SetUnitType((Mode & 0x80) ? utMillimeter : utPixel);
  g->SetCols(1 + (Mode & 7));
  for (Integer c = 0; c < g->GetCols(); ++c) {
    g->SetColVisible(c, true);
    g->SetColWidth(c, 64);
  }
  if (Mode & 0x08) g->SetColVisible(g->GetCols() / 2, false);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  if (!Dir().isValid()) std::abort();
  Grid(0);
  Grid(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const uint8_t mode = data[0];
  const String input = PathOf("input.ini"), saved = PathOf("saved.ini");
  {
    std::ofstream f(Dir().filePath(QStringLiteral("input.ini")).toStdString(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  // The section from bit 4: the grid reads its own section and no other.
  const String section = (mode & 0x10) ? u"Other" : u"Grid";
  TKelGrid* a = Grid(0);
  Prepare(a, mode);
  a->LoadLayout(input, section, TCustomKelGrid::slIniFile);
  a->CalViewRegion();
  InvalidateRect(a->GetHandle(), nullptr, 0);
  UpdateWindow(a->GetHandle());

  a->SaveLayout(saved, u"Grid", TCustomKelGrid::slIniFile);
  TKelGrid* b = Grid(1);
  Prepare(b, mode);
  b->LoadLayout(saved, u"Grid", TCustomKelGrid::slIniFile);
  // A layout holds the widths in pixels and nothing else: in any unit they
  // come back as they were saved, and no load shows or hides a column.
  const Integer hidden = (mode & 0x08) ? a->GetCols() / 2 : -1;
  for (Integer c = 0; c < a->GetCols(); ++c) {
    if (a->GetColWidth(c) != b->GetColWidth(c)) std::abort();
    if (a->GetColVisible(c) != (c != hidden) || b->GetColVisible(c) != (c != hidden)) std::abort();
  }
  // Loading its own layout again changes nothing.
  a->LoadLayout(saved, u"Grid", TCustomKelGrid::slIniFile);
  for (Integer c = 0; c < a->GetCols(); ++c)
    if (a->GetColWidth(c) != b->GetColWidth(c) || a->GetColVisible(c) != b->GetColVisible(c)) std::abort();
  return 0;
}
