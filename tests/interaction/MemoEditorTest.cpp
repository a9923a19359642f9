// The memo editor end to end: a memo cell opens a multi-line editor; the
// vertical arrows stay in it, Ctrl+Enter breaks the line, each change is
// stored at once, Tab commits and leaves, Esc puts the cell back.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include "grid/core/KelGridCells.h"
#include "grid/interaction/MemoEditor.h"
#include "platform/controls/WinControl.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct MemoSheet : NavSheet {
  MemoSheet() {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    G->SetOptions(o);
    NavCellAt(*G, 2, 2)->SetCellType(ctMemo);
    NavCellAt(*G, 2, 2)->SetText(u"one");
    G->SetOnAfterEdit([this](TObject*, Integer, Integer) { ++AfterEdits; });
    Focus(2, 2);
  }
  TInplaceMemo* Memo() { return dynamic_cast<TInplaceMemo*>(FindControl(GetFocus())); }
  QWidget* MemoW() { return GetWindowWidget(Memo()->GetHandle()); }
  void MKey(int K, Qt::KeyboardModifiers M = Qt::NoModifier) {
    QTest::keyClick(MemoW(), static_cast<Qt::Key>(K), M);
    Flush();
  }
  void MType(const char* S) {
    QTest::keyClicks(MemoW(), QString::fromLatin1(S));
    Flush();
  }
  String Text() { return PeekCellAt(*G, 2, 2)->GetText(); }
  int AfterEdits = 0;
};

// Where a window lies, in the grid's client coordinates.
TRect InGrid(TCustomKelGrid& G, HWND H) {
  TRect w;
  GetWindowRect(H, &w);
  TPoint corners[2] = {{w.Left, w.Top}, {w.Right, w.Bottom}};
  MapWindowPoints(nullptr, G.GetHandle(), corners, 2);
  return TRect{corners[0].X, corners[0].Y, corners[1].X, corners[1].Y};
}

// The memo editor takes the cell's look: the colour OnDrawCellColor gives
// it, its letter case, word wrap (scrolling up and down only when it
// wraps), alignment and text margins (less the editor's own), and all its
// text selected when the grid selects all on editing.
TEST(MemoEditor, OpensWithTheCellsLook) {
  struct Case {
    const char* Name;
    bool Wrap, SelectAll;
    TAlignment Align;
  };
  const Case cases[] = {{"wrapped, right, select all", true, true, taRightJustify},
                        {"one line, centred", false, false, taCenter}};
  for (const Case& c : cases) {
    MemoSheet s;
    TCellInfo* cell = PeekCellAt(*s.G, 2, 2);
    cell->SetWordWrap(c.Wrap);
    cell->SetAlignment(c.Align);
    cell->SetCharCase(ecUpperCase);
    cell->SetTextLMargin(10);
    cell->SetTextRMargin(12);
    s.G->SetOnDrawCellColor([](TObject*, Integer R, Integer C, TColor& Color) {
      if (R == 2 && C == 2) Color = 0x00C0FF;
    });
    if (c.SelectAll) {
      TKelGridOptions o = s.G->GetOptions();
      o.Include(kgoSelAllOnEdit);
      s.G->SetOptions(o);
    }
    s.Key(Qt::Key_F2);
    ASSERT_NE(s.Memo(), nullptr) << c.Name;
    TInplaceMemo* m = s.Memo();
    EXPECT_EQ(m->GetColor(), 0x00C0FF) << c.Name;
    EXPECT_EQ(m->GetCharCase(), ecUpperCase) << c.Name;
    EXPECT_EQ(m->GetWordWrap(), c.Wrap) << c.Name;
    EXPECT_EQ(m->GetScrollBars(), c.Wrap ? ssVertical : ssBoth) << c.Name;
    EXPECT_EQ(m->GetAlignment(), c.Align) << c.Name;
    auto* text = qobject_cast<QPlainTextEdit*>(m->GetEditWidget());
    ASSERT_NE(text, nullptr) << c.Name;
    EXPECT_EQ(text->document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask,
              c.Align == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter)
        << c.Name;
    const LRESULT margins = SendMessage(m->GetHandle(), EM_GETMARGINS, 0, 0);
    EXPECT_EQ(LOWORD(margins), 7) << c.Name;
    EXPECT_EQ(HIWORD(margins), 8) << c.Name;
    if (c.SelectAll) {
      EXPECT_EQ(m->GetSelStart(), 0) << c.Name;
      EXPECT_EQ(m->GetSelLength(), 3) << c.Name;
    }
    s.MKey(Qt::Key_Escape);
  }
}

