// The designer's editing commands run from their menu items and buttons:
// rows and columns with the count dialog, deleting a block, merging, the
// frame commands, the clipboard, embedded objects and the format dialog.
#include <gtest/gtest.h>

#include <array>

#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/CellFormatForm.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "resources/DesignFormStrings.h"
#include "resources/ResourceStrings.h"
#include "tests/designer/DesignCommandsFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

using EditCommands = DesignCommandsFixture;

TEST_F(EditCommands, OneRowOrColumnCommandsChangeTheSizeAndTheGridPageShowsIt) {
  TInspector* page = D->GetInspForm()->GetGridInspector();
  page->AddProperty(u"Cols", Variant(0), dtInteger, nullptr, {}, nullptr, Variant(0), ssOpen);
  page->AddProperty(u"Rows", Variant(0), dtInteger, nullptr, {}, nullptr, Variant(0), ssOpen);
  struct Case {
    const char16_t* Item;
    Integer Rows, Cols;
  };
  for (const Case& c : {Case{u"menInsertARow", 5, 4}, Case{u"btnInsertRow", 5, 4}, Case{u"menAddOneRow", 5, 4},
                        Case{u"menInsertACol", 4, 5}, Case{u"btnAppendCol", 4, 5}, Case{u"menAddOneCol", 4, 5}}) {
    SCOPED_TRACE(StringToUtf8(c.Item));
    Fill(4, 4);
    Current(1, 1);
    Click(c.Item);
    EXPECT_EQ(G->GetRows(), c.Rows);
    EXPECT_EQ(G->GetCols(), c.Cols);
    EXPECT_EQ(page->GetPropValueByName(u"Rows").AsInteger(), c.Rows);
    EXPECT_EQ(page->GetPropValueByName(u"Cols").AsInteger(), c.Cols);
    EXPECT_FALSE(D->GetUpdating());
    EXPECT_TRUE(D->GetModified());
  }
  // At the grid's 100 columns one more is none, without a notice; the
  // page is refreshed and the work marked all the same.
  for (const char16_t* item : {u"menAddOneCol", u"btnInsertCol"}) {
    SCOPED_TRACE(StringToUtf8(item));
    Fill(4, 100);
    Current(1, 1);
    page->SetPropValueByName(u"Cols", Variant(0));
    D->SetModified(false);
    Click(item);
    EXPECT_EQ(G->GetCols(), 100);
    EXPECT_EQ(page->GetPropValueByName(u"Cols").AsInteger(), 100);
    EXPECT_TRUE(Asked.empty());
    EXPECT_TRUE(D->GetModified());
  }
  // An insertion before the current row moves its text down.
  Fill(4, 4);
  Current(1, 1);
  Click(u"menInsertARow");
  EXPECT_EQ(G->GetCellText(2, 0), u"1,0");
  EXPECT_EQ(G->GetCellText(1, 0), u"");
}

