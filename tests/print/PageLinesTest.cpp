// The grid's page-break lines come from the linked print component's
// pagination and are drawn over the sheet.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "print/KelPrint.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

TEST(PageLines, OutlineThePrintComponentsPages) {
  delete SetPrinter(new TPrinter(tpkNone));
  SetScreenPixelsPerInch(96, 96);
  TForm form(nullptr);
  form.SetBounds(0, 0, 800, 600);
  auto* g = new TKelGrid(&form);
  g->SetParent(&form);
  g->SetBorderStyle(bsNone);
  g->SetRows(100);
  g->SetCols(3);
  for (Integer c = 0; c < 3; ++c) g->SetColWidth(c, 100);
  g->SetBounds(0, 0, 600, 400);
  form.Show();
  ProcessMessages();

  // Without a print component there are no pages to outline.
  g->SetShowPagesLine(true);
  EXPECT_TRUE(g->GetPageRects().empty());

  TKelPrint print(nullptr);
  print.SetKelGrid(g);
  g->SetShowPagesLine(true);
  print.GetPageCount();
  EXPECT_EQ(g->GetPageRects(), print.GetPages());
  ASSERT_FALSE(g->GetPageRects().empty());

  InvalidateRect(g->GetHandle(), nullptr, 0);
  UpdateWindow(g->GetHandle());
  const QImage shot = GetWindowImage(g->GetHandle())->copy();
  // The page's right edge (the sheet's, 300 pixels in) is outlined in blue.
  const Integer x = 300 + g->GetLeftOff() + g->GetLeftMargin();
  const Integer y = 100;
  bool blue = false;
  for (Integer dx = -1; dx <= 1; ++dx) blue = blue || shot.pixelColor(x + dx, y) == QColor(0, 0, 255);
  EXPECT_TRUE(blue);

  // Pages that cannot be laid out show no lines instead of failing.
  print.SetTitleRows(100);
  g->SetShowPagesLine(true);
  EXPECT_TRUE(g->GetPageRects().empty());
  print.SetKelGrid(nullptr);
  delete SetPrinter(nullptr);
  SetScreenPixelsPerInch(0, 0);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
