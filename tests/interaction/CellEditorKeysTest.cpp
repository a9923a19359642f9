// The memo and rich-text cell editors answer every key alike: one table of
// keys is sent, as Qt key events, to the text widget of each editor over a
// cell holding "ab cd", and each row says where the key went: whether the
// cell was left, the text changed, the caret moved, and the grid's
// OnKeyDown saw the key.
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>
#include <tuple>

#include "grid/core/KelGridCells.h"
#include "grid/core/KelGridRich.h"
#include "grid/interaction/MemoEditor.h"
#include "platform/controls/Clipboard.h"
#include "platform/windows/Input.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// How the editor was opened: by F2, by typing "z" (the arrows then move
// between cells), by typing and then a click inside it.
enum TOpen { byF2, byTyping, byTypingThenClick };
// The selection before the key; all: everything, the caret at the end.
enum TSel { selStart, selMiddle, selEnd, selAll };
enum TLock { unlocked, readOnly, noDirectInput };
// Where the caret stands afterwards, with nothing selected; or not looked
// at; or the editor has closed.
constexpr int kAny = -1, kClosed = -2;

struct TKeyCase {
  const char* Name;
  int Key;  // 0: input-method text "xy" in place of a key
  Qt::KeyboardModifiers Mods;
  bool Always;  // kgoAlwaysShowEditor
  TOpen Open;
  TSel Sel;
  TLock Lock;
  int Row, Col;  // the current cell afterwards
  bool Changed;
  int Caret;
  bool OnKeyDown;
};

constexpr auto kNo = Qt::NoModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;

