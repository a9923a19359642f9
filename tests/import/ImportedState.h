// What a cell and a sheet hold, written out so that two grids can be
// compared: an imported sheet and the same sheet after the grid file.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>

#include <sstream>
#include <string>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace kelbox::test {

// What a person and a formula see of a cell, and what a save keeps of it.
inline std::string CellState(TKelGrid& G, Integer Row, Integer Col) {
  TCellInfo* c = G.Cells(Row, Col);
  std::ostringstream o;
  o << "text=" << StringToUtf8(c->GetText()) << " shown=" << StringToUtf8(G.CellDisplayText(Row, Col))
    << " value=" << G.GetCellValue(c) << " code=" << StringToUtf8(c->GetNumberFormat())
    << " valueType=" << int(c->GetValueType()) << " digits=" << c->GetDigits()
    << " thousands=" << c->GetThousandSeparators() << " cellType=" << int(c->GetCellType())
    << " isNumber=" << c->GetIsNumber();
  // A formula's value; a cell whose formula gave way to its result keeps no
  // value a grid file stores (what the import's evaluation left there is
  // shown nowhere).
  if (IsFormulaText(c->GetText())) o << " formulaValue=" << StringToUtf8(VarToStr(c->GetFormulaValue()));
  o << " back=" << c->GetBackColor() << " align=" << int(c->GetAlignment()) << "/" << int(c->GetVerAlignment())
    << " wrap=" << c->GetWordWrap() << " span=" << c->GetRows() << "x" << c->GetCols()
    << " hint=" << StringToUtf8(c->GetHint());
  if (TFont* f = c->FontIfAny())
    o << " font=" << StringToUtf8(f->GetName()) << "/" << f->GetSize() << "/" << f->GetColor() << "/"
      << int(f->GetStyle().Bits());
  o << " frames=" << c->GetLeftFrame() << c->GetTopFrame() << c->GetRightFrame() << c->GetBottomFrame() << " "
    << c->GetLeftFrameWidth() << c->GetTopFrameWidth() << c->GetRightFrameWidth() << c->GetBottomFrameWidth() << " "
    << c->GetLeftFrameColor() << "," << c->GetTopFrameColor() << "," << c->GetRightFrameColor() << ","
    << c->GetBottomFrameColor() << " " << int(c->GetLeftFrameStyle()) << int(c->GetTopFrameStyle())
    << int(c->GetRightFrameStyle()) << int(c->GetBottomFrameStyle());
  // Whatever else the cell's record holds, as the grid stores it; not its
  // signature, which tells whether the cell keeps its attributes in a record
  // of its own or takes its column's (setting a merged block's edges gives
  // the cells beside it records that hold what they held).
  TMemoryStream record;
  c->SaveToStream(&record, false);
  o << " record="
    << QByteArray(reinterpret_cast<const char*>(record.Memory()), record.GetSize()).mid(4).toHex().toStdString();
  return o.str();
}

// The sheet's shape: sizes, hidden rows and columns, merged blocks.
inline std::string SheetState(TKelGrid& G) {
  std::ostringstream o;
  o << G.GetRows() << "x" << G.GetCols() << " fixed=" << G.GetFixRowCount() << "," << G.GetFixColCount();
  for (Integer r = 0; r < G.GetRows(); ++r) o << " r" << r << "=" << G.GetRowHeight(r) << G.GetRowVisible(r);
  for (Integer c = 0; c < G.GetCols(); ++c) o << " c" << c << "=" << G.GetColWidth(c) << G.GetColVisible(c);
  o << " merges=" << G.GetMergeCells()->GetCount();
  return o.str();
}

// Loaded holds what Imported holds, cell by cell.
inline void ExpectSameSheet(TKelGrid& Loaded, TKelGrid& Imported) {
  ASSERT_EQ(SheetState(Loaded), SheetState(Imported));
  for (Integer r = 0; r < Imported.GetRows(); ++r)
    for (Integer c = 0; c < Imported.GetCols(); ++c)
      EXPECT_EQ(CellState(Loaded, r, c), CellState(Imported, r, c)) << "row " << r << ", column " << c;
}

// The imported grid saved as a grid file and loaded back holds what it held.
inline void ExpectGridFileKeeps(TKelGrid& Imported) {
  TMemoryStream file;
  Imported.SaveToStream(&file);
  file.SetPosition(0);
  TKelGrid loaded;
  loaded.LoadFromStream(&file);
  SCOPED_TRACE("through the grid file");
  ExpectSameSheet(loaded, Imported);
}

}  // namespace kelbox::test
