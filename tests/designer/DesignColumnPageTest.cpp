// The designer's column page edited as a person edits it: a row made
// current, a value typed and committed in the in-place editor, and the
// column attribute it stands for on the current column and on every column
// of a selected block; the title's rows; the editor buttons answered
// headless; values the page refuses and the guards.
#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "designer/inspector/PopupListBox.h"
#include "dialogs/MaskEditForm.h"
#include "dialogs/PictureEditor.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdEdits.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"
#include "tests/designer/DesignConfigDir.h"
#include "tests/designer/DesignPageEdit.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A closed data set that only knows its fields' definitions.
class ColumnPageDataSet : public TDataSet {
 public:
  ColumnPageDataSet() : TDataSet(nullptr) {}
  using TDataSet::SetFieldDefs;
};

// A designer on a 6 x 8 working grid with cell (1, 3) current, its column
// page shown; every question is recorded and answered by Answer.
struct ColumnPage : ::testing::Test {
  // The members below are initialised in this order: G and Page are plain pointers into D, so D
  // has to come first. Hook comes last because its callback reads Asked and Answer through this.
  std::unique_ptr<TfrmDesign> D = std::make_unique<TfrmDesign>(nullptr);
  TKelGrid* G = D->GetKelGrid1();
  TInspector* Page = D->GetInspForm()->GetColumnInspector();
  std::vector<String> Asked;
  std::function<Integer(TModalRequest&)> Answer;
  // Message boxes are recorded before Answer is consulted, so Asked fills even when a test
  // installs its own Answer. With no Answer a message box gets IDOK and other modal requests get
  // 0, so a dialog that nobody expected is not confirmed.
  TModalHookScope Hook{[this](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) Asked.push_back(R.Text);
    return Answer ? Answer(R) : (R.Kind == mkMessageBox ? IDOK : 0);
  }};

  void SetUp() override {
    G->SetRows(6);
    G->SetCols(8);
    G->SetRow(1);
    G->SetCol(3);
    // The current cell is set before the page is shown, so the rows start out with the values of
    // column 3.
    D->GetInspForm()->SetActivePage(TfrmInspForm::pgColumn);
    D->GetInspForm()->Show();
    ProcessMessages();
  }
  void TearDown() override {
    // D goes here and not with the fixture, so its destruction runs while Hook is still in place
    // and the messages it leaves are drained afterwards. G and Page dangle from this point on.
    D.reset();
    ProcessMessages();
  }

  TKelColumn& Col(Integer C) { return *G->Columns(C); }
  // Rows are looked up by name at each use because opening a composite row shifts the indexes of
  // those after it. An unknown name is reported but does not stop the test, and -1 goes back to
  // the caller.
  Integer Row(const String& Name) {
    const Integer i = Page->IndexOfName(Name);
    EXPECT_GE(i, 0) << StringToUtf8(Name);
    return i;
  }
  String Shown(const String& Name) { return Page->GetItemValue(Row(Name)); }
  void Edit(const String& Name, const String& Text) {
    // This checks only that the edit could be carried out, not that the column took the value:
    // refused values come through here as well, and their tests look at the row and the column
    // themselves.
    EXPECT_TRUE(DesignPageEdit(Page, Name, Text)) << StringToUtf8(Name);
  }
  // Opens a composite row as a click on its glyph does.
  void Open(const String& Name) {
    const Integer i = Row(Name);
    Page->SetItemIndex(i);
    ProcessMessages();
    QWidget* w = GetWindowWidget(Page->GetHandle());
    // The point is 6 pixels into a row of 16 and 7 pixels from the left, where the glyph is. For
    // row 3 with nothing scrolled, y is 3 * 16 + 6 = 54, inside the row's 48 to 63. A different
    // row height would make the click miss.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(7, Page->GetTopOff() + i * 16 + 6));
    ProcessMessages();
    // The state is read from a fresh lookup after the click. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(Page->GetProp(Row(Name))->GetState(), ssOpen);
  }
  // A block over columns 2 to 5 with the current cell staying in column 3.
  void SelectBlock() {
    // The arguments are row, column, row, column. The current column lies inside the block but is
    // not its first one, so a test can tell "the current column" from "where the block starts".
    G->SelectCells(1, 2, 3, 5);
    ASSERT_EQ(G->GetRealCol(), 3);
    ASSERT_EQ(G->GetSelectionArea().Col1, 2);
    ASSERT_EQ(G->GetSelectionArea().Col2, 5);
  }
};

