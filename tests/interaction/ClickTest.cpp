// A click on the grid body as the user makes it: the release fires OnClick
// once per click, and a click inside a group header's expand box opens
// and closes the group.
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Five records grouped by region: headers at rows 0 (east), 3 (north) and
// 7 (south), collapsed.
struct GroupSheet : NavSheet {
  GroupSheet() : NavSheet(5, 3) {
    G->SetShowGroupFooter(false);
    const char* rows[5][3] = {
        {"a", "north", "10"}, {"b", "south", "20"}, {"c", "north", "30"}, {"d", "east", "5"}, {"e", "south", "1"}};
    for (Integer r = 0; r < 5; ++r)
      for (Integer c = 0; c < 3; ++c) G->Cells(r, c)->SetText(Utf8ToString(rows[r][c]));
    EXPECT_TRUE(G->Group(u"1", -1, true));
    G->SetOnClick([this](TObject*) { ++Clicks; });
    Flush();
    Log.clear();
  }
  // The point in the header's expand box (9 x 9, 4 pixels in from the
  // cell's corner), or Dx, Dy from the box's corner.
  QPoint Box(Integer Row, Integer Dx = 4, Integer Dy = 4) {
    const TRect r = G->CellRect(Row, 0);
    return QPoint(r.Left + 4 + Dx, r.Top + 4 + Dy);
  }
  void ClickAt(QPoint P) {
    QTest::mouseClick(W(), Qt::LeftButton, Qt::NoModifier, P);
    Flush();
  }
  int Clicks = 0;
};

TEST(ClickTest, AClickInTheExpandBoxOpensAndClosesTheGroup) {
  GroupSheet s;
  ASSERT_FALSE(s.G->Expanded(3));
  s.ClickAt(s.Box(3));
  EXPECT_TRUE(s.G->Expanded(3)) << "the first click on a header both focuses it and opens it";
  EXPECT_EQ(s.At().first, 3);
  s.ClickAt(s.Box(3, 0, 8));
  EXPECT_FALSE(s.G->Expanded(3)) << "the box's far corner is still the box";
  // Outside the box the click only focuses; a press in the box released
  // outside it does nothing.
  s.ClickAt(s.Box(3, 20, 4));
  EXPECT_FALSE(s.G->Expanded(3));
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, s.Box(3));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, s.Box(3, 9, 4));
  s.Flush();
  EXPECT_FALSE(s.G->Expanded(3));
  EXPECT_EQ(s.Clicks, 4);
}

TEST(ClickTest, OnClickFiresOncePerClick) {
  for (bool alwaysEditor : {false, true}) {
    GroupSheet s;
    if (alwaysEditor) {
      TKelGridOptions o = s.G->GetOptions();
      o.Include(kgoAlwaysShowEditor);
      o.Include(kgoEditing);
      s.G->SetOptions(o);
      s.Flush();
    }
    s.ClickAt(s.Box(7));
    EXPECT_EQ(s.Clicks, 1) << alwaysEditor;
    EXPECT_TRUE(s.G->Expanded(7)) << "the press's click and the release's are one click: " << alwaysEditor;
    // A click on a record of the opened group.
    s.Click(8, 2);
    EXPECT_EQ(s.At(), std::make_pair(8, 2));
    EXPECT_EQ(s.Clicks, 2) << alwaysEditor;
  }
}

TEST(ClickTest, ADragOnAColumnEdgeIsNoClick) {
  GroupSheet s;
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoColSizing);
  s.G->SetOptions(o);
  const Integer width = s.G->GetColWidth(1);
  // Column edges are dragged on the first row's band.
  const Integer x = s.G->CellRect(8, 1).Right, y = s.G->CellRect(0, 0).Top + 5;
  QTest::mousePress(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
  QTest::mouseMove(s.W(), QPoint(x + 15, y));
  QTest::mouseRelease(s.W(), Qt::LeftButton, Qt::NoModifier, QPoint(x + 15, y));
  s.Flush();
  EXPECT_EQ(s.G->GetColWidth(1), width + 15);
  EXPECT_EQ(s.Clicks, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
