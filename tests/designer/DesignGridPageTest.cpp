// The designer's grid page: rows committed in the inspector reach the
// working grid, composite sub-rows and options included; the count rows ask
// first; the editor buttons go through their dialogs; and a refresh shows
// what the grid holds.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <functional>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/PictureEditor.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "grid/interaction/InnerPanel.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "resources/DesignFormStrings.h"
#include "tests/designer/DesignConfigDir.h"
#include "tests/designer/DesignPageEdit.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A designer with its inspector window shown on the grid page.
struct GridPageDesigner : ::testing::Test {
  TfrmDesign D{nullptr};
  TInspector* Page = D.GetInspForm()->GetGridInspector();
  TKelGrid* G = D.GetKelGrid1();

  void SetUp() override {
    D.GetInspForm()->Show();
    D.GetInspForm()->SetActivePage(TfrmInspForm::pgGrid);
    ProcessMessages();
    Page->BeginUpdate();
    Page->EndUpdate();
    ProcessMessages();
  }
  // Commits Text into the row of that name, as Enter in its editor does.
  void Commit(const String& Name, const String& Text) {
    const Integer i = Page->IndexOfName(Name);
    ASSERT_GE(i, 0) << StringToUtf8(Name);
    Page->SetItemIndex(i);
    Page->SetItemValue(Text);
  }
  String Shown(const String& Name) {
    const Integer i = Page->IndexOfName(Name);
    return i < 0 ? String(u"<none>") : Page->GetProp(i)->GetText();
  }
  // Opens a composite row with a click on its glyph.
  void Open(const String& Name) {
    const Integer i = Page->IndexOfName(Name);
    ASSERT_GE(i, 0) << StringToUtf8(Name);
    ASSERT_EQ(Page->GetProp(i)->GetState(), ssClose);
    // The wheel brings the row into view, where the click can reach it.
    const auto y = [&] { return Page->GetTopOff() + i * Page->GetRowHeight() + 8; };
    for (int n = 0; n < 100 && y() > Page->GetClientHeight() - Page->GetRowHeight(); ++n)
      Page->DoMouseWheelDown({}, TPoint{});
    // The whole row, glyph and all, comes into view: a row cut at the top
    // scrolls down under the press that makes it current.
    for (int n = 0; n < 100 && y() < 8; ++n) Page->DoMouseWheelUp({}, TPoint{});
    ProcessMessages();
    QWidget* w = GetWindowWidget(Page->GetHandle());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(7, y()));
    ProcessMessages();
    ASSERT_EQ(Page->GetProp(Page->IndexOfName(Name))->GetState(), ssOpen) << StringToUtf8(Name);
  }
};

TEST_F(GridPageDesigner, ThePageHoldsItsRowsInOrderWithTheGroupsClosed) {
  ASSERT_EQ(Page->GetCount(), 55);
  EXPECT_EQ(Page->GetItems()->GetStrings(0), u"AutoShowBlobField");
  EXPECT_EQ(Page->GetItems()->GetStrings(54), u"VertScrollTracking");
  EXPECT_EQ(Page->IndexOfName(u"ShowHint") + 1, Page->IndexOfName(u"ShowGroupFooter"));
  for (const char16_t* group : {u"Margin", u"Options", u"PhyMargin", u"Space"})
    EXPECT_EQ(Page->GetProp(Page->IndexOfName(group))->GetState(), ssClose) << StringToUtf8(group);
  EXPECT_EQ(Page->GetProp(Page->IndexOfName(u"Cursor"))->GetEnum()->GetCount(), 23);
  // The four editor rows carry their editors.
  for (const char16_t* row : {u"BackGround", u"Font", u"Scroll16Bitmap", u"Scroll18Bitmap"})
    EXPECT_TRUE(Page->GetProp(Page->IndexOfName(row))->GetEditor()) << StringToUtf8(row);
}

