// Small helpers shared by the cell, column and grid tests.
#pragma once

#include <gtest/gtest.h>

#include "grid/core/KelGrid.h"
#include "tests/common/KelGridTestAccess.h"

namespace kelbox::test {

// A dataset field of a fixed type.
class FakeField : public TField {
 public:
  explicit FakeField(TFieldType Type, String Mask = {}) : FType(Type), FMask(std::move(Mask)) {}
  TFieldType GetDataType() const override { return FType; }
  String GetEditMask() const override { return FMask; }

 private:
  TFieldType FType;
  String FMask;
};

// A grid whose body cells count as bound to the columns' fields and whose
// message boxes are recorded instead of shown.
class BoundGrid : public TKelGrid {
 public:
  Boolean IsBodyDBCell(Integer Row, Integer Col) const override { return Bound && !ErrorRowCol(Row, Col); }
  Integer MessageBox(const String& Text, const String& Caption, Integer Flags) override {
    Messages.push_back(Text);
    LastCaption = Caption;
    LastFlags = Flags;
    return 1;
  }
  bool Bound = false;
  std::vector<String> Messages;
  String LastCaption;
  Integer LastFlags = 0;
};

// The cell object at (Row, Col), created when the slot is empty.
inline TCellInfo* CellAt(TCustomKelGrid& g, Integer Row, Integer Col) {
  const Integer index = Row * g.GetCols() + Col;
  TCellInfo* cell = g.GetCellList()->Get(index);
  if (cell == nullptr) {
    cell = new TCellInfo(&g, Row, Col);
    g.GetCellList()->Put(index, cell);
  }
  return cell;
}

}  // namespace kelbox::test
