// The editor and a bound field: opening the editor puts the field's dataset
// into edit state, live changes leave the field alone, the commit writes it,
// and a commit into a read-only cell writes nothing.
#include <gtest/gtest.h>

#include <QTest>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/FieldStandIn.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct FakeSet : TDataSet {
  TDataSetState State = dsBrowse;
  int Edits = 0;
  TDataSetState GetState() const override { return State; }
  void Edit() override {
    ++Edits;
    State = dsEdit;
  }
};

struct FakeField : TField {
  FakeSet* Set = nullptr;
  String Value;
  int Writes = 0;
  TFieldType GetDataType() const override { return ftString; }
  String GetEditMask() const override { return String(); }
  TDataSet* GetDataSet() const override { return Set; }
  Boolean GetCanModify() const override { return true; }
  Boolean GetIsNull() const override { return Value.empty(); }
  String GetAsString() const override { return Value; }
  void SetText(const String& V) override {
    Value = V;
    ++Writes;
  }
};

// A grid whose cell (1, 1) and (2, 2) edit fields of a master dataset.
struct BoundGrid : TKelGrid {
  explicit BoundGrid(TComponent* Owner) : TKelGrid(Owner) {}
  FakeField* Field = nullptr;
  TField* MasterDBField(Integer r, Integer c) const override {
    return (r == 1 && c == 1) || (r == 2 && c == 2) ? Field : nullptr;
  }
};

TEST(InplaceEditBinding, CommitWritesTheFieldReadOnlyCommitDoesNot) {
  FakeSet set;
  FakeField field;
  field.Set = &set;
  field.Value = u"db";
  auto* form = new TForm(nullptr);
  auto* grid = new BoundGrid(form);
  grid->Field = &field;
  grid->SetParent(form);
  grid->SetBounds(0, 0, 400, 300);
  grid->SetRows(5);
  grid->SetCols(4);
  grid->SetDelayFireEvent(false);
  form->Show();
  grid->SetFocus();
  ProcessMessages();
  QWidget* w = GetWindowWidget(grid->GetHandle());
  const TRect r = grid->CellRect(1, 1);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  QTest::keyClicks(w, "new");
  ProcessMessages();
  ASSERT_TRUE(grid->GetEditorMode());
  EXPECT_EQ(set.Edits, 1);
  EXPECT_EQ(field.Writes, 0);  // live changes stay in the cell
  QTest::keyClick(w, Qt::Key_Return);
  ProcessMessages();
  EXPECT_EQ(field.Value, u"new");
  EXPECT_EQ(field.Writes, 1);

  grid->Cells(2, 2)->SetReadOnly(true);
  grid->SetEditText(2, 2, u"never", true);
  EXPECT_EQ(field.Value, u"new");
  EXPECT_EQ(field.Writes, 1);
  delete form;
  ProcessMessages();
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
