// The designer's cell page edited as a person edits it: a row made current
// and its value committed through the inspector, then the working grid's
// current cell and selected block checked for the attribute the row names;
// the reach of each kind of change, values the attribute cannot hold, the
// password character, composite members and the notice without a current
// cell.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QTest>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "resources/DesignFormStrings.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A designer on a 6 × 5 working grid with (1, 1) current and, when asked,
// the block (1, 1)-(2, 3) selected.
struct CellPageSheet {
  std::unique_ptr<TfrmDesign> D = std::make_unique<TfrmDesign>(nullptr);
  TKelGrid* G = D->GetKelGrid1();
  TInspector* Page = D->GetInspForm()->GetCellInspector();
  std::vector<String> Notices;
  TModalHookScope Hook{[this](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) Notices.push_back(R.Text);
    return IDOK;
  }};

  explicit CellPageSheet(bool Block = false) {
    G->SetRows(6);
    G->SetCols(5);
    G->SetRow(1);
    G->SetCol(1);
    ProcessMessages();
    if (Block) G->SelectCells(1, 1, 2, 3);
  }
  // Makes the row current and commits Text into it, as Enter in its editor
  // does; the row's text afterwards.
  String Commit(const String& Row, const String& Text) {
    const Integer i = Page->IndexOfName(Row);
    EXPECT_GE(i, 0) << StringToUtf8(Row);
    if (i < 0) return String();
    Page->SetItemIndex(i);
    Page->SetItemValue(Text);
    return Page->GetItemValue(Page->IndexOfName(Row));
  }
  bool HasObject(Integer R, Integer C) const { return G->PeekCell(R, C); }
};

TEST(CellPageRows, ThePageHoldsItsRowsInOrderWithTheirKindsChoicesAndEditors) {
  CellPageSheet s;
  TInspector* p = s.Page;
  ASSERT_EQ(p->GetCount(), 67);
  EXPECT_EQ(p->GetItems()->GetStrings(0), u"AutoHeight");
  EXPECT_EQ(p->GetItems()->GetStrings(61), u"ValueUnChecked");
  EXPECT_EQ(p->GetItems()->GetStrings(62), u"ValueType");
  EXPECT_EQ(p->GetItems()->GetStrings(66), u"WordWrap");
  struct Row {
    const char16_t* Name;
    TDataTypes Type;
    const char16_t* Shown;
    bool Editor;
  };
  for (const Row& r : {
           Row{u"BackColor", dtColor, nullptr, false},
           Row{u"Cursor", dtEnum, u"crDefault", false},
           Row{u"FieldName", {dtString, dtHasEditor}, u"", true},
           Row{u"Font", dtHasEditor, u"(TFont)", true},
           Row{u"Frame", dtSets, u"(Frame)", false},
           Row{u"GraphicHorAlign", dtEnum, u"taCenter", false},
           Row{u"Increment", dtFloat, u"1.00", false},
           Row{u"Items", dtHasEditor, u"(TStrings)", true},
           Row{u"PasswordChar", dtString, u"#0", false},
           Row{u"ValueType", dtEnum, u"vtString", false},
           Row{u"VerAlignment", dtEnum, u"vtaCenter", false},
       }) {
    SCOPED_TRACE(StringToUtf8(r.Name));
    const Integer i = p->IndexOfName(r.Name);
    ASSERT_GE(i, 0);
    TProp* prop = p->GetProp(i);
    EXPECT_EQ(prop->GetDataType(), r.Type);
    EXPECT_EQ(static_cast<bool>(prop->GetEditor()), r.Editor);
    EXPECT_EQ(prop->GetState(), r.Type.Contains(dtSets) ? ssClose : ssOpen);
    if (r.Shown) {
      EXPECT_EQ(prop->GetText(), r.Shown);
    }
  }
  // The cursor choices carry the cursor numbers, crSize the same as crSizeAll.
  TProp* cursor = p->GetProp(p->IndexOfName(u"Cursor"));
  ASSERT_EQ(cursor->GetEnumValues().size(), 23u);
  EXPECT_EQ(cursor->GetEnumValues()[5], Variant(-22));
  EXPECT_EQ(cursor->GetEnumValues()[21], Variant(-21));
  // Rows whose value differs from their default are drawn bold: TabNextCol
  // starts at 1 against -1.
  TProp* tab = p->GetProp(p->IndexOfName(u"TabNextCol"));
  EXPECT_EQ(tab->GetDefaultVal(), Variant(-1));
}

