// The cell page's editor buttons answered headless: the font dialog, the
// picture editor, the item list editor, the mask editor and the field
// picker, each accepted (the current cell and the block take the result)
// and cancelled (nothing changes, no cell object is made).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/MaskEditForm.h"
#include "dialogs/PictureEditor.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"
#include "resources/DesignFormStrings.h"
#include "tests/dataaccess/MemDataSet.h"
#include "tests/designer/DesignConfigDir.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// A designer on a 5 × 4 grid with (1, 1) current; Answer answers the
// dialog the editor opens (IDOK / mrOk accept, anything else cancels).
struct CellPageEditorSheet {
  // Member order matters: G points into the form D owns, and Hook, declared last, is destroyed
  // first, while the Answer and Asked its lambda uses still exist.
  std::unique_ptr<TfrmDesign> D = std::make_unique<TfrmDesign>(nullptr);
  TKelGrid* G = D->GetKelGrid1();
  std::function<Integer(TModalRequest&)> Answer;
  int Asked = 0;
  // Counts every modal request, answered or not, so a test can tell a cancelled dialog from one
  // that never opened. An empty Answer cancels.
  TModalHookScope Hook{[this](TModalRequest& R) -> Integer {
    ++Asked;
    return Answer ? Answer(R) : IDCANCEL;
  }};

  explicit CellPageEditorSheet(bool Block) {
    G->SetRows(5);
    G->SetCols(4);
    G->SetRow(1);
    G->SetCol(1);
    ProcessMessages();
    // Rows 1 to 2 and columns 1 to 2: four cells, with the current cell in one corner.
    if (Block) G->SelectCells(1, 1, 2, 2);
  }
  String Shown(const String& Row) const {
    TInspector* p = D->GetInspForm()->GetCellInspector();
    return p->GetItemValue(p->IndexOfName(Row));
  }
};

// Runs one table of editors through the same steps: Press calls the designer's handler, Answer
// fills in and accepts the dialog that handler opens, and Took checks each cell of the block for
// the result. A new editor needs only another row in the table.
TEST(CellPageEditors, AcceptedEditorsSetTheCurrentCellAndTheBlock) {
  struct Case {
    const char* Name;
    std::function<void(TfrmDesign&)> Press;
    std::function<Integer(TModalRequest&)> Answer;
    std::function<bool(TCellInfo&)> Took;
  };
  const Case cases[] = {
      {"font", [](TfrmDesign& d) { d.SelFont(nullptr); },
       [](TModalRequest& R) -> Integer {
         // Any other request is cancelled, so an unexpected dialog leaves the cells without the
         // result and Took fails.
         if (R.Kind != mkFontDialog) return IDCANCEL;
         R.Font->SetName(u"Courier New");
         R.Font->SetSize(17);
         return IDOK;
       },
       [](TCellInfo& c) { return c.GetFont()->GetSize() == 17 && c.GetFont()->GetName() == u"Courier New"; }},
      {"picture", [](TfrmDesign& d) { d.SelGraphic(nullptr); },
       [](TModalRequest& R) -> Integer {
         auto* dlg = dynamic_cast<TPictureEditorDlg*>(R.Form);
         if (!dlg) return IDCANCEL;
         TBitmap bmp;
         // Unequal sides, so that a swapped width and height would not pass.
         bmp.SetSize(7, 5);
         dlg->GetPic()->SetGraphic(&bmp);
         return mrOk;
       },
       [](TCellInfo& c) { return c.GetGraphic()->GetWidth() == 7 && c.GetGraphic()->GetHeight() == 5; }},
      {"items", [](TfrmDesign& d) { d.SelItems(nullptr); },
       [](TModalRequest& R) -> Integer {
         auto* form = dynamic_cast<TItemEditForm*>(R.Form);
         if (!form) return IDCANCEL;
         EXPECT_EQ(form->GetCaption(), SStringsEditor);
         // Three lines become three items; index 2 is the third, as the list counts from 0.
         form->GetMemo()->SetText(u"one\ntwo\nthree");
         return mrOk;
       },
       [](TCellInfo& c) { return c.GetItems()->GetCount() == 3 && c.GetItems()->GetStrings(2) == u"three"; }},
      {"mask", [](TfrmDesign& d) { d.SelMask(nullptr); },
       [](TModalRequest& R) -> Integer {
         auto* form = dynamic_cast<TfrmMasks*>(R.Form);
         if (!form) return IDCANCEL;
         // The dialog starts from the cell's mask, in both boxes.
         EXPECT_EQ(form->GetEdtInput()->GetText(), u"00;1;_");
         EXPECT_EQ(form->GetEdtTest()->GetEditMask(), u"00;1;_");
         form->GetEdtInput()->SetText(u"000-00;1;_");
         return mrOk;
       },
       [](TCellInfo& c) { return c.GetMask() == u"000-00;1;_"; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    CellPageEditorSheet s(true);
    // Gives the mask editor a mask to start from, and makes the object of (1, 1) before any editor
    // opens. The other three cells of the block start without one, so theirs must come from the
    // accepted result.
    s.G->Cells(1, 1)->SetMask(u"00;1;_");
    s.Answer = k.Answer;
    k.Press(*s.D);
    for (auto [r, c] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}, std::pair{2, 2}})
      EXPECT_TRUE(s.G->PeekCell(r, c) && k.Took(*s.G->Cells(r, c))) << r << "," << c;
    // The cell just below the block must stay without an object, which shows that the result stops
    // at the block's edge.
    EXPECT_FALSE(s.G->PeekCell(3, 1));
    EXPECT_TRUE(s.D->GetModified());
    // Back at zero, so each BeginUpdate on the grid during the edit has had its EndUpdate.
    EXPECT_EQ(s.G->GetUpdateCount(), 0);
  }
}

