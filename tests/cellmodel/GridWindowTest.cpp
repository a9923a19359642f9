// The grid as a windowed control: owned and freed like any component, a real
// window from construction, its window parameters, its private messages and
// the process-wide cross cursor.
#include <gtest/gtest.h>

#include <QCursor>
#include <QPixmap>
#include <string>
#include <vector>

#include "grid/cellmodel/GridUnit.h"
#include "grid/core/GridCursors.h"
#include "platform/controls/Application.h"
#include "platform/controls/Forms.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Metrics.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TSize WindowSize(HWND h) {
  TRect r;
  GetWindowRect(h, &r);
  return TSize{r.Width(), r.Height()};
}

TEST(GridWindowTest, OwnerFreesItsGridsAndGridListIsLeftAsFound) {
  ASSERT_NE(GridList, nullptr);
  const Integer before = GridList->GetCount();
  auto* owner = new TComponent(nullptr);
  auto* a = new TKelGrid(owner);
  auto* b = new TKelGrid(owner);
  EXPECT_EQ(a->GetOwner(), owner);
  EXPECT_EQ(owner->GetComponentCount(), 2);
  EXPECT_EQ(GridList->GetCount(), before + 2);
  delete b;  // a grid freed before its owner leaves the owner's list
  EXPECT_EQ(owner->GetComponentCount(), 1);
  delete owner;  // frees a
  EXPECT_EQ(GridList->GetCount(), before);

  // Owned by a form and lying on it: the form's end frees the grid once.
  auto* form = new TForm(nullptr);
  auto* g = new TKelGrid(form);
  g->SetParent(form);
  form->Show();
  EXPECT_EQ(GridList->GetCount(), before + 1);
  delete form;
  EXPECT_EQ(GridList->GetCount(), before);
}