TEST_F(EditCommands, TheCountDialogAddsThatManyAndTheGridIgnoresTheRest) {
  struct Case {
    const char16_t* Item;
    const char16_t* Typed;
    Integer Result;
    Integer Rows, Cols;
    bool Modified;
  };
  const Case cases[] = {
      {u"menAddMoreRow", u"3", mrOk, 7, 4, true},
      {u"menAddRows", u" 2 ", mrOk, 6, 4, true},
      {u"menInsertMoreRow", u"2", mrOk, 6, 4, true},
      {u"menInsertMoreCol", u"3", mrOk, 4, 7, true},
      {u"menAddMoreCol", u"1", mrOk, 4, 5, true},
      // Below 1 adds nothing, yet the command still marks the work; a
      // text that is no number counts as 1.
      {u"menAddMoreRow", u"0", mrOk, 4, 4, true},
      {u"menAddMoreRow", u"-2", mrOk, 4, 4, true},
      {u"menInsertMoreCol", u"0", mrOk, 4, 4, true},
      {u"menAddMoreCol", u"abc", mrOk, 4, 5, true},
      {u"menAddMoreRow", u"", mrOk, 5, 4, true},
      {u"menAddMoreRow", u"3", mrCancel, 4, 4, false},
      // Past the grid's 100 columns: none added, no notice, the page
      // refreshed and the work marked all the same.
      {u"menAddMoreCol", u"97", mrOk, 4, 4, true},
      {u"menInsertCols", u"200", mrOk, 4, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(StringToUtf8(String(c.Item) + u" " + c.Typed));
    Fresh();
    Fill(4, 4);
    Current(1, 1);
    String caption;
    OnForm = [&](TCustomForm* F) -> Integer {
      auto* dlg = dynamic_cast<TdlgInsertCount*>(F);
      EXPECT_NE(dlg, nullptr);
      if (!dlg) return mrCancel;
      caption = dlg->GetCaption();
      dlg->GetEdtCount()->SetText(c.Typed);
      return c.Result;
    };
    Click(c.Item);
    EXPECT_EQ(G->GetRows(), c.Rows);
    EXPECT_EQ(G->GetCols(), c.Cols);
    EXPECT_EQ(D->GetModified(), c.Modified);
    EXPECT_TRUE(Asked.empty());
    const bool cols = String(c.Item).find(u"Col") != String::npos;
    const bool insert = String(c.Item).find(u"Insert") != String::npos;
    EXPECT_EQ(caption, cols ? (insert ? SInsertCountDlgCaption3 : SInsertCountDlgCaption4)
                            : (insert ? SInsertCountDlgCaption1 : SInsertCountDlgCaption2));
  }
}

TEST_F(EditCommands, DeleteOverABlockRemovesEachRowOrColumnOfIt) {
  Fill(8, 5);
  Current(2, 0);
  G->SelectCells(2, 0, 4, 1);
  Click(u"menDeleteRow");
  EXPECT_EQ(G->GetRows(), 5);
  EXPECT_EQ(G->GetCellText(1, 0), u"1,0");
  EXPECT_EQ(G->GetCellText(2, 0), u"5,0");
  EXPECT_EQ(G->GetUpdateCount(), 0);
  EXPECT_TRUE(D->GetModified());

  Fill(3, 5);
  Current(0, 1);
  G->SelectCells(0, 1, 1, 2);
  Click(u"btnDelCol");
  EXPECT_EQ(G->GetCols(), 3);
  EXPECT_EQ(G->GetCellText(0, 1), u"0,3");
  EXPECT_EQ(G->GetUpdateCount(), 0);
}

TEST_F(EditCommands, DeleteWithoutACellDeletesNothingAndLeavesTheFlag) {
  G->SetRows(4);
  G->SetCols(3);
  ASSERT_LT(G->GetRealRow(), 0);
  Click(u"btnDelRow");
  Click(u"menDeleteCol");
  EXPECT_EQ(G->GetRows(), 4);
  EXPECT_EQ(G->GetCols(), 3);
  EXPECT_FALSE(D->GetModified());
}

// A grouped grid refuses each deletion with a message of its own, once for
// every row of the block; the batch is closed and the work marked all the
// same.
TEST_F(EditCommands, DeleteOnAGroupedGridIsRefusedForEachRowAndStillMarksTheWork) {
  Fill(8, 3);
  for (Integer r = 0; r < 8; ++r) G->Cells(r, 1)->SetText(r < 4 ? u"a" : u"b");
  ASSERT_TRUE(G->Group(u"1", -1, true));
  // The grouping is set-up, not the work under test: shown again, the
  // designer starts unmodified.
  D->Hide();
  D->Show();
  QCoreApplication::processEvents();
  ASSERT_FALSE(D->GetModified());
  const Integer rows = G->GetRows();
  Current(1, 0);
  G->SelectCells(1, 0, 4, 0);
  Click(u"menDeleteRow");
  EXPECT_EQ(G->GetRows(), rows);
  EXPECT_EQ(Asked.size(), 4u);
  EXPECT_EQ(G->GetUpdateCount(), 0);
  EXPECT_TRUE(D->GetModified());
}

TEST_F(EditCommands, MergeNeedsABlockAndMarksTheWorkAndUnmergeUndoesIt) {
  Fill(4, 4);
  Current(1, 1);
  Click(u"menMerge");
  EXPECT_EQ(G->Cells(1, 1)->GetCols(), 1);
  EXPECT_FALSE(D->GetModified());

  G->SelectCells(1, 1, 2, 3);
  Click(u"btnMerge");
  EXPECT_EQ(G->Cells(1, 1)->GetRows(), 2);
  EXPECT_EQ(G->Cells(1, 1)->GetCols(), 3);
  EXPECT_TRUE(D->GetModified());

  Current(1, 1);
  Click(u"menUnMerge");
  EXPECT_EQ(G->Cells(1, 1)->GetRows(), 1);
  EXPECT_EQ(G->Cells(1, 1)->GetCols(), 1);
}

// The four sides of a cell's borders (left, right, top, bottom).
std::array<bool, 4> EditFrames(TCellInfo* C) {
  return {C->GetLeftFrame(), C->GetRightFrame(), C->GetTopFrame(), C->GetBottomFrame()};
}

TEST_F(EditCommands, OuterFrameGivesEachCellItsEdgesOfTheBlock) {
  Fill(5, 5);
  Current(1, 1);
  G->SelectCells(1, 1, 3, 3);
  Click(u"btnFrame");
  using A = std::array<bool, 4>;
  EXPECT_EQ(EditFrames(G->Cells(1, 1)), (A{true, false, true, false}));
  EXPECT_EQ(EditFrames(G->Cells(2, 2)), (A{false, false, false, false}));
  EXPECT_EQ(EditFrames(G->Cells(3, 3)), (A{false, true, false, true}));
  EXPECT_EQ(EditFrames(G->Cells(2, 1)), (A{true, false, false, false}));
  EXPECT_EQ(EditFrames(G->Cells(0, 0)), (A{false, false, false, false}));
  EXPECT_EQ(G->GetUpdateCount(), 0);
  EXPECT_TRUE(D->GetModified());

  // A one-cell block: all four sides.
  Fill(3, 3);
  Current(1, 1);
  G->SelectCells(1, 1, 1, 1);
  Click(u"menOutFrame");
  EXPECT_EQ(EditFrames(G->Cells(1, 1)), (A{true, true, true, true}));
}

TEST_F(EditCommands, AllFramesSetsBordersAndLinesAndNoFrameLeavesTheLines) {
  Fill(4, 4);
  Current(1, 1);
  G->SelectCells(1, 1, 2, 2);
  Click(u"btnAllFrame");
  for (Integer r = 1; r <= 2; ++r)
    for (Integer c = 1; c <= 2; ++c) {
      TCellInfo* cell = G->Cells(r, c);
      EXPECT_EQ(EditFrames(cell), (std::array{true, true, true, true}));
      EXPECT_TRUE(cell->GetLeftLine() && cell->GetRightLine() && cell->GetTopLine() && cell->GetBottomLine());
    }
  G->Cells(2, 2)->SetTopLine(false);
  Click(u"menNonFrame");
  for (Integer r = 1; r <= 2; ++r)
    for (Integer c = 1; c <= 2; ++c) EXPECT_EQ(EditFrames(G->Cells(r, c)), (std::array{false, false, false, false}));
  EXPECT_TRUE(G->Cells(1, 1)->GetLeftLine());
  EXPECT_FALSE(G->Cells(2, 2)->GetTopLine());
  EXPECT_EQ(G->GetUpdateCount(), 0);
}

TEST_F(EditCommands, CopyAndPasteCarryCellsAndOnlyThePasteMarksTheWork) {
  Fill(4, 4);
  Current(0, 0);
  G->SelectCells(0, 0, 0, 1);
  Click(u"btnCopy");
  EXPECT_FALSE(D->GetModified());
  Current(3, 2);
  Click(u"menPaste");
  EXPECT_EQ(G->GetCellText(3, 2), u"0,0");
  EXPECT_EQ(G->GetCellText(3, 3), u"0,1");
  EXPECT_TRUE(D->GetModified());
}

// Text with more rows than the sheet has: the rows that fit are pasted and
// the user is told how much was left out.
TEST_F(EditCommands, APasteThatDoesNotFitSaysHowMuchWasLeftOut) {
  Fill(3, 2);
  Current(1, 0);
  String text;
  for (int i = 0; i < 1000; ++i) text += u"row " + IntToStr(i) + u"\r\n";
  Clipboard()->SetAsText(text);
  Answers = {IDOK};
  Click(u"menPaste");
  EXPECT_EQ(G->GetCellText(2, 0), u"row 1");
  EXPECT_EQ(G->GetRows(), 3);
  EXPECT_EQ(Asked, std::vector<String>{Format(SPasteLeftOut, {1000, 998})});
  EXPECT_TRUE(D->GetModified());
}

TEST_F(EditCommands, ObjectsNeedACellAndDeletingOneMarksTheWork) {
  G->SetRows(4);
  G->SetCols(0);
  G->SetCols(4);
  ASSERT_LT(G->GetRealRow(), 0);
  Click(u"menInsertOle");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0], SNeedSelectACell);

  Current(1, 1);
  ASSERT_NE(G->InsertOleObject(1, 1, u"Sheet1Ole", false), nullptr);
  ASSERT_EQ(G->GetOleObjectCount(), 1);
  G->GetOleObject(0)->SetFocus();
  if (G->ActivedOleObject2() != 0) GTEST_SKIP() << "the embedded object cannot take the focus on this platform";
  Click(u"menDeleteOle");
  EXPECT_EQ(G->GetOleObjectCount(), 0);
  EXPECT_TRUE(D->GetModified());
}

TEST_F(EditCommands, TheFormatDialogLoadsTheCurrentCellOrColumnAndOkMarksTheWork) {
  Fill(3, 3);
  Current(1, 2);
  int shown = 0;
  Integer answer = mrCancel;
  OnForm = [&](TCustomForm* F) -> Integer {
    if (dynamic_cast<TfrmEntityStyle*>(F)) ++shown;
    return answer;
  };
  Click(u"btnCellStyle");
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(D->GetModified());
  answer = mrOk;
  Click(u"menCellStyle");
  Click(u"menColumnStyle");
  EXPECT_EQ(shown, 3);
  EXPECT_TRUE(D->GetModified());

  // No current column: said so, no dialog.
  G->SetCols(0);
  G->SetCols(3);
  ASSERT_LT(G->GetRealCol(), 0);
  Click(u"btnColumnStyle");
  EXPECT_EQ(shown, 3);
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.back(), SNeedSelectAColumn);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
