// A grid over a real database, SQLite and PostgreSQL alike, driven from the
// keyboard and the mouse as a user drives it: browse, edit and post, insert
// and delete records, a lookup picked from its list, pictures and memos of
// BLOB fields in the cells and in the BLOB viewer, a master-detail pair, a
// post the database refuses and a refresh while a cell is being edited.
#include <QBuffer>
#include <QSqlQuery>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/ViewBlobForm.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/data/DBControls.h"
#include "platform/data/FieldKinds.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "tests/binding/ShownGrid.h"
#include "tests/dataaccess/SqlFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Columns of the staff grid.
enum { cName, cDept, cSalary, cNotes, cPhoto, cCount };

// The bytes of a Width x Height bitmap file of one colour.
QByteArray BitmapBytes(Integer Width, Integer Height, TColor Color) {
  TBitmap b;
  b.SetSize(Width, Height);
  b.GetCanvas()->GetBrush()->SetColor(Color);
  b.GetCanvas()->FillRect(TRect{0, 0, Width, Height});
  TMemoryStream s;
  b.SaveToStream(&s);
  return QByteArray(reinterpret_cast<const char*>(s.Memory()), static_cast<qsizetype>(s.GetSize()));
}

class BindingSuite : public SqlFixture, protected ShownGrid {
 protected:
  void SetUp() override {
    SqlFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Exec("CREATE TABLE dept (id INTEGER PRIMARY KEY, name VARCHAR(40))");
    Exec("INSERT INTO dept VALUES (1, 'Sales'), (2, 'Lab'), (3, 'Office')");
    Exec("CREATE TABLE staff (id " + Serial() +
         ", name VARCHAR(40) NOT NULL, dept_id INTEGER, salary INTEGER CHECK (salary >= 0), notes MEMO, photo BLOB)");
    Exec(
        "INSERT INTO staff (name, dept_id, salary, notes) VALUES ('Ann', 1, 100, 'first'), ('Bob', 1, 200, NULL), "
        "('Cid', 2, 300, NULL), ('Dee', 3, 400, NULL)");
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("UPDATE staff SET photo = ? WHERE name = 'Cid'"));
    q.addBindValue(BitmapBytes(7, 5, clRed));
    ASSERT_TRUE(q.exec());
  }

  void TearDown() override {
    FreeGrid();
    Staff.reset();
    Depts.reset();
    DeptName.reset();
    SqlFixture::TearDown();
  }

  // The staff table in a grid with a title row and a footer row, on a
  // shown form, the grid focused. The department is a lookup field.
  void OpenSheet(const std::function<void()>& BeforeOpen = {}) {
    Depts = Table(u"dept");
    Depts->Open();
    Staff = Table(u"staff");
    DeptName = std::make_unique<TWideStringField>(nullptr);
    DeptName->SetFieldName(u"dept_name");
    DeptName->SetFieldKind(fkLookup);
    DeptName->SetLookupDataSet(Depts.get());
    DeptName->SetKeyFields(u"dept_id");
    DeptName->SetLookupKeyFields(u"id");
    DeptName->SetLookupResultField(u"name");
    DeptName->SetDataSet(Staff.get());
    StaffSource.SetDataSet(Staff.get());
    MakeGrid(cCount);
    Grid->SetTitleRows(1);
    Grid->SetFooterRows(1);
    const char16_t* names[cCount] = {u"name", u"dept_name", u"salary", u"notes", u"photo"};
    for (Integer c = 0; c < cCount; ++c) Grid->Columns(c)->SetFieldName(names[c]);
    TKelGridOptions o = Grid->GetOptions();
    for (TKelGridOption k : {kgoEditing, kgoCanInsert, kgoCanAppend, kgoCanDelete, kgoConfirmDelete}) o.Include(k);
    Grid->SetOptions(o);
    Grid->SetDataSource(&StaffSource);
    if (BeforeOpen) BeforeOpen();
    Staff->Open();
    ShowGrid();
  }

  // The record rows shown, by name.
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (Integer r = Grid->GetTitleRows(); r < Grid->GetRows() - Grid->GetFooterRows(); ++r)
      out.push_back(StringToUtf8(Grid->GetCellText(r, cName)));
    return out;
  }

  std::unique_ptr<TSqlDataSet> Staff, Depts;
  std::unique_ptr<TWideStringField> DeptName;
  TDataSource StaffSource;
};

