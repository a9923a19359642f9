// The designer driven headless through the grid's DesignCells: what it is
// given, what OK, Exit and closing the window do with the work and which
// questions they ask, file design, the modified flag, the guards, and the
// working grid's pop-up menu.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <stdexcept>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "designer/KelGridReg.h"
#include "dialogs/AboutForm.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"
#include "tests/designer/DesignConfigDir.h"
#include "tests/designer/DesignPageEdit.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// One designer session: Work drives the shown designer; each question is
// recorded and answered from Answers (IDCANCEL once they run out).
struct TDsgSession {
  std::function<void(TfrmDesign&)> Work;
  std::deque<Integer> Answers;
  std::vector<String> Asked;
  std::vector<String> SaveAs;  // the names the save dialog answers with
  int Shown = 0;
  Boolean Result = false;

  Boolean Run(TCustomKelGrid& Grid, Boolean Internal, const String& FileName = {}) {
    RegisterKelboxDesigner();
    TModalHookScope hook([this](TModalRequest& R) -> Integer {
      if (R.Kind == mkMessageBox) {
        Asked.push_back(R.Text);
        if (Answers.empty()) return IDCANCEL;
        const Integer a = Answers.front();
        Answers.pop_front();
        return a;
      }
      if (R.Kind == mkSaveDialog) {
        if (SaveAs.empty()) return IDCANCEL;
        R.FileNames = {SaveAs.front()};
        SaveAs.erase(SaveAs.begin());
        return IDOK;
      }
      if (R.Kind == mkModalForm) {
        if (auto* d = dynamic_cast<TfrmDesign*>(R.Form)) {
          ++Shown;
          // The step queued after showing runs first, as on a display.
          QCoreApplication::processEvents();
          if (Work) Work(*d);
        }
      }
      return 0;
    });
    Result = Grid.DesignCells(Internal, FileName);
    return Result;
  }
};

void DsgSheet(TKelGrid& G) {
  G.SetRows(6);
  G.SetCols(4);
  G.Cells(1, 1)->SetText(u"before");
  G.SetColWidth(2, 64);
}

// A font and a width changed as a person changes them, in the inspector
// window's pages; the pages mark the design modified.
void DsgEditFontAndWidth(TfrmDesign& D) {
  TKelGrid* w = D.GetKelGrid1();
  TfrmInspForm* pages = D.GetInspForm();
  // The width of column 2 on the column page, with a cell of it current.
  w->SetRow(1);
  w->SetCol(2);
  pages->SetActivePage(TfrmInspForm::pgColumn);
  EXPECT_TRUE(DesignPageEdit(pages->GetColumnInspector(), u"Width", u"140"));
  // The font of cell (1, 1) through the cell page's Font button, the font
  // dialog answered with 16 points bold.
  w->SetRow(1);
  w->SetCol(1);
  pages->SetActivePage(TfrmInspForm::pgCell);
  TInspector* cell = pages->GetCellInspector();
  const Integer row = cell->IndexOfName(u"Font");
  ASSERT_GE(row, 0);
  cell->SetItemIndex(row);
  int asked = 0;
  {
    TModalHookScope dialog([&](TModalRequest& R) -> Integer {
      if (R.Kind != mkFontDialog) return IDCANCEL;
      ++asked;
      R.Font->SetSize(16);
      R.Font->SetStyle({fsBold});
      return IDOK;
    });
    cell->EditBtnClick();
  }
  EXPECT_EQ(asked, 1);
}

bool DsgHasTheEdits(TKelGrid& G) {
  return G.Cells(1, 1)->GetFont()->GetSize() == 16 && G.Cells(1, 1)->GetFont()->GetStyle().Contains(fsBold) &&
         G.GetColWidth(2) == 140;
}

TEST(DesignForm, OkHandsTheEditedWorkingGridBack) {
  TKelGrid g(nullptr);
  DsgSheet(g);
  TDsgSession s;
  WideString seen;
  Boolean inspectorShown = false;
  s.Work = [&](TfrmDesign& d) {
    seen = d.GetKelGrid1()->GetCellText(1, 1);
    inspectorShown = d.GetInspForm()->GetVisible();
    EXPECT_TRUE(d.GetInternalDesign());
    EXPECT_TRUE(d.FindAction(u"menInspector")->GetChecked());
    DsgEditFontAndWidth(d);
    EXPECT_TRUE(d.GetModified());
    d.btnOKClick();
  };
  EXPECT_TRUE(s.Run(g, true));
  EXPECT_EQ(s.Shown, 1);
  EXPECT_EQ(seen, u"before");
  EXPECT_TRUE(inspectorShown);
  EXPECT_TRUE(s.Asked.empty());
  EXPECT_TRUE(DsgHasTheEdits(g));
  EXPECT_EQ(g.GetCellText(1, 1), u"before");
}

