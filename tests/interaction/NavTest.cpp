// The focus cell: setters, SetFocusCell, the searches and their bounds,
// hidden cells, Tab order and the focus events' order.
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {

using Log = std::vector<std::string>;

TEST(NavTest, ClickAndArrowsMoveTheFocusWithTheEventsInOrder) {
  NavSheet s;
  s.Click(2, 1);
  EXPECT_EQ(s.At(), std::make_pair(2, 1));
  EXPECT_EQ(s.Log, (Log{"before 2,1", "after 2,1"}));
  s.Log.clear();
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.At(), std::make_pair(3, 1));
  EXPECT_EQ(s.Log, (Log{"before 3,1", "leave 2,1", "after 3,1"}));
}

}  // namespace
}  // namespace kelbox::test
