// The cell and column pages and the size fields following the working
// grid's current cell: what each row shows for a cell with and without a
// cell object, that the refresh makes no cell object and no edit, the
// column page's rows, the size fields in pixels and millimetres, composite
// members, and moves made by code, by keys and by the mouse.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <memory>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelColumnTitle.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/FlatEdit.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct CellPageRefreshSheet {
  std::unique_ptr<TfrmDesign> D = std::make_unique<TfrmDesign>(nullptr);
  TKelGrid* G = D->GetKelGrid1();
  TInspector* Cells = D->GetInspForm()->GetCellInspector();
  TInspector* Columns = D->GetInspForm()->GetColumnInspector();
  TModalHookScope Hook{[](TModalRequest&) -> Integer { return IDOK; }};

  CellPageRefreshSheet() {
    G->SetRows(8);
    G->SetCols(6);
  }
  // Cells given their attributes by code before the designer watches the
  // grid: taking them over would mark the work changed, which the refresh
  // itself must not.
  template <class F>
  void Prepare(F&& Make) {
    const TGridEvent keep = G->GetOnUpdateData();
    G->SetOnUpdateData(nullptr);
    Make();
    // The grid's notices of the set-up arrive before the designer watches.
    ProcessMessages();
    G->SetOnUpdateData(keep);
  }
  void MoveTo(Integer R, Integer C) {
    G->SetRow(R);
    G->SetCol(C);
    ProcessMessages();
  }
  String Shown(const String& Row) const {
    const Integer i = Cells->IndexOfName(Row);
    EXPECT_GE(i, 0) << StringToUtf8(Row);
    return i < 0 ? String(u"(no row)") : Cells->GetItemValue(i);
  }
  Integer CellObjects() const {
    Integer n = 0;
    for (Integer r = 0; r < G->GetRows(); ++r)
      for (Integer c = 0; c < G->GetCols(); ++c) n += G->PeekCell(r, c) ? 1 : 0;
    return n;
  }
};

// The refresh table: a cell's attributes → the rows of the cell page.
TEST(CellPageRefresh, TheCellPageShowsTheCurrentCellsAttributes) {
  CellPageRefreshSheet s;
  TCellInfo* c = s.G->Cells(2, 3);
  s.Prepare([&] {
    c->SetText(u"42");
    c->SetAlignment(taRightJustify);
    c->SetBackColor(clYellow);
    c->SetReadOnly(true);
    c->SetValueType(vtCurrency);
    c->SetDigits(3);
    c->SetPasswordChar('*');
    c->SetCursor(-21);
    c->SetBiasWidth(2);
    c->SetIncrement(0.5);
    c->SetHint(u"tip");
    c->SetTabNextRow(5);
    c->SetCellType(ctCombo);
    c->SetVerAlignment(vtaTop);
    c->SetBackColor(0x123456);
  });
  ASSERT_FALSE(s.D->GetModified());
  s.MoveTo(2, 3);
  struct Row {
    const char16_t* Name;
    const char16_t* Shown;
  };
  for (const Row& r :
       {Row{u"Text", u"42.000"}, Row{u"HorAlignment", u"taRightJustify"}, Row{u"BackColor", u"$123456"},
        Row{u"ReadOnly", u"True"}, Row{u"ValueType", u"vtCurrency"}, Row{u"Digits", u"3"}, Row{u"PasswordChar", u"*"},
        Row{u"Cursor", u"crHandPoint"}, Row{u"BiasWidth", u"2"}, Row{u"Increment", u"0.50"}, Row{u"Hint", u"tip"},
        Row{u"TabNextRow", u"5"}, Row{u"CellType", u"ctCombo"}, Row{u"VerAlignment", u"vtaTop"}, Row{u"Rows", u"1"},
        Row{u"Font", u"(TFont)"}, Row{u"Frame", u"(Frame)"}}) {
    EXPECT_EQ(s.Shown(r.Name), r.Shown) << StringToUtf8(r.Name);
  }
  // The pass is no edit.
  EXPECT_FALSE(s.D->GetModified());
  EXPECT_FALSE(s.D->GetUpdating());
  EXPECT_FALSE(s.D->GetTextChanging());
  // The object box names the cell.
  EXPECT_EQ(s.D->GetInspForm()->GetObjectBox()->GetItems()->GetStrings(0), u"Cells(2,3)");
}

