// The header strips on a scroll: the titles a scroll uncovers are painted
// with the sheet's own paint, so both reach the screen in one pass, and
// what they show is what a full repaint shows.
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(StripScroll, TitlesUncoveredByAScrollArePaintedWithTheSheet) {
  struct TCase {
    bool Vertical;
    WORD Code;
  } cases[] = {{true, SB_LINEDOWN}, {true, SB_LINEUP}, {false, SB_LINEDOWN}, {false, SB_LINEUP}};
  ScrollSheet s(gtExcel, 200, 40, 600, 400);
  InvalidateRect(s.Handle(), nullptr, 0);
  s.Painted();
  ASSERT_EQ(s.Strips().size(), 2u);
  for (const TCase& c : cases)
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(testing::Message() << (c.Vertical ? "vertical " : "horizontal ") << c.Code << ", " << i);
      if (c.Vertical) s.V(c.Code);
      else s.H(c.Code);
      UpdateWindow(s.Handle());
      for (TInnerPanel* p : s.Strips()) {
        TRect left{};
        EXPECT_FALSE(GetUpdateRect(p->GetHandle(), &left, 0)) << "strip at " << p->GetLeft() << "," << p->GetTop();
      }
      const QImage scrolled = s.Painted();
      InvalidateRect(s.Handle(), nullptr, 0);
      ASSERT_TRUE(scrolled == s.Painted());
    }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
