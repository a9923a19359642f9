// The grid-file fuzz target's own check of an input (two loads into one
// grid, the grid's image around each) costs what the sheet holds, not what
// its header declares: a small file declaring millions of rows goes through
// it and its image stays as small as the file.
#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <cstring>
#include <vector>

#include "fuzz/GridLoadCheck.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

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

// A damaged file that declares far more rows than it holds is refused before
// its rows are laid out, so that its cost follows its bytes: no load
// progress is reported (the sheet's building reports its first chunk), and
// the grid keeps what it had. Among them the fuzz seed that took the
// painting target past its time under the sanitizers.
TEST(GridStreamFuzzCheck, ADamagedTallFileIsRefusedBeforeItsRowsAreLaidOut) {
  QFile seed(QStringLiteral(KELBOX_TEST_DATA "/../../fuzz/corpus/fuzz_gridpaint/timeout-slow-tall-declared.kld"));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  const QByteArray seedBytes = seed.readAll();
  // The tallest sheet a file may declare, its last cell's text claiming
  // more bytes than follow and, apart, its trailer cut.
  std::vector<uint8_t> badText = TallFile(1 << 22);
  const std::vector<uint8_t> cutTrailer(badText.begin(), badText.end() - 3);
  {
    // After the version, the tag and the grid block come the chunks (an
    // index, a size and the bytes), then the 7-byte trailer.
    int32_t block = 0, size = 0;
    std::memcpy(&block, badText.data() + 8, 4);
    size_t last = 0;
    for (size_t at = 12 + static_cast<size_t>(block); at + 8 <= badText.size() - 7; at += 8 + size) {
      last = at;
      std::memcpy(&size, badText.data() + at + 4, 4);
    }
    ASSERT_EQ(std::memcmp(badText.data() + last + 8, "Cell", 4), 0);
    const int32_t huge = 0x7FFFFF00;
    std::memcpy(badText.data() + last + 12, &huge, 4);
  }
  const struct {
    const char* What;
    std::vector<uint8_t> Bytes;
    const char* Why;
  } cases[] = {
      {"the fuzz seed", std::vector<uint8_t>(seedBytes.begin(), seedBytes.end()),
       "Cell record: a text longer than the data that follows at Hint"},
      {"a text longer than its record", badText, "Cell record: a text longer than the data that follows at Text"},
      {"the trailer cut short", cutTrailer, "the trailer is cut short"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TKelGrid g;
    g.SetRows(3);
    g.SetCols(2);
    g.Cells(1, 1)->SetText(u"kept");
    const std::vector<uint8_t> before = fuzz::GridImage(&g);
    int reports = 0;
    g.SetOnLoadProgress([&](TObject*, Integer, Integer) { ++reports; });
    TMemoryStream s;
    s.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()));
    s.SetPosition(0);
    const Clock::time_point start = Clock::now();
    try {
      g.LoadFromStream(&s);
      ADD_FAILURE() << "the load went through";
    } catch (const Exception& e) {
      EXPECT_NE(StringToUtf8(e.Message()).find(c.Why), std::string::npos) << StringToUtf8(e.Message());
    }
    RecordProperty(std::string("refusal_seconds_") + c.What, std::to_string(Seconds(start)));
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(fuzz::GridImage(&g), before);
  }
}

// A file of an older version whose column is wider than any grid file holds
// is refused, as the later column records refuse it, rather than loaded
// into a sheet whose save would refuse it in turn (the input the grid-file
// fuzz target found).
TEST(GridStreamFuzzCheck, AnOldColumnWiderThanAFileHoldsIsRefused) {
  QFile seed(QStringLiteral(KELBOX_TEST_DATA "/../../fuzz/corpus/fuzz_gridstream/crash-old-column-too-wide.kld"));
  ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
  const QByteArray bytes = seed.readAll();
  TKelGrid g;
  TMemoryStream s;
  s.WriteBuffer(bytes.constData(), bytes.size());
  s.SetPosition(0);
  try {
    g.LoadFromStream(&s);
    ADD_FAILURE() << "the load went through";
  } catch (const Exception& e) {
    const std::string m = StringToUtf8(e.Message());
    EXPECT_NE(m.find("a width of 1380404028 pixels (at most 32767)"), std::string::npos) << m;
  }
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
  EXPECT_TRUE(fuzz::LoadTwice(&g, data, static_cast<size_t>(bytes.size())));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