TEST_F(ColumnPage, HasItsRowsInNameOrderWithTheCompositeRowsClosed) {
  // The count holds only while the composite rows are closed, since opening one adds its member
  // rows to the list.
  ASSERT_EQ(Page->GetCount(), 56);
  std::vector<String> names;
  for (Integer i = 0; i < Page->GetCount(); ++i) names.push_back(Page->GetItems()->GetStrings(i));
  EXPECT_EQ(names.front(), u"AutoHeight");
  EXPECT_EQ(names.back(), u"WordWrap");
  // Case-blind name order, except Title before TileGraphic and
  // ValueUnChecked before ValueType.
  for (size_t i = 1; i < names.size(); ++i) {
    // Just these two pairs, in just this order, are let through. Any other neighbours must compare
    // strictly less, so a row listed twice fails as well.
    const bool swapped = (names[i - 1] == u"Title" && names[i] == u"TileGraphic") ||
                         (names[i - 1] == u"ValueUnChecked" && names[i] == u"ValueType");
    EXPECT_TRUE(swapped || CompareText(names[i - 1], names[i]) < 0) << StringToUtf8(names[i]);
  }
  for (const char16_t* composite : {u"GraphicMargin", u"TextMargin", u"Title"})
    EXPECT_EQ(Page->GetProp(Row(composite))->GetState(), ssClose);
  EXPECT_EQ(Shown(u"Graphic"), u"(TGraphic)");
  EXPECT_EQ(Page->GetProp(Row(u"Items"))->GetDefaultVal(), Variant(String()));
  EXPECT_EQ(Shown(u"PasswordChar"), u"#0");
  EXPECT_EQ(Shown(u"Cursor"), u"crDefault");
  // The cursor's choices come with their pictures, the alignments without.
  for (const auto& [name, pictures] : {std::pair{u"Cursor", true}, std::pair{u"HorAlignment", false}}) {
    // ComboBtnClick works on the current row, so the row is made current first. The first click
    // opens the list and the second closes it again before the next row is tried.
    Page->SetItemIndex(Row(name));
    Page->ComboBtnClick();
    ASSERT_TRUE(Page->GetListBox()->IsOpen());
    // The pictures are recognised by the height of the items: a list with pictures needs more than
    // 14 pixels for each item, a list of plain text does not.
    EXPECT_EQ(Page->GetListBox()->GetItemHeight() > 14, pictures) << StringToUtf8(name);
    Page->ComboBtnClick();
  }
  // The page was filled before its window was shown; its last row still
  // scrolls into view.
  Page->SetItemIndex(55);
  // TopOff is zero or negative, so this says that the bottom edge of the last row meets the bottom
  // of the client area. With rows of 16 pixels and a client height of 400, for example, TopOff
  // would be 400 - 896 = -496.
  EXPECT_EQ(Page->GetTopOff() + 56 * Page->GetRowHeight(), Page->GetClientHeight());
}