TEST(GridWindowTest, NewGridHasARealHiddenWindowOfItsSize) {
  TKelGrid g;
  ASSERT_TRUE(g.HandleAllocated()) << "the window exists from construction";
  const HWND h = g.GetHandle();
  EXPECT_EQ(WindowSize(h), (TSize{324, 172}));
  EXPECT_EQ(g.GetBoundsRect(), Rect(0, 0, 324, 172));
  EXPECT_FALSE(IsWindowVisible(h)) << "a grid without a parent is no top-level window";
  EXPECT_TRUE(GridAccess::Creating(g));
  const TRect client = g.GetClientRect();
  EXPECT_GT(client.Width(), 0);
  EXPECT_LT(client.Width(), 324) << "frame and scroll bars take their part";
  EXPECT_LT(client.Height(), 172);

  const LONG style = GetWindowLong(h, GWL_STYLE);
  EXPECT_TRUE(style & WS_TABSTOP);
  EXPECT_TRUE(style & WS_VSCROLL);
  EXPECT_TRUE(style & WS_HSCROLL);
  EXPECT_FALSE(style & WS_BORDER);
  EXPECT_TRUE(GetWindowLong(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
  EXPECT_EQ(g.GetControlStyle(), csAcceptsControls | csCaptureMouse | csOpaque | csDoubleClicks | csReplicatable);
  EXPECT_EQ(GridAccess::ButtonWidth(g), GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(g.ClassName(), u"TKelGrid");

  // A size set from code before the grid is shown reaches the window.
  g.SetWidth(500);
  EXPECT_EQ(WindowSize(h).cx, 500);

  // A parent takes the window over and shows it; the creating phase ends.
  TForm form(nullptr);
  form.SetBounds(0, 0, 700, 400);
  g.SetParent(&form);
  form.Show();
  ASSERT_TRUE(g.HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(g.GetHandle()));
  EXPECT_TRUE(IsChild(form.GetHandle(), g.GetHandle()));
  EXPECT_FALSE(GridAccess::Creating(g));
  EXPECT_EQ(WindowSize(g.GetHandle()), (TSize{500, 172}));

  // Taken off again it keeps a (hidden) window.
  g.SetParent(nullptr);
  ASSERT_TRUE(g.HandleAllocated());
  EXPECT_FALSE(IsWindowVisible(g.GetHandle()));
}

TEST(GridWindowTest, ScrollBarsAndBorderComeFromTheGridsSettings) {
  struct Case {
    TScrollStyle bars;
    TBorderStyle border;
    bool v, h, edge;
  };
  const Case cases[] = {
      {ssNone, bsSingle, false, false, true},
      {ssVertical, bsSingle, true, false, true},
      {ssHorizontal, bsNone, false, true, false},
      {ssBoth, bsNone, true, true, false},
  };
  for (const Case& k : cases) {
    TKelGrid g;
    GridAccess::ScrollBars(g) = k.bars;
    g.SetBorderStyle(k.border);
    g.RecreateWnd();
    const LONG style = GetWindowLong(g.GetHandle(), GWL_STYLE);
    SCOPED_TRACE(testing::Message() << "bars " << int(k.bars) << " border " << int(k.border));
    EXPECT_EQ((style & WS_VSCROLL) != 0, k.v);
    EXPECT_EQ((style & WS_HSCROLL) != 0, k.h);
    EXPECT_FALSE(style & WS_BORDER);
    EXPECT_TRUE(style & WS_TABSTOP);
    EXPECT_EQ((GetWindowLong(g.GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0, k.edge);
    EXPECT_FALSE(IsWindowVisible(g.GetHandle())) << "a new window of a grid on its own stays hidden";
  }
}

// A grid that records what reaches its private message handlers.
class MessageGrid : public TKelGrid {
 public:
  std::vector<UINT> Handled;

 protected:
  void WMReleaseMouse(TMessage& Message) override {
    Handled.push_back(Message.Msg);
    TKelGrid::WMReleaseMouse(Message);
  }
  void WMShowEditor(TMessage& Message) override {
    Handled.push_back(Message.Msg);
    TKelGrid::WMShowEditor(Message);
  }
};

TEST(GridWindowTest, PrivateMessagesReachTheirHandlers) {
  MessageGrid g;
  std::vector<std::string> fired;
  g.SetOnChange([&](TObject* s, Integer r, Integer c) {
    EXPECT_EQ(s, &g);
    fired.push_back("change " + std::to_string(r) + "," + std::to_string(c));
  });
  g.SetOnUpdateData([&](TObject*, Integer r, Integer c) {
    fired.push_back("update " + std::to_string(r) + "," + std::to_string(c));
  });

  SendMessage(g.GetHandle(), WM_USER + 110, 0, 0);
  SendMessage(g.GetHandle(), WM_USER + 111, 0, 0);
  EXPECT_EQ(g.Handled, (std::vector<UINT>{1134, 1135}));
  SendMessage(g.GetHandle(), WM_USER + 115, 2, 3);
  EXPECT_EQ(fired, (std::vector<std::string>{"change 2,3"})) << "sent: handled at once";
  SendMessage(g.GetHandle(), WM_USER + 116, 1, 1);  // no event of this layer: nothing
  EXPECT_EQ(fired.size(), 1u);

  // Deferred: posted to the grid's window, fired in order once the code
  // running now has returned.
  fired.clear();
  ASSERT_TRUE(g.GetDelayFireEvent());
  g.FireCellEvents(1, 2);
  g.FireCellEvents(3, 0);
  EXPECT_TRUE(fired.empty());
  MSG m;
  EXPECT_TRUE(PeekMessage(&m, g.GetHandle(), WM_USER + 115, WM_USER + 115, PM_NOREMOVE)) << "queued on the window";
  ProcessMessages();
  EXPECT_EQ(fired, (std::vector<std::string>{"change 1,2", "update 1,2", "change 3,0", "update 3,0"}));
}

TEST(GridWindowTest, EventsStillQueuedWhenTheGridGoesAreDropped) {
  Integer calls = 0;
  {
    TKelGrid g;
    g.SetOnChange([&](TObject*, Integer, Integer) { ++calls; });
    g.FireCellEvents(0, 0);
  }
  ProcessMessages();
  EXPECT_EQ(calls, 0);
}

TEST(GridWindowTest, GridsShareOneCrossCursorThatOutlivesThem) {
  auto* a = new TKelGrid;
  auto* b = new TKelGrid;
  const HCURSOR cross = GridCrossCursor();
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(GridAccess::CursorHandle(*a), cross);
  EXPECT_EQ(GridAccess::CursorHandle(*b), cross);
  EXPECT_EQ(LoadCursor(nullptr, String(u"CROSS")), cross);
  EXPECT_NE(cross, LoadCursor(nullptr, IDC_CROSS)) << "the grid's own picture, not the system cross";
  EXPECT_EQ(Screen->GetCursors(crCross), cross);
  EXPECT_NE(GridAccess::CopyCursor(*a), nullptr);
  EXPECT_NE(GridAccess::CopyCursor(*a), cross);
  EXPECT_EQ(GridAccess::CopyCursor(*a), GridAccess::CopyCursor(*b));

  delete a;
  const QCursor shown = CursorOf(Screen->GetCursors(crCross));
  EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << "still the grid's cross after one grid went";
  EXPECT_EQ(shown.hotSpot(), QPoint(16, 16));
  EXPECT_EQ(shown.pixmap().size(), QSize(32, 32));
  delete b;
  EXPECT_EQ(Screen->GetCursors(crCross), cross);
  EXPECT_EQ(CursorOf(cross).shape(), Qt::BitmapCursor);

  // Something else took crCross over: the next grid puts the cross back.
  Screen->SetCursors(crCross, LoadCursor(nullptr, IDC_ARROW));
  TKelGrid c;
  EXPECT_EQ(Screen->GetCursors(crCross), cross);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