TEST(CellPageRefresh, ACellWithoutAnObjectShowsItsColumnsDefaultsAndStaysWithout) {
  CellPageRefreshSheet s;
  TKelColumn* col = s.G->Columns(4);
  col->SetBackColor(clAqua);
  col->SetAlignment(taCenter);
  col->SetPasswordChar(0);
  s.Prepare([&] { s.G->Cells(0, 0)->SetText(u"elsewhere"); });
  ASSERT_FALSE(s.D->GetModified());
  s.MoveTo(0, 0);
  const Integer before = s.CellObjects();
  s.MoveTo(3, 4);
  EXPECT_EQ(s.Shown(u"Text"), u"");
  EXPECT_EQ(s.Shown(u"BackColor"), u"clAqua");
  EXPECT_EQ(s.Shown(u"HorAlignment"), u"taCenter");
  EXPECT_EQ(s.Shown(u"PasswordChar"), u"#0");
  EXPECT_FALSE(s.G->PeekCell(3, 4));
  EXPECT_EQ(s.CellObjects(), before);
  EXPECT_FALSE(s.D->GetModified());
}

// A cell inside a merged block shows the block's origin.
TEST(CellPageRefresh, ACoveredCellShowsItsBlocksOrigin) {
  CellPageRefreshSheet s;
  s.G->Cells(1, 1)->SetText(u"origin");
  s.G->Cells(1, 1)->SetCols(3);
  s.MoveTo(1, 1);
  s.MoveTo(5, 5);
  s.G->SetRow(1);
  s.G->SetCol(2);
  ProcessMessages();
  EXPECT_EQ(s.Shown(u"Text"), u"origin");
  EXPECT_EQ(s.Shown(u"Cols"), u"3");
}

// The column page's rows show the current column, its title and "#0" for
// no password character; a row the column page does not have is left alone.
TEST(CellPageRefresh, TheColumnPageShowsTheCurrentColumn) {
  CellPageRefreshSheet s;
  TInspector* p = s.Columns;
  // A row of the cell page's name, and the title's caption as it stands
  // when the Title group is open.
  p->BeginUpdate();
  p->AddProperty(u"Text", String(u"untouched"), dtString, nullptr, {}, nullptr, String(), ssOpen);
  p->AddProperty(u"    Caption", String(), dtString, nullptr, {}, nullptr, String(), ssOpen);
  p->EndUpdate();
  auto shown = [p](const char16_t* Name) { return p->GetItemValue(p->IndexOfName(Name)); };
  s.G->SetUnitType(utMillimeter);
  s.G->SetColWidth(2, 96);
  s.G->Columns(2)->GetTitle()->SetCaption(u"Amount");
  s.G->Columns(2)->SetPasswordChar('#');
  s.G->Columns(3)->SetPasswordChar(0);
  s.MoveTo(1, 2);
  EXPECT_EQ(shown(u"Width"), u"96");
  EXPECT_EQ(shown(u"PhyWidth"), FloatToStrF(s.G->Columns(2)->GetPhyWidth(), ffFixed, 15, 2));
  EXPECT_NE(shown(u"PhyWidth"), u"96.00");
  EXPECT_EQ(shown(u"PasswordChar"), u"#");
  EXPECT_EQ(shown(u"Visible"), u"True");
  EXPECT_EQ(shown(u"Text"), u"untouched");
  EXPECT_EQ(shown(u"Caption"), u"Amount");
  s.MoveTo(1, 3);
  EXPECT_EQ(shown(u"PasswordChar"), u"#0");
}

