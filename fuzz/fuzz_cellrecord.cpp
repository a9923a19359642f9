// Any bytes read as a cell record or a column record: each reader ends with
// the record applied or an EReadError, never a crash, a read outside the
// stream or an allocation of a claimed size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "content/gif/GIFTypes.h"
#include "fuzz/FuzzGrid.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

using namespace kelbox;

namespace {

// One grid for every input: making a grid window per input would make the
// run crawl. Each input gets fresh cell objects. The grid stays inside an
// update batch, so the readers' repaints are held back: painting cells of
// any size read from a record is the painter's concern, not the readers'.
TKelGrid* Grid() {
  static TKelGrid* grid = [] {
    auto* g = new TKelGrid;
    g->SetRows(6);
    g->SetCols(6);
    g->BeginUpdate();
    return g;
  }();
  return grid;
}

// A new cell object on an empty sheet: a block that the previous input
// merged goes with the sheet, so no list keeps a freed cell.
TCellInfo* FreshCell(Integer Row, Integer Col) {
  TKelGrid* g = Grid();
  const Integer rows = g->GetRows();
  g->SetRows(0);
  g->SetRows(rows);
  return g->Cells(Row, Col);
}

// Valid records the fuzzer can start from, so it reaches the later fields.
std::vector<uint8_t> CellTemplate, ColumnTemplate;

std::vector<uint8_t> Bytes(TMemoryStream& m) { return {m.Memory(), m.Memory() + m.GetSize()}; }

void MakeTemplates() {
  TCellInfo* c = FreshCell(1, 1);
  c->SetText(u"1.5");
  c->SetLeftFrame(true);
  c->SetRows(2);
  c->GetItems()->SetText(u"a\r\nb\r\n");
  TBitmap bmp;
  bmp.SetSize(3, 2);
  c->GetGraphic()->SetGraphic(&bmp);
  c->GetFont()->SetSize(11);
  c->EnsureRichStream()->WriteBuffer("{\\rtf1}", 7);
  TMemoryStream m;
  c->SaveToStream(&m);
  CellTemplate = Bytes(m);
  // Reading it back also fills the font and picture caches before fuzzing.
  FreshCell(3, 3)->LoadFromStream(&m, true);
  TKelColumn* col = Grid()->Columns(2);
  col->GetTitle()->SetCaption(u"T");
  col->SetName(u"N");
  col->GetGraphic()->SetGraphic(&bmp);
  TMemoryStream k;
  col->SaveToStream(&k);
  ColumnTemplate = Bytes(k);
  FreshCell(1, 1);
  FreshCell(3, 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  MakeTemplates();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 16384) return 0;
  // Byte 0 picks the reader, the size switch, the text form and whether
  // the input continues a valid record; bytes 1-2 say where it is cut.
  const uint8_t mode = data[0];
  const size_t cut = static_cast<size_t>(data[1] | (data[2] << 8));
  data += 3;
  size -= 3;
  const bool column = (mode & 0x07) == 3;
  TMemoryStream m;
  if (mode & 0x40) {
    const std::vector<uint8_t>& t = column ? ColumnTemplate : CellTemplate;
    m.WriteBuffer(t.data(), static_cast<int64_t>(std::min(cut, t.size())));
  }
  if (size > 0) m.WriteBuffer(data, static_cast<int64_t>(size));
  m.SetPosition(0);

  TKelGrid* g = Grid();
  g->SetUnitType((mode & 0x20) ? utMillimeter : utPixel);
  // Sizes left by the previous input would make runs depend on each other.
  for (Integer i = 0; i < g->GetRows(); ++i) g->SetRowHeight(i, 20);
  for (Integer i = 0; i < g->GetCols(); ++i) g->SetColWidth(i, 60);
  const Integer oldVersion = GridStreamVersion;
  GridStreamVersion = (mode & 0x10) ? 8 : 15;
  TCellInfo* cell = FreshCell(2, 2);
  const bool sizes = (mode & 0x08) != 0;
  try {
    switch (mode & 0x07) {
      case 0: cell->LoadFromStream(&m, sizes); break;
      case 1: cell->InternalLoadFromStream2(&m, sizes); break;
      case 2: cell->CopyTextFromStream(&m); break;
      case 3: g->Columns(1)->LoadFromStream(&m); break;
      default: {
        // What was read can be stored and read again.
        cell->LoadFromStream(&m, sizes);
        TMemoryStream again;
        // A GIF whose pixels name colours past its table is read, but its
        // save refuses it.
        try {
          cell->SaveToStream(&again);
        } catch (const GIFException&) {
          break;
        }
        FreshCell(4, 4)->LoadFromStream(&again, sizes);
        break;
      }
    }
  } catch (const EReadError&) {
  }
  GridStreamVersion = oldVersion;
  return 0;
}
