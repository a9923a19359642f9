// The grid's own questions: they reach the modal hook with their text,
// caption and flags, the hook's answer decides, and the grid has the
// keyboard again afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Stands in for the person at a message box: the hook stores a copy of each request and returns
// Answer. Each test builds an Asked before it triggers a question, then checks both the grid's
// reaction and the stored requests. Answer is read at call time, so a test may change it between
// questions.
struct Asked {
  std::vector<TModalRequest> Requests;
  Integer Answer = IDOK;
  // Declared last, so Requests and Answer exist before the hook and outlive it; the captured this
  // ties the hook to this very object.
  TModalHookScope Scope{[this](TModalRequest& r) {
    Requests.push_back(r);
    return Answer;
  }};
};

TEST(GridMessageBox, DeleteQuestionIsAnsweredByTheHook) {
  Asked asked;
  TKelGrid g;
  ASSERT_TRUE(g.GetOptions().Contains(kgoConfirmDelete));
  asked.Answer = IDCANCEL;
  EXPECT_FALSE(g.ConfirmDelete());
  asked.Answer = IDOK;
  EXPECT_TRUE(g.ConfirmDelete());
  ASSERT_EQ(asked.Requests.size(), 2u);
  const TModalRequest& r = asked.Requests[0];
  EXPECT_EQ(r.Kind, mkMessageBox);
  EXPECT_EQ(r.Text, u"确定要删除这行数据？");
  EXPECT_EQ(r.Caption, u"提示");
  EXPECT_EQ(r.Flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
}

TEST(GridMessageBox, DuplicateColumnNameIsShownAndRefused) {
  Asked asked;
  TKelGrid g;
  g.SetCols(3);
  g.Columns(1)->SetName(u"Price");
  // Differs from column 1's name only in case, yet counts as a duplicate; the message quotes this
  // spelling.
  g.Columns(2)->SetName(u"price");
  EXPECT_EQ(g.Columns(2)->GetName(), u"");
  ASSERT_EQ(asked.Requests.size(), 1u);
  EXPECT_EQ(asked.Requests[0].Text, u"名为 price 的列已经存在");
  EXPECT_EQ(asked.Requests[0].Flags, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST(GridMessageBox, TheShownGridHasTheKeyboardAfterTheBox) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 600, 400);
  auto* other = new TKelGrid(&form);
  other->SetParent(&form);
  other->SetBounds(0, 0, 200, 200);
  auto* g = new TKelGrid(&form);
  g->SetParent(&form);
  g->SetBounds(250, 0, 200, 200);
  form.Show();
  ProcessMessages();
  // Focus starts on the other grid, so the final check on g cannot pass by default.
  other->SetFocus();
  ProcessMessages();
  ASSERT_TRUE(other->Focused());
  Asked asked;
  // Differs from the default IDOK, which shows the result comes from here.
  asked.Answer = IDYES;
  EXPECT_EQ(g->MessageBox(u"Go on?", u"Grid", MB_YESNO), IDYES);
  ProcessMessages();
  EXPECT_TRUE(g->Focused());
  ASSERT_EQ(asked.Requests.size(), 1u);
  EXPECT_EQ(asked.Requests[0].Owner, g->GetHandle()) << "the box belongs to the grid, over it on its screen";
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