// Each row as the user types it, and what the grid then holds.
TEST_F(GridPageDesigner, CommittedRowsReachTheGrid) {
  G->SetRows(10);
  struct Case {
    const char16_t* Row;
    const char16_t* Typed;
    std::function<bool(TKelGrid*)> Holds;
  };
  const Case cases[] = {
      {u"AutoShowBlobField", u"True", [](TKelGrid* g) { return g->GetAutoShowBlobField(); }},
      {u"BackColor", u"clMaroon", [](TKelGrid* g) { return g->GetBackColor() == clMaroon; }},
      {u"BorderStyle", u"bsNone", [](TKelGrid* g) { return g->GetBorderStyle() == bsNone; }},
      {u"Color", u"clYellow", [](TKelGrid* g) { return g->GetColor() == clYellow; }},
      {u"Ctl3D", u"False", [](TKelGrid* g) { return !g->GetCtl3D(); }},
      {u"CurrencyCellWidth", u"15", [](TKelGrid* g) { return g->GetCurrencyCellWidth() == 15; }},
      {u"CurrencyDecimalSeparatorColor", u"clBlue",
       [](TKelGrid* g) { return g->GetDecimalSeparatorColor() == clBlue; }},
      {u"CurrencyDigits", u"3", [](TKelGrid* g) { return g->GetCurrencyDigits() == 3; }},
      {u"CurrencySeparatorColor", u"clNavy", [](TKelGrid* g) { return g->GetCurrencySeparatorColor() == clNavy; }},
      {u"CurrencySymbol", u"€", [](TKelGrid* g) { return g->GetCurrencySymbol() == u"€"; }},
      {u"CurrencyThousandSeparatorColor", u"clPurple",
       [](TKelGrid* g) { return g->GetThousandSeparatorColor() == clPurple; }},
      {u"Cursor", u"crHandPoint", [](TKelGrid* g) { return g->GetCursor() == crHandPoint; }},
      {u"DefaultColWidth", u"80", [](TKelGrid* g) { return g->GetDefaultColWidth() == 80; }},
      {u"DefaultRowHeight", u"25", [](TKelGrid* g) { return g->GetDefaultRowHeight() == 25; }},
      {u"ExportHiddenCol", u"False", [](TKelGrid* g) { return !g->GetExportHiddenCol(); }},
      {u"ExportHiddenRow", u"False", [](TKelGrid* g) { return !g->GetExportHiddenRow(); }},
      {u"FilterBeginRow", u"2", [](TKelGrid* g) { return g->GetFilterBeginRow() == 2; }},
      {u"FilterEndRow", u"6", [](TKelGrid* g) { return g->GetFilterEndRow() == 6; }},
      {u"FixColCount", u"1", [](TKelGrid* g) { return g->GetFixColCount() == 1; }},
      {u"FixRowCount", u"2", [](TKelGrid* g) { return g->GetFixRowCount() == 2; }},
      {u"FocusColor", u"clLime", [](TKelGrid* g) { return g->GetFocusColor() == clLime; }},
      {u"FooterRows", u"1", [](TKelGrid* g) { return g->GetFooterRows() == 1; }},
      {u"HorzScrollTracking", u"True", [](TKelGrid* g) { return g->GetHorzScrollTracking(); }},
      {u"IncludeHiddenData", u"True", [](TKelGrid* g) { return g->GetIncludeHiddenData(); }},
      {u"LineColor", u"clGreen", [](TKelGrid* g) { return g->GetLineColor() == clGreen; }},
      {u"LockBackGround", u"False", [](TKelGrid* g) { return !g->GetLockBackGround(); }},
      {u"MoveDirEnter", u"mdRight", [](TKelGrid* g) { return g->GetMoveDirEnter() == mdRight; }},
      {u"ResizeColOnRow", u"2", [](TKelGrid* g) { return g->GetMovingOnRow() == 2; }},
      {u"ResizeRowOnCol", u"1", [](TKelGrid* g) { return g->GetMovingOnCol() == 1; }},
      {u"RTFLineSpace", u"1.5", [](TKelGrid* g) { return g->GetRTFLineSpace() == 1.5; }},
      {u"ShadowColor", u"clGray", [](TKelGrid* g) { return g->GetShadowColor() == clGray; }},
      {u"ShowHint", u"False", [](TKelGrid* g) { return !g->GetShowHint(); }},
      {u"ShowGroupFooter", u"False", [](TKelGrid* g) { return !g->GetShowGroupFooter(); }},
      {u"ShowPagesLine", u"True", [](TKelGrid* g) { return g->GetShowPagesLine(); }},
      {u"SortBeginRow", u"1", [](TKelGrid* g) { return g->GetSortBeginRow() == 1; }},
      {u"SortEndRow", u"7", [](TKelGrid* g) { return g->GetSortEndRow() == 7; }},
      {u"TileBackGround", u"True", [](TKelGrid* g) { return g->GetTileBackGround(); }},
      {u"TitleColor", u"clAqua", [](TKelGrid* g) { return g->GetTitleColor() == clAqua; }},
      {u"TitleHeight", u"25", [](TKelGrid* g) { return g->GetTitleHeight() == 25; }},
      {u"TitleLineColor", u"clOlive", [](TKelGrid* g) { return g->GetTitleLineColor() == clOlive; }},
      {u"TitleRows", u"1", [](TKelGrid* g) { return g->GetTitleRows() == 1; }},
      {u"TitleWidth", u"50", [](TKelGrid* g) { return g->GetTitleWidth() == 50; }},
      {u"UnitType", u"utMillimeter", [](TKelGrid* g) { return g->GetUnitType() == utMillimeter; }},
      {u"VertScrollTracking", u"True", [](TKelGrid* g) { return g->GetVertScrollTracking(); }},
      {u"GridType", u"gtExcel", [](TKelGrid* g) { return g->GetGridType() == gtExcel; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Row));
    ASSERT_FALSE(c.Holds(G)) << "the case must change something";
    Commit(c.Row, c.Typed);
    EXPECT_TRUE(c.Holds(G));
  }
  EXPECT_TRUE(D.GetModified());
}