// Each row's value reaches its column attribute: first with no block (only
// the current column), then over a block (its columns, and no others).
TEST_F(ColumnPage, AnEditReachesTheCurrentColumnAndThenEveryColumnOfTheBlock) {
  // Alone and Block differ in each case, so the second edit cannot pass on what the first one left
  // in column 3. Get wraps the attribute in a Variant to let one loop compare numbers, flags and
  // strings.
  struct Case {
    const char16_t* Row;
    const char16_t* Alone;
    const char16_t* Block;
    std::function<Variant(TKelColumn&)> Get;
    Variant AloneValue, BlockValue;
  };
  const Case cases[] = {
      {u"Width", u"90", u"120", [](TKelColumn& c) { return Variant(c.GetWidth()); }, Variant(90), Variant(120)},
      {u"HorAlignment", u"taCenter", u"taRightJustify", [](TKelColumn& c) { return Variant(c.GetHorAlignment()); },
       Variant(2), Variant(1)},
      {u"BackColor", u"clRed", u"clYellow", [](TKelColumn& c) { return Variant(c.GetBackColor()); },
       Variant(static_cast<Integer>(clRed)), Variant(static_cast<Integer>(clYellow))},
      {u"WordWrap", u"True", u"False", [](TKelColumn& c) { return Variant(c.GetWordWrap()); }, Variant(true),
       Variant(false)},
      {u"Hint", u"first", u"second", [](TKelColumn& c) { return Variant(c.GetHint()); }, Variant(u"first"),
       Variant(u"second")},
      {u"Increment", u"2.5", u"0.25", [](TKelColumn& c) { return Variant(c.GetIncrement()); }, Variant(2.5),
       Variant(0.25)},
      {u"Cursor", u"crHandPoint", u"crSizeAll", [](TKelColumn& c) { return Variant(c.GetCursor()); },
       Variant(static_cast<Integer>(crHandPoint)), Variant(static_cast<Integer>(crSizeAll))},
      {u"ValueType", u"vtCurrency", u"vtChineseDate", [](TKelColumn& c) { return Variant(c.GetValueType()); },
       Variant(static_cast<Integer>(vtCurrency)), Variant(static_cast<Integer>(vtChineseDate))},
      {u"CellType", u"ctCombo", u"ctMemo", [](TKelColumn& c) { return Variant(c.GetCellType()); },
       Variant(static_cast<Integer>(ctCombo)), Variant(static_cast<Integer>(ctMemo))},
      {u"BiasStyle", u"psDot", u"psInsideFrame", [](TKelColumn& c) { return Variant(c.GetBiasStyle()); },
       Variant(static_cast<Integer>(psDot)), Variant(static_cast<Integer>(psInsideFrame))},
      {u"Digits", u"4", u"0", [](TKelColumn& c) { return Variant(c.GetDigits()); }, Variant(4), Variant(0)},
      {u"ReadOnly", u"True", u"False", [](TKelColumn& c) { return Variant(c.GetReadOnly()); }, Variant(true),
       Variant(false)},
      {u"FormulaType", u"ftSum", u"ftAvg", [](TKelColumn& c) { return Variant(c.GetFormulaType()); },
       Variant(static_cast<Integer>(ftSum)), Variant(static_cast<Integer>(ftAvg))},
      {u"ValueChecked", u"yes", u"Y", [](TKelColumn& c) { return Variant(c.GetValueChecked()); }, Variant(u"yes"),
       Variant(u"Y")},
      {u"Mask", u"000", u"!aaa", [](TKelColumn& c) { return Variant(c.GetMask()); }, Variant(u"000"), Variant(u"!aaa")},
      {u"Visible", u"False", u"True", [](TKelColumn& c) { return Variant(c.GetVisible()); }, Variant(false),
       Variant(true)},
      // The rows whose columns each bring the grid up to date themselves.
      {u"Tag", u"t1", u"t2", [](TKelColumn& c) { return Variant(c.GetTag()); }, Variant(u"t1"), Variant(u"t2")},
      {u"Printable", u"False", u"True", [](TKelColumn& c) { return Variant(c.GetPrintable()); }, Variant(false),
       Variant(true)},
      {u"CharCase", u"ecUpperCase", u"ecLowerCase", [](TKelColumn& c) { return Variant(c.GetCharCase()); },
       Variant(static_cast<Integer>(ecUpperCase)), Variant(static_cast<Integer>(ecLowerCase))},
      {u"DropDownCount", u"12", u"3", [](TKelColumn& c) { return Variant(c.GetDropDownCount()); }, Variant(12),
       Variant(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Row));
    // Moving the current cell ends the block.
    G->SetCol(0);
    // All cases run on the same grid, so the block selected by the previous case has to be gone
    // before the edit of a single column. Going to column 0 and back makes sure that the current
    // cell really moves.
    G->SetCol(3);
    ASSERT_EQ(G->GetSelectionArea().Row1, -1);
    // Column 2 is the neighbour of the current column and later the first column of the block: it
    // must keep its value through the first edit and take the new one in the second.
    const Variant before = c.Get(Col(2));
    Edit(c.Row, c.Alone);
    EXPECT_EQ(c.Get(Col(3)), c.AloneValue);
    EXPECT_EQ(c.Get(Col(2)), before);

    SelectBlock();
    // Columns 1 and 6 border the block 2 to 5, so a range that is off by one at either end shows
    // up here.
    const Variant outside1 = c.Get(Col(1)), outside6 = c.Get(Col(6));
    Edit(c.Row, c.Block);
    for (Integer col = 2; col <= 5; ++col) EXPECT_EQ(c.Get(Col(col)), c.BlockValue) << "column " << col;
    EXPECT_EQ(c.Get(Col(1)), outside1);
    EXPECT_EQ(c.Get(Col(6)), outside6);
    EXPECT_EQ(Shown(c.Row), c.Block) << "the row keeps what was typed";
  }
  EXPECT_TRUE(D->GetModified());
  EXPECT_TRUE(Asked.empty());
  // An update batch left open by one of the edits would still be counted here.
  EXPECT_EQ(G->GetUpdateCount(), 0);
}

