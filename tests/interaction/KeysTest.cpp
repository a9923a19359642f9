// The key table: each key and shift state through the host widget, and the
// grid state it leaves; then the keys whose effect depends on the cell or
// the sheet's edge.
#include <QApplication>
#include <QShortcut>

#include "platform/controls/Clipboard.h"
#include "platform/data/DataSource.h"
#include "platform/windows/Input.h"
#include "platform/windows/ScrollBars.h"
#include "tests/dataaccess/MemDataSet.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using Log = std::vector<std::string>;
constexpr TCellArea None{-1, -1, -1, -1};

TEST(KeysTest, TheKeyTable) {
  struct Case {
    const char* Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    Integer Row, Col;  // the focus after the key
    TCellArea Sel;     // the selection after the key
    Integer Rows;      // the row count after the key
    int Scroll;        // the vertical position: -1 lower, 0 same, 1 higher
  };
  const auto none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
  const Case cases[] = {
      {"right", Qt::Key_Right, none, 5, 3, None, 60, 0},
      {"left", Qt::Key_Left, none, 5, 1, None, 60, 0},
      {"up", Qt::Key_Up, none, 4, 2, None, 60, 0},
      {"down", Qt::Key_Down, none, 6, 2, None, 60, 0},
      {"tab", Qt::Key_Tab, none, 5, 3, None, 60, 0},
      {"shift+tab", Qt::Key_Tab, shift, 5, 1, None, 60, 0},
      {"shift+right", Qt::Key_Right, shift, 5, 2, {5, 2, 5, 3}, 60, 0},
      {"shift+left", Qt::Key_Left, shift, 5, 2, {5, 1, 5, 2}, 60, 0},
      {"shift+up", Qt::Key_Up, shift, 5, 2, {4, 2, 5, 2}, 60, 0},
      {"shift+down", Qt::Key_Down, shift, 5, 2, {5, 2, 6, 2}, 60, 0},
      {"page down", Qt::Key_PageDown, none, 5, 2, None, 60, 1},
      {"page up", Qt::Key_PageUp, none, 5, 2, None, 60, -1},
      {"end", Qt::Key_End, none, 5, 2, None, 60, 1},
      {"home", Qt::Key_Home, none, 5, 2, None, 60, -1},
      {"ctrl+a", Qt::Key_A, ctrl, 5, 2, {0, 0, 59, 5}, 60, 0},
      {"shift+a types", Qt::Key_A, shift, 5, 2, None, 60, 0},
      // The new row comes in at the focus row; the focus keeps its cell.
      {"insert", Qt::Key_Insert, none, 6, 2, None, 61, 0},
      {"ctrl+delete", Qt::Key_Delete, ctrl, 5, 2, None, 59, 0},
      {"delete", Qt::Key_Delete, none, 5, 2, None, 60, 0},
      {"escape", Qt::Key_Escape, none, 5, 2, None, 60, 0},
      {"f2", Qt::Key_F2, none, 5, 2, None, 60, 0},
      {"ctrl+c", Qt::Key_C, ctrl, 5, 2, None, 60, 0},
      {"ctrl+x", Qt::Key_X, ctrl, 5, 2, None, 60, 0},
      // The paste (the cell cut just before) selects what it filled.
      {"ctrl+v", Qt::Key_V, ctrl, 5, 2, {5, 2, 5, 2}, 60, 0},
      {"ctrl+f", Qt::Key_F, ctrl, 5, 2, None, 60, 0},
  };
  for (const Case& c : cases) {
    NavSheet s(60, 6);
    NavCellAt(*s.G, 5, 2)->SetText(u"x");
    s.Focus(5, 2);
    // Page Up and Home need room above: the view starts further down.
    if (c.Scroll < 0) {
      s.G->ShowCell(59, 2);
      s.G->ShowCell(5, 2);
      s.Flush();
    }
    const Integer pos = GetScrollPos(s.G->GetHandle(), SB_VERT);
    s.Key(c.Key, c.Mods);
    EXPECT_EQ(s.At(), std::make_pair(c.Row, c.Col)) << c.Name;
    EXPECT_TRUE(SameArea(s.Sel(), c.Sel)) << c.Name;
    EXPECT_EQ(s.G->GetRows(), c.Rows) << c.Name;
    const Integer now = GetScrollPos(s.G->GetHandle(), SB_VERT);
    EXPECT_EQ((now > pos) - (now < pos), c.Scroll) << c.Name;
  }
}

