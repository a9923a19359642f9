// The module's glyph resources: every named glyph is found (without regard
// to case), its rows are all as wide as stated, and every pixel has a colour.
#include <gtest/gtest.h>

#include <string_view>

#include "resources/Bitmaps.h"

using namespace kelbox;

TEST(ResourceBitmaps, EveryGlyphIsWellFormed) {
  for (std::string_view name :
       {"SortUp", "SortDown", "FilterUp", "FilterDown", "FilteredUp", "FilteredDown", "GroupClose", "groupexpand"}) {
    SCOPED_TRACE(std::string(name));
    const TResourceBitmap* b = FindResourceBitmap(name);
    ASSERT_NE(b, nullptr);
    ASSERT_GT(b->Height, 0);
    for (int y = 0; y < b->Height; ++y) {
      const std::string_view row(b->Rows[y]);
      ASSERT_EQ(static_cast<int>(row.size()), b->Width) << y;
      for (char key : row) {
        bool known = false;
        for (int i = 0; i < b->ColorCount; ++i) known = known || b->Colors[i].Key == key;
        EXPECT_TRUE(known) << y << " " << key;
      }
    }
  }
  EXPECT_EQ(FindResourceBitmap("GroupNone"), nullptr);
}

TEST(ResourceBitmaps, GroupGlyphsDifferOnlyInTheVerticalBar) {
  const TResourceBitmap* close = FindResourceBitmap("GroupClose");
  const TResourceBitmap* expand = FindResourceBitmap("GroupExpand");
  ASSERT_TRUE(close && expand);
  ASSERT_EQ(close->Width, expand->Width);
  ASSERT_EQ(close->Height, expand->Height);
  int differing = 0;
  for (int y = 0; y < close->Height; ++y)
    for (int x = 0; x < close->Width; ++x) differing += close->Rows[y][x] != expand->Rows[y][x];
  EXPECT_EQ(differing, 4);  // the plus's vertical bar, less the shared centre
}