TEST_P(BindingSuite, BrowseThenEditACellAndPostByLeavingTheRow) {
  OpenSheet();
  ASSERT_EQ(Grid->GetRows(), 1 + 4 + 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bob", "Cid", "Dee"}));
  EXPECT_EQ(Grid->GetCellText(1, cDept), u"Sales");
  EXPECT_EQ(Grid->GetCellText(3, cSalary), u"300");
  // The dataset follows the focus, from the mouse and from the keys.
  Click(3, cName);
  EXPECT_EQ(Staff->GetRecNo(), 3);
  Key(Qt::Key_Up);
  EXPECT_EQ(Grid->GetRow(), 2);
  EXPECT_EQ(Staff->GetRecNo(), 2);
  // Typing replaces the text; leaving the row posts it.
  Type("Zed");
  ASSERT_TRUE(Grid->GetEditorMode());
  Key(Qt::Key_Down);
  EXPECT_EQ(Grid->GetRow(), 3);
  EXPECT_EQ(Staff->GetState(), dsBrowse);
  EXPECT_EQ(Scalar("SELECT name FROM staff WHERE salary = 200"), "Zed");
  EXPECT_EQ(Grid->GetCellText(2, cName), u"Zed");
  EXPECT_EQ(Staff->GetRecNo(), 3);
}

TEST_P(BindingSuite, OpeningTheDatasetBringsTheFocusToItsRecordAsAMoveDoes) {
  std::vector<std::pair<Integer, Integer>> entered;
  OpenSheet(
      [&] { Grid->SetOnAfterEnterCell([&](TObject*, Integer Row, Integer Col) { entered.emplace_back(Row, Col); }); });
  EXPECT_EQ(Grid->GetRow(), 1);
  EXPECT_EQ(Grid->GetCol(), 0);
  EXPECT_EQ(entered, (std::vector<std::pair<Integer, Integer>>{{1, 0}}));
}

TEST_P(BindingSuite, InsertAndDeleteRecordsFromTheKeyboard) {
  OpenSheet();
  Click(2, cName);
  // Insert: a new record before Bob, typed in and posted by leaving it.
  Key(Qt::Key_Insert);
  ASSERT_EQ(Staff->GetState(), dsInsert);
  ASSERT_EQ(Grid->GetRows(), 1 + 5 + 1);
  EXPECT_EQ(Grid->GetRow(), 2);
  EXPECT_TRUE(Grid->GetEditorMode()) << "the new record opens its editor";
  Type("Eve");
  Key(Qt::Key_Down);
  EXPECT_EQ(Staff->GetState(), dsBrowse);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff"), "5");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff WHERE name = 'Eve'"), "1");
  // Ctrl+Delete asks first; Cancel keeps the record, OK deletes the one in
  // the focus row.
  Click(3, cSalary);
  const String doomed = Grid->GetCellText(3, cName);
  std::vector<String> asked;
  Integer answer = IDCANCEL;
  {
    TModalHookScope hook([&](TModalRequest& r) {
      asked.push_back(r.Text);
      return answer;
    });
    Key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff"), "5");
    answer = IDOK;
    Key(Qt::Key_Delete, Qt::ControlModifier);
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], u"确定要删除这行数据？");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff"), "4");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff WHERE name = '" + StringToUtf8(doomed) + "'"), "0");
  EXPECT_EQ(Grid->GetRows(), 1 + 4 + 1);
  // Down from the last record appends one; Up from it untouched drops it.
  Click(Grid->GetRows() - 2, cName);
  Key(Qt::Key_Down);
  ASSERT_EQ(Staff->GetState(), dsInsert);
  EXPECT_EQ(Grid->GetRows(), 1 + 5 + 1);
  EXPECT_EQ(Grid->GetRow(), 5);
  Key(Qt::Key_Up);
  EXPECT_EQ(Staff->GetState(), dsBrowse);
  EXPECT_EQ(Grid->GetRows(), 1 + 4 + 1);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff"), "4");
}

TEST_P(BindingSuite, ALookupPickedFromItsListIsShownAndPosted) {
  OpenSheet();
  Click(1, cDept);
  TDBLookupListBox list(nullptr);
  list.SetDataSource(&StaffSource);
  list.SetDataField(u"dept_name");
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_EQ(list.GetItem(list.GetItemIndex()), u"Sales");
  ASSERT_TRUE(list.SelectItem(2));
  EXPECT_EQ(Grid->GetCellText(1, cDept), u"Office");
  // The cell of a lookup is editable although the field itself is not.
  EXPECT_FALSE(Grid->DataCellReadOnly(1, cDept));
  Key(Qt::Key_Down);
  EXPECT_EQ(Scalar("SELECT dept_id FROM staff WHERE name = 'Ann'"), "3");
  EXPECT_EQ(Grid->GetCellText(1, cDept), u"Office");
}

