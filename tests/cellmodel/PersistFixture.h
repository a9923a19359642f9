// Helpers of the cell and column record tests: byte buffers, a fully
// formatted cell, fresh cell objects and the stream-version switch.
#pragma once

#include <stdexcept>
#include <gtest/gtest.h>

#include <vector>

#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/TextBlocks.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox::test {

using Bytes = std::vector<uint8_t>;

inline Bytes Contents(TMemoryStream& m) { return Bytes(m.Memory(), m.Memory() + m.GetSize()); }

inline void Fill(TMemoryStream& m, const Bytes& b) {
  m.Clear();
  if (!b.empty()) m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  m.SetPosition(0);
}

inline Bytes Record(TCellInfo* Cell) {
  TMemoryStream m;
  Cell->SaveToStream(&m);
  return Contents(m);
}

inline void PutI32(Bytes& b, size_t At, int32_t V) {
  if (At > b.size() || b.size() - At < 4) throw std::out_of_range("PutI32 past the record");
  for (int i = 0; i < 4; ++i) b[At + i] = static_cast<uint8_t>(static_cast<uint32_t>(V) >> (8 * i));
}

// Replaces the cell object at (Row, Col) by a new one without a record.
inline TCellInfo* FreshCell(TCustomKelGrid& g, Integer Row, Integer Col) {
  const Integer index = Row * g.GetCols() + Col;
  delete g.GetCellList()->Get(index);
  g.GetCellList()->Put(index, nullptr);
  return CellAt(g, Row, Col);
}

// Reads texts as the given grid-stream version while it lives.
class StreamVersion {
 public:
  explicit StreamVersion(Integer V) : FOld(GridStreamVersion) { GridStreamVersion = V; }
  ~StreamVersion() { GridStreamVersion = FOld; }

 private:
  Integer FOld;
};

// Gives the cell a value in nearly every stored field. Text and the side
// texts exclude each other (a side text empties the text), so only Text is
// set here.
inline void FormatCell(TCellInfo* c) {
  c->SetText(u"12.50");
  c->SetName(u"Total");
  c->SetTag(u"tag");
  c->SetMask(u"999");
  c->GetItems()->SetText(u"one\r\ntwo\r\n");
  TBitmap bmp;
  bmp.SetSize(4, 3);
  c->GetGraphic()->SetGraphic(&bmp);
  TFont* f = c->GetFont();
  f->SetName(u"DejaVu Sans");
  f->SetSize(13);
  f->SetColor(0x0000FF);
  TFontStyles st;
  st.Include(fsBold);
  st.Include(fsStrikeOut);
  f->SetStyle(st);
  c->SetReadOnly(true);
  c->SetAlignment(taRightJustify);
  c->SetVerAlignment(vtaBottom);
  c->SetBackColor(0x00C0FFEE);
  c->SetFixCell(true);
  c->SetWordWrap(true);
  c->SetAutoHeight(true);
  c->SetCellType(ctCombo);
  c->SetGraphicHorAlignment(taLeftJustify);
  c->SetBiasColor(0x123456);
  c->SetChecked(true);
  c->SetTopLine(false);
  c->SetRightLine(false);
  c->SetValueType(vtFloat);
  c->SetDigits(3);
  c->SetThousandSeparators(false);
  c->SetPasswordChar('*');
  c->SetMaxLength(20);
  c->SetDirectInput(false);
  c->SetLeftFrame(true);
  c->SetBottomFrame(true);
  c->SetTileGraphic(true);
  c->SetStretch(true);
  c->SetVerticalText(true);
  c->SetLeftFrameWidth(2);
  c->SetBottomFrameWidth(3);
  c->SetLeftFrameColor(0x0000FF);
  c->SetTopFrameColor(0x00FF00);
  c->SetRightFrameStyle(psDot);
  c->SetBiasDirection(bdUp);
  c->SetBiasWidth(2);
  c->SetBiasStyle(psDash);
  c->SetTransparentColor(0x010203);
  c->SetTransparent(true);
  c->SetComboItemHeight(17);
  c->SetGraphicVerAlignment(vtaTop);
  c->SetGraphicLMargin(5);
  c->SetTextBMargin(7);
  c->SetImageIndex(3);
  c->SetCursor(-3);
  c->SetHint(u"a hint");
  c->SetItemIndex(1);
  c->SetIncrement(0.25);
  TMemoryStream* rich = c->EnsureRichStream();
  rich->WriteBuffer("{\\rtf1 x}", 9);
  c->CheckNil();
  GridAccess::Record(c)->SetFormulaValue(Variant(42.5));
  c->SetBrushStyle(bsCross);
  c->SetValueChecked(u"Y");
  c->SetValueUnChecked(u"N");
  c->SetTrimZero(true);
  c->SetFontAngle(90);
  c->SetShrinkToFit(true);
  c->SetPrintable(false);
  c->SetPrintCurrencyLine(false);
  c->SetVerticalTextSpace(5);
  c->SetTabNextRow(2);
  c->SetTabNextCol(3);
  c->SetShowCurrencyLine(false);
  c->SetDropDownCount(9);
  c->SetCharCase(ecUpperCase);
  c->SetBarCode_Modul(2);
  c->SetBarCode_Ratio(2.5);
  c->SetBarCode_Typ(bcCode128B);
  c->SetBarCode_Checksum(true);
  c->SetBarCode_CheckSumMethod(csmNone);
  c->SetBarCode_Angle(90.0);
  c->SetBarCode_Color(0x0000FF);
  c->SetBarCode_ColorBar(0x00FF00);
  c->SetBarCode_ShowText(false);
}

}  // namespace kelbox::test
