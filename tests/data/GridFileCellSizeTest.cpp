// What a filled cell costs in a grid file: its record ends, where a record
// may end, once all that follows is what a new cell of its place holds, so
// a sheet the import fills to its limit of cells saves within what a grid
// file can hold, and loads back as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/SysUtils.h"
#include "tests/data/GridImage.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

Bytes Load(TKelGrid& g, const Bytes& Image) {
  TMemoryStream s;
  s.WriteBuffer(Image.data(), static_cast<int64_t>(Image.size()));
  s.SetPosition(0);
  g.LoadFromStream(&s);
  return test::Image(g, false);
}

// The bytes of an image's cell chunks: all but the header, the grid block
// and the trailer.
size_t ChunkBytes(const Bytes& Image) {
  int32_t block = 0;
  std::memcpy(&block, Image.data() + 8, 4);
  return Image.size() - 12 - static_cast<size_t>(block) - 7;
}

TEST(GridFileCellSize, ARecordEndsWhereTheRestIsWhatANewCellHolds) {
  struct Case {
    const char* name;
    std::function<void(TCellInfo&)> fill;
    size_t least, most;  // the cell's chunk, index and size included
  };
  const String number = u"12345.67";
  // The text alone: index, size, signature and the text.
  const size_t textAlone = 4 + 4 + 4 + 4 + 2 * number.size();
  const Case cases[] = {
      {"text alone", [&](TCellInfo& c) { c.SetText(number); }, textAlone, textAlone},
      // a format of its own: the record ends after the fixed fields
      {"right-aligned",
       [&](TCellInfo& c) {
         c.SetText(number);
         c.SetAlignment(taRightJustify);
       },
       150, 200},
      {"own font",
       [&](TCellInfo& c) {
         c.SetText(number);
         c.GetFont()->SetSize(14);
       },
       150, 220},
      // what only the later fields carry keeps the whole record
      {"hint",
       [&](TCellInfo& c) {
         c.SetText(number);
         c.SetHint(u"h");
       },
       300, 400},
      {"trimmed zeros",
       [&](TCellInfo& c) {
         c.SetText(number);
         c.SetTrimZero(true);
       },
       300, 400},
      {"formula", [&](TCellInfo& c) { c.SetText(u"=1+2"); }, 150, 400},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    TKelGrid g;
    g.SetRows(3);
    g.SetCols(3);
    const size_t none = ChunkBytes(test::Image(g, false));
    k.fill(*g.Cells(1, 2));
    const Bytes image = test::Image(g, false);
    const size_t chunk = ChunkBytes(image) - none;
    EXPECT_GE(chunk, k.least);
    EXPECT_LE(chunk, k.most);
    TKelGrid back;
    EXPECT_EQ(Load(back, image), image);
    std::vector<uint8_t> whole, wholeBack;
    g.Cells(1, 2)->SaveToBytes(whole);
    back.Cells(1, 2)->SaveToBytes(wholeBack);
    EXPECT_EQ(wholeBack, whole) << "the cell loads back as it was";
  }
}

// A text file like a large export (numbers, decimals, words, dates and
// empty fields) imported: its cells cost a few dozen bytes each, so the
// import's limit of cells of this kind saves. Built at a thousandth of that
// size, as the full one takes gigabytes of memory.
TEST(GridFileCellSize, AnImportedSheetSavesUpToTheImportsLimit) {
  std::string csv = "id;amount;name;date;count;note;price;code;flag;total\n";
  for (int r = 1; r <= 2000; ++r) {
    const std::string n = std::to_string(r);
    csv += n + ";" + std::to_string(r * 37 % 10000) + "." + std::to_string(r % 100) + ";customer " + n + ";2024-" +
           std::to_string(1 + r % 12) + "-" + std::to_string(1 + r % 28) + ";" + std::to_string(r % 17) + ";" +
           (r % 3 ? "" : "late") + ";" + std::to_string(r % 500) + ".99;C" + std::to_string(r * 7919 % 100003) + ";" +
           (r % 2 ? "yes" : "no") + ";-" + std::to_string(r * 3) + "\n";
  }
  TKelGrid g;
  ImportWorkbookBytes(g, csv, wfCsv);
  ASSERT_EQ(g.GetRows(), 2001);
  ASSERT_EQ(g.GetCols(), 10);
  int64_t filled = 0;
  for (Integer r = 0; r < g.GetRows(); ++r)
    for (Integer c = 0; c < g.GetCols(); ++c)
      if (g.PeekCell(r, c) && !g.Cells(r, c)->GetText().empty()) ++filled;
  const Bytes image = test::Image(g, false);
  const double perCell = static_cast<double>(ChunkBytes(image)) / static_cast<double>(filled);
  RecordProperty("bytes_per_filled_cell", std::to_string(perCell));
  EXPECT_LT(perCell, 100.0);
  // The grid block grows with the rows that differ from the default height
  // and the columns alone; the cells are what grows with the import.
  const double atLimit = perCell * MaxImportCells + static_cast<double>(image.size());
  EXPECT_LT(atLimit, static_cast<double>(std::numeric_limits<int32_t>::max()));

  TKelGrid back;
  EXPECT_EQ(Load(back, image), image);
  for (const auto& [r, c] : {std::pair{0, 0}, {1, 1}, {1500, 2}, {2000, 3}, {2000, 9}}) {
    EXPECT_EQ(back.Cells(r, c)->GetText(), g.Cells(r, c)->GetText()) << r << "," << c;
    EXPECT_EQ(back.CellDisplayText(r, c), g.CellDisplayText(r, c)) << r << "," << c;
    EXPECT_EQ(back.Cells(r, c)->GetAlignment(), g.Cells(r, c)->GetAlignment()) << r << "," << c;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
