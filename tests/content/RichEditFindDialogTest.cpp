/*
 * Drives a rich edit's find and replace dialogs, by clicking their buttons or by calling the
 * edit's own search methods, and checks the selection, text and events that result. Each test
 * builds its own control and calls HandleNeeded before opening a dialog. A search goes on from the
 * current selection, so the order of steps matters: where one hit leaves the selection decides
 * what the next search finds.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

#include "content/rtf/KelRichEdit.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// A missing button fails the test but ends only this helper, since ASSERT_NE returns from the
// function it stands in; the calling test goes on.
void Click(TKelFindDialog* D, const char* Name) {
  auto* b = D->GetDialogWindow()->findChild<QAbstractButton*>(QString::fromLatin1(Name));
  ASSERT_NE(b, nullptr) << Name;
  b->click();
}

// Holds a length, not an end as SetSelection takes: {15, 3} covers characters 15 to 17.
struct TSelection {
  Integer Start, Length;
  bool operator==(const TSelection&) const = default;
};
TSelection Sel(TKelRichEdit& R) { return {R.GetSelStart(), R.GetSelLength()}; }

TEST(RichEditFindDialog, FindsDownAndUpFromTheSelection) {
  TKelRichEdit r(nullptr);
  r.SetBounds(0, 0, 300, 80);
  r.HandleNeeded();
  r.SetText(u"Cat concat cat CAT");
  std::vector<String> missed;
  r.SetOnTextNotFound([&](TObject*, const String& s) { missed.push_back(s); });
  EXPECT_FALSE(r.GetCanFindNext());
  TKelFindDialog* d = r.FindDialog(u"cat");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsOpen());
  EXPECT_EQ(d->GetFindText(), u"cat");
  // Case is ignored and parts of words count, so the "cat" inside "concat" is hit at 7.
  for (Integer at : {0, 7, 11, 15}) {
    Click(d, "FindNext");
    EXPECT_EQ(Sel(r), (TSelection{at, 3}));
  }
  Click(d, "FindNext");  // nothing further down: reported, selection kept
  EXPECT_EQ(missed, std::vector<String>{u"cat"});
  EXPECT_EQ(Sel(r), (TSelection{15, 3}));
  Click(d, "Up");
  Click(d, "MatchCase");
  Click(d, "FindNext");
  EXPECT_EQ(Sel(r), (TSelection{11, 3}));
  EXPECT_TRUE(r.GetCanFindNext());
  EXPECT_TRUE(r.FindNext());  // the last search again: further up, case kept
  EXPECT_EQ(Sel(r), (TSelection{7, 3}));
  // Only "Cat" at 0 is left further up, and its capital does not match.
  EXPECT_FALSE(r.FindNext());
  EXPECT_EQ(missed.size(), 2u);
  // the same dialog comes back, with a new text when one is given
  EXPECT_EQ(r.FindDialog(u""), d);
  EXPECT_EQ(d->GetFindText(), u"cat");
}

TEST(RichEditFindDialog, AnEmptySearchKeepsTheLastSearch) {
  TKelRichEdit r(nullptr);
  r.HandleNeeded();
  r.SetText(u"one two one two");
  TKelFindDialog* find = r.FindDialog(u"two");
  EXPECT_TRUE(r.FindEditText(find, false, true));
  TKelReplaceDialog* rep = r.ReplaceDialog(u"", u"");
  EXPECT_EQ(rep->GetFindText(), u"two");  // taken from the find dialog
  rep->SetFindText(u"");
  EXPECT_FALSE(r.FindEditText(rep, false, false));
  // The first search stopped at 4, so repeating it lands on the second "two" at 12.
  EXPECT_TRUE(r.FindNext());  // still "two"
  EXPECT_EQ(Sel(r), (TSelection{12, 3}));
}

TEST(RichEditFindDialog, ReplaceAndReplaceAll) {
  TKelRichEdit r(nullptr);
  r.HandleNeeded();
  r.SetText(u"a-a-a");
  int changes = 0, selections = 0, closes = 0;
  std::vector<String> missed;
  r.SetOnChange([&](TObject*) { ++changes; });
  r.SetOnSelectionChange([&](TObject*) { ++selections; });
  r.SetOnTextNotFound([&](TObject*, const String& s) { missed.push_back(s); });
  r.SetOnCloseFindDialog([&](TObject* Sender, TKelFindDialog* D) {
    EXPECT_EQ(Sender, &r);
    EXPECT_NE(D, nullptr);
    ++closes;
  });
  r.SetSelection(0, 0);
  TKelReplaceDialog* d = r.ReplaceDialog(u"a", u"aa");
  // Opening the dialog and setting the selection may raise events too; from here only those of
  // ReplaceAll count.
  changes = selections = 0;
  Click(d, "ReplaceAll");  // the replacement holds the search text: still ends
  EXPECT_EQ(r.GetText(), u"aa-aa-aa");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(selections, 1);
  EXPECT_TRUE(missed.empty());

  Click(d, "Up");  // upward from the end, too
  // An upward search covers what lies before the selection, so it has to start at the end to reach
  // all six letters, each of which is doubled.
  r.SetSelection(r.GetTextLength(), r.GetTextLength());
  Click(d, "ReplaceAll");
  EXPECT_EQ(r.GetText(), u"aaaa-aaaa-aaaa");

  changes = 0;
  d->SetFindText(u"zz");
  Click(d, "ReplaceAll");  // no occurrence: reported once, no change
  EXPECT_EQ(missed, std::vector<String>{u"zz"});
  EXPECT_EQ(changes, 0);

  r.SetText(u"cat cat");
  r.SetSelection(0, 0);
  d->SetFindText(u"cat");
  d->SetReplaceText(u"dog");
  // The direction is still up from before, and nothing lies above position 0.
  Click(d, "Down");
  Click(d, "Replace");  // the next occurrence is found and replaced
  EXPECT_EQ(r.GetText(), u"dog cat");
  Click(d, "Cancel");
  QApplication::processEvents();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(d->IsOpen());
}

TEST(RichEditFindDialog, TheDialogMovesOffWhatItFound) {
  TKelRichEdit r(nullptr);
  r.SetBounds(0, 0, 300, 80);
  r.HandleNeeded();
  r.SetText(u"find me here");
  TKelFindDialog* d = r.FindDialog(u"me");
  r.SetSelection(0, 0);
  // Character 5 is the "m" of "me", the place the dialog has to uncover.
  const TPoint at = r.ClientToScreen(r.GetCharPos(5));
  d->SetPosition(TPoint{at.X - 10, at.Y - 10});  // over the match to come
  ASSERT_TRUE(d->GetDialogWindow()->frameGeometry().contains(at.X, at.Y));
  ASSERT_TRUE(r.FindEditText(d, true, false));
  EXPECT_EQ(Sel(r), (TSelection{5, 2}));
  EXPECT_FALSE(d->GetDialogWindow()->frameGeometry().contains(at.X, at.Y));
  EXPECT_EQ(d->GetLeft(), at.X - 10);  // moved up or down only
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
