// The grid's window procedure after the framework's dispatch: deferred
// events, and the small message reactions (cancel mode, font, hints, hit
// points).
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

// Seven messages are posted from inside a scroll event, and one log records both the scroll and
// the events they lead to. The order of the log shows that a posted message waits until the
// running one has returned.
TEST(WndProcTest, DeferredEventsArriveAfterTheCurrentMessageWithTheirPosition) {
  ScrollSheet s(gtExcel, 60, 10);
  TKelGrid& g = *s.G;
  std::vector<std::string> log;
  auto cell = [&](const char* name) {
    // The name is captured by value because the parameter is gone once the outer lambda returns,
    // while the log is shared by reference.
    return [&log, name](TObject* Sender, Integer Row, Integer Col) {
      EXPECT_NE(Sender, nullptr);
      log.push_back(std::string(name) + " " + std::to_string(Row) + "," + std::to_string(Col));
    };
  };
  g.SetOnAfterEdit(cell("after-edit"));
  g.SetOnAfterEnterCell(cell("enter"));
  g.SetOnButtonClick(cell("button"));
  g.SetOnChange(cell("change"));
  g.SetOnUpdateData(cell("update"));
  g.SetOnClickColumnTitle([&](TObject*, Integer Col) { log.push_back("col-title " + std::to_string(Col)); });
  g.SetOnClickRowTitle([&](TObject*, Integer Row) { log.push_back("row-title " + std::to_string(Row)); });

  // Posted while another message is being handled, each comes after it.
  struct Post {
    UINT Msg;
    WPARAM W;
    LPARAM L;
  };
  // The first number arrives as the row and the second as the column. The two title events pass on
  // a single index, taken from the first number, so 77 must not turn up in the log.
  const Post posts[] = {
      {WM_USER + 112, 1, 2}, {WM_USER + 113, 3, 4}, {WM_USER + 114, 5, 6}, {WM_USER + 115, 7, 8},
      {WM_USER + 116, 9, 77}, {WM_USER + 117, 8, 77}, {WM_USER + 118, 4, 2},
  };
  g.SetOnLeftTopChange([&](TObject*) {
    for (const Post& p : posts) PostMessage(s.Handle(), p.Msg, p.W, p.L);
    log.push_back("scroll");
  });
  s.V(SB_PAGEDOWN);
  log.push_back("scroll returned");
  ProcessMessages();
  const std::vector<std::string> want = {"scroll",       "scroll returned", "after-edit 1,2", "enter 3,4",
                                         "button 5,6",   "change 7,8",      "col-title 9",    "row-title 8",
                                         "update 4,2"};
  EXPECT_EQ(log, want);

  // Unassigned events are skipped; the fill-options and released-mouse
  // messages do nothing here.
  log.clear();
  g.SetOnAfterEdit(nullptr);
  PostMessage(s.Handle(), WM_USER + 112, 1, 1);
  PostMessage(s.Handle(), WM_USER + 110, 1, 1);
  PostMessage(s.Handle(), WM_USER + 119, 1, 1);
  ProcessMessages();
  EXPECT_TRUE(log.empty());
}

TEST(WndProcTest, CancelModeErasesTheSizingLineAndEndsTheDrag) {
  ScrollSheet s(gtExcel, 10, 10);
  TKelGrid& g = *s.G;
  InvalidateRect(s.Handle(), nullptr, 0);
  s.Painted();
  // A copy is needed, as the window's own image changes with the drawing below.
  const QImage before = GetWindowImage(s.Handle())->copy();
  // A column being sized: its line is on the window.
  GridAccess::Pointer(g).BeginSizing(true, 2, Point(100, 50));
  // Drawing the line a second time is what erases it, so these end points have to match the ones
  // the cancel works out from the drag begun at x = 100.
  g.DrawMovingLine(
      Point(100, g.GetTopMargin() + GridAccess::TopOff(g)),
      Point(100, GridAccess::GridHeight(g) - g.GetShadowWidth() - g.GetBottomMargin() + GridAccess::TopOff(g)));
  // Without a visible line here, the last comparison of images would pass even if nothing had been
  // erased.
  ASSERT_FALSE(*GetWindowImage(s.Handle()) == before);

  SendMessage(s.Handle(), WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GridAccess::State(g), gsNormal);
  EXPECT_EQ(GridAccess::Pointer(g).Kind(), TPointerGesture::pgNone);
  EXPECT_EQ(GridAccess::Pointer(g).Sizing(), TPointerGesture::TSizing{}) << "no field of the drag outlives it";
  EXPECT_TRUE(*GetWindowImage(s.Handle()) == before) << "the line was drawn again, which erased it";

  // Any other state just goes back to normal.
  GridAccess::Pointer(g).SetMode(gsSelecting);
  g.CancelMode();
  EXPECT_EQ(GridAccess::State(g), gsNormal);
}

TEST(WndProcTest, FontGoesToTheColumnTitlesAndHintsAndHitPointsAreTheGrids) {
  ScrollSheet s(gtExcel, 4, 3);
  TKelGrid& g = *s.G;
  g.GetFont()->SetSize(17);
  for (Integer c = 0; c < 3; ++c) EXPECT_EQ(g.Columns(c)->GetTitle()->GetFont()->GetSize(), 17) << c;
  // Handing the font to the titles must leave no update batch open.
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);

  EXPECT_EQ(SendMessage(s.Handle(), CM_HINTSHOW, 0, 0), 1) << "the framework's hint never shows";

  // The hit-test message carries screen coordinates, so the client point is converted first, and
  // the grid is expected to keep it unconverted.
  const TPoint screen = g.ClientToScreen(Point(30, 40));
  SendMessage(s.Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.X, screen.Y));
  EXPECT_EQ(GridAccess::HitTest(g), screen);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
