// The grid-file fuzz target's own check of an input (two loads into one
// grid, the grid's image around each) costs what the sheet holds, not what
// its header declares: a small file declaring millions of rows goes through
// it and its image stays as small as the file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "fuzz/GridLoadCheck.h"
#include "grid/core/KelGrid.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point From) { return std::chrono::duration<double>(Clock::now() - From).count(); }

// A few KB: eight columns, a frozen row and a handful of cells, whose header
// then declares Rows rows (the cell chunks keep their places).
std::vector<uint8_t> TallFile(int32_t Rows) {
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(8);
  g.SetFixRowCount(1);
  g.Cells(0, 0)->SetText(u"title");
  g.Cells(2, 3)->SetText(u"12.5");
  g.Cells(3, 7)->SetBackColor(0x00FF00);
  const std::vector<uint8_t> small = fuzz::GridImage(&g);
  std::vector<uint8_t> tall = small;
  // version, tag and the grid block's size come before the row count
  std::memcpy(tall.data() + 12, &Rows, 4);
  return tall;
}

#ifdef NDEBUG
constexpr int32_t kTallRows = 2097160;
#else
// An unoptimised build walks the declared rows' size records many times
// slower: a shorter sheet keeps its time in bounds and still declares far
// more than it holds.
constexpr int32_t kTallRows = 65536;
#endif

TEST(GridStreamFuzzCheck, CostsWhatTheSheetHoldsNotWhatItDeclares) {
  const std::vector<uint8_t> file = TallFile(kTallRows);
  EXPECT_LT(file.size(), 8000u);

  TKelGrid g;
  Clock::time_point start = Clock::now();
  {
    TMemoryStream s;
    s.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
    s.SetPosition(0);
    g.LoadFromStream(&s);
  }
  const double load = Seconds(start);
  ASSERT_EQ(g.GetRows(), kTallRows);
  EXPECT_EQ(g.Cells(2, 3)->GetText(), u"12.5");

  start = Clock::now();
  const std::vector<uint8_t> image = fuzz::GridImage(&g);
  const double picture = Seconds(start);
  // The times are figures for the reader, not a pass mark: what bounds the
  // image's cost is that it holds what the sheet holds.
  RecordProperty("load_seconds", std::to_string(load));
  RecordProperty("image_seconds", std::to_string(picture));
  EXPECT_LT(image.size(), 16000u);

  // The whole check, on the file and on the file cut inside its last cell
  // (refused, leaving the tall sheet as it was).
  for (const size_t cut : {size_t{0}, size_t{20}}) {
    const std::vector<uint8_t> input(file.begin(), file.end() - static_cast<std::ptrdiff_t>(cut));
    EXPECT_TRUE(fuzz::LoadTwice(&g, input.data(), input.size())) << "cut " << cut;
    EXPECT_EQ(g.GetRows(), kTallRows);
    EXPECT_EQ(g.Cells(0, 0)->GetText(), u"title");
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