TEST_P(BindingSuite, ABlobPictureShowsInItsCellAndInTheViewerThatOutlivesItsGrid) {
  InstallBlobViewer();
  OpenSheet();
  // Without AutoShowBlobField no picture is made.
  EXPECT_EQ(Grid->GetDBCellGraphic(3, cPhoto), nullptr);
  Grid->SetAutoShowBlobField(true);
  std::unique_ptr<TGraphic> g = Grid->GetDBCellGraphic(3, cPhoto);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->GetWidth(), 7);
  EXPECT_EQ(g->GetHeight(), 5);
  EXPECT_EQ(Grid->GetDBCellGraphic(1, cPhoto), nullptr);  // no bytes
  EXPECT_TRUE(Grid->DataCellReadOnly(3, cPhoto));
  // The viewer follows the current cell.
  Click(3, cPhoto);
  TfrmViewBlob* v = GetViewBlobForm();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->GetVisible());
  EXPECT_EQ(v->GetCaption(), u"photo");
  ASSERT_TRUE(v->GetPictureShown());
  EXPECT_EQ(v->GetPicture()->GetWidth(), 7);
  Click(1, cPhoto);
  EXPECT_FALSE(v->GetPictureShown());
  EXPECT_TRUE(v->GetPanelShown());
  EXPECT_EQ(v->GetPanelText(), u"( Empty )");
  // A cell of another field empties it.
  Click(1, cName);
  EXPECT_EQ(v->GetField(), nullptr);
  EXPECT_FALSE(v->GetPanelShown());
  // The first grid goes; another grid over the same records opens the
  // same viewer.
  delete Grid;
  Grid = new TKelGrid(nullptr);
  std::unique_ptr<TKelGrid> second(Grid);
  Grid->SetBounds(0, 0, 600, 400);
  Grid->SetCols(cCount);
  for (Integer c = 0; c < cCount; ++c)
    Grid->Columns(c)->SetFieldName(c == cPhoto ? u"photo" : c == cName ? u"name" : u"");
  Grid->GetHandle();
  Grid->SetDataSource(&StaffSource);
  Grid->SetAutoShowBlobField(true);
  Grid->SetFocusCell(2, cPhoto);
  EXPECT_EQ(GetViewBlobForm(), v);
  EXPECT_TRUE(v->GetPictureShown());
  EXPECT_EQ(v->GetPicture()->GetHeight(), 5);
  Grid->SetAutoShowBlobField(false);
  EXPECT_FALSE(v->GetVisible());
  second.reset();
  Grid = nullptr;
}

TEST_P(BindingSuite, AMemoFieldIsEditedInItsCellAndShownInTheViewer) {
  InstallBlobViewer();
  OpenSheet();
  Grid->SetAutoShowBlobField(true);
  EXPECT_EQ(Grid->GetCellText(1, cNotes), u"first");
  EXPECT_FALSE(Grid->DataCellReadOnly(1, cNotes));
  Click(1, cNotes);
  TfrmViewBlob* v = GetViewBlobForm();
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->GetDBMemo()->GetVisible());
  EXPECT_EQ(v->GetDBMemo()->GetLines(), u"first");
  Type("memo text");
  Key(Qt::Key_Down);
  EXPECT_EQ(Scalar("SELECT notes FROM staff WHERE name = 'Ann'"), "memo text");
  Key(Qt::Key_Up);
  EXPECT_EQ(v->GetDBMemo()->GetLines(), u"memo text");
}