// clang-format off
const TKeyCase kCases[] = {
  // name                                         key            mods   always open        sel        lock           row col chg   caret  down
  {"Left at the start leaves",                    Qt::Key_Left,  kNo,   true,  byF2,       selStart,  unlocked,      2, 1, false, kAny, true},
  {"Left inside moves the caret",                 Qt::Key_Left,  kNo,   true,  byF2,       selMiddle, unlocked,      2, 2, false, 1,    true},
  {"Ctrl+Left inside leaves",                     Qt::Key_Left,  kCtrl, true,  byF2,       selMiddle, unlocked,      2, 1, false, kAny, true},
  {"Left at the start stays without always-show", Qt::Key_Left,  kNo,   false, byF2,       selStart,  unlocked,      2, 2, false, 0,    true},
  {"Right at the end leaves",                     Qt::Key_Right, kNo,   true,  byF2,       selEnd,    unlocked,      2, 3, false, kAny, true},
  {"Right with all selected leaves",              Qt::Key_Right, kNo,   true,  byF2,       selAll,    unlocked,      2, 3, false, kAny, true},
  {"Right inside moves the caret",                Qt::Key_Right, kNo,   true,  byF2,       selMiddle, unlocked,      2, 2, false, 3,    true},
  {"Home inside goes to the start",               Qt::Key_Home,  kNo,   true,  byF2,       selMiddle, unlocked,      2, 2, false, 0,    true},
  {"Ctrl+Home is the grid's",                     Qt::Key_Home,  kCtrl, true,  byF2,       selMiddle, unlocked,      2, 2, false, kClosed, true},
  {"End inside goes to the end",                  Qt::Key_End,   kNo,   true,  byF2,       selMiddle, unlocked,      2, 2, false, 5,    true},
  {"Ctrl+End is the grid's",                      Qt::Key_End,   kCtrl, true,  byF2,       selMiddle, unlocked,      2, 2, false, kClosed, true},
  {"Down stays in the text",                      Qt::Key_Down,  kNo,   true,  byF2,       selMiddle, unlocked,      2, 2, false, kAny, true},
  {"Page Down stays in the text",                 Qt::Key_PageDown, kNo, true, byF2,       selMiddle, unlocked,      2, 2, false, kAny, true},
  {"Left after typing leaves",                    Qt::Key_Left,  kNo,   false, byTyping,   selEnd,    unlocked,      2, 1, false, kAny, true},
  {"Right after typing leaves",                   Qt::Key_Right, kNo,   false, byTyping,   selMiddle, unlocked,      2, 3, false, kAny, true},
  {"Left after a click inside moves the caret",   Qt::Key_Left,  kNo,   false, byTypingThenClick, selMiddle, unlocked, 2, 2, false, 1, true},
  {"Tab leaves",                                  Qt::Key_Tab,   kNo,   false, byF2,       selMiddle, unlocked,      2, 3, false, kAny, true},
  {"F2 takes the selection away",                 Qt::Key_F2,    kNo,   false, byF2,       selStart,  unlocked,      2, 2, false, 5,    true},
  {"Ctrl+Delete is the grid's",                   Qt::Key_Delete, kCtrl, false, byF2,      selStart,  unlocked,      2, 2, false, 0,    true},
  {"Delete deletes",                              Qt::Key_Delete, kNo,  false, byF2,       selStart,  unlocked,      2, 2, true,  0,    true},
  {"Delete over a read-only cell is dropped",     Qt::Key_Delete, kNo,  false, byF2,       selStart,  readOnly,      2, 2, false, kAny, false},
  {"Backspace over a read-only cell does nothing", Qt::Key_Backspace, kNo, false, byF2,    selEnd,    readOnly,      2, 2, false, kAny, true},
  {"Typing types",                                Qt::Key_X,     kNo,   false, byF2,       selEnd,    unlocked,      2, 2, true,  6,    true},
  {"Typing over a read-only cell types nothing",  Qt::Key_X,     kNo,   false, byF2,       selEnd,    readOnly,      2, 2, false, kAny, true},
  {"Typing without direct input types nothing",   Qt::Key_X,     kNo,   false, byF2,       selEnd,    noDirectInput, 2, 2, false, kAny, true},
  {"Ctrl+Enter breaks the line",                  Qt::Key_Return, kCtrl, false, byF2,      selEnd,    unlocked,      2, 2, true,  kAny, true},
  {"Ctrl+Enter over a read-only cell does nothing", Qt::Key_Return, kCtrl, false, byF2,    selEnd,    readOnly,      2, 2, false, kAny, true},
  {"Shift+Insert pastes",                         Qt::Key_Insert, kShift, false, byF2,     selEnd,    unlocked,      2, 2, true,  kAny, true},
  {"Shift+Insert over a read-only cell is dropped", Qt::Key_Insert, kShift, false, byF2,   selEnd,    readOnly,      2, 2, false, kAny, false},
  {"Shift+Insert without direct input pastes nothing", Qt::Key_Insert, kShift, false, byF2, selEnd,   noDirectInput, 2, 2, false, kAny, true},
  {"Ctrl+V pastes",                               Qt::Key_V,     kCtrl, false, byF2,       selEnd,    unlocked,      2, 2, true,  kAny, true},
  {"Ctrl+V without direct input pastes nothing",  Qt::Key_V,     kCtrl, false, byF2,       selEnd,    noDirectInput, 2, 2, false, kAny, true},
  {"Ctrl+X without direct input cuts nothing",    Qt::Key_X,     kCtrl, false, byF2,       selAll,    noDirectInput, 2, 2, false, kAny, true},
  {"Input-method text is typed",                  0,             kNo,   false, byF2,       selEnd,    unlocked,      2, 2, true,  7,    false},
  {"Input-method text without direct input is not", 0,           kNo,   false, byF2,       selEnd,    noDirectInput, 2, 2, false, kAny, false},
};
// clang-format on