TEST_F(GridPageDesigner, EveryCommitMarksTheDesignModifiedAlsoWithoutACurrentCellOrAnEffect) {
  // Each with a designer of its own, none with a current cell.
  for (const auto& [row, typed] : std::initializer_list<std::pair<const char16_t*, const char16_t*>>{
           {u"FixColCount", u"-3"}, {u"LineColor", u"clRed"}, {u"GridType", u"gtGrid"}}) {
    TfrmDesign d(nullptr);
    d.GetKelGrid1()->SetRows(0);
    TInspector* page = d.GetInspForm()->GetGridInspector();
    ASSERT_FALSE(d.GetModified());
    page->SetItemIndex(page->IndexOfName(row));
    page->SetItemValue(typed);
    EXPECT_TRUE(d.GetModified()) << StringToUtf8(row);
  }
  // The margins live in a group: opened and committed the same way.
  G->SetRows(0);
  Open(u"Margin");
  Commit(u"LeftMargin", u"44");
  EXPECT_EQ(G->GetLeftMargin(), 44);
  EXPECT_TRUE(D.GetModified());
}

TEST_F(GridPageDesigner, TextThatIsNoValueAndCommitsWhileRefreshingChangeNothing) {
  Commit(u"DefaultColWidth", u"abc");
  EXPECT_EQ(G->GetDefaultColWidth(), 60);
  EXPECT_EQ(Shown(u"DefaultColWidth"), u"60");
  EXPECT_FALSE(D.GetModified());
  {
    const TFlagGuard refreshing(D.UpdatingFlag());
    Commit(u"DefaultColWidth", u"90");
  }
  EXPECT_EQ(G->GetDefaultColWidth(), 60);
  EXPECT_FALSE(D.GetModified());
}

// New columns take the default width, so it is never wider than a grid
// file keeps: a wider one is refused and the row shows the width it had.
TEST_F(GridPageDesigner, ADefaultWidthAGridFileCannotKeepIsRefused) {
  std::vector<String> told;
  {
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind == mkMessageBox) told.push_back(R.Text);
      return IDOK;
    });
    Commit(u"DefaultColWidth", u"40000");
  }
  // The user is told why, as the strip's width box tells.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], Format(SSizeOutOfRange, {String(u"40000"), 32767}));
  EXPECT_EQ(G->GetDefaultColWidth(), 60);
  EXPECT_EQ(Shown(u"DefaultColWidth"), u"60");
  Commit(u"DefaultColWidth", u"32767");
  EXPECT_EQ(G->GetDefaultColWidth(), 32767);
  G->SetCols(G->GetCols() + 1);
  TMemoryStream saved;
  G->SaveToStream(&saved, false, true);
  saved.SetPosition(0);
  TKelGrid back(nullptr);
  back.LoadFromStream(&saved);
  EXPECT_EQ(back.GetColWidth(back.GetCols() - 1), 32767);
  // What the refusal saves the user from: a grid file cannot keep a wider
  // column, so a save of one refuses before it writes a byte.
  G->SetColWidth(0, 40000);
  ASSERT_EQ(G->GetColWidth(0), 40000);
  TMemoryStream wide;
  EXPECT_ANY_THROW(G->SaveToStream(&wide, false, true));
  EXPECT_EQ(wide.GetSize(), 0);
}

