// Fakes for the cell text, check-mark and item-index tests: a dataset that
// counts Edit and Post, a data link whose active record can be watched, a
// field that keeps one value per record, and a grid that binds cells to
// them and carries a fake in-place editor.
#pragma once

#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox::test {

class FakeDataSet : public TDataSet {
 public:
  TDataSetState GetState() const override { return State; }
  void Edit() override {
    if (FailEdit) throw Exception(u"edit refused");
    ++Edits;
    State = dsEdit;
  }
  void Post() override {
    ++Posts;
    State = dsBrowse;
  }
  TDataSetState State = dsBrowse;
  int Edits = 0;
  int Posts = 0;
  bool FailEdit = false;
};

class FakeLink : public TDataLink {
 public:
  Integer GetActiveRecord() const override { return Active; }
  void SetActiveRecord(Integer Value) override {
    Active = Value;
    Moves.push_back(Value);
  }
  Integer Active = 0;
  std::vector<Integer> Moves;
};

// One value per record; the record is the link's active one (0 without a
// link). Booleans are stored as "True"/"False", integers as decimal text.
class ValueField : public TField {
 public:
  ValueField(TFieldType Type, FakeDataSet* DataSet, FakeLink* Link = nullptr, size_t Records = 8)
      : FType(Type), FDataSet(DataSet), FLink(Link), Values(Records) {}
  TFieldType GetDataType() const override { return FType; }
  String GetEditMask() const override { return String(); }
  TDataSet* GetDataSet() const override { return FDataSet; }
  Boolean GetCanModify() const override { return CanModify; }
  Boolean GetIsNull() const override { return false; }
  String GetAsString() const override { return Values.at(Cur()); }
  void SetText(const String& Text) override {
    Values.at(Cur()) = Text;
    ++Writes;
  }
  Boolean GetAsBoolean() const override { return Values.at(Cur()) == u"True"; }
  void SetAsBoolean(Boolean Value) override {
    Values.at(Cur()) = Value ? u"True" : u"False";
    ++Writes;
  }
  Integer GetAsInteger() const override { return StrToIntDef(Values.at(Cur()), 0); }
  void SetAsInteger(Integer Value) override {
    Values.at(Cur()) = IntToStr(Value);
    ++Writes;
  }
  size_t Cur() const { return FLink ? static_cast<size_t>(FLink->Active) : 0; }

  bool CanModify = true;
  int Writes = 0;

 private:
  TFieldType FType;
  FakeDataSet* FDataSet;
  FakeLink* FLink;

 public:
  std::vector<String> Values;
};

// Cell (MasterRow, MasterCol) is bound to Master; with RecordBound every
// cell of a column with a field shows record Row of the dataset. One fake
// editor of kind EditorKind can be open on (EditorRow, EditorCol).
class TextGrid : public TKelGrid {
 public:
  TextGrid() {
    SetDelayFireEvent(false);
    SetOnChange([this](TObject*, Integer Row, Integer Col) { Changes.push_back({Row, Col}); });
    SetOnUpdateData([this](TObject*, Integer Row, Integer Col) { Updates.push_back({Row, Col}); });
  }
  TField* MasterDBField(Integer Row, Integer Col) const override {
    return Row == MasterRow && Col == MasterCol ? Master : nullptr;
  }
  Integer GetDBNo(Integer Row, Integer Col) const override {
    return RecordBound && !ErrorRowCol(Row, Col) && Columns(Col)->GetField() != nullptr ? Row : -1;
  }
  Boolean IsBodyDBCell(Integer Row, Integer Col) const override { return GetDBNo(Row, Col) != -1; }
  Boolean EditorOnCell(TEditControlType Kind, Integer Row, Integer Col, Boolean MustBeVisible) const override {
    return GetEditorMode() && Kind == EditorKind && Row == EditorRow && Col == EditorCol &&
           (!MustBeVisible || EditorVisible);
  }
  String GetEditorText(TEditControlType) const override { return EditorText; }
  void SetEditorText(TEditControlType, const String& Text) override { EditorText = Text; }

  // Binds the one cell (Row, Col) to Field.
  void BindCell(Integer Row, Integer Col, TField* Field) {
    Master = Field;
    MasterRow = Row;
    MasterCol = Col;
  }
  // Binds column Col to Field, one record a row, through Link.
  void BindColumnToRecords(Integer Col, TField* Field, TDataLink* Link) {
    GridAccess::DataLink(*this) = Link;
    GridAccess::SetField(Columns(Col), Field);
    RecordBound = true;
  }

  TField* Master = nullptr;
  Integer MasterRow = -1, MasterCol = -1;
  bool RecordBound = false;
  TEditControlType EditorKind = ectEdit;
  Integer EditorRow = -1, EditorCol = -1;
  bool EditorVisible = true;
  String EditorText;
  std::vector<TRowCol> Changes, Updates;
};

}  // namespace kelbox::test
