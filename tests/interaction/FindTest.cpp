// Find in a column: Ctrl+F opens the grid's find dialog, and its find moves
// the focus to the next matching row of the focus column, as the dialog's
// direction, match-case and whole-word options say.
#include "platform/controls/DialogsFind.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::NavSheet;

struct FindCase {
  const char* Name;
  const char16_t* Text;
  TFindOptions Options;
  Integer From;
  Integer Row;  // the focus row afterwards
};

TEST(FindTest, MovesToTheNextMatchOfTheFocusColumn) {
  const TFindOptions down = FindOpt(frDown), up = 0;
  const FindCase cases[] = {
      {"down, part of a text", u"app", down, 0, 2},
      {"the focus row itself is skipped", u"apple pie", down, 2, 5},
      {"up", u"apple", up, 6, 5},
      {"no wrap past the last row", u"apple", down, 8, 8},
      {"case differs without match case", u"APPLE", down, 0, 2},
      {"case differs with match case", u"APPLE", down | FindOpt(frMatchCase), 0, 7},
      {"whole word needs the whole text", u"apple", down | FindOpt(frWholeWord), 0, 3},
      {"another column is not searched", u"pear", down, 0, 0},
  };
  for (const FindCase& c : cases) {
    NavSheet s(10, 3);
    TKelGrid& g = *s.G;
    const char16_t* texts[] = {u"", u"banana", u"apple pie", u"apple", u"", u"apple pie", u"", u"APPLE", u"", u""};
    for (Integer r = 0; r < 10; ++r) g.Cells(r, 1)->SetText(texts[r]);
    g.Cells(4, 2)->SetText(u"pear");
    s.Focus(c.From, 1);
    TKelFindDialog* d = g.GetFindDialog();
    d->SetFindText(c.Text);
    d->SetOptions(c.Options);
    g.DoFind(d);
    EXPECT_EQ(s.At(), std::make_pair(c.Row, Integer{1})) << c.Name;
  }
}

TEST(FindTest, CtrlFOpensTheDialogAndOnGetTextIsSearched) {
  NavSheet s(10, 3);
  TKelGrid& g = *s.G;
  g.SetOnGetText([](TObject*, Integer R, Integer C, WideString& T) {
    if (R == 6 && C == 1) T = u"shown text";
  });
  s.Focus(0, 1);
  s.Key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(g.GetFindDialog()->IsOpen());
  g.GetFindDialog()->SetFindText(u"shown");
  g.DoFind(g.GetFindDialog());
  EXPECT_EQ(s.At(), std::make_pair(Integer{6}, Integer{1}));
  g.GetFindDialog()->CloseDialog();
  s.Flush();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
