// A grid file is loaded, and a workbook imported, by the grid that takes the
// new sheet: no second grid control (with a window, timers and an evaluator
// of its own) exists while the file is read, whether the grid takes the
// sheet or the file is refused halfway; a refused file leaves the grid's
// cells, current cell and selection as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/cellmodel/GridUnit.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridImport.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/data/GridImage.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

void Load(TCustomKelGrid& g, const Bytes& b) {
  TMemoryStream s;
  s.WriteBuffer(b.data(), b.size());
  s.SetPosition(0);
  g.LoadFromStream(&s);
}

TEST(OneGridWhileReading, LoadsAndImportsMakeNoSecondGrid) {
  ASSERT_NE(GridList, nullptr);
  TKelGrid source;
  source.SetRows(300);
  source.SetCols(3);
  for (Integer r = 0; r < 300; ++r) source.Cells(r, 0)->SetText(IntToStr(r));
  source.Cells(0, 1)->SetText(u"=A2*3");
  const Bytes file = test::Image(source, false);
  // Cut among the cells: the load raises once a good part of them is read.
  const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * 3 / 4));
  const std::string csv = "a,b,c\n1,2,=A2+B2\n3,4,5\n";

  struct Case {
    const char* What;
    bool Refused;
    std::function<void(TKelGrid&)> Read;
  };
  const Case cases[] = {
      {"load", false, [&](TKelGrid& g) { Load(g, file); }},
      {"damaged load", true, [&](TKelGrid& g) { Load(g, cut); }},
      {"import", false, [&](TKelGrid& g) { ImportWorkbookBytes(g, csv, wfCsv); }},
      {"import its cell handler stops", true,
       [&](TKelGrid& g) {
         int seen = 0;
         g.SetOnImportCell([&](TObject*, Integer, Integer, WideString&, Boolean&) {
           if (++seen == 4) throw std::runtime_error("stop");
         });
         ImportWorkbookBytes(g, csv, wfCsv);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TKelGrid g;
    g.SetRows(6);
    g.SetCols(3);
    g.Cells(0, 0)->SetText(u"kept");
    g.Cells(1, 0)->SetText(u"2");
    g.Cells(2, 0)->SetText(u"=A2*3");
    g.SelectCells(1, 1, 3, 2);
    const Bytes before = test::Image(g, false);
    const Integer row = g.GetCurrentRow(), col = g.GetCurrentCol();
    const TCellArea selected = g.GetSelectionArea();

    const Integer live = GridList->GetCount();
    Integer most = -1, calls = 0;
    const auto count = [&](TObject*, Integer, Integer) {
      ++calls;
      most = std::max(most, GridList->GetCount());
    };
    g.SetOnLoadProgress(count);
    g.SetOnImportExportProgress(count);
    if (c.Refused) EXPECT_ANY_THROW(c.Read(g));
    else c.Read(g);
    EXPECT_GT(calls, 0);
    EXPECT_EQ(most, live) << "grids alive while the file was read";
    if (!c.Refused) continue;
    EXPECT_EQ(test::Image(g, false), before);
    EXPECT_EQ(g.GetCurrentRow(), row);
    EXPECT_EQ(g.GetCurrentCol(), col);
    EXPECT_EQ(g.GetSelectionArea(), selected);
    EXPECT_EQ(g.Cells(2, 0)->GetFormulaValue().AsDouble(), 6);
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