TEST_F(GridPageDesigner, SubRowsOfTheGroupsReachTheGridAndEachOptionTogglesItsOwnBit) {
  Open(u"Space");
  Commit(u"TopSpace", u"7");
  EXPECT_EQ(G->GetTopSpace(), 7);
  Open(u"PhyMargin");
  Commit(u"PhyRightMargin", u"12.5");
  EXPECT_DOUBLE_EQ(G->GetPhyRightMargin(), 12.5);
  Open(u"Margin");
  Commit(u"BottomMargin", u"21");
  EXPECT_EQ(G->GetBottomMargin(), 21);

  Open(u"Options");
  // The option rows by bit. kgoShowFilter is left out: a grouped grid
  // drops it, which is the grid's own business.
  const char16_t* const rows[32] = {
      u"kgoShadow",        u"kgoAlwaysShowEditor", u"kgoRowSizing",      u"kgoColSizing",     u"kgoHiddenSizing",
      u"kgoMultiSelect",   u"kgoShowColIndex",     u"kgoShowExcelTitle", u"kgoEditing",       u"kgoRowMoving",
      u"kgoColMoving",     u"kgoSorting",          u"kgoShowFilter",     u"kgoRowSelect",     u"kgoCanCopy",
      u"kgoCanPaste",      u"kgoCanSelectAll",     u"kgoCanInsert",      u"kgoCanAppend",     u"kgoCanDelete",
      u"kgoConfirmDelete", u"kgoCanCut",           u"kgoAutoCalFormula", u"kgoAutoSelectRow", u"kgoAutoSelectCol",
      u"kgoSelAllOnEdit",  u"kgoShowHintSymbol",   u"kgoQuickShowHint",  u"kgoShowSizeInfo",  u"kgoAutoNextRowCol",
      u"kgoAutoMerge",     u"kgoAlwaysShowButton"};
  for (Integer bit = 0; bit < 32; ++bit) {
    if (bit == kgoShowFilter) continue;
    SCOPED_TRACE(StringToUtf8(rows[bit]));
    const auto o = static_cast<TKelGridOption>(bit);
    for (bool on : {!G->GetOptions().Contains(o), G->GetOptions().Contains(o)}) {
      const uint32_t others = G->GetOptions().Bits() & ~(1u << bit);
      Commit(rows[bit], on ? u"True" : u"False");
      EXPECT_EQ(G->GetOptions().Contains(o), on);
      EXPECT_EQ(G->GetOptions().Bits() & ~(1u << bit), others);
    }
  }
}

// The filter buttons of the shown designer's grid appear as soon as
// kgoShowFilter is set True in the inspector, with no repaint of anything
// else: the screen shows every one, the last column's too, which stands
// past the sheet's own width.
TEST(GridPageShown, SwitchingTheFilterOptionOnShowsTheButtonsAtOnce) {
  TfrmDesign d(nullptr);
  TKelGrid* g = d.GetKelGrid1();
  g->SetRows(6);
  g->SetCols(4);
  bool ran = false;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkModalForm || R.Form != &d) return 0;
    for (int i = 0; i < 5; ++i) ProcessMessages();
    d.GetInspForm()->SetActivePage(TfrmInspForm::pgGrid);
    ProcessMessages();
    TInspector* page = d.GetInspForm()->GetGridInspector();
    page->SetItemIndex(page->IndexOfName(u"GridType"));
    page->SetItemValue(u"gtGrid");
    ProcessMessages();
    TInnerPanel* top = g->GetTopPanel();
    // What the screen shows of each column's filter button: the window's
    // picture as last presented, not the strip's own image.
    auto arrowsShown = [&] {
      QWidget* strip = GetWindowWidget(top->GetHandle());
      QWidget* window = strip->window();
      const QImage img = window->screen()->grabWindow(window->winId()).toImage();
      Integer shown = 0;
      for (Integer c = 0; c < g->GetCols(); ++c) {
        const TRect button = top->FilterButtonRect(c);
        const QPoint at = strip->mapTo(window, QPoint(button.Left, button.Top));
        int dark = 0;
        for (int y = 0; y < button.Bottom - button.Top; ++y)
          for (int x = 0; x < button.Right - button.Left; ++x)
            dark += qGray(img.pixel(at.x() + x, at.y() + y)) < 64 ? 1 : 0;
        shown += dark > 3 ? 1 : 0;
      }
      return shown;
    };
    EXPECT_EQ(arrowsShown(), 0);
    const Integer options = page->IndexOfName(u"Options");
    page->SetItemIndex(options);
    ProcessMessages();
    QWidget* w = GetWindowWidget(page->GetHandle());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(7, page->GetTopOff() + options * page->GetRowHeight() + 8));
    ProcessMessages();
    EXPECT_TRUE(DesignPageEdit(page, u"kgoShowFilter", u"True"));
    ProcessMessages();
    EXPECT_TRUE(g->GetOptions().Contains(kgoShowFilter));
    EXPECT_EQ(arrowsShown(), g->GetCols()) << "every button shows without another repaint";
    ran = true;
    return mrCancel;
  });
  d.ShowModal();
  EXPECT_TRUE(ran);
}

