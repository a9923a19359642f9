// Embedded objects and user controls anchored to cells: they follow their
// cells through structure and size changes, survive save and load, and
// paint into a picture of the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"
#include "tests/common/CompoundFileWriter.h"
#include "tests/data/GridImage.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

using Bytes = std::vector<uint8_t>;

std::unique_ptr<TMemoryStream> StreamOf(const Bytes& b) {
  auto m = std::make_unique<TMemoryStream>();
  m->WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  m->SetPosition(0);
  return m;
}

// An object whose cached picture is a square of Colour, on cell (Row, Col).
TKelOleContainer* PlaceObject(TKelGrid& g, Integer Row, Integer Col, const String& Name, uint32_t Colour = 0x0000FF) {
  TKelOleContainer* o = g.InsertOleObject(Row, Col, Name, false);
  if (!o) return nullptr;
  auto s = StreamOf(test::ObjectStream(test::PictureStorage(Colour)));
  o->LoadFromStream(s.get());
  o->SetSizeMode(smStretch);
  o->SetBounds(o->GetLeft(), o->GetTop(), 30, 20);
  return o;
}

TPoint CellCorner(TKelGrid& g, Integer Row, Integer Col, Integer X = 0, Integer Y = 0) {
  const TRect r = g.GetCellRect(Row, Col);
  return TPoint{r.Left + X, r.Top + Y};
}

TPoint At(TControl* c) { return TPoint{c->GetLeft(), c->GetTop()}; }

struct PlacedGrid : ::testing::Test {
  TKelGrid g;
  void SetUp() override {
    g.SetRows(8);
    g.SetCols(6);
  }
};

TEST_F(PlacedGrid, AnchoredObjectsFollowTheirCellsThroughStructureAndSizeChanges) {
  TKelOleContainer* o = PlaceObject(g, 3, 2, u"Picture1");
  ASSERT_NE(o, nullptr);
  TCustomControl user(nullptr);
  user.SetBounds(0, 0, 25, 15);
  g.InsertUserControl(&user, 5, 4, false);
  ASSERT_EQ(g.GetUserControlCount(), 1);
  EXPECT_EQ(At(o), CellCorner(g, 3, 2));
  EXPECT_EQ(At(&user), CellCorner(g, 5, 4));

  g.InsertRow(1, 2, false);
  EXPECT_EQ(o->GetAnchor().Row, 5);
  EXPECT_EQ(At(o), CellCorner(g, 5, 2));
  EXPECT_EQ(At(&user), CellCorner(g, 7, 4));
  g.DeleteRow(0);
  EXPECT_EQ(At(o), CellCorner(g, 4, 2));
  g.InsertCol(0, 1);
  EXPECT_EQ(o->GetAnchor().Col, 3);
  EXPECT_EQ(At(o), CellCorner(g, 4, 3));
  g.DeleteCol(4);  // right of the object: nothing moves
  EXPECT_EQ(At(o), CellCorner(g, 4, 3));
  EXPECT_EQ(g.FindUserControl(&user), 0);
  EXPECT_EQ(At(&user), CellCorner(g, 6, 4));  // its column 5 went back to 4

  // A wider column left of it moves it by as much; its size never changes.
  const TPoint before = At(o);
  g.SetColWidth(0, g.GetColWidth(0) + 20);
  EXPECT_EQ(At(o), (TPoint{before.X + 20, before.Y}));
  EXPECT_EQ(o->GetWidth(), 30);
  EXPECT_EQ(o->GetHeight(), 20);

  // Moved by the user, it anchors to the cell under its new corner; off all
  // cells it has none.
  const TPoint there = CellCorner(g, 1, 1, 3, 4);
  user.SetBounds(there.X, there.Y, 25, 15);
  EXPECT_EQ(g.GetUserControlCount(), 1);
  EXPECT_EQ(AnchorAt(g, there), (TCellAnchor{1, 1, 3, 4}));
  g.InsertRow(0, 1, false);
  EXPECT_EQ(At(&user), CellCorner(g, 2, 1, 3, 4));
  user.SetBounds(-500, -500, 25, 15);
  g.InsertRow(0, 1, false);
  EXPECT_EQ(At(&user), (TPoint{-500, -500}));  // over no cell: left where it is

  g.RemoveUserControl(&user);
  EXPECT_EQ(g.GetUserControlCount(), 0);
}