TEST(CellPageRefresh, TheSizeFieldsShowWholePixelsOrTwoDecimalsOfTheUnit) {
  CellPageRefreshSheet s;
  s.G->SetRowHeight(2, 30);
  s.G->SetColWidth(1, 80);
  s.MoveTo(2, 1);
  EXPECT_EQ(s.D->GetRowHeightBox()->GetText(), u"30");
  EXPECT_EQ(s.D->GetColWidthBox()->GetText(), u"80");
  s.G->SetUnitType(utMillimeter);
  s.MoveTo(0, 0);
  s.MoveTo(2, 1);
  EXPECT_EQ(s.D->GetRowHeightBox()->GetText(), FloatToStrF(s.G->GetPhyRowHeight(2), ffFixed, 15, 2));
  EXPECT_EQ(s.D->GetColWidthBox()->GetText(), FloatToStrF(s.G->GetPhyColWidth(1), ffFixed, 15, 2));
  EXPECT_NE(s.D->GetColWidthBox()->GetText().find(u'.'), String::npos);
  EXPECT_FALSE(s.D->GetTextChanging());
}

// A closed group has no member rows to write; an open one shows the
// members of each cell moved to.
TEST(CellPageRefresh, MembersOfAnOpenGroupFollowTheCurrentCell) {
  CellPageRefreshSheet s;
  s.G->Cells(4, 1)->SetLeftFrame(true);
  s.MoveTo(1, 1);
  EXPECT_EQ(s.Cells->IndexOfName(u"LeftFrame"), -1);
  s.D->btnShowProClick();
  ProcessMessages();
  TInspector* p = s.Cells;
  const Integer frame = p->IndexOfName(u"Frame");
  p->SetItemIndex(frame);
  ProcessMessages();
  const Integer y = p->GetTopOff() + frame * p->GetRowHeight() + p->GetRowHeight() / 2;
  QTest::mouseClick(GetWindowWidget(p->GetHandle()), Qt::LeftButton, {}, QPoint(7, y));
  ProcessMessages();
  ASSERT_GE(p->IndexOfName(u"LeftFrame"), 0);
  EXPECT_EQ(s.Shown(u"LeftFrame"), u"False");
  s.MoveTo(4, 1);
  EXPECT_EQ(s.Shown(u"LeftFrame"), u"True");
  s.MoveTo(5, 1);
  EXPECT_EQ(s.Shown(u"LeftFrame"), u"False");
}

// However the current cell moves (code, arrow keys, a click), the pages
// follow it.
TEST(CellPageRefresh, MovesByCodeKeysAndMouseAllRefresh) {
  CellPageRefreshSheet s;
  for (Integer r = 0; r < 4; ++r)
    for (Integer c = 0; c < 4; ++c) s.G->Cells(r, c)->SetText(u"r" + IntToStr(r) + u"c" + IntToStr(c));
  s.D->SetBounds(0, 0, 900, 700);
  s.D->Show();
  ProcessMessages();
  // Showing made (0, 0) current and filled the page.
  EXPECT_EQ(s.Shown(u"Text"), u"r0c0");
  s.G->SetFocusCell(1, 1);
  ProcessMessages();
  EXPECT_EQ(s.Shown(u"Text"), u"r1c1");
  QWidget* w = GetWindowWidget(s.G->GetHandle());
  s.G->SetFocus();
  QTest::keyClick(w, Qt::Key_Down);
  ProcessMessages();
  EXPECT_EQ(s.Shown(u"Text"), u"r2c1");
  QTest::keyClick(w, Qt::Key_Right);
  ProcessMessages();
  EXPECT_EQ(s.Shown(u"Text"), u"r2c2");
  const TRect r = s.G->CellRect(3, 0);
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  ProcessMessages();
  EXPECT_EQ(s.G->GetRealRow(), 3);
  EXPECT_EQ(s.Shown(u"Text"), u"r3c0");
  EXPECT_FALSE(s.D->GetModified());
  s.D->Hide();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
