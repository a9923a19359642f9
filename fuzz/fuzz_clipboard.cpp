// Any bytes pasted into a grid from the clipboard: as the grid's own block
// format (the block and its flag byte) or as text, tabular or not. The
// paste fills cells or raises on a damaged block, never a crash or a read
// outside the input; the text reader alone is checked to give a field for
// every character it was handed at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzGrid.h"
#include "grid/cellmodel/ClipboardRoutines.h"
#include "grid/core/KelGrid.h"
#include "grid/data/ClipboardText.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/Exceptions.h"
#include "tests/common/KelGridTestAccess.h"

using namespace kelbox;

namespace {

TKelGrid* Grid() {
  static TKelGrid* grid = [] {
    auto* g = new TKelGrid;
    g->SetRows(5);
    g->SetCols(5);
    g->SetColVisible(2, false);
    g->MergeCells(3, 0, 4, 1);
    g->BeginUpdate();
    return g;
  }();
  return grid;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  Grid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  String text((size - 1) / 2, u' ');
  if (!text.empty()) std::memcpy(text.data(), data + 1, text.size() * 2);
  size_t chars = 0;
  for (const auto& line : ParseTabularText(text))
    for (const String& field : line) chars += field.size();
  if (chars > text.size()) std::abort();

  TKelGrid* g = Grid();
  // The focus cell from the mode byte; the grid is what earlier inputs left.
  TKelGridTestAccess::Row(*g) = mode & 3;
  TKelGridTestAccess::Col(*g) = (mode >> 2) & 3;
  Clipboard()->Clear();
  if (mode & 0x10) {
    TMemoryStream s;
    s.WriteBuffer(data + 1, static_cast<int64_t>(size - 1));
    CopyToClipbrd(&s, RegisterGridClipboardFormat(u"KelGridFormat"));
  } else {
    Clipboard()->SetAsText(text);
  }
  try {
    g->PasteFromClipBoard((mode & 0x20) != 0);
  } catch (const Exception&) {}
  return 0;
}