TEST_P(BindingSuite, AMasterDetailPairShowsTheMastersRecordAboveItsDetails) {
  Depts = Table(u"dept");
  TDataSource deptSource;
  deptSource.SetDataSet(Depts.get());
  Staff = std::make_unique<TSqlDataSet>();
  Staff->SetConnectionName(u"kelbox_dataaccess_test");
  Staff->SetSQL(u"SELECT id, name, dept_id, salary FROM staff WHERE dept_id = :id ORDER BY id");
  Staff->SetUpdateTableName(u"staff");
  Staff->SetMasterSource(&deptSource);
  StaffSource.SetDataSet(Staff.get());
  TKelGrid grid(nullptr);
  grid.SetBounds(0, 0, 600, 400);
  grid.SetCols(2);
  grid.SetTitleRows(1);
  grid.SetFooterRows(1);
  grid.Columns(0)->SetFieldName(u"name");
  grid.Columns(1)->SetFieldName(u"salary");
  grid.Cells(0, 0)->SetFieldName(u"name");
  grid.Cells(3, 1)->SetText(u"=SUM(B2:B3)");
  grid.GetHandle();
  grid.SetMasterDataSource(&deptSource);
  grid.SetDataSource(&StaffSource);
  Depts->Open();
  Staff->Open();
  ASSERT_EQ(grid.GetRows(), 1 + 2 + 1);
  EXPECT_EQ(grid.GetCellText(0, 0), u"Sales");
  EXPECT_EQ(grid.GetCellText(1, 0), u"Ann");
  EXPECT_EQ(grid.GetCellText(2, 0), u"Bob");
  EXPECT_EQ(VarToStr(grid.Cells(3, 1)->GetFormulaValue()), u"300");
  Depts->Next();
  ASSERT_EQ(grid.GetRows(), 1 + 1 + 1);
  EXPECT_EQ(grid.GetCellText(0, 0), u"Lab");
  EXPECT_EQ(grid.GetCellText(1, 0), u"Cid");
  EXPECT_EQ(grid.Cells(2, 1)->GetText(), u"=SUM(B2:B2)");
  EXPECT_EQ(VarToStr(grid.Cells(2, 1)->GetFormulaValue()), u"300");
  // A detail written through the grid goes to the table.
  grid.SetCellText(1, 1, u"333");
  Staff->Post();
  EXPECT_EQ(Scalar("SELECT salary FROM staff WHERE name = 'Cid'"), "333");
  // The master written through its cell.
  grid.SetCellText(0, 0, u"Research");
  Depts->Post();
  EXPECT_EQ(Scalar("SELECT name FROM dept WHERE id = 2"), "Research");
  grid.SetDataSource(nullptr);
  grid.SetMasterDataSource(nullptr);
}

TEST_P(BindingSuite, APostTheDatabaseRefusesKeepsTheUsersValuesAndShowsItsMessage) {
  OpenSheet();
  Click(2, cSalary);
  Type("-5");
  std::vector<String> shown;
  {
    TModalHookScope hook([&](TModalRequest& r) {
      shown.push_back(r.Text);
      return IDOK;
    });
    Key(Qt::Key_Down);
  }
  ASSERT_EQ(shown.size(), 1u);
  const std::string message = StringToUtf8(shown[0]);
  EXPECT_NE(LowerCase(shown[0]).find(u"check"), String::npos) << message;
  // Nothing written, the focus still on the record, which keeps its edit.
  EXPECT_EQ(Scalar("SELECT salary FROM staff WHERE name = 'Bob'"), "200");
  EXPECT_EQ(Grid->GetRow(), 2);
  EXPECT_EQ(Staff->GetState(), dsEdit);
  EXPECT_EQ(Staff->FieldByName(u"salary")->GetAsInteger(), -5);
  EXPECT_EQ(Grid->GetCellText(2, cSalary), u"-5");
  // A click on another record tries the post again and stays.
  {
    TModalHookScope hook([&](TModalRequest& r) {
      shown.push_back(r.Text);
      return IDOK;
    });
    Click(3, cName);
  }
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_EQ(Grid->GetRow(), 2);
  EXPECT_EQ(Staff->FieldByName(u"salary")->GetAsInteger(), -5);
  // Esc gives the record its stored values back.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Staff->GetState(), dsBrowse);
  EXPECT_EQ(Grid->GetCellText(2, cSalary), u"200");
}

