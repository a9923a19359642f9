// The about box: its version line and the two links handed to the desktop.
#include <gtest/gtest.h>

#include "dialogs/AboutForm.h"
#include "platform/controls/StdCtrls.h"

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

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
