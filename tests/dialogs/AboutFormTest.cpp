// The about box: its version line and the two links handed to the desktop.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "dialogs/AboutForm.h"
#include "platform/controls/Application.h"
#include "platform/controls/StdCtrls.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

TEST(AboutForm, TheLinksOpenTheWebPageAndAMailToTheAddress) {
  std::vector<String> opened;
  TfrmAbout::TLinkOpener old = TfrmAbout::SetLinkOpener([&](const String& Url) { opened.push_back(Url); });
  TfrmAbout f(nullptr);
  EXPECT_NE(f.GetLblVersion()->GetCaption().find(KelboxVersion()), String::npos);
  EXPECT_EQ(f.GetLblVersion()->GetCaption().find(u"%s"), String::npos);
  EXPECT_FALSE(KelboxVersion().empty());
  EXPECT_EQ(f.GetLblWebPage()->GetCursor(), crHandPoint);
  EXPECT_EQ(f.GetLblEmail()->GetFont()->GetColor(), clBlue);
  EXPECT_EQ(f.GetButton1()->GetModalResult(), mrOk);
  EXPECT_TRUE(f.GetButton1()->GetDefault());
  f.lblWebPageClick();
  f.lblEmailClick();
  EXPECT_EQ(opened, (std::vector<String>{f.GetLblWebPage()->GetCaption(), u"Mailto:" + f.GetLblEmail()->GetCaption()}));
  // A click on the label itself does the same.
  f.GetLblEmail()->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  f.GetLblEmail()->Perform(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(opened.size(), 3u);
  TfrmAbout::SetLinkOpener(std::move(old));
}

// The links as a person sees them: blue, and the hand over them when the
// pointer comes (the arrow over the other lines).
TEST(AboutForm, TheLinksShowBlueWithTheHandOverThem) {
  TfrmAbout f(nullptr);
  f.Show();
  ProcessMessages();
  auto blue = [](TLabel* L) {
    const QImage img = L->GetWidget()->grab().toImage();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QRgb p = img.pixel(x, y);
        n += qBlue(p) > 160 && qRed(p) < 100 && qGreen(p) < 100;
      }
    return n;
  };
  EXPECT_GT(blue(f.GetLblWebPage()), 20);
  EXPECT_GT(blue(f.GetLblEmail()), 20);
  EXPECT_EQ(blue(f.GetLabel3()), 0);
  auto over = [](TLabel* L) {
    const QPoint p(6, L->GetHeight() / 2);
    QTest::mouseMove(L->GetWidget(), p + QPoint(1, 0));
    QTest::mouseMove(L->GetWidget(), p);
    ProcessMessages();
    return L->GetWidget()->cursor().shape();
  };
  EXPECT_EQ(over(f.GetLblWebPage()), Qt::PointingHandCursor);
  EXPECT_EQ(over(f.GetLabel3()), Qt::ArrowCursor);
  EXPECT_EQ(over(f.GetLblEmail()), Qt::PointingHandCursor);
  EXPECT_EQ(GetCursor(), Screen->GetCursors(crHandPoint));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
