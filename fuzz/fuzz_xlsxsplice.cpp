// Any bytes taken for a workbook that a grid's sheet is exported into: the
// sheet goes in, and the workbook written reads back with one sheet in
// place of another or one more, or the export stops with an error of the
// library's own; never a crash, a read outside the input or an allocation
// the input cannot justify. The first byte chooses the sheet to replace
// (or, past the last one, that the sheet goes after it).
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/FuzzGrid.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "grid/data/XlsxPackage.h"
#include "grid/data/XlsxSplice.h"
#include "platform/rtl/Exceptions.h"

using namespace kelbox;

namespace {

// A working directory and the grid's sheet in a workbook of its own, made
// once: a text, a number, a formula and a hint, so that strings, styles and
// a comment drawing go into the workbook.
struct TMade {
  QTemporaryDir Dir;
  std::unique_ptr<TXlsxPackage> Made;
};

TMade& Made() {
  static TMade* made = [] {
    auto* m = new TMade;
    TKelGrid g;
    g.SetRows(2);
    g.SetCols(2);
    g.Cells(0, 0)->SetText(u"text");
    g.Cells(0, 1)->SetText(u"12.5");
    g.Cells(1, 0)->SetText(u"=B1*2");
    g.Cells(1, 1)->SetHint(u"a hint");
    const QString file = m->Dir.filePath("made.xlsx");
    if (!g.ExportToExcel(file.toStdU16String())) std::abort();
    m->Made = TXlsxPackage::OpenFile(file.toStdU16String());
    return m;
  }();
  return *made;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  Made();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TMade& m = Made();
  const size_t index = data[0] % 5;
  const std::string out = m.Dir.filePath("out.xlsx").toStdString();
  ::unlink(out.c_str());
  size_t sheets = 0;
  try {
    const auto book = TXlsxPackage::OpenBytes(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    sheets = xlsxexport::WorkbookSheetNames(*book).size();
    TXlsxPackageWriter writer(out);
    xlsxexport::SpliceSheets(*book, *m.Made, index, m.Dir.path().toStdString(), writer);
    writer.Close();
  } catch (const Exception&) {
    return 0;
  }
  // What was written is a workbook with the sheet in it.
  const auto written = TXlsxPackage::OpenFile(QString::fromStdString(out).toStdU16String());
  if (xlsxexport::WorkbookSheetNames(*written).size() != (index < sheets ? sheets : sheets + 1)) std::abort();
  return 0;
}