// Every way of leaving the designer, and what the grid keeps.
TEST(DesignForm, ExitAndCloseAskOnlyAboutChangedWorkAndKeepItOnlyWhenAsked) {
  struct Case {
    const char* Name;
    bool Change;
    bool ByFrame;  // closed from the window frame instead of Exit
    std::deque<Integer> Answers;
    bool Applied;
    size_t Questions;
  };
  const Case cases[] = {
      {"exit, nothing changed", false, false, {}, false, 0}, {"frame, nothing changed", false, true, {}, false, 0},
      {"exit, changed, No", true, false, {IDNO}, false, 1},  {"exit, changed, Yes", true, false, {IDYES}, true, 1},
      {"frame, changed, No", true, true, {IDNO}, false, 1},  {"frame, changed, Yes", true, true, {IDYES}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKelGrid g(nullptr);
    DsgSheet(g);
    TDsgSession s;
    s.Answers = c.Answers;
    s.Work = [&](TfrmDesign& d) {
      if (c.Change) DsgEditFontAndWidth(d);
      if (!c.ByFrame) d.btnCancelClick();
      // Closing from the frame: the hook returns and the modal loop closes.
    };
    EXPECT_EQ(s.Run(g, true), c.Applied);
    ASSERT_EQ(s.Asked.size(), c.Questions);
    if (c.Questions) {
      EXPECT_EQ(s.Asked[0], SApplyWarning);
    }
    EXPECT_EQ(DsgHasTheEdits(g), c.Applied);
    EXPECT_EQ(g.GetColWidth(2), c.Applied ? 140 : 64);
  }
}

// Work that cannot go back into the grid (here a column wider than a grid
// file keeps, set by a program on the working grid) is never lost: OK, or
// Yes at the question, says why and the designer stays open with the
// work; once it can go back, it does.
TEST(DesignForm, ACopyBackThatFailsSaysWhyAndKeepsTheDesignerOpenWithTheWork) {
  struct Case {
    const char* Name;
    std::deque<Integer> Answers;
    std::function<void(TfrmDesign&)> Confirm;
  };
  const Case cases[] = {
      {"OK", {IDOK}, [](TfrmDesign& d) { d.FindAction(u"menOK")->Click(); }},
      {"Exit, Yes", {IDYES, IDOK}, [](TfrmDesign& d) { d.FindAction(u"btnCancel")->Click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TKelGrid g(nullptr);
    DsgSheet(g);
    TDsgSession s;
    s.Answers = c.Answers;
    s.Work = [&](TfrmDesign& d) {
      TKelGrid* w = d.GetKelGrid1();
      w->SetRow(1);
      w->SetCol(1);
      w->Cells(1, 1)->SetText(u"after");
      d.SetModifiedTrue();
      w->SetColWidth(3, 40000);
      c.Confirm(d);
      EXPECT_EQ(d.GetModalResult(), mrNone);
      EXPECT_TRUE(d.GetVisible());
      EXPECT_TRUE(d.GetModified());
      EXPECT_EQ(w->GetCellText(1, 1), u"after");
      EXPECT_EQ(g.GetCellText(1, 1), u"before") << "the grid keeps its sheet meanwhile";
      w->SetColWidth(3, 90);
      d.btnOKClick();
    };
    EXPECT_TRUE(s.Run(g, true));
    ASSERT_EQ(s.Asked.size(), c.Answers.size());
    const String notice = s.Asked.back();
    EXPECT_EQ(notice.rfind(Format(SCannotApplyWork, {String()}), 0), 0u) << StringToUtf8(notice);
    EXPECT_NE(notice.find(u"width"), String::npos) << StringToUtf8(notice);
    EXPECT_EQ(g.GetCellText(1, 1), u"after");
    EXPECT_EQ(g.GetColWidth(3), 90);
  }
}

TEST(DesignForm, CancelAtTheQuestionStaysOpenAndALaterCloseAsksAgain) {
  TKelGrid g(nullptr);
  DsgSheet(g);
  TDsgSession s;
  s.Answers = {IDCANCEL, IDYES};
  bool stayed = false;
  s.Work = [&](TfrmDesign& d) {
    DsgEditFontAndWidth(d);
    d.btnCancelClick();
    stayed = d.GetModalResult() == mrNone && d.GetVisible() && d.GetInspForm()->GetVisible();
    // Then the window is closed from its frame.
  };
  EXPECT_TRUE(s.Run(g, true));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(s.Asked.size(), 2u);
  EXPECT_TRUE(DsgHasTheEdits(g));
}

// The working grid is marked as being designed, so its cells show no
// editor window; the editor state is still ended before OK returns.
TEST(DesignForm, OkNeverAsksAndEndsCellEditing) {
  TKelGrid g(nullptr);
  DsgSheet(g);
  TDsgSession s;
  bool editingAtOk = false, editingAfterOk = true;
  s.Work = [&](TfrmDesign& d) {
    TKelGrid* w = d.GetKelGrid1();
    TKelGridOptions o = w->GetOptions();
    o.Include(kgoEditing);
    w->SetOptions(o);
    w->SetRow(2);
    w->SetCol(3);
    w->ShowEditor();
    editingAtOk = w->GetEditorMode();
    d.SetModifiedTrue();
    d.btnOKClick();
    editingAfterOk = w->GetEditorMode();
  };
  EXPECT_TRUE(s.Run(g, true));
  EXPECT_TRUE(s.Asked.empty());
  EXPECT_TRUE(editingAtOk);
  EXPECT_FALSE(editingAfterOk);
}

TEST(DesignForm, FileDesignHidesApplyAndYesSavesBeforeClosing) {
  QTemporaryDir dir;
  const String file = dir.filePath("design.kld").toStdU16String();
  {
    TKelGrid other(nullptr);
    DsgSheet(other);
    other.SaveToFile(file);
  }
  TKelGrid g(nullptr);
  g.SetRows(2);
  g.SetCols(2);
  TDsgSession s;
  s.Answers = {IDYES};
  std::vector<bool> visible;
  s.Work = [&](TfrmDesign& d) {
    for (const char16_t* n : {u"menOK", u"menLineOK", u"btnOK", u"btnLineOK", u"menCancel", u"btnCancel"})
      visible.push_back(d.FindAction(n)->GetVisible());
    EXPECT_EQ(d.GetKelGrid1()->GetCellText(1, 1), u"before");
    DsgEditFontAndWidth(d);
    d.btnCancelClick();
  };
  EXPECT_TRUE(s.Run(g, false, file));
  EXPECT_EQ(visible, (std::vector<bool>{false, false, false, false, true, true}));
  ASSERT_EQ(s.Asked.size(), 1u);
  EXPECT_EQ(s.Asked[0], SSaveWarning);
  // The grid itself is never touched in file design; the file has the work.
  EXPECT_EQ(g.GetRows(), 2);
  TKelGrid back(nullptr);
  back.LoadFromFile(file);
  EXPECT_TRUE(DsgHasTheEdits(back));
}

TEST(DesignForm, FileDesignYesWithoutANameAsksForOneAndStaysOpenWhenRefused) {
  QTemporaryDir dir;
  const String chosen = dir.filePath("named").toStdU16String();
  TKelGrid g(nullptr);
  DsgSheet(g);
  TDsgSession s;
  // Yes, then the save dialog is cancelled: still open. Yes again with a
  // name (no extension given): saved as .kld and ended.
  s.Answers = {IDYES, IDYES};
  bool stayed = false;
  s.Work = [&](TfrmDesign& d) {
    DsgEditFontAndWidth(d);
    d.btnCancelClick();
    stayed = d.GetModalResult() == mrNone && d.GetModified();
    s.SaveAs = {chosen};
    d.btnCancelClick();
  };
  EXPECT_TRUE(s.Run(g, false, u""));
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(FileExists(chosen + u".kld"));
}

TEST(DesignForm, ModifiedNeedsACurrentCellAndFilteringMarksIt) {
  TfrmDesign d(nullptr);
  TKelGrid* w = d.GetKelGrid1();
  w->SetRows(3);
  w->SetCols(3);
  ASSERT_LT(w->GetRealRow(), 0);
  d.SetModifiedTrue();
  EXPECT_FALSE(d.GetModified());
  w->SetRow(1);
  w->SetCol(1);
  d.SetModifiedTrue();
  EXPECT_TRUE(d.GetModified());

  TfrmDesign other(nullptr);
  other.OnFilteredEvent(nullptr);
  EXPECT_TRUE(other.GetModified());
}

TEST(DesignForm, TextEqualIgnoresLetterCaseOnlyBetweenTextsOfOneLength) {
  const struct {
    const char16_t *A, *B;
    bool Equal;
  } cases[] = {
      {u"", u"", true},
      {u"abc", u"abc", true},
      {u"bsSolid", u"BSSOLID", true},
      {u"Sheet.xlsx", u"sheet.XLSX", true},
      {u"宋体", u"宋体", true},
      {u"Ärger", u"äRGER", true},
      {u"", u"a", false},
      {u"a", u"", false},
      {u"abc", u"abcd", false},
      {u"abc", u"abd", false},
      {u"a b", u"ab ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.A)) + " / " + StringToUtf8(String(c.B)));
    EXPECT_EQ(TextEqual(c.A, c.B), c.Equal);
    EXPECT_EQ(TextEqual(c.B, c.A), c.Equal);
  }
}

TEST(DesignForm, GuardedFlagsComeBackWhenAPageRaises) {
  TfrmDesign d(nullptr);
  for (bool& flag : {std::ref(d.UpdatingFlag()), std::ref(d.TextChangingFlag()), std::ref(d.ModifingFlag())}) {
    EXPECT_THROW(
        {
          const TFlagGuard busy(flag);
          EXPECT_TRUE(flag);
          throw std::runtime_error("a page handler failed");
        },
        std::runtime_error);
    EXPECT_FALSE(flag);
    {
      // Nested: the inner guard gives back the outer one's value.
      const TFlagGuard outer(flag);
      { const TFlagGuard inner(flag); }
      EXPECT_TRUE(flag);
    }
    EXPECT_FALSE(flag);
  }
  EXPECT_FALSE(d.GetUpdating() || d.GetTextChanging() || d.GetModifing());
}

TEST(DesignForm, MenusCarryTheirCaptionsShortcutsAndThePopupCopiesTheEditMenu) {
  TfrmDesign d(nullptr);
  struct Expect {
    const char16_t* Name;
    const char16_t* Caption;
    const char16_t* ShortCut;
    bool Enabled;
  };
  for (const Expect& e :
       {Expect{u"menOpen", SOpenMenu, u"Ctrl+O", true}, Expect{u"menSave", SSaveMenu, u"Ctrl+S", true},
        Expect{u"menInspector", SViewInspectorMenu, u"F11", true}, Expect{u"menMerge", SMergeMenu, u"Ctrl+M", true},
        Expect{u"menOK", SApplyMenu, u"", true}, Expect{u"menCancel", SExitMenu, u"", true},
        Expect{u"menAbout", SAboutMenu, u"", true}}) {
    SCOPED_TRACE(StringToUtf8(e.Name));
    TDesignAction* a = d.FindAction(e.Name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetCaption(), e.Caption);
    EXPECT_EQ(a->GetShortCut(), e.ShortCut);
    EXPECT_EQ(a->GetEnabled(), e.Enabled);
  }
  EXPECT_EQ(d.GetMainMenu()->GetCount(), 5);
  EXPECT_EQ(d.GetToolBar2()->GetButton(0)->GetHint(), SFileNewHint);

  TMenuItem* edit = d.FindAction(u"menEdit");
  TMenuItem* popup = d.GetGridPopupMenu()->GetItems();
  ASSERT_EQ(popup->GetCount(), edit->GetCount());
  for (Integer i = 0; i < edit->GetCount(); ++i) {
    EXPECT_EQ(popup->GetItems(i)->GetCaption(), edit->GetItems(i)->GetCaption());
    EXPECT_EQ(ShortCutOf(popup->GetItems(i)), ShortCutOf(edit->GetItems(i)));
    EXPECT_EQ(popup->GetItems(i)->GetCount(), edit->GetItems(i)->GetCount());
  }
  EXPECT_EQ(popup->GetItems(d.FindAction(u"menEdit")->IndexOf(d.FindAction(u"menInsertRow")))->GetCount(), 2);
}

TEST(DesignForm, ChoiceListsAreInTheirOrder) {
  TfrmDesign d(nullptr);
  auto texts = [&](const char16_t* Name) {
    std::vector<String> out;
    TStringList* l = d.FindChoiceList(Name);
    for (Integer i = 0; l && i < l->GetCount(); ++i) out.push_back(l->Get(i));
    return out;
  };
  EXPECT_EQ(texts(u"GridTypeList"), (std::vector<String>{u"gtInvoice", u"gtExcel", u"gtGrid"}));
  EXPECT_EQ(texts(u"ValueTypeList").size(), 13u);
  EXPECT_EQ(texts(u"CursorList").size(), 23u);
  EXPECT_EQ(texts(u"CursorList").back(), u"crSizeAll");
  EXPECT_TRUE(texts(u"ItemsList").empty());
  const std::vector<String> papers = texts(u"PageSizeList");
  // Two entries without a printer, else a table of 256 paper numbers.
  const size_t values = d.GetPageSizeValues().size();
  EXPECT_EQ(values, papers.size() == 2 && papers.front() == u"A4" ? 2u : 256u);
  ASSERT_FALSE(papers.empty());
  EXPECT_EQ(papers.back(), SCustomPaper);
}

TEST(DesignForm, TheAboutCommandShowsTheAboutBox) {
  TfrmDesign d(nullptr);
  int abouts = 0;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkModalForm && dynamic_cast<TfrmAbout*>(R.Form)) ++abouts;
    return 0;
  });
  d.FindAction(u"menAbout")->Click();
  EXPECT_EQ(abouts, 1);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