TEST_F(ColumnPage, AWidthOverABlockSetsTheCurrentColumnFirstAllInOneUpdateBatch) {
  std::vector<std::pair<Integer, Integer>> widened;  // column, update depth
  // The depth is read at the moment the event fires. Looking at the count after the edit could not
  // show whether the batch was open while the widths changed.
  G->SetOnColWidthChanged([&](TObject*, Integer C) { widened.emplace_back(C, G->GetUpdateCount()); });
  SelectBlock();
  Edit(u"Width", u"75");
  // Column 3 comes first; set again in its place it is already 75.
  ASSERT_EQ(widened.size(), 4u);
  const Integer order[] = {3, 2, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(widened[i].first, order[i]);
    // A depth above 0 means the batch was already open for the current column too, not only for
    // the pass over the block.
    EXPECT_GT(widened[i].second, 0);
  }
  EXPECT_EQ(G->GetUpdateCount(), 0);
}

TEST_F(ColumnPage, ValuesTheColumnCannotTakeAreRefusedAndTheRowShowsItsOldText) {
  struct Case {
    const char16_t* Row;
    const char16_t* Text;
  };
  // Widths beyond what a stored grid keeps, choices the row does not have,
  // and no number at all.
  const Case cases[] = {{u"Width", u"40000"}, {u"Width", u"-5"},        {u"PhyWidth", u"-1"}, {u"PhyWidth", u"50000"},
                        {u"Width", u"wide"},  {u"CellType", u"ctNone"}, {u"CellType", u"12"}, {u"PasswordChar", u"中"}};
  const Integer width = Col(3).GetWidth();
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Row) + u" " + c.Text));
    // The old text is taken afresh for each case, because the cases name different rows and the
    // row must return to precisely what it showed.
    const String old = Shown(c.Row);
    // Cleared for each case, so that the single notice expected below belongs to this edit.
    Asked.clear();
    Edit(c.Row, c.Text);
    EXPECT_EQ(Shown(c.Row), old);
    // A width a grid file cannot keep is said, as the strip's width box
    // says it.
    if (String(c.Row).find(u"Width") != String::npos && String(c.Text) != u"wide" && String(c.Row) != u"BiasWidth") {
      // The four numeric cases of Width and PhyWidth get here. "wide" is left out because it is no
      // number: it is refused too, but it could not be passed through StrToFloat for the expected
      // text.
      ASSERT_EQ(Asked.size(), 1u);
      // The expected notice quotes the number as the page formats it after parsing, followed by
      // the largest width allowed, 32767.
      EXPECT_EQ(Asked[0], Format(SSizeOutOfRange, {FloatToStr(StrToFloat(c.Text)), 32767}));
    }
  }
  EXPECT_EQ(Col(3).GetWidth(), width);
  EXPECT_EQ(Col(3).GetDropDownCount(), 7);
  EXPECT_EQ(Col(3).GetCellType(), ctEdit);
  EXPECT_EQ(Col(3).GetPasswordChar(), 0);
  // This has to be checked before the accepted width below, which is a real change.
  EXPECT_FALSE(D->GetModified());
  EXPECT_EQ(G->GetUpdateCount(), 0);
  // The widest width a stored grid keeps is taken.
  Edit(u"Width", u"32767");
  // The limit itself is still accepted, so the refused range starts at 32768.
  EXPECT_EQ(Col(3).GetWidth(), 32767);
}