TEST_F(GridPageDesigner, ACountChangeAsksAndClearsTheSheetOnlyWhenAnsweredYes) {
  G->SetRows(6);
  G->SetCols(4);
  G->Cells(1, 1)->SetText(u"kept");
  UINT flags = 0;
  String asked;
  Integer answer = IDNO;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind != mkMessageBox) return 0;
    asked = R.Text;
    flags = R.Flags;
    return answer;
  });
  Commit(u"Cols", u"8");
  EXPECT_EQ(asked, SClearContentTip);
  EXPECT_EQ(flags, 0x44u);
  EXPECT_EQ(G->GetCols(), 4);
  EXPECT_EQ(Shown(u"Cols"), u"4");
  EXPECT_EQ(G->Cells(1, 1)->GetText(), u"kept");

  answer = IDYES;
  Commit(u"Rows", u"9");
  EXPECT_EQ(G->GetRows(), 9);
  EXPECT_FALSE(G->PeekCell(1, 1));
  EXPECT_EQ(Shown(u"Rows"), u"9");

  // A count the grid cannot take is asked about and handed to the grid,
  // which ignores it: the sheet keeps its size and its contents.
  G->Cells(2, 2)->SetText(u"stays");
  D.SetModified(false);
  asked.clear();
  Commit(u"Cols", u"101");
  EXPECT_EQ(asked, SClearContentTip);
  EXPECT_TRUE(D.GetModified());
  EXPECT_EQ(G->GetCols(), 4);
  EXPECT_EQ(G->GetCellText(2, 2), u"stays");
  D.SetModified(false);
  asked.clear();
  Commit(u"Rows", u"-5");
  EXPECT_EQ(asked, SClearContentTip);
  EXPECT_TRUE(D.GetModified());
  EXPECT_EQ(G->GetRows(), 9);
  EXPECT_EQ(G->GetCellText(2, 2), u"stays");
}

TEST_F(GridPageDesigner, TheFontAndPictureButtonsChangeTheGridOnlyWhenConfirmed) {
  bool confirm = false;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkFontDialog) {
      R.Font->SetName(u"Courier New");
      R.Font->SetSize(17);
      return confirm ? IDOK : IDCANCEL;
    }
    if (R.Kind == mkModalForm)
      if (auto* dlg = dynamic_cast<TPictureEditorDlg*>(R.Form)) {
        dlg->GetPic()->GetBitmap()->SetSize(16, 16);
        return confirm ? mrOk : mrCancel;
      }
    return 0;
  });
  const Integer sizeBefore = G->GetFont()->GetSize();
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    confirm = ok;
    Page->SetItemIndex(Page->IndexOfName(u"Font"));
    Page->EditBtnClick();
    EXPECT_EQ(G->GetFont()->GetSize(), ok ? 17 : sizeBefore);
    for (const char16_t* row : {u"Scroll16Bitmap", u"Scroll18Bitmap", u"BackGround"}) {
      Page->SetItemIndex(Page->IndexOfName(row));
      Page->EditBtnClick();
    }
    EXPECT_EQ(G->GetScroll16Bitmap()->GetWidth(), ok ? 16 : 0);
    EXPECT_EQ(G->GetScroll18Bitmap()->GetWidth(), ok ? 16 : 0);
    EXPECT_EQ(G->PeekBackGround() ? G->PeekBackGround()->GetWidth() : 0, ok ? 16 : 0);
    EXPECT_EQ(D.GetModified(), ok);
    // The rows keep their captions.
    EXPECT_EQ(Shown(u"Font"), u"(TFont)");
  }
}

