// Random keys and clicks over cells of every editor kind (a plain text, a
// combo, a date, a memo and a rich text): after every step the grid's
// invariants hold, the editors' among them (at most one editor shown, and
// only the one the open edit uses; a list or calendar shown only when it
// exists). The run must have opened each kind of editor and the grid's own
// list and calendar, so the rule was tested where it can break.
#include <random>
#include <set>

#include "grid/core/KelGridRich.h"
#include "platform/windows/Window.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct EditorSheet : NavSheet {
  EditorSheet() {
    GridAccess::ButtonWidth(*G) = 17;
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    o.Include(kgoAlwaysShowButton);
    G->SetOptions(o);
    NavCellAt(*G, 1, 1)->SetText(u"plain");
    TCellInfo* combo = NavCellAt(*G, 2, 1);
    combo->SetCellType(ctCombo);
    for (const char16_t* s : {u"Apple", u"Banana", u"Cherry"}) combo->GetItems()->Add(s);
    NavCellAt(*G, 3, 1)->SetCellType(ctDate);
    NavCellAt(*G, 3, 1)->SetText(u"2024-05-14");
    NavCellAt(*G, 4, 1)->SetCellType(ctMemo);
    NavCellAt(*G, 4, 1)->SetText(u"one");
    NavCellAt(*G, 5, 1)->SetCellType(ctRichEdit);
    NavCellAt(*G, 5, 1)->SetText(u"rich");
    Focus(1, 1);
  }
  // Keys go where the user's would: to the window that has the focus.
  QWidget* Focused() {
    QWidget* w = GetFocus() ? GetWindowWidget(GetFocus()) : nullptr;
    return w ? w : W();
  }
  QPoint Button(Integer R, Integer C) {
    const TRect r = G->CellRect(R, C);
    return QPoint(r.Right - 8, (r.Top + r.Bottom) / 2);
  }
};

TEST(EditorRandomTest, AtMostTheEditOfTheOpenKindIsShown) {
  std::set<int> seen;  // the editor kinds seen open, and 10/11: the grid's list/calendar
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto pick = [&rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(rng); };
    EditorSheet s;
    for (int step = 0; step < 150; ++step) {
      const Integer row = pick(1, 5);
      const int what = pick(0, 9);
      switch (what) {
        case 0: s.Click(row, 1); break;
        case 1:
          QTest::mouseDClick(s.W(), Qt::LeftButton, Qt::NoModifier, s.Center(row, 1));
          s.Flush();
          break;
        case 2:
          QTest::mouseClick(s.W(), Qt::LeftButton, Qt::NoModifier, s.Button(row, 1));
          s.Flush();
          break;
        case 3: s.Focus(row, 1); break;
        default: {
          static constexpr int keys[] = {Qt::Key_F2,   Qt::Key_X,  Qt::Key_Escape, Qt::Key_Return,
                                         Qt::Key_Down, Qt::Key_Up, Qt::Key_Down};
          const int key = keys[pick(0, 6)];
          const Qt::KeyboardModifiers mods = key == Qt::Key_Down && pick(0, 1) ? Qt::AltModifier : Qt::NoModifier;
          QTest::keyClick(s.Focused(), static_cast<Qt::Key>(key), mods);
          s.Flush();
          break;
        }
      }
      ASSERT_EQ(s.G->CheckInvariants(), "") << "after action " << what << " at step " << step;
      if (s.G->GetEditorMode()) seen.insert(s.G->GetEditType());
      if (s.G->GetListVisible()) seen.insert(10);
      if (s.G->GetPopupCalendarVisible()) seen.insert(11);
    }
  }
  EXPECT_EQ(seen, (std::set<int>{ectEdit, ectRichEdit, ectMemo, 10, 11}));
}

// The rich-text editor's window, made hidden when it is missing.
HWND RichWindow(EditorSheet& S) { return TInplaceRichEdit::Of(*S.G)->GetHandle(); }

TEST(EditorRandomTest, TheRuleNamesWhatIsBroken) {
  // An open memo edit whose state is then falsified each way the rule
  // forbids, and put back so the grid closes cleanly.
  struct Case {
    const char* Name;
    void (*Break)(EditorSheet&, TEditorHost&);
    void (*Mend)(EditorSheet&, TEditorHost&);
    const char* Message;
  };
  const Case cases[] = {
      {"mode off", [](EditorSheet&, TEditorHost& E) { E.LeaveEditorMode(); },
       [](EditorSheet&, TEditorHost& E) { E.EnterEditorMode(); }, "an in-place editor shown with the editor mode off"},
      {"other kind", [](EditorSheet&, TEditorHost& E) { E.UseEditor(ectRichEdit); },
       [](EditorSheet&, TEditorHost& E) { E.UseEditor(ectMemo); },
       "the in-place editor shown is not the kind the edit uses"},
      {"two shown", [](EditorSheet& S, TEditorHost&) { ShowWindow(RichWindow(S), SW_SHOW); },
       [](EditorSheet& S, TEditorHost&) { ShowWindow(RichWindow(S), SW_HIDE); }, "more than one in-place editor shown"},
      {"list without list", [](EditorSheet&, TEditorHost& E) { E.ListShown(); },
       [](EditorSheet&, TEditorHost& E) { E.ListHidden(); }, "the pick list shown without a list"},
      {"calendar without calendar", [](EditorSheet&, TEditorHost& E) { E.CalendarShown(); },
       [](EditorSheet&, TEditorHost& E) { E.CalendarHidden(); }, "the calendar shown without a calendar"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EditorSheet s;
    s.Focus(4, 1);
    s.Key(Qt::Key_F2);
    ASSERT_TRUE(s.G->GetEditorMode());
    ASSERT_EQ(s.G->GetEditType(), ectMemo);
    ASSERT_EQ(s.G->CheckInvariants(), "");
    TEditorHost& editors = GridAccess::Editors(*s.G);
    c.Break(s, editors);
    EXPECT_EQ(s.G->CheckInvariants(), c.Message);
    c.Mend(s, editors);
    EXPECT_EQ(s.G->CheckInvariants(), "");
  }
}

TEST(EditorRandomTest, TheOpeningAndHidingGuardsDropWithTheirScope) {
  EditorSheet s;
  TEditorHost& editors = GridAccess::Editors(*s.G);
  for (const bool hiding : {false, true}) {
    SCOPED_TRACE(hiding ? "hiding" : "showing");
    {
      const auto outer = hiding ? editors.Hiding() : editors.Showing();
      { const auto inner = hiding ? editors.Hiding() : editors.Showing(); }
      EXPECT_TRUE(hiding ? editors.EditHiding() : editors.ShowingEdit()) << "an inner guard keeps the outer one";
      EXPECT_EQ(s.G->CheckInvariants(), "the editor left opening or hiding");
    }
    EXPECT_EQ(s.G->CheckInvariants(), "");
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