// A number whose setter clamps it or takes it reaches the columns as typed:
// the column keeps it (and a grid file brings it back), its cells hold what
// their records can.
TEST_F(ColumnPage, ANumberTheSetterClampsOrTakesReachesTheColumnsAsTyped) {
  // InColumn repeats the typed number while InCell is what the cell makes of it. Digits typed as
  // 300 stays 300 in the column and becomes 255 in the cell; a ComboItemHeight of 70000 becomes
  // 65535 there.
  struct Case {
    const char16_t* Row;
    const char16_t* Text;
    std::function<Integer(TKelColumn&)> Column;
    std::function<Integer(TCellInfo&)> Cell;
    Integer InColumn, InCell;
  };
  const Case cases[] = {
      {u"BiasWidth", u"9", [](TKelColumn& c) { return c.GetBiasWidth(); },
       [](TCellInfo& c) { return c.GetBiasWidth(); }, 9, 3},
      {u"Digits", u"300", [](TKelColumn& c) { return c.GetDigits(); }, [](TCellInfo& c) { return c.GetDigits(); }, 300,
       255},
      {u"DropDownCount", u"0", [](TKelColumn& c) { return c.GetDropDownCount(); },
       [](TCellInfo& c) { return c.GetDropDownCount(); }, 0, 0},
      {u"MaxLength", u"-1", [](TKelColumn& c) { return c.GetMaxLength(); },
       [](TCellInfo& c) { return c.GetMaxLength(); }, -1, -1},
      {u"ComboItemHeight", u"70000", [](TKelColumn& c) { return c.GetComboItemHeight(); },
       [](TCellInfo& c) { return c.GetComboItemHeight(); }, 70000, 65535},
      {u"FontAngle", u"450", [](TKelColumn& c) { return c.GetFontAngle(); },
       [](TCellInfo& c) { return c.GetFontAngle(); }, 450, 450},
  };
  // The cell gets its text before any edit, so it already exists when the column values arrive and
  // must be brought up to date with them. It lies in row 2 of column 3, inside the block.
  G->Cells(2, 3)->SetText(u"x");
  SelectBlock();
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Row));
    Edit(c.Row, c.Text);
    EXPECT_EQ(Shown(c.Row), c.Text);
    for (Integer col = 2; col <= 5; ++col) EXPECT_EQ(c.Column(Col(col)), c.InColumn) << "column " << col;
    EXPECT_EQ(c.Cell(*G->Cells(2, 3)), c.InCell);
  }
  EXPECT_TRUE(D->GetModified());
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(G->GetUpdateCount(), 0);
  TMemoryStream file;
  G->SaveToStream(&file);
  // Saving leaves the position behind the last byte written, so without this the load would start
  // at the end of the data.
  file.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&file);
  // Column 4 belongs to the block but was never the current column, so this also shows that values
  // set through the block are stored. All six edits have piled up on it by now.
  for (const Case& c : cases) EXPECT_EQ(c.Column(*back.Columns(4)), c.InColumn) << StringToUtf8(c.Row);
}

TEST_F(ColumnPage, PasswordCharTakesOneCharacterAndAnEmptyRowShowsNone) {
  Edit(u"PasswordChar", u"xyz");
  // The column takes the first character only, while the row goes on showing the whole text.
  EXPECT_EQ(Col(3).GetPasswordChar(), 'x');
  EXPECT_EQ(Shown(u"PasswordChar"), u"xyz");
  Edit(u"PasswordChar", u"#0");
  EXPECT_EQ(Col(3).GetPasswordChar(), 0);
  // A character is set again first, so that the empty text below has something to clear.
  Edit(u"PasswordChar", u"*");
  EXPECT_EQ(Col(3).GetPasswordChar(), '*');
  Edit(u"PasswordChar", u"");
  EXPECT_EQ(Col(3).GetPasswordChar(), 0);
  EXPECT_EQ(Shown(u"PasswordChar"), u"#0");
}