TEST(KeysTest, DeleteEmptiesTheFocusCellOrTheBlock) {
  NavSheet s;
  for (Integer r = 1; r <= 3; ++r) NavCellAt(*s.G, r, 1)->SetText(u"v");
  s.Focus(1, 1);
  s.Key(Qt::Key_Delete);
  EXPECT_EQ(NavCellAt(*s.G, 1, 1)->GetText(), u"");
  EXPECT_EQ(NavCellAt(*s.G, 2, 1)->GetText(), u"v");
  s.G->SelectCells(2, 1, 3, 1);
  s.Key(Qt::Key_Delete);
  EXPECT_EQ(NavCellAt(*s.G, 3, 1)->GetText(), u"");
}

TEST(KeysTest, EnterMovesByMoveDirEnter) {
  struct Case {
    TMoveDirectory Dir;
    Integer Row, Col;
  };
  const Case cases[] = {{mdNone, 5, 2}, {mdLeft, 5, 1}, {mdTop, 4, 2}, {mdRight, 5, 3}, {mdBottom, 6, 2}};
  for (const Case& c : cases) {
    NavSheet s;
    s.G->SetMoveDirEnter(c.Dir);
    s.Focus(5, 2);
    s.Key(Qt::Key_Return);
    EXPECT_EQ(s.At(), std::make_pair(c.Row, c.Col)) << int(c.Dir);
    if (c.Dir != mdNone) {
      ASSERT_FALSE(s.Log.empty());
      EXPECT_EQ(s.Log.back(), "after " + std::to_string(c.Row) + "," + std::to_string(c.Col));
    }
  }
}

TEST(KeysTest, DownOnTheLastRowAppendsButEnterDoesNot) {
  NavSheet s;
  // (With kgoAutoNextRowCol Enter would go on to the next column's top.)
  TKelGridOptions o = s.G->GetOptions();
  o.Exclude(kgoAutoNextRowCol);
  s.G->SetOptions(o);
  s.Focus(11, 1);
  s.G->SetMoveDirEnter(mdBottom);
  s.Key(Qt::Key_Return);
  EXPECT_EQ(s.G->GetRows(), 12);
  EXPECT_EQ(s.At(), std::make_pair(11, 1));
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.G->GetRows(), 13);
  EXPECT_EQ(s.At(), std::make_pair(12, 1));
  // Without kgoCanAppend the focus stays.
  o.Exclude(kgoCanAppend);
  s.G->SetOptions(o);
  s.Key(Qt::Key_Down);
  EXPECT_EQ(s.G->GetRows(), 13);
  EXPECT_EQ(s.At(), std::make_pair(12, 1));
}

TEST(KeysTest, CtrlDeleteAsksAndCancelKeepsTheRow) {
  NavSheet s;
  s.Focus(4, 1);
  s.G->Answer = IDCANCEL;
  s.Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(s.G->GetRows(), 12);
  ASSERT_EQ(s.G->Questions.size(), 1u);
  EXPECT_EQ(s.G->Questions[0], u"确定要删除这行数据？");
  s.G->Answer = IDOK;
  s.Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(s.G->GetRows(), 11);
  // Without kgoConfirmDelete nothing is asked.
  TKelGridOptions o = s.G->GetOptions();
  o.Exclude(kgoConfirmDelete);
  s.G->SetOptions(o);
  s.Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(s.G->GetRows(), 10);
  EXPECT_EQ(s.G->Questions.size(), 2u);
}