TEST_P(BindingSuite, ARefreshWhileACellIsBeingEditedKeepsWhatWasTyped) {
  OpenSheet();
  Grid->Cells(5, cSalary)->SetText(u"=SUM(C2:C5)");
  Click(2, cName);
  Type("Bea");
  ASSERT_TRUE(Grid->GetEditorMode());
  // Someone else adds a record meanwhile.
  Exec("INSERT INTO staff (name, dept_id, salary) VALUES ('Fay', 2, 50)");
  Staff->Refresh();
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff WHERE name = 'Bea'"), "1");
  ASSERT_EQ(Grid->GetRows(), 1 + 5 + 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Ann", "Bea", "Cid", "Dee", "Fay"}));
  EXPECT_EQ(Grid->Cells(6, cSalary)->GetText(), u"=SUM(C2:C6)");
  EXPECT_EQ(VarToStr(Grid->Cells(6, cSalary)->GetFormulaValue()), u"1050");
  Key(Qt::Key_Down);
  EXPECT_EQ(Staff->GetState(), dsBrowse);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM staff WHERE name = 'Bea'"), "1");
}

// Check and radio cells written through the API on one record and then on
// another: each write lands in its own record.
TEST_P(BindingSuite, CheckAndRadioCellsOfTwoRecordsEachWriteTheirOwnRecord) {
  Exec("ALTER TABLE staff ADD COLUMN done VARCHAR(1)");
  Exec("ALTER TABLE staff ADD COLUMN level INTEGER");
  Exec("UPDATE staff SET done = 'Y', level = 0");
  Staff = Table(u"staff");
  StaffSource.SetDataSet(Staff.get());
  MakeGrid(3);
  Grid->SetTitleRows(1);
  const char16_t* names[3] = {u"name", u"done", u"level"};
  for (Integer c = 0; c < 3; ++c) Grid->Columns(c)->SetFieldName(names[c]);
  Grid->Columns(1)->SetCellType(ctCheckBox);
  Grid->Columns(1)->SetValueChecked(u"Y");
  Grid->Columns(1)->SetValueUnChecked(u"N");
  Grid->Columns(2)->SetCellType(ctRadioButton);
  for (const char16_t* item : {u"low", u"mid", u"high"}) Grid->Columns(2)->GetItems()->Add(item);
  Grid->SetDataSource(&StaffSource);
  Staff->Open();
  ShowGrid();
  ASSERT_EQ(Staff->GetRecNo(), 1);
  // Bob's row, then Ann's, the focus staying on Ann's.
  Grid->Cells(2, 1)->SetChecked(false);
  Grid->Cells(1, 1)->SetChecked(false);
  // Writing Ann's record posted Bob's.
  EXPECT_EQ(Scalar("SELECT done FROM staff WHERE name = 'Bob'"), "N");
  Grid->Cells(2, 2)->SetItemIndex(2);
  Grid->Cells(1, 2)->SetItemIndex(1);
  EXPECT_EQ(Grid->GetRow(), 1);
  EXPECT_EQ(Staff->GetRecNo(), 1);
  EXPECT_EQ(Staff->FieldByName(u"name")->GetAsString(), u"Ann");
  // Leaving the row posts the last one.
  Click(3, 0);
  EXPECT_EQ(Staff->GetState(), dsBrowse);
  EXPECT_EQ(Scalar("SELECT done || ',' || CAST(level AS VARCHAR(4)) FROM staff WHERE name = 'Ann'"), "N,1");
  EXPECT_EQ(Scalar("SELECT done || ',' || CAST(level AS VARCHAR(4)) FROM staff WHERE name = 'Bob'"), "N,2");
  EXPECT_EQ(Scalar("SELECT done || ',' || CAST(level AS VARCHAR(4)) FROM staff WHERE name = 'Cid'"), "Y,0");
  EXPECT_FALSE(Grid->GetCellChecked(1, 1));
  EXPECT_FALSE(Grid->GetCellChecked(2, 1));
  EXPECT_EQ(Grid->GetCellItemIndex(1, 2), 1);
  EXPECT_EQ(Grid->GetCellItemIndex(2, 2), 2);
}

KELBOX_SQL_BACKENDS(BindingSuite);

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// The view a form keeps: scrolling a row or column to the front, past the
// frozen ones, and reading the first and last ones in view.
TEST(BindingView, TopRowAndLeftColScrollTheViewAndReadItBack) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 500, 400);
  TKelGrid grid(&form);
  grid.SetParent(&form);
  grid.SetBounds(0, 0, 400, 300);
  grid.SetRows(60);
  grid.SetCols(30);
  form.Show();
  ProcessMessages();
  EXPECT_EQ(grid.GetTopRow(), 0);
  EXPECT_EQ(grid.GetLeftCol(), 0);
  EXPECT_GT(grid.GetBottomRow(), 3);
  EXPECT_GT(grid.GetRightCol(), 2);
  grid.SetTopRow(20);
  grid.SetLeftCol(9);
  EXPECT_EQ(grid.GetTopRow(), 20);
  EXPECT_EQ(grid.GetLeftCol(), 9);
  EXPECT_GT(grid.GetBottomRow(), 23);
  EXPECT_GT(grid.GetRightCol(), 11);
  // Frozen rows and columns stay; the first scrolling one is the one asked.
  grid.SetFixRowCount(2);
  grid.SetFixColCount(1);
  grid.SetTopRow(30);
  grid.SetLeftCol(12);
  EXPECT_EQ(grid.GetTopRow(), 30);
  EXPECT_EQ(grid.GetLeftCol(), 12);
  // Outside the grid: nothing moves.
  grid.SetTopRow(60);
  grid.SetLeftCol(-1);
  EXPECT_EQ(grid.GetTopRow(), 30);
  EXPECT_EQ(grid.GetLeftCol(), 12);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