TEST_F(ColumnPage, NothingChangesWithoutACurrentCellOrWhileThePageIsBeingFilled) {
  {
    // The flag stays raised until the end of these braces. An edit made meanwhile counts as the
    // page being filled, so it neither changes the column nor gives a notice.
    const TFlagGuard filling(D->UpdatingFlag());
    Edit(u"Width", u"99");
  }
  EXPECT_NE(Col(3).GetWidth(), 99);
  EXPECT_FALSE(D->GetModified());
  EXPECT_TRUE(Asked.empty());

  G->SetRow(-1);
  // The rest of the test relies on there being no current cell, so it stops here if the grid still
  // has one.
  ASSERT_LT(G->GetRealRow(), 0);
  Edit(u"Width", u"99");
  Edit(u"Name", u"Amount");
  // Without a current column a stray edit could land anywhere, so all columns are looked at and
  // not only column 3.
  for (Integer c = 0; c < G->GetCols(); ++c) {
    EXPECT_NE(Col(c).GetWidth(), 99);
    EXPECT_EQ(Col(c).GetName(), u"");
  }
  EXPECT_FALSE(D->GetModified());
  EXPECT_EQ(Asked, (std::vector<String>{SNeedSelectAColumn, SNeedSelectAColumn}));
  // The editor buttons say the same and open nothing.
  int dialogs = 0;
  // This Answer counts requests that are not message boxes, that is, dialogs that should not open.
  // The notices still reach Asked, since the hook records them before calling it.
  Answer = [&](TModalRequest& R) -> Integer {
    if (R.Kind != mkMessageBox) ++dialogs;
    return IDOK;
  };
  D->SelColumnItems(nullptr);
  D->SelColumnTitleFont(nullptr);
  EXPECT_EQ(dialogs, 0);
  // Two notices from the edits above and one from each of the two editor buttons.
  EXPECT_EQ(Asked.size(), 4u);
}

TEST_F(ColumnPage, NameAndFieldNameGoToTheCurrentColumnAndTheCaptionAlsoToTheBlock) {
  Col(2).SetName(u"Total");
  // The two names differ only in case, and that already counts as a duplicate.
  Edit(u"Name", u"total");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], Format(SDuplicateColumnName, {String(u"total")}));
  EXPECT_EQ(Col(3).GetName(), u"");
  EXPECT_EQ(Shown(u"Name"), u"total") << "the row keeps the typed text";
  EXPECT_EQ(Col(2).GetName(), u"Total");
  Edit(u"Name", u"Qty");
  EXPECT_EQ(Col(3).GetName(), u"Qty");
  EXPECT_EQ(Shown(u"Name"), u"Qty");

  SelectBlock();
  // The field name goes further than its own attribute: it also replaces the current column's
  // name, until now "Qty", and sets the caption of all the columns in the block.
  Edit(u"FieldName", u"Amount");
  EXPECT_EQ(Col(3).GetFieldName(), u"Amount");
  EXPECT_EQ(Col(3).GetName(), u"Amount");
  for (Integer c = 2; c <= 5; ++c) EXPECT_EQ(Col(c).GetTitle()->GetCaption(), u"Amount") << c;
  // The other columns of the block get the caption alone. A shared name would break the rule that
  // column names are unique, and a shared field name would bind them all to one field.
  for (Integer c : {2, 4, 5}) {
    EXPECT_EQ(Col(c).GetFieldName(), u"");
    EXPECT_NE(Col(c).GetName(), u"Amount");
  }
  EXPECT_EQ(Col(6).GetTitle()->GetCaption(), u"");
  EXPECT_TRUE(D->GetModified());
}