TEST_F(PlacedGrid, InsertFindAndDelete) {
  TKelOleContainer* a = PlaceObject(g, 0, 0, u"First");
  TKelOleContainer* b = PlaceObject(g, 1, 1, u"Second");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(g.GetOleObjectCount(), 2);
  EXPECT_EQ(g.GetOleObject(u"second"), b);
  EXPECT_EQ(g.GetOleObject(5), nullptr);
  EXPECT_EQ(g.FindOleObject(b), 1);
  // A name a component already has is refused with a message.
  String shown;
  const TModalHookScope hook([&shown](TModalRequest& R) {
    shown = R.Text;
    return 1;
  });
  EXPECT_EQ(g.InsertOleObject(2, 2, u"First", false), nullptr);
  EXPECT_EQ(shown, u"名为 First 的组件已经存在");
  // The insert-object dialog cannot make an object here: a cancel.
  EXPECT_EQ(g.InsertOleObject(2, 2, u"", true), nullptr);
  EXPECT_EQ(g.GetOleObjectCount(), 2);
  g.DeleteOleObject(u"FIRST");
  EXPECT_EQ(g.GetOleObjectCount(), 1);
  EXPECT_EQ(g.GetOleObject(0), b);
  // Clearing the grid frees what is left.
  g.Clear();
  EXPECT_EQ(g.GetOleObjectCount(), 0);
}

TEST_F(PlacedGrid, ObjectsSurviveSaveAndLoadByteForByte) {
  TKelOleContainer* o = PlaceObject(g, 2, 3, u"Picture1");
  ASSERT_NE(o, nullptr);
  o->SetFixPosSize(true);
  const TPoint at = CellCorner(g, 2, 3, 5, 6);
  o->SetBounds(at.X, at.Y, 30, 20);  // the user puts it 5, 6 into the cell
  ASSERT_EQ(o->GetAnchor(), (TCellAnchor{2, 3, 5, 6}));
  ASSERT_NE(PlaceObject(g, 6, 0, u"", 0xFF0000), nullptr);
  // A container left empty is not stored and does not stop the save.
  ASSERT_NE(g.InsertOleObject(0, 0, u"Empty", false), nullptr);
  const Bytes saved = test::Image(g);

  TKelGrid h;
  auto in = StreamOf(saved);
  h.LoadFromStream(in.get());
  ASSERT_EQ(h.GetOleObjectCount(), 2);
  TKelOleContainer* p = h.GetOleObject(u"Picture1");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetAnchor(), (TCellAnchor{2, 3, 5, 6}));
  EXPECT_TRUE(p->GetFixPosSize());
  EXPECT_EQ(p->GetWidth(), 30);
  EXPECT_EQ(p->GetHeight(), 20);
  EXPECT_EQ(At(p), CellCorner(h, 2, 3, 5, 6));
  EXPECT_EQ(p->GetUserTypeName(), u"Kelbox Test Picture");
  EXPECT_EQ(test::Image(h), saved);

  // Loading another file replaces the objects.
  TKelGrid empty;
  auto none = StreamOf(test::Image(empty));
  h.LoadFromStream(none.get());
  EXPECT_EQ(h.GetOleObjectCount(), 0);
}

TEST_F(PlacedGrid, ADamagedObjectRefusesTheFileAndLeavesTheGridAsItWas) {
  ASSERT_NE(PlaceObject(g, 1, 1, u"Picture1"), nullptr);
  Bytes saved = test::Image(g);
  const Bytes before = saved;
  // Break the object stream's signature, then its storage's table.
  const auto bdoc = std::search(saved.begin(), saved.end(), std::begin("BDOC"), std::end("BDOC") - 1);
  ASSERT_NE(bdoc, saved.end());
  for (size_t breakAt : {size_t{0}, size_t{12 + 48}}) {  // the signature, the directory's sector
    SCOPED_TRACE(breakAt);
    Bytes bad = saved;
    const size_t at = static_cast<size_t>(bdoc - saved.begin()) + breakAt;
    for (size_t i = 0; i < 4; ++i) bad[at + i] = 0xEE;
    TKelGrid h;
    ASSERT_NE(PlaceObject(h, 0, 0, u"Mine"), nullptr);
    h.Cells(0, 1)->SetText(u"kept");
    const Bytes mine = test::Image(h);
    auto in = StreamOf(bad);
    EXPECT_THROW(h.LoadFromStream(in.get()), Exception);
    EXPECT_EQ(h.GetOleObjectCount(), 1);
    EXPECT_EQ(test::Image(h), mine);
  }
}

TEST_F(PlacedGrid, PlacedControlsPaintIntoAPictureOfTheSheet) {
  TKelOleContainer* o = PlaceObject(g, 1, 1, u"Picture1");
  ASSERT_NE(o, nullptr);
  o->SetBorderStyle(bsNone);
  TBitmap bmp;
  bmp.SetSize(400, 300);
  bmp.GetCanvas()->GetBrush()->SetColor(RGB(255, 255, 255));
  bmp.GetCanvas()->FillRect(TRect{0, 0, 400, 300});
  // With the offsets cancelling the margin the picture takes client pixels.
  g.DrawPlacedControls(bmp.GetCanvas(), 400, 300, -g.GetLeftMargin(), -g.GetTopMargin());
  const TPoint c = At(o);
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(c.X + 15, c.Y + 10), RGB(255, 0, 0));
  EXPECT_EQ(bmp.GetCanvas()->GetPixel(c.X + 40, c.Y + 10), RGB(255, 255, 255));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
