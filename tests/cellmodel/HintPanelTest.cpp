// The grid's one-line message panel: its size follows the text, it shows
// where it is asked to the first time and stays there, and it paints a
// tooltip face with a light top-left and a black bottom-right edge.
#include <QImage>

#include "grid/core/HintPanel.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::ScrollSheet;

QRgb Rgb(TColor c) {
  const COLORREF v = ColorToRGB(c);
  return qRgb(GetRValue(v), GetGValue(v), GetBValue(v));
}

TEST(HintPanel, ShowsOnceAtItsPointAndFollowsItsText) {
  ScrollSheet s(gtExcel, 10, 5);
  TKelGrid& g = *s.G;
  g.CheckHintPanel();
  THintPanel* p = g.GetHintPanel();
  ASSERT_NE(p, nullptr);
  g.CheckHintPanel();
  EXPECT_EQ(g.GetHintPanel(), p) << "made once";
  EXPECT_FALSE(IsWindowVisible(p->GetHandle()));

  p->ShowMsgHint(u"Width: 60 pixels", TPoint{30, 40});
  EXPECT_TRUE(IsWindowVisible(p->GetHandle()));
  EXPECT_EQ(p->GetLeft(), 30);
  EXPECT_EQ(p->GetTop(), 40);
  TBitmap b;
  b.SetSize(1, 1);
  b.GetCanvas()->GetFont()->Assign(*p->GetFont());
  const TSize text = b.GetCanvas()->TextExtent(u"Width: 60 pixels");
  EXPECT_EQ(p->GetWidth(), text.cx + 20);
  EXPECT_EQ(p->GetHeight(), text.cy + 4);

  // Shown already: a new point does not move it, the text still changes.
  p->ShowMsgHint(u"Width: 120 pixels", TPoint{200, 90});
  EXPECT_EQ(p->GetLeft(), 30);
  EXPECT_EQ(p->GetHint(), u"Width: 120 pixels");
  // An empty text keeps the last message.
  ShowWindow(p->GetHandle(), SW_HIDE);
  p->ShowMsgHint(u"", TPoint{5, 6});
  EXPECT_EQ(p->GetHint(), u"Width: 120 pixels");
  EXPECT_EQ(p->GetLeft(), 5);
  EXPECT_TRUE(IsWindowVisible(p->GetHandle()));
}

TEST(HintPanel, PaintsATooltipFaceWithItsEdges) {
  ScrollSheet s(gtExcel, 10, 5);
  s.G->CheckHintPanel();
  THintPanel* p = s.G->GetHintPanel();
  p->ShowMsgHint(u"12.5 mm", TPoint{10, 10});
  UpdateWindow(p->GetHandle());
  const QImage img = GetWindowImage(p->GetHandle())->copy();
  const int w = p->GetWidth(), h = p->GetHeight();
  EXPECT_EQ(img.pixel(0, h / 2) & 0xFFFFFF, qRgb(0xD4, 0xD0, 0xC8) & 0xFFFFFF) << "light left edge";
  EXPECT_EQ(img.pixel(w / 2, 0) & 0xFFFFFF, qRgb(0xD4, 0xD0, 0xC8) & 0xFFFFFF) << "light top edge";
  EXPECT_EQ(img.pixel(w - 1, h / 2) & 0xFFFFFF, 0u) << "black right edge";
  EXPECT_EQ(img.pixel(w / 2, h - 1) & 0xFFFFFF, 0u) << "black bottom edge";
  EXPECT_EQ(img.pixel(3, 2) & 0xFFFFFF, Rgb(clInfoBk) & 0xFFFFFF) << "tooltip face";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