TEST(MemoEditor, CtrlEnterBreaksTheLineAndEscCancels) {
  MemoSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Memo(), nullptr);
  EXPECT_EQ(s.G->GetEditType(), ectMemo);
  EXPECT_EQ(s.Memo()->GetText(), u"one");
  s.MKey(Qt::Key_End);
  s.MKey(Qt::Key_Return, Qt::ControlModifier);
  s.MType("two");
  EXPECT_EQ(s.Memo()->GetText(), u"one\r\ntwo");
  EXPECT_EQ(s.Text(), u"one\r\ntwo") << "each change is stored at once";
  // The vertical arrows move between the lines, not between cells.
  s.MKey(Qt::Key_Up);
  s.MKey(Qt::Key_Down);
  EXPECT_EQ(s.At(), std::make_pair(2, 2));
  ASSERT_NE(s.Memo(), nullptr);
  s.MKey(Qt::Key_Escape);
  EXPECT_EQ(s.Text(), u"one");
  EXPECT_EQ(s.AfterEdits, 0);
  EXPECT_FALSE(s.G->GetEditorMode());
}

// With the editor always shown, arriving at a memo cell opens its editor;
// Up and Down then move between its lines, not to the next row.
TEST(MemoEditor, UpAndDownMoveBetweenLinesWithTheEditorAlwaysShown) {
  MemoSheet s;
  NavCellAt(*s.G, 2, 2)->SetText(u"one\r\ntwo\r\nsix");
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoAlwaysShowEditor);
  s.G->SetOptions(o);
  s.Focus(1, 2);
  s.Key(Qt::Key_Down);
  ASSERT_EQ(s.At(), std::make_pair(2, 2));
  ASSERT_TRUE(s.G->GetEditorMode());
  ASSERT_EQ(s.G->GetEditType(), ectMemo);
  // The keys go where the keyboard focus is, as a user's do.
  auto press = [&](Qt::Key K) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, K);
    s.Flush();
  };
  s.Memo()->SetSelStart(6);  // "t|wo"
  press(Qt::Key_Down);
  EXPECT_EQ(s.At(), std::make_pair(2, 2));
  ASSERT_NE(s.Memo(), nullptr);
  EXPECT_EQ(s.Memo()->GetSelStart(), 11) << "the caret is on the third line";
  press(Qt::Key_Up);
  press(Qt::Key_Up);
  EXPECT_EQ(s.At(), std::make_pair(2, 2));
  ASSERT_NE(s.Memo(), nullptr);
  EXPECT_EQ(s.Memo()->GetSelStart(), 1) << "the caret is on the first line";
}

TEST(MemoEditor, CellSettersReachTheOpenEditor) {
  MemoSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Memo(), nullptr);
  TCellInfo* cell = PeekCellAt(*s.G, 2, 2);
  cell->SetBackColor(clYellow);
  EXPECT_EQ(s.Memo()->GetColor(), clYellow);
  cell->SetMaxLength(5);
  EXPECT_EQ(s.Memo()->GetMaxLength(), 5);
  TFont big;
  big.SetSize(20);
  cell->SetFont(big);
  EXPECT_EQ(s.Memo()->GetFont()->GetSize(), 20);
}

TEST(MemoEditor, TabCommitsAndLeaves) {
  MemoSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Memo(), nullptr);
  s.MKey(Qt::Key_End);
  s.MKey(Qt::Key_Return, Qt::ControlModifier);
  s.MType("x");
  s.MKey(Qt::Key_Tab);
  EXPECT_EQ(s.Text(), u"one\r\nx");
  EXPECT_EQ(s.AfterEdits, 1);
  EXPECT_EQ(s.At(), std::make_pair(2, 3));
  // A plain cell next opens the one-line editor again.
  s.Key(Qt::Key_F2);
  EXPECT_EQ(s.G->GetEditType(), ectEdit);
}

TEST(MemoEditor, TheOpenEditorFollowsItsCell) {
  MemoSheet s;
  s.Key(Qt::Key_F2);
  ASSERT_NE(s.Memo(), nullptr);
  const TRect before = s.G->CellEditRect(2, 2);
  // The rows above grow inside a batch: its end takes the editor along.
  s.G->BeginUpdate();
  s.G->SetRowHeight(0, 60);
  s.G->SetRowHeight(1, 50);
  s.G->EndUpdate();
  const TRect after = s.G->CellEditRect(2, 2);
  ASSERT_NE(after.Top, before.Top);
  EXPECT_EQ(InGrid(*s.G, s.Memo()->GetHandle()), after);
  s.Flush();
  EXPECT_EQ(InGrid(*s.G, s.Memo()->GetHandle()), after);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