// The grid changed through its own interface; a refresh shows it all.
TEST_F(GridPageDesigner, ARefreshShowsTheGridsStateInEveryRowAndEveryOption) {
  for (const char16_t* group : {u"Margin", u"Options", u"PhyMargin", u"Space"}) Open(group);
  G->SetRows(12);
  G->SetLeftMargin(33);
  G->SetTopSpace(4);
  G->SetPhyBottomMargin(9.0);
  G->SetBackColor(clTeal);
  G->SetBorderStyle(bsNone);
  G->SetCursor(crIBeam);
  G->SetDefaultColWidth(70);
  G->SetSortEndRow(5);
  G->SetCurrencySymbol(u"$");
  G->SetRTFLineSpace(2.25);
  G->SetShowHint(false);
  G->SetVertScrollTracking(true);
  G->SetMoveDirEnter(mdLeft);
  G->SetExportHiddenRow(false);
  // Alternate bits, then every option row shows its own.
  G->SetOptions(TKelGridOptions::FromBits(0xAAAAAAAAu));
  const TKelGridOptions options = G->GetOptions();

  D.UpdateGridProperty();
  struct Case {
    const char16_t* Row;
    const char16_t* Shows;
  };
  for (const Case& c :
       {Case{u"Rows", u"12"}, Case{u"LeftMargin", u"33"}, Case{u"TopSpace", u"4"}, Case{u"PhyBottomMargin", u"9.00"},
        Case{u"BackColor", u"clTeal"}, Case{u"BorderStyle", u"bsNone"}, Case{u"Cursor", u"crIBeam"},
        Case{u"DefaultColWidth", u"70"}, Case{u"SortEndRow", u"5"}, Case{u"CurrencySymbol", u"$"},
        Case{u"RTFLineSpace", u"2.25"}, Case{u"ShowHint", u"False"}, Case{u"VertScrollTracking", u"True"},
        Case{u"MoveDirEnter", u"mdLeft"}, Case{u"ExportHiddenRow", u"False"}}) {
    EXPECT_EQ(Shown(c.Row), c.Shows) << StringToUtf8(c.Row);
  }
  Integer optionRows = 0;
  for (Integer i = 0; i < Page->GetCount(); ++i) {
    const String key = Trim(Page->GetItems()->GetStrings(i));
    if (key.rfind(u"kgo", 0) != 0) continue;
    ++optionRows;
    EXPECT_EQ(Page->GetPropValue(i), *D.GridPageValue(key)) << StringToUtf8(key);
  }
  EXPECT_EQ(optionRows, 32);
  // The page's value of each option is the grid's bit.
  EXPECT_EQ(*D.GridPageValue(u"kgoShowExcelTitle"), Variant(options.Contains(kgoShowExcelTitle)));
  EXPECT_EQ(*D.GridPageValue(u"kgoRowSizing"), Variant(options.Contains(kgoRowSizing)));
  EXPECT_FALSE(D.GetModified());
}

TEST_F(GridPageDesigner, ChangingTheUnitShowsThePhysicalMarginsInTheNewUnit) {
  Open(u"PhyMargin");
  const double pixels = G->GetPhyLeftMargin();
  Commit(u"UnitType", u"utInch");
  EXPECT_EQ(G->GetUnitType(), utInch);
  EXPECT_NE(G->GetPhyLeftMargin(), pixels);
  EXPECT_EQ(Shown(u"PhyLeftMargin"), FloatToStrF(G->GetPhyLeftMargin(), ffFixed, 15, 2));
}

// Untouched physical margins show as defaults (not bold) in every unit:
// in a grid opened in millimetres and after the unit changes beneath the
// open rows.
TEST_F(GridPageDesigner, UntouchedPhysicalMarginsShowAsDefaultsInEveryUnit) {
  G->SetGridType(gtInvoice);
  ASSERT_EQ(G->GetLeftMargin(), 30);
  G->SetUnitType(utMillimeter);
  D.UpdateGridProperty();
  Open(u"PhyMargin");
  auto atDefault = [&](const char16_t* Name) {
    const Integer i = Page->IndexOfName(Name);
    return i >= 0 && Page->GetProp(i)->GetValue() == Page->GetProp(i)->GetDefaultVal();
  };
  for (const char16_t* unit : {u"utMillimeter", u"utInch", u"utPixel"}) {
    if (String(unit) != u"utMillimeter") Commit(u"UnitType", unit);
    for (const char16_t* name : {u"PhyBottomMargin", u"PhyLeftMargin", u"PhyRightMargin", u"PhyTopMargin"})
      EXPECT_TRUE(atDefault(name)) << StringToUtf8(unit) << " " << StringToUtf8(name);
  }
  // A margin the user changed stands out.
  Commit(u"PhyLeftMargin", u"12");
  EXPECT_FALSE(atDefault(u"PhyLeftMargin"));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