// The page's handler table: a row edited → the cell attribute it names, on
// the current cell and, unless the attribute belongs to one cell, on every
// cell of the selected block.
TEST(CellPageEdit, EachRowSetsItsAttributeOnTheCurrentCellAndTheBlock) {
  struct Case {
    const char16_t* Row;
    const char16_t* Typed;
    std::function<bool(TCellInfo&)> Took;
    bool WholeBlock;
  };
  const Case cases[] = {
      {u"AutoHeight", u"True", [](TCellInfo& c) { return c.GetAutoHeight(); }, true},
      {u"BackColor", u"clRed", [](TCellInfo& c) { return c.GetBackColor() == clRed; }, true},
      {u"BiasDirection", u"bdUp", [](TCellInfo& c) { return c.GetBiasDirection() == 1; }, true},
      {u"BiasStyle", u"psDot", [](TCellInfo& c) { return c.GetBiasStyle() == psDot; }, true},
      {u"BiasWidth", u"2", [](TCellInfo& c) { return c.GetBiasWidth() == 2; }, true},
      {u"BrushStyle", u"bsCross", [](TCellInfo& c) { return c.GetBrushStyle() == bsCross; }, true},
      {u"CellType", u"ctCheckBox", [](TCellInfo& c) { return c.GetCellType() == ctCheckBox; }, true},
      {u"CharCase", u"ecUpperCase", [](TCellInfo& c) { return c.GetCharCase() == ecUpperCase; }, true},
      {u"ComboItemHeight", u"20", [](TCellInfo& c) { return c.GetComboItemHeight() == 20; }, true},
      {u"Cursor", u"crHandPoint", [](TCellInfo& c) { return c.GetCursor() == -21; }, true},
      {u"Digits", u"4", [](TCellInfo& c) { return c.GetDigits() == 4; }, true},
      {u"DropDownCount", u"12", [](TCellInfo& c) { return c.GetDropDownCount() == 12; }, true},
      {u"FontAngle", u"90", [](TCellInfo& c) { return c.GetFontAngle() == 90; }, true},
      {u"GraphicVerAlign", u"vtaBottom", [](TCellInfo& c) { return c.GetGraphicVerAlignment() == 1; }, true},
      {u"Hint", u"a tip", [](TCellInfo& c) { return c.GetHint() == u"a tip"; }, true},
      {u"HorAlignment", u"taRightJustify", [](TCellInfo& c) { return c.GetAlignment() == taRightJustify; }, true},
      {u"Increment", u"2.50", [](TCellInfo& c) { return c.GetIncrement() == 2.5; }, true},
      {u"LeftText", u"<", [](TCellInfo& c) { return c.GetLeftText() == u"<"; }, true},
      {u"MaxLength", u"8", [](TCellInfo& c) { return c.GetMaxLength() == 8; }, true},
      {u"ReadOnly", u"True", [](TCellInfo& c) { return c.GetReadOnly(); }, true},
      {u"TabNextRow", u"4", [](TCellInfo& c) { return c.GetTabNextRow() == 4; }, true},
      {u"Text", u"hello", [](TCellInfo& c) { return c.GetText() == u"hello"; }, true},
      {u"ThousandSept", u"False", [](TCellInfo& c) { return !c.GetThousandSeparators(); }, true},
      {u"TileGraphic", u"True", [](TCellInfo& c) { return c.GetTileGraphic(); }, true},
      {u"TransparentColor", u"clBlue", [](TCellInfo& c) { return c.GetTransparentColor() == clBlue; }, true},
      {u"ValueType", u"vtCurrency", [](TCellInfo& c) { return c.GetValueType() == vtCurrency; }, true},
      {u"VerticalText", u"True", [](TCellInfo& c) { return c.GetVerticalText(); }, true},
      {u"VerticalTextSpace", u"6", [](TCellInfo& c) { return c.GetVerticalTextSpace() == 6; }, true},
      {u"WordWrap", u"True", [](TCellInfo& c) { return c.GetWordWrap(); }, true},
      {u"ImageIndex", u"3", [](TCellInfo& c) { return c.GetImageIndex() == 3; }, true},
      // One cell's own: a span, a name unique in the grid, a bound field.
      {u"Cols", u"2", [](TCellInfo& c) { return c.GetCols() == 2; }, false},
      {u"Rows", u"2", [](TCellInfo& c) { return c.GetRows() == 2; }, false},
      {u"Name", u"total", [](TCellInfo& c) { return c.GetName() == u"total"; }, false},
      {u"FieldName", u"amount", [](TCellInfo& c) { return c.GetFieldName() == u"amount"; }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(StringToUtf8(k.Row));
    CellPageSheet s(true);
    EXPECT_EQ(s.Commit(k.Row, k.Typed), k.Typed);
    EXPECT_TRUE(k.Took(*s.G->Cells(1, 1)));
    // A corner of the block that the current cell's span never covers.
    EXPECT_EQ(s.HasObject(2, 3) && k.Took(*s.G->Cells(2, 3)), k.WholeBlock);
    EXPECT_EQ(s.HasObject(1, 3) && k.Took(*s.G->Cells(1, 3)), k.WholeBlock && k.Row != String(u"Cols"));
    // Outside the block nothing changed or was made.
    EXPECT_FALSE(s.HasObject(3, 1));
    EXPECT_FALSE(s.HasObject(1, 4));
    EXPECT_TRUE(s.D->GetModified());
    EXPECT_FALSE(s.D->GetModifing());
    EXPECT_EQ(s.G->GetUpdateCount(), 0);
  }
}

TEST(CellPageEdit, WithoutABlockOnlyTheCurrentCellChanges) {
  CellPageSheet s;
  s.Commit(u"BackColor", u"clYellow");
  s.Commit(u"Hint", u"tip");
  EXPECT_EQ(s.G->Cells(1, 1)->GetBackColor(), clYellow);
  EXPECT_EQ(s.G->Cells(1, 1)->GetHint(), u"tip");
  for (Integer r = 0; r < 6; ++r)
    for (Integer c = 0; c < 5; ++c) {
      if (r != 1 || c != 1) {
        EXPECT_FALSE(s.HasObject(r, c)) << r << "," << c;
      }
    }
}

// A block of 2 rows by 3 columns changes inside one update batch: every cell
// of it (and the current cell first) is written while the batch is open,
// and the batch is closed afterwards.
TEST(CellPageEdit, ABlockChangesInOneUpdateBatch) {
  CellPageSheet s(true);
  s.G->SetDelayFireEvent(false);
  std::vector<std::pair<Integer, Integer>> changed;
  std::vector<Integer> depth;
  s.G->SetOnChange([&](TObject*, Integer R, Integer C) {
    changed.emplace_back(R, C);
    depth.push_back(s.G->GetUpdateCount());
  });
  s.Commit(u"Text", u"x");
  ASSERT_EQ(changed.size(), 6u);
  EXPECT_EQ(changed.front(), std::make_pair(1, 1));
  EXPECT_EQ(changed.back(), std::make_pair(2, 3));
  for (Integer d : depth) EXPECT_GT(d, 0);
  EXPECT_EQ(s.G->GetUpdateCount(), 0);
}

TEST(CellPageEdit, ValuesTheSetterCannotBeGivenAreRefusedAndTheRowKeepsItsText) {
  struct Case {
    const char16_t* Row;
    const char16_t* Typed;
  };
  for (const Case& k :
       {Case{u"Digits", u"4294967296"}, Case{u"Increment", u"abc"}, Case{u"FontAngle", u"1.5"},
        Case{u"CellType", u"ctNothing"}, Case{u"PasswordChar", u"\u00e9"}, Case{u"BackColor", u"notacolour"}}) {
    SCOPED_TRACE(StringToUtf8(String(k.Row) + u" " + k.Typed));
    CellPageSheet s(true);
    const String before = s.Page->GetItemValue(s.Page->IndexOfName(k.Row));
    EXPECT_EQ(s.Commit(k.Row, k.Typed), before);
    EXPECT_FALSE(s.HasObject(1, 1));
    EXPECT_FALSE(s.HasObject(2, 3));
    EXPECT_FALSE(s.D->GetModified());
    EXPECT_EQ(s.G->GetUpdateCount(), 0);
  }
}

TEST(CellPageEdit, ANumberTheSetterClampsOrTakesReachesItAsTyped) {
  struct Case {
    const char16_t* Row;
    const char16_t* Typed;
    std::function<Integer(TCellInfo&)> Read;
    Integer Stored;
  };
  const Case cases[] = {
      {u"BiasWidth", u"4", [](TCellInfo& c) { return c.GetBiasWidth(); }, 3},
      {u"Digits", u"256", [](TCellInfo& c) { return c.GetDigits(); }, 255},
      {u"DropDownCount", u"-1", [](TCellInfo& c) { return c.GetDropDownCount(); }, -1},
      {u"ImageIndex", u"-2", [](TCellInfo& c) { return c.GetImageIndex(); }, -2},
      {u"TabNextCol", u"-2", [](TCellInfo& c) { return c.GetTabNextCol(); }, -2},
      {u"VerticalTextSpace", u"-1", [](TCellInfo& c) { return c.GetVerticalTextSpace(); }, -1},
      {u"ComboItemHeight", u"70000", [](TCellInfo& c) { return c.GetComboItemHeight(); }, 65535},
      {u"ComboItemHeight", u"-1", [](TCellInfo& c) { return c.GetComboItemHeight(); }, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(StringToUtf8(String(k.Row) + u" " + k.Typed));
    CellPageSheet s(true);
    // The row keeps the typed text; the cells hold what their setter made of it.
    EXPECT_EQ(s.Commit(k.Row, k.Typed), k.Typed);
    EXPECT_EQ(k.Read(*s.G->Cells(1, 1)), k.Stored);
    EXPECT_EQ(k.Read(*s.G->Cells(2, 3)), k.Stored);
    EXPECT_TRUE(s.D->GetModified());
  }
}

TEST(CellPageEdit, ThePasswordCharacterIsTheFirstCharacterAndEmptyMeansNone) {
  CellPageSheet s(true);
  EXPECT_EQ(s.Commit(u"PasswordChar", u"*x"), u"*x");
  EXPECT_EQ(s.G->Cells(1, 1)->GetPasswordChar(), '*');
  EXPECT_EQ(s.G->Cells(2, 3)->GetPasswordChar(), '*');
  // Emptied, the row shows "#0" again and the block has no password
  // character any more.
  EXPECT_EQ(s.Commit(u"PasswordChar", u""), u"#0");
  EXPECT_EQ(s.G->Cells(1, 1)->GetPasswordChar(), 0);
  EXPECT_EQ(s.G->Cells(2, 3)->GetPasswordChar(), 0);
  s.Commit(u"PasswordChar", u"#");
  EXPECT_EQ(s.G->Cells(1, 2)->GetPasswordChar(), '#');
  s.Commit(u"PasswordChar", u"#0");
  EXPECT_EQ(s.G->Cells(1, 2)->GetPasswordChar(), 0);
}

// A setter may refuse or keep part of a value (and says so where it
// refuses); the row keeps the typed text until the page is refreshed from
// the cell.
TEST(CellPageEdit, TheRowKeepsTheTypedTextUntilTheRefreshShowsWhatTheCellTook) {
  CellPageSheet s;
  s.G->Cells(4, 4)->SetName(u"taken");
  EXPECT_EQ(s.Commit(u"Name", u"mine"), u"mine");
  EXPECT_EQ(s.Commit(u"Name", u"taken"), u"taken");
  EXPECT_EQ(s.G->Cells(1, 1)->GetName(), u"mine");
  EXPECT_EQ(s.Notices.size(), 1u);
  // No items to pick from.
  EXPECT_EQ(s.Commit(u"ItemIndex", u"2"), u"2");
  // A span reaches no further than the sheet.
  EXPECT_EQ(s.Commit(u"Cols", u"40"), u"40");
  EXPECT_EQ(s.G->Cells(1, 1)->GetCols(), 4);
  // A span below 1 changes nothing.
  EXPECT_EQ(s.Commit(u"Cols", u"0"), u"0");
  EXPECT_EQ(s.Commit(u"Rows", u"-2"), u"-2");
  EXPECT_EQ(s.G->Cells(1, 1)->GetCols(), 4);
  EXPECT_EQ(s.G->Cells(1, 1)->GetRows(), 1);
  s.D->KelGrid1AfterSelectCell(s.G, 1, 1);
  const auto shown = [&](const char16_t* Row) { return s.Page->GetItemValue(s.Page->IndexOfName(Row)); };
  EXPECT_EQ(shown(u"Name"), u"mine");
  EXPECT_EQ(shown(u"ItemIndex"), u"-1");
  EXPECT_EQ(shown(u"Cols"), u"4");
}

// Members of a composite row arrive indented by four blanks and go where
// the bare name goes; opening a group shows the current cell's members.
TEST(CellPageEdit, CompositeMembersReachTheirAttributes) {
  CellPageSheet s(true);
  s.G->Cells(1, 1)->SetTextLMargin(9);
  TInspector* p = s.Page;
  s.D->btnShowProClick();
  ProcessMessages();
  // A click on the group's glyph, as a person opens it.
  auto open = [&](const String& Row) {
    const Integer i = p->IndexOfName(Row);
    p->SetItemIndex(i);
    ProcessMessages();
    const Integer y = p->GetTopOff() + i * p->GetRowHeight() + p->GetRowHeight() / 2;
    QTest::mouseClick(GetWindowWidget(p->GetHandle()), Qt::LeftButton, {}, QPoint(7, y));
    ProcessMessages();
    return p->GetProp(i)->GetState();
  };
  ASSERT_EQ(p->IndexOfName(u"LeftFrame"), -1);
  ASSERT_EQ(open(u"Frame"), ssOpen);
  const Integer frame = p->IndexOfName(u"Frame");
  ASSERT_EQ(p->GetItems()->GetStrings(frame + 2), u"    LeftFrame");
  EXPECT_EQ(p->GetItemValue(frame + 2), u"False");
  ASSERT_EQ(open(u"TextMargin"), ssOpen);
  EXPECT_EQ(p->GetItemValue(p->IndexOfName(u"TextLMargin")), u"9");
  // Reading the members made no cell object.
  EXPECT_FALSE(s.HasObject(2, 3));

  EXPECT_EQ(s.Commit(u"    LeftFrame", u"True"), u"True");
  EXPECT_TRUE(s.G->Cells(1, 1)->GetLeftFrame());
  EXPECT_TRUE(s.G->Cells(2, 3)->GetLeftFrame());
  s.Commit(u"TextRMargin", u"12");
  EXPECT_EQ(s.G->Cells(2, 2)->GetTextRMargin(), 12);
  // A frame is 1 to 3 pixels wide, which the setter sees to; a margin
  // fits 16 bits.
  ASSERT_EQ(open(u"FrameWidth"), ssOpen);
  EXPECT_EQ(s.Commit(u"TopFrameWidth", u"5"), u"5");
  EXPECT_EQ(s.G->Cells(1, 1)->GetTopFrameWidth(), 3);
  EXPECT_EQ(s.Commit(u"TextRMargin", u"65536"), u"12");
}

TEST(CellPageEdit, WithoutACurrentCellEveryChangeAndEditorOnlyGivesTheNotice) {
  CellPageSheet s;
  s.G->SetRow(-1);
  ProcessMessages();
  ASSERT_LT(s.G->GetRealRow(), 0);
  // The row keeps the typed text; the grid is not changed.
  EXPECT_EQ(s.Commit(u"BackColor", u"clRed"), u"clRed");
  s.D->SelFont(nullptr);
  s.D->SelGraphic(nullptr);
  s.D->SelItems(nullptr);
  s.D->SelMask(nullptr);
  s.D->SelCellFieldName(nullptr);
  EXPECT_EQ(s.Notices, std::vector<String>(6, SNeedSelectACell));
  for (Integer r = 0; r < 6; ++r)
    for (Integer c = 0; c < 5; ++c) EXPECT_FALSE(s.HasObject(r, c));
  EXPECT_FALSE(s.D->GetModified());
}

TEST(CellPageEdit, TypingTheFieldNameNamesTheOriginOfAMergedBlock) {
  CellPageSheet s;
  s.G->Cells(1, 1)->SetCols(2);
  s.G->SetCol(2);
  ProcessMessages();
  s.Commit(u"FieldName", u"price");
  EXPECT_EQ(s.G->Cells(1, 1)->GetFieldName(), u"price");
  EXPECT_EQ(s.G->Cells(1, 2)->GetFieldName(), u"");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
