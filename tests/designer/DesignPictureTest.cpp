// A picture of the designer on the offscreen platform, checked at marked
// points: the menu bar and both tool bars carry glyphs, the working grid
// draws its cells, and the inspector window shows its object box and tabs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <set>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/windows/MessageQueue.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Where a control lies in the picture of its top-level window (the
// designer's, or the inspector window's drawn at its place).
QRect PlaceIn(TfrmDesign& D, TWinControl* Control) {
  QWidget* frame = D.GetHostWidget()->window();
  QWidget* w = GetWindowWidget(Control->GetHandle());
  const QPoint at = frame->mapFromGlobal(w->mapToGlobal(QPoint(0, 0)));
  return {at, w->size()};
}

// The number of colours in a part of the picture (up to 32).
size_t Colours(const QImage& Img, const QRect& R) {
  std::set<QRgb> seen;
  for (int y = R.top(); y <= R.bottom() && seen.size() < 32; ++y)
    for (int x = R.left(); x <= R.right(); ++x) seen.insert(Img.pixel(x, y) & 0xFFFFFF);
  return seen.size();
}

// Pixels clearly darker than the button face: text and glyph strokes.
int DarkPixels(const QImage& Img, const QRect& R) {
  int n = 0;
  for (int y = R.top(); y <= R.bottom(); ++y)
    for (int x = R.left(); x <= R.right(); ++x) n += qGray(Img.pixel(x, y)) < 96 ? 1 : 0;
  return n;
}

TEST(DesignPicture, TheDesignerWindowShowsItsBarsCellsAndInspectorTabs) {
  TfrmDesign d(nullptr);
  TKelGrid* w = d.GetKelGrid1();
  w->SetRows(8);
  w->SetCols(5);
  w->Cells(2, 2)->SetBackColor(static_cast<TColor>(0x0000FF));  // red
  w->Cells(1, 1)->SetText(u"Kelbox");
  QImage img;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm || R.Form != &d) return 0;
    for (int i = 0; i < 5; ++i) ProcessMessages();
    w->Invalidate();
    d.GetInspForm()->Invalidate();
    ProcessMessages();
    img = d.Snapshot();
    return mrCancel;
  });
  d.ShowModal();
  ASSERT_FALSE(img.isNull());
  img = img.convertToFormat(QImage::Format_RGB32);

  // Menus and tool bars: captions and glyphs of several colours.
  const QRect menu = PlaceIn(d, d.GetMenuBar());
  EXPECT_GT(DarkPixels(img, menu), 40);
  for (TDesignToolBar* bar : {d.GetToolBar2(), d.GetToolBar1(), d.GetFormatBar()}) {
    const QRect r = PlaceIn(d, bar);
    ASSERT_TRUE(img.rect().contains(r.center()));
    EXPECT_GE(Colours(img, r), 6u);
  }
  // The grid: the red cell is red in its middle, the text cell has text.
  const QRect grid = PlaceIn(d, w);
  const TRect red = w->CellRect(2, 2);
  EXPECT_EQ(img.pixel(grid.left() + (red.Left + red.Right) / 2, grid.top() + (red.Top + red.Bottom) / 2) & 0xFFFFFF,
            0xFF0000u);
  const TRect text = w->CellRect(1, 1);
  EXPECT_GT(DarkPixels(img, QRect(grid.left() + text.Left, grid.top() + text.Top, text.Right - text.Left,
                                  text.Bottom - text.Top)),
            10);
  // The inspector window over the designer: its object box and its four
  // tab captions.
  TfrmInspForm* f = d.GetInspForm();
  const QRect tabs = PlaceIn(d, f->GetPageControl());
  ASSERT_TRUE(img.rect().contains(tabs));
  EXPECT_GT(DarkPixels(img, tabs), 60);
  EXPECT_GE(Colours(img, PlaceIn(d, f->GetObjectBox())), 3u);
  EXPECT_EQ(f->GetPageControl()->GetTabCount(), 4);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