// Answer stays empty here, so the hook cancels each dialog. A fresh sheet for each editor keeps
// one editor's effects out of the next one's checks.
TEST(CellPageEditors, CancelledEditorsChangeNothingAndMakeNoCellObject) {
  for (const auto& press : std::vector<std::function<void(TfrmDesign&)>>{
           [](TfrmDesign& d) { d.SelFont(nullptr); }, [](TfrmDesign& d) { d.SelGraphic(nullptr); },
           [](TfrmDesign& d) { d.SelItems(nullptr); }, [](TfrmDesign& d) { d.SelMask(nullptr); }}) {
    CellPageEditorSheet s(true);
    press(*s.D);
    // Without this count, a handler that opened no dialog at all would pass the checks below too.
    EXPECT_EQ(s.Asked, 1);
    // Covers all 20 positions, the selected block included; PeekCell looks without making an
    // object.
    for (Integer r = 0; r < 5; ++r)
      for (Integer c = 0; c < 4; ++c) EXPECT_FALSE(s.G->PeekCell(r, c));
    EXPECT_FALSE(s.D->GetModified());
  }
}

TEST(CellPageEditors, TheMaskEditorWritesTheMaskRowAndLeavesThePageListening) {
  CellPageEditorSheet s(false);
  s.Answer = [](TModalRequest& R) -> Integer {
    auto* form = dynamic_cast<TfrmMasks*>(R.Form);
    if (form) form->GetEdtInput()->SetText(u"AAA");
    return form ? mrOk : IDCANCEL;
  };
  // With no block selected, the result goes to the current cell, (1, 1), and has to show both in
  // the page's row and in the cell itself.
  s.D->SelMask(nullptr);
  EXPECT_EQ(s.Shown(u"Mask"), u"AAA");
  EXPECT_EQ(s.G->Cells(1, 1)->GetMask(), u"AAA");
  // An updating flag left set would mean the page still takes changes for its own refresh.
  EXPECT_FALSE(s.D->GetUpdating());
}

// The field picker lists the master dataset's fields; the chosen one binds
// the position itself, also a cell covered by a merged block.
TEST(CellPageEditors, TheFieldPickerBindsTheCurrentPosition) {
  CellPageEditorSheet s(false);
  // Without a master dataset the button does nothing at all.
  s.D->SelCellFieldName(nullptr);
  EXPECT_EQ(s.Asked, 0);
  EXPECT_FALSE(s.D->GetModified());

  auto data = Numbers(3);
  TDataSource source;
  source.SetDataSet(data.get());
  data->Open();
  s.G->SetMasterDataSource(&source);
  // Merges (1, 1) over columns 1 and 2, so the move to column 2 puts the current position on the
  // covered cell (1, 2).
  s.G->Cells(1, 1)->SetCols(2);
  s.G->SetCol(2);
  ProcessMessages();
  std::vector<String> offered;
  // Records the names on offer before choosing, so the list can be compared after the dialog has
  // closed. Index 1 is the second entry, "name".
  s.Answer = [&](TModalRequest& R) -> Integer {
    auto* form = dynamic_cast<TfrmFieldNames*>(R.Form);
    if (!form) return IDCANCEL;
    for (Integer i = 0; i < form->GetListBox1()->GetItems()->GetCount(); ++i)
      offered.push_back(form->GetListBox1()->GetItems()->GetStrings(i));
    form->GetListBox1()->SetItemIndex(1);
    return mrOk;
  };
  s.D->SelCellFieldName(nullptr);
  EXPECT_EQ(offered, (std::vector<String>{u"id", u"name"}));
  // The field lands on the covered position, and the block's origin at (1, 1) keeps its empty
  // name.
  EXPECT_EQ(s.G->Cells(1, 2)->GetFieldName(), u"name");
  EXPECT_EQ(s.G->Cells(1, 1)->GetFieldName(), u"");
  EXPECT_EQ(s.Shown(u"FieldName"), u"name");
  EXPECT_TRUE(s.D->GetModified());
  EXPECT_FALSE(s.D->GetUpdating());

  // Confirmed with nothing chosen: nothing is bound.
  s.Answer = [](TModalRequest& R) -> Integer { return dynamic_cast<TfrmFieldNames*>(R.Form) ? mrOk : IDCANCEL; };
  // Column 3 is the first one past the merged pair and has no cell object yet, so a binding made
  // by mistake would show as a new object.
  s.G->SetCol(3);
  ProcessMessages();
  s.D->SelCellFieldName(nullptr);
  EXPECT_FALSE(s.G->PeekCell(1, 3));
  // The source and its data are declared after the sheet and so destroyed before it; the grid has
  // to let go of the source while it still exists.
  s.G->SetMasterDataSource(nullptr);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