TEST_F(ColumnPage, TheTitleAndMarginRowsOpenWithTheColumnsValuesAndEditTheirColumns) {
  // These values are set directly on the column after the page was filled, so the member rows can
  // show them only by reading the column when their group is opened.
  Col(3).GetTitle()->SetCaption(u"Qty");
  Col(3).GetTitle()->SetColor(clAqua);
  Col(3).SetTextLMargin(7);
  Open(u"Title");
  EXPECT_EQ(Shown(u"Caption"), u"Qty");
  EXPECT_EQ(Shown(u"Color"), u"clAqua");
  EXPECT_EQ(Shown(u"Alignment"), u"taCenter");
  Open(u"TextMargin");
  EXPECT_EQ(Shown(u"TextLMargin"), u"7");

  SelectBlock();
  // Member rows carry four leading blanks in the list. They are edited here under the indented
  // name and read elsewhere under the bare one; both find the same row.
  Edit(u"    Caption", u"Price");
  Edit(u"    Alignment", u"taRightJustify");
  Edit(u"    Color", u"clYellow");
  Edit(u"    TextLMargin", u"9");
  EXPECT_EQ(Page->IndexOfName(u"GraphicTMargin"), -1) << "its group is closed";
  for (Integer c = 2; c <= 5; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Col(c).GetTitle()->GetCaption(), u"Price");
    EXPECT_EQ(Col(c).GetTitle()->GetAlignment(), taRightJustify);
    EXPECT_EQ(Col(c).GetTitle()->GetColor(), clYellow);
    EXPECT_EQ(Col(c).GetTextLMargin(), 9);
  }
  EXPECT_EQ(Col(1).GetTitle()->GetCaption(), u"");
  // Column 1 still has the margin of 3 it started with, although column 3 went from 7 to 9.
  EXPECT_EQ(Col(1).GetTextLMargin(), 3);
  // A margin beyond 16 bits is refused.
  Edit(u"    TextLMargin", u"70000");
  // 16 bits end at 65535, so 70000 does not fit, and the 9 from the edit before stays in both the
  // column and the row.
  EXPECT_EQ(Col(3).GetTextLMargin(), 9);
  EXPECT_EQ(Shown(u"TextLMargin"), u"9");

  // The title's font, through the font dialog.
  TFont* offered = nullptr;
  Integer offeredSize = 0;
  Answer = [&](TModalRequest& R) -> Integer {
    if (R.Kind != mkFontDialog) return IDOK;
    offered = R.Font;
    // The size is noted before the font is changed, as the dialog's work is done on this very
    // object. The pointer kept in offered only tells that the dialog was asked for.
    offeredSize = R.Font->GetSize();
    R.Font->SetSize(20);
    return IDOK;
  };
  const Integer font = Row(u"Font");
  Page->SetItemIndex(font);
  ProcessMessages();
  Page->EditBtnClick();
  ASSERT_NE(offered, nullptr);
  // Column 6 lies outside the block and its title was never touched, so its size stands for the
  // one that the title of column 3 had before the dialog.
  EXPECT_EQ(offeredSize, Col(6).GetTitle()->GetFont()->GetSize());
  for (Integer c = 2; c <= 5; ++c) EXPECT_EQ(Col(c).GetTitle()->GetFont()->GetSize(), 20) << c;
  // This would fail if the titles shared one font object and the change spread through it.
  EXPECT_NE(Col(6).GetTitle()->GetFont()->GetSize(), 20);
}