// A sheet with one memo or rich cell at (2, 2) and its open editor.
struct EditorSheet : NavSheet {
  explicit EditorSheet(TCellType Type) : Type(Type) {
    TCellInfo* c = NavCellAt(*G, 2, 2);
    c->SetCellType(Type);
    c->SetText(u"ab cd");
    G->SetOnKeyDown([this](TObject*, Word& Key, TShiftState) { Seen.push_back(Key); });
    // No editor opens over a read-only cell: it becomes read-only under the
    // open editor.
    G->SetOnGetReadOnly([this](TObject*, Integer R, Integer C, Boolean& ReadOnly) {
      if (R == 2 && C == 2 && Locked) ReadOnly = true;
    });
  }
  void Configure(const TKeyCase& C) {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoEditing);
    // Insert and Ctrl+Delete, when they are the grid's, change nothing.
    o.Exclude(kgoCanInsert);
    o.Exclude(kgoCanDelete);
    if (C.Always) o.Include(kgoAlwaysShowEditor);
    G->SetOptions(o);
    NavCellAt(*G, 2, 2)->SetDirectInput(C.Lock != noDirectInput);
    Focus(2, 2);
  }
  void Open(TOpen How) {
    if (How == byF2) {
      Key(Qt::Key_F2);
      return;
    }
    QTest::keyClick(W(), Qt::Key_Z);
    Flush();
    EXPECT_EQ(Text(), u"ab cdz") << "the typed character goes to the end of the text";
    if (How == byTypingThenClick) {
      QTest::mouseClick(TextArea(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
      Flush();
    }
  }
  bool Memo() const { return Type == ctMemo; }
  TInplaceMemo* MemoEd() { return TInplaceMemo::Of(*G); }
  TInplaceRichEdit* RichEd() { return TInplaceRichEdit::Of(*G); }
  // The Qt widget that takes the editor's keys, and its text area.
  QAbstractScrollArea* TextWidget() {
    if (Memo()) return qobject_cast<QPlainTextEdit*>(MemoEd()->GetEditWidget());
    return RichEd()->GetEditorWidget();
  }
  QWidget* TextArea() { return TextWidget()->viewport(); }
  String Text() { return Memo() ? MemoEd()->GetText() : RichEd()->GetText(); }
  Integer SelStart() { return Memo() ? MemoEd()->GetSelStart() : RichEd()->GetSelStart(); }
  Integer SelLength() { return Memo() ? MemoEd()->GetSelLength() : RichEd()->GetSelLength(); }
  void Select(Integer Start, Integer End) {
    if (Memo()) {
      MemoEd()->SetSelStart(Start);
      MemoEd()->SetSelLength(End - Start);
    } else {
      RichEd()->SetSelection(Start, End);
    }
  }
  // What the cell shows now: the open editor's text, else the cell's.
  String Shown() { return G->GetEditorMode() ? Text() : PeekCellAt(*G, 2, 2)->GetText(); }

  TCellType Type;
  std::vector<Word> Seen;
  bool Locked = false;
};

class CellEditorKeys : public testing::TestWithParam<TCellType> {};

TEST_P(CellEditorKeys, EveryKeyGoesWhereTheTableSays) {
  Clipboard()->SetAsText(u"zz");
  for (const TKeyCase& c : kCases) {
    SCOPED_TRACE(c.Name);
    EditorSheet s(GetParam());
    s.Configure(c);
    s.Open(c.Open);
    if (!s.G->GetEditorMode() || s.G->GetEditType() != (s.Memo() ? ectMemo : ectRichEdit)) {
      ADD_FAILURE() << "the editor did not open";
      continue;
    }
    const Integer length = static_cast<Integer>(s.Text().size());
    switch (c.Sel) {
      case selStart: s.Select(0, 0); break;
      case selMiddle: s.Select(2, 2); break;
      case selEnd: s.Select(length, length); break;
      case selAll: s.Select(0, length); break;
    }
    const String before = s.Text();
    s.Locked = c.Lock == readOnly;
    s.Seen.clear();
    if (c.Key == 0) {
      QInputMethodEvent commit;
      commit.setCommitString(QStringLiteral("xy"));
      QCoreApplication::sendEvent(s.TextWidget(), &commit);
    } else {
      QTest::keyClick(s.TextWidget(), static_cast<Qt::Key>(c.Key), c.Mods);
    }
    s.Flush();
    EXPECT_EQ(s.At(), std::make_pair(c.Row, c.Col));
    EXPECT_EQ(s.Shown() != before, c.Changed) << "now \"" << QString::fromStdU16String(s.Shown()).toStdString() << '"';
    if (c.Caret == kClosed) {
      EXPECT_FALSE(s.G->GetEditorMode());
    } else if (c.Caret != kAny) {
      EXPECT_TRUE(s.G->GetEditorMode());
      EXPECT_EQ(s.SelStart(), c.Caret);
      EXPECT_EQ(s.SelLength(), 0);
    }
    const WORD vk = c.Key == 0 ? 0 : VirtualKeyFromQtKey(c.Key, false);
    EXPECT_EQ(std::find(s.Seen.begin(), s.Seen.end(), vk) != s.Seen.end(), c.OnKeyDown);
  }
}

// Insert and Ctrl+Delete are the grid's: they insert and delete a row
// rather than change the text.
TEST_P(CellEditorKeys, InsertAndCtrlDeleteInsertAndDeleteRows) {
  EditorSheet s(GetParam());
  s.Configure(TKeyCase{});
  TKelGridOptions o = s.G->GetOptions();
  o.Include(kgoCanInsert);
  o.Include(kgoCanDelete);
  s.G->SetOptions(o);
  const Integer rows = s.G->GetRows();
  // Insert puts a row above the memo or rich cell, which moves down a row;
  // Ctrl+Delete there deletes the cell's row.
  for (auto [key, mods, row, change] :
       {std::tuple{Qt::Key_Insert, kNo, 2, 1}, std::tuple{Qt::Key_Delete, kCtrl, 3, -1}}) {
    SCOPED_TRACE(key == Qt::Key_Insert ? "Insert" : "Ctrl+Delete");
    s.Focus(row, 2);
    s.Key(Qt::Key_F2);
    ASSERT_TRUE(s.G->GetEditorMode());
    ASSERT_EQ(s.G->GetEditType(), s.Memo() ? ectMemo : ectRichEdit);
    s.Select(0, 0);
    QTest::keyClick(s.TextWidget(), key, mods);
    s.Flush();
    EXPECT_EQ(s.G->GetRows(), rows + (change > 0 ? 1 : 0));
    if (s.G->GetEditorMode()) {
      EXPECT_EQ(s.Text(), u"ab cd");
    }
  }
  EXPECT_EQ(s.G->GetRows(), rows);
}

// Key-ups, double clicks and the wheel reach the grid after the editor;
// a double click still selects its word.
TEST_P(CellEditorKeys, KeyUpsDoubleClicksAndTheWheelReachTheGrid) {
  EditorSheet s(GetParam());
  s.Configure(TKeyCase{});
  std::vector<std::string> log;
  s.G->SetOnKeyUp([&](TObject*, Word& Key, TShiftState) {
    if (Key == 'X') log.push_back("grid key-up");
  });
  s.G->SetOnDblClick([&](TObject*) { log.push_back("grid double click"); });
  bool take = true;
  s.G->SetOnMouseWheel([&](TObject*, TShiftState, Integer Delta, TPoint, bool& Handled) {
    log.push_back("grid wheel " + std::to_string(Delta));
    Handled = take;
  });
  s.Open(byF2);
  ASSERT_TRUE(s.G->GetEditorMode());
  TWinControl* editor = s.Memo() ? static_cast<TWinControl*>(s.MemoEd()) : s.RichEd();
  editor->SetOnDblClick([&](TObject*) { log.push_back("editor double click"); });

  // The typed letter goes after the text, wherever the pointer put the caret.
  s.Select(5, 5);
  QTest::keyClick(s.TextWidget(), Qt::Key_X);
  s.Flush();
  EXPECT_EQ(log, std::vector<std::string>{"grid key-up"});
  log.clear();

  s.Select(0, 0);
  const QRect first = s.TextWidget()->viewport()->rect();
  QTest::mouseDClick(s.TextArea(), Qt::LeftButton, Qt::NoModifier, QPoint(3, first.height() / 2));
  s.Flush();
  EXPECT_EQ(log, (std::vector<std::string>{"editor double click", "grid double click"}));
  EXPECT_EQ(s.SelStart(), 0);
  EXPECT_EQ(s.SelLength(), 2) << "the word under the pointer is selected";
  log.clear();

  QWheelEvent wheel(QPointF(3, 3), s.TextArea()->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(s.TextArea(), &wheel);
  s.Flush();
  EXPECT_EQ(log, std::vector<std::string>{"grid wheel -120"});
  EXPECT_TRUE(s.G->GetEditorMode());
  // A turn the grid leaves goes on past it, not back to it.
  log.clear();
  take = false;
  QWheelEvent half(QPointF(3, 3), s.TextArea()->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, 60), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(s.TextArea(), &half);
  s.Flush();
  EXPECT_EQ(log, std::vector<std::string>{"grid wheel 60"});
}

INSTANTIATE_TEST_SUITE_P(MemoAndRich, CellEditorKeys, testing::Values(ctMemo, ctRichEdit),
                         [](const testing::TestParamInfo<TCellType>& I) {
                           return std::string(I.param == ctMemo ? "Memo" : "Rich");
                         });

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