TEST(KeysTest, ShiftArrowsGrowOverMergedBlocksAndStopAtTheEdge) {
  NavSheet s;
  s.G->MergeCells(6, 2, 8, 3);
  s.Focus(5, 2);
  s.Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(SameArea(s.Sel(), {5, 2, 8, 3})) << "the whole block in one key";
  s.Key(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_TRUE(SameArea(s.Sel(), {5, 2, 9, 3}));
  s.Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_TRUE(SameArea(s.Sel(), {5, 2, 8, 3}));
  s.Key(Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_TRUE(SameArea(s.Sel(), {5, 2, 5, 2})) << "back over the block in one key";
  EXPECT_EQ(s.At(), std::make_pair(5, 2));

  s.Focus(11, 5);
  s.Key(Qt::Key_Down, Qt::ShiftModifier);
  s.Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_TRUE(SameArea(s.Sel(), None)) << "nothing at the edge";
}

TEST(KeysTest, TypingOpensTheEditorOnlyOnAnEditableCell) {
  NavSheet s;
  std::vector<Char> pressed;
  s.G->SetOnKeyPress([&](TObject*, Char& K) { pressed.push_back(K); });
  NavCellAt(*s.G, 2, 2)->SetReadOnly(true);
  s.Focus(2, 2);
  QTest::keyClicks(s.W(), "a");
  EXPECT_EQ(pressed, std::vector<Char>{u'a'}) << "a read-only cell hands the key to OnKeyPress";
  pressed.clear();
  s.Focus(2, 3);
  QTest::keyClicks(s.W(), "a");
  ProcessMessages();
  EXPECT_TRUE(s.G->GetEditorMode()) << "an editable cell takes the character into its editor";
  EXPECT_EQ(s.G->GetEditorText(ectEdit), u"a");
  // The editor hands its characters to the grid's KeyPress first, so
  // OnKeyPress sees the character once, from the editor.
  EXPECT_EQ(pressed, std::vector<Char>{u'a'});
}

// Ctrl with a digit is a command the application's key handler (or a
// shortcut) takes: the grid sees its key-down with Ctrl and types nothing.
TEST(KeysTest, CtrlWithADigitTypesNothingAndReachesTheKeyHandler) {
  NavSheet s;
  std::vector<std::pair<Word, bool>> downs;
  std::vector<Char> pressed;
  s.G->SetOnKeyDown([&](TObject*, Word& K, TShiftState Shift) {
    if (K != VK_CONTROL) downs.emplace_back(K, (Shift & ssCtrl) != 0);
  });
  s.G->SetOnKeyPress([&](TObject*, Char& K) { pressed.push_back(K); });
  s.Focus(2, 3);
  s.Key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_FALSE(s.G->GetEditorMode());
  EXPECT_EQ(s.G->GetCellText(2, 3), u"");
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(downs, (std::vector<std::pair<Word, bool>>{{Word('1'), true}}));

  // A window's Ctrl+1 shortcut takes the key from the grid.
  QWidget* window = s.W()->window();
  QApplication::setActiveWindow(window);
  int shortcuts = 0;
  QShortcut format(QKeySequence(Qt::CTRL | Qt::Key_1), window);
  QObject::connect(&format, &QShortcut::activated, [&] { ++shortcuts; });
  downs.clear();
  s.Key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(shortcuts, 1);
  EXPECT_TRUE(pressed.empty());
  EXPECT_EQ(s.G->GetCellText(2, 3), u"");
}

TEST(KeysTest, SpaceAndEnterToggleACheckBox) {
  NavSheet s;
  std::vector<std::string> changes;
  s.G->SetDelayFireEvent(false);
  s.G->SetOnChange(
      [&](TObject*, Integer R, Integer C) { changes.push_back(std::to_string(R) + "," + std::to_string(C)); });
  TCellInfo* box = NavCellAt(*s.G, 3, 1);
  box->SetCellType(ctCheckBox);
  s.Focus(3, 1);
  s.Key(Qt::Key_Space);
  EXPECT_TRUE(box->GetChecked());
  EXPECT_EQ(changes, std::vector<std::string>{"3,1"});
  s.G->SetMoveDirEnter(mdNone);
  s.Key(Qt::Key_Return);
  EXPECT_FALSE(box->GetChecked());
  box->SetReadOnly(true);
  s.Key(Qt::Key_Space);
  EXPECT_FALSE(box->GetChecked()) << "a read-only check box never toggles";
}

TEST(KeysTest, UpAndDownStepARadioCellsItem) {
  NavSheet s;
  TCellInfo* radio = NavCellAt(*s.G, 3, 1);
  radio->SetCellType(ctRadioButton);
  radio->GetItems()->Add(u"a");
  radio->GetItems()->Add(u"b");
  radio->SetItemIndex(-1);
  s.Focus(3, 1);
  s.Key(Qt::Key_Up);
  EXPECT_EQ(radio->GetItemIndex(), 0);
  s.Key(Qt::Key_Down);
  s.Key(Qt::Key_Down);
  EXPECT_EQ(radio->GetItemIndex(), 1);
  EXPECT_EQ(s.At(), std::make_pair(3, 1));
  // Enter moves on: it is no item change.
  s.Key(Qt::Key_Return);
  EXPECT_EQ(s.At(), std::make_pair(4, 1));
}

// Ctrl+V on a record row pastes only while the dataset can be changed; the
// cells of a read-only dataset's rows keep what they show.
TEST(KeysTest, PasteLeavesTheRecordRowsOfAReadOnlyDataSetAlone) {
  for (const Boolean readOnly : {false, true}) {
    auto data = Numbers(4);
    data->SetReadOnly(readOnly);
    TDataSource src;
    src.SetDataSet(data.get());
    data->Open();
    NavSheet s;
    TKelGridOptions o = s.G->GetOptions();
    o.Include(kgoEditing);
    o.Include(kgoCanPaste);
    s.G->SetOptions(o);
    s.G->SetDataSource(&src);
    // A column of the grid's own next to the dataset's two.
    s.G->SetCols(3);
    const Integer row = s.G->GetRowByActiveRecord(1);
    ASSERT_GE(row, 0);
    const WideString before = s.G->GetCellText(row, 2);
    s.Focus(row, 2);
    Clipboard()->SetAsText(u"pasted");
    s.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.G->GetCellText(row, 2), readOnly ? before : WideString(u"pasted")) << "read-only " << readOnly;
    // The paste command a menu gives (the designer's Edit > Paste) alike.
    Clipboard()->SetAsText(u"from the menu");
    s.G->PasteFromClipBoard(false);
    EXPECT_EQ(s.G->GetCellText(row, 2), readOnly ? before : WideString(u"from the menu")) << "read-only " << readOnly;
    s.G->SetDataSource(nullptr);
  }
}

// A pasted block is the selection as one the user made: Shift and an arrow
// grow it from its first cell, and a row-selecting grid selects whole rows.
TEST(KeysTest, APastedBlockIsASelectionTheKeysGrow) {
  for (const Boolean rowSelect : {false, true}) {
    NavSheet s;
    TKelGridOptions o = s.G->GetOptions();
    o.Include(kgoEditing);
    o.Include(kgoCanPaste);
    o.Include(kgoMultiSelect);
    if (rowSelect) o.Include(kgoRowSelect);
    s.G->SetOptions(o);
    s.Focus(2, 1);
    s.Key(Qt::Key_Down, Qt::ShiftModifier);
    s.Key(Qt::Key_Down, Qt::ShiftModifier);
    s.Focus(5, 2);
    Clipboard()->SetAsText(u"1\t2\r\n3\t4\r\n");
    s.Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.G->GetCellText(6, 3), u"4");
    const Integer right = rowSelect ? s.G->GetCols() - 1 : 3, left = rowSelect ? 0 : 2;
    EXPECT_TRUE(SameArea(s.Sel(), {5, left, 6, right})) << "row select " << rowSelect;
    EXPECT_EQ(GridAccess::State(*s.G), gsSelection);
    s.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(SameArea(s.Sel(), {5, left, 7, right})) << "row select " << rowSelect;
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