// The list-like editors: answered OK they change the current column and
// the block's, cancelled they change nothing, not even the modified mark.
TEST_F(ColumnPage, TheItemsPictureAndMaskEditorsApplyOnlyWhatWasConfirmed) {
  struct Case {
    const char16_t* Row;
    std::function<void(TCustomForm*)> Fill;  // what the user does in the dialog
    std::function<bool(TKelColumn&)> Has;
  };
  const Case cases[] = {
      {u"Items", [](TCustomForm* F) { dynamic_cast<TItemEditForm*>(F)->GetMemo()->SetText(u"north\nsouth"); },
       [](TKelColumn& c) { return c.GetItems()->GetCount() == 2 && c.GetItems()->GetStrings(1) == u"south"; }},
      {u"Graphic",
       [](TCustomForm* F) {
         TBitmap b;
         b.SetSize(5, 4);
         TPicture p;
         p.SetGraphic(&b);
         dynamic_cast<TPictureEditorDlg*>(F)->GetPic()->Assign(&p);
       },
       [](TKelColumn& c) { return c.GetGraphic()->GetWidth() == 5; }},
      {u"Mask", [](TCustomForm* F) { dynamic_cast<TfrmMasks*>(F)->GetEdtInput()->SetText(u"!999;1;_"); },
       [](TKelColumn& c) { return c.GetMask() == u"!999;1;_"; }},
  };
  SelectBlock();
  // Taken before the first dialog is made, to be compared once all six have been opened and
  // closed.
  const Integer owned = D->GetComponentCount();
  // Cancel has to come first: once one editor has been confirmed the modified mark stays set, and
  // the cancelled ones could no longer show that they leave it alone.
  for (const TModalResult answer : {mrCancel, mrOk}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(StringToUtf8(c.Row) + (answer == mrOk ? " OK" : " Cancel"));
      int shown = 0;
      Answer = [&](TModalRequest& R) -> Integer {
        if (R.Kind != mkModalForm) return IDOK;
        ++shown;
        // The dialog is filled in for Cancel as well, so there is a real change for the caller to
        // drop.
        c.Fill(R.Form);
        return answer;
      };
      Page->SetItemIndex(Row(c.Row));
      ProcessMessages();
      Page->EditBtnClick();
      EXPECT_EQ(shown, 1);
      // This loop covers the current column 3 together with the rest of the block.
      for (Integer col = 2; col <= 5; ++col) EXPECT_EQ(c.Has(Col(col)), answer == mrOk) << col;
      EXPECT_FALSE(c.Has(Col(1)));
      EXPECT_EQ(D->GetModified(), answer == mrOk);
    }
  }
  // Confirming also writes the new mask back into its row, not only into the columns.
  EXPECT_EQ(Shown(u"Mask"), u"!999;1;_");
  // The dialogs went with their work.
  EXPECT_EQ(D->GetComponentCount(), owned);
}

TEST_F(ColumnPage, TheFieldButtonListsTheDataSetsFieldsAndOnlyWhenThereIsOne) {
  int shown = 0;
  std::vector<String> listed;
  Answer = [&](TModalRequest& R) -> Integer {
    auto* f = dynamic_cast<TfrmFieldNames*>(R.Form);
    // Anything other than the field list is simply answered with IDOK and leaves the count of
    // shown lists alone.
    if (R.Kind != mkModalForm || !f) return IDOK;
    ++shown;
    TStrings* items = f->GetListBox1()->GetItems();
    for (Integer i = 0; i < items->GetCount(); ++i) listed.push_back(items->GetStrings(i));
    // The second field is picked, so a result that merely took the first entry would be noticed.
    f->GetListBox1()->SetItemIndex(1);
    return mrOk;
  };
  const Integer button = Row(u"FieldName");
  Page->SetItemIndex(button);
  ProcessMessages();
  Page->EditBtnClick();  // no data source: nothing at all
  TDataSource source(nullptr);
  G->SetDataSource(&source);
  Page->EditBtnClick();  // a data source without a data set: nothing either
  // Both clicks so far must have passed without a list, a notice or a change.
  EXPECT_EQ(shown, 0);
  EXPECT_TRUE(Asked.empty());
  EXPECT_FALSE(D->GetModified());

  ColumnPageDataSet data;
  data.SetFieldDefs({TFieldDef{u"Code"}, TFieldDef{u"Amount"}});
  source.SetDataSet(&data);
  Page->EditBtnClick();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(listed, (std::vector<String>{u"Code", u"Amount"}));
  // Choosing from the list has the same effect as typing the field name: the name and the caption
  // follow it.
  EXPECT_EQ(Col(3).GetFieldName(), u"Amount");
  EXPECT_EQ(Col(3).GetName(), u"Amount");
  EXPECT_EQ(Col(3).GetTitle()->GetCaption(), u"Amount");
  EXPECT_EQ(Shown(u"FieldName"), u"Amount");
  EXPECT_TRUE(D->GetModified());
  // The updating flag must be down again after the choice, or later edits on the page would be
  // ignored.
  EXPECT_FALSE(D->GetUpdating());
  // The source is a local and the grid lives on until TearDown, so the grid has to let go of it
  // before the test body ends.
  G->SetDataSource(nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
