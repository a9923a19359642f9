// Copying one cell into another: the public Assign and the grid's own
// InternalAssign used when rows and columns are inserted with the format of
// their neighbours, and the test of whether a cell without a record still
// carries a format worth one. Most attributes are stored straight into the
// target's record, so the copy repaints once instead of once per attribute.
#include <exception>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"

namespace kelbox {

namespace {

// Holds the grid's repaint back for a copy and repaints the target once on
// every way out.
class TCopyScope {
 public:
  explicit TCopyScope(TCellInfo& Cell) : FCell(Cell) { FCell.GetOwner()->IncUpdateCount(); }
  ~TCopyScope() noexcept(false) {
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        Finish();
      } catch (...) {
      }
    } else {
      Finish();
    }
  }

 private:
  void Finish() {
    FCell.GetOwner()->DecUpdateCount();
    FCell.DrawSelf();
  }
  TCellInfo& FCell;
  int FUncaught = std::uncaught_exceptions();
};

// Only a source with a rich-text stream is copied; a target without one
// gets one only for non-empty content.
void CopyRich(TCellInfo& Dest, const TCellInfo& Source) {
  TMemoryStream* from = Source.GetRichStream();
  if (from == nullptr) return;
  if (Dest.GetRichStream() == nullptr && from->GetSize() > 0) Dest.EnsureRichStream();
  TMemoryStream* to = Dest.GetRichStream();
  if (to == nullptr) return;
  to->SetSize(0);
  to->SetPosition(0);
  if (from->GetSize() > 0) to->WriteBuffer(from->Memory(), from->GetSize());
  to->SetPosition(0);
}

void CopyFontItemsPicture(TCellInfo& Dest, const TCellInfo& Source) {
  if (TFont* font = Source.FontIfAny())
    Dest.GetFont()->Assign(*font);
  else if (TFont* own = Dest.FontIfAny())
    own->Assign(*Dest.GetOwner()->GetFont());

  if (TKelStrings* items = Source.ItemsIfAny())
    Dest.GetItems()->Assign(items);
  else if (TKelStrings* own = Dest.ItemsIfAny())
    own->Clear();

  if (TPicture* pic = Source.GraphicIfAny())
    Dest.SetGraphic(pic);
  else if (TPicture* own = Dest.GraphicIfAny())
    own->Assign(nullptr);
}

// Text, rich text, font, items and picture through their setters; no
// record is needed for them.
void LightCopy(TCellInfo& Dest, const TCellInfo& Source) {
  Dest.SetText(Source.GetText());
  CopyRich(Dest, Source);
  CopyFontItemsPicture(Dest, Source);
}

// Everything but the name, the merge origin and the repaint marks.
// WithSpans: the public copy; else the insertion copy.
void FullCopy(TCellInfo& Dest, const TCellInfo& Source, bool WithSpans) {
  Dest.CheckNil();
  TCopyScope scope(Dest);
  TCellRec* d = Dest.FData();
  const TCellInfo& s = Source;

  d->SetFlag(cfReadOnly, s.GetReadOnly());
  d->SetFlag(cfFixCell, s.GetFixCell());
  d->SetFlag(cfWordWrap, s.GetWordWrap());
  d->SetFlag(cfAutoHeight, s.GetAutoHeight());
  d->SetFlag(cfParentFont, s.GetSetParentFont());
  d->SetFlag(cfChecked, s.GetChecked());
  d->SetFlag(cfThousandSeparators, s.GetThousandSeparators());
  d->SetFlag(cfDirectInput, s.GetDirectInput());
  d->SetFlag(cfTileGraphic, s.GetTileGraphic());
  d->SetFlag(cfStretchFine, s.GetStretchFine());
  d->SetFlag(cfStretch, s.GetStretch());
  d->SetFlag(cfVerticalText, s.GetVerticalText());
  d->SetFlag(cfTransparent, s.GetTransparent());

  d->SetByte(cbPasswordChar, static_cast<uint8_t>(s.GetPasswordChar()));
  d->SetPacked(pf::Alignment, s.GetAlignment());
  d->SetPacked(pf::CellType, s.GetCellType());
  d->SetPacked(pf::GraphicHorAlignment, s.GetGraphicHorAlignment());
  d->SetPacked(pf::GraphicVerAlignment, s.GetGraphicVerAlignment());
  TCellRec::SetLow(d->gmData1, s.GetGraphicLMargin());
  TCellRec::SetHigh(d->gmData1, s.GetGraphicTMargin());
  TCellRec::SetLow(d->gmData2, s.GetGraphicRMargin());
  TCellRec::SetHigh(d->gmData2, s.GetGraphicBMargin());
  TCellRec::SetLow(d->tmData1, s.GetTextLMargin());
  TCellRec::SetHigh(d->tmData1, s.GetTextTMargin());
  TCellRec::SetLow(d->tmData2, s.GetTextRMargin());
  TCellRec::SetHigh(d->tmData2, s.GetTextBMargin());
  d->SetPacked(pf::ValueType, s.GetValueType());
  d->SetPacked(pf::BiasDirection, s.GetBiasDirection());
  d->SetPacked(pf::BiasStyle, s.GetBiasStyle());
  d->SetPacked(pf::VerAlignment, s.GetVerAlignment());
  d->FBackColor = s.GetBackColor();
  d->FBiasColor = s.GetBiasColor();
  d->FTransparentColor = s.GetTransparentColor();
  d->SetByte(cbDigits, static_cast<uint8_t>(s.GetDigits()));
  d->FMaxLength = static_cast<uint32_t>(s.GetMaxLength());
  d->SetByte(cbBiasWidth, static_cast<uint8_t>(s.GetBiasWidth()));

  if (WithSpans) {
    Dest.SetRows(s.GetRows());
    Dest.SetCols(s.GetCols());
  }
  Dest.SetText(s.GetText());
  CopyRich(Dest, s);

  d->SetString(rsLeftText, s.GetLeftText());
  d->SetString(rsRightText, s.GetRightText());
  d->SetString(rsMask, s.GetMask());
  d->SetString(rsTag, s.GetTag());
  d->FComboItemHeight = static_cast<uint16_t>(s.GetComboItemHeight());
  d->FImageIndex = s.GetImageIndex();
  d->SetFlag(cfCtl3D, s.GetCtl3D());
  d->FCursor = s.GetCursor();
  d->SetString(rsHint, s.GetHint());
  d->FItemIndex = s.GetItemIndex();
  d->FIncrement = s.GetIncrement();
  if (const TCellRec* r = s.FData())
    d->SetFormulaValue(r->GetFormulaValue());
  else
    d->SetFormulaValue(Variant(0));
  d->SetPacked(pf::BrushStyle, s.GetBrushStyle());
  d->SetString(rsValueChecked, s.GetValueChecked());
  d->SetString(rsValueUnChecked, s.GetValueUnChecked());
  d->SetPacked(pf::TrimZero, s.GetTrimZero());
  d->FFontAngle = s.GetFontAngle();

  if (WithSpans) Dest.SetNumber(s.GetIsNumber());
  d->SetPacked(pf::ShrinkToFit, s.GetShrinkToFit());
  d->SetPacked(pf::Printable, s.GetPrintable());
  d->SetPacked(pf::PrintCurrencyLine, s.GetPrintCurrencyLine());
  d->FVerticalTextSpace = s.GetVerticalTextSpace();
  d->FTabNextRow = s.GetTabNextRow();
  d->FTabNextCol = s.GetTabNextCol();
  d->SetPacked(pf::ShowCurrencyLine, s.GetShowCurrencyLine());
  d->FDropDownCount = s.GetDropDownCount();
  d->SetPacked(pf::CharCase, s.GetCharCase());
  if (!WithSpans) Dest.SetNumber(s.GetIsNumber());

  Dest.SetFieldName(s.GetFieldName());
  CopyFontItemsPicture(Dest, s);

  // The public copy takes the lines as painted, the insertion copy the
  // cell's own flags.
  Dest.SetBottomLine(WithSpans ? s.GetBottomLine() : s.InternalBottomLine());
  Dest.SetLeftLine(s.GetLeftLine());
  Dest.SetTopLine(WithSpans ? s.GetTopLine() : s.InternalTopLine());
  Dest.SetRightLine(s.GetRightLine());
  Dest.SetTopFrame(s.GetTopFrame());
  Dest.SetBottomFrame(s.GetBottomFrame());
  Dest.SetRightFrame(s.GetRightFrame());
  Dest.SetLeftFrame(s.GetLeftFrame());
  Dest.SetTopFrameStyle(s.GetTopFrameStyle());
  Dest.SetLeftFrameStyle(s.GetLeftFrameStyle());
  Dest.SetRightFrameStyle(s.GetRightFrameStyle());
  Dest.SetBottomFrameStyle(s.GetBottomFrameStyle());
  Dest.SetRightFrameColor(s.GetRightFrameColor());
  Dest.SetLeftFrameColor(s.GetLeftFrameColor());
  Dest.SetTopFrameColor(s.GetTopFrameColor());
  Dest.SetBottomFrameColor(s.GetBottomFrameColor());
  Dest.SetLeftFrameWidth(s.GetLeftFrameWidth());
  Dest.SetBottomFrameWidth(s.GetBottomFrameWidth());
  Dest.SetRightFrameWidth(s.GetRightFrameWidth());
  Dest.SetTopFrameWidth(s.GetTopFrameWidth());
  Dest.SetBarCode_Modul(s.GetBarCode_Modul());
  Dest.SetBarCode_Ratio(s.GetBarCode_Ratio());
  Dest.SetBarCode_Typ(s.GetBarCode_Typ());
  Dest.SetBarCode_Checksum(s.GetBarCode_Checksum());
  Dest.SetBarCode_CheckSumMethod(s.GetBarCode_CheckSumMethod());
  Dest.SetBarCode_Angle(s.GetBarCode_Angle());
  Dest.SetBarCode_Color(s.GetBarCode_Color());
  Dest.SetBarCode_ColorBar(s.GetBarCode_ColorBar());
  Dest.SetBarCode_ShowText(s.GetBarCode_ShowText());

  if (!WithSpans) {
    TCustomKelGrid* g = Dest.GetOwner();
    const Integer row = Dest.GetRow();
    g->ClearRowCaled(row);
  }
}

}  // namespace

void TCellInfo::Assign(const TCellInfo* Source) {
  // Copying a cell onto itself would empty its rich text before copying it.
  if (Source == nullptr || Source == this) return;
  if (!FOwner->FCustomCopying) FOwner->HideCustomCopyPanel();
  if (Source->FData() != nullptr || FData() != nullptr || notDefaultCell(Source))
    FullCopy(*this, *Source, true);
  else
    LightCopy(*this, *Source);
}

void TCellInfo::InternalAssign(const TCellInfo* Source) {
  if (Source == nullptr || Source == this) return;
  if (Source->FData() != nullptr) {
    FullCopy(*this, *Source, false);
    return;
  }
  if (FData() == nullptr) {
    LightCopy(*this, *Source);
    return;
  }
  TCopyScope scope(*this);
  // Back to the column's format. What belongs to this position stays: the
  // spans the caller has just set, the merge origin, whether the cell is
  // drawn, and its name (which the name table still holds for it).
  TCellRec* r = FData();
  const uint32_t rows = r->FRows, cols = r->FCols;
  const int32_t mergeRow = r->FMergeRow, mergeCol = r->FMergeCol;
  const bool needDraw = r->GetFlag(cfNeedDraw);
  const String name = r->GetString(rsName);
  SetDefault();
  r->FRows = rows;
  r->FCols = cols;
  r->FMergeRow = mergeRow;
  r->FMergeCol = mergeCol;
  r->SetFlag(cfNeedDraw, needDraw);
  r->SetString(rsName, name);
  if (TCellSide* side = Side()) side->Object = nullptr;
  LightCopy(*this, *Source);
}

Boolean TCellInfo::notDefaultCell(const TCellInfo* Source) const {
  if (Source == nullptr) return false;
  const TCellInfo& s = *Source;
  return s.GetReadOnly() || s.GetAlignment() != taLeftJustify || s.GetBackColor() != FOwner->GetColor() ||
         s.GetRows() != 1 || s.GetCols() != 1 || s.GetFixCell() || !s.GetLeftText().empty() ||
         !s.GetRightText().empty() || s.GetWordWrap() || !s.GetName().empty() || !s.GetMask().empty() ||
         s.GetAutoHeight() || s.GetCellType() != ctEdit || s.GetBiasColor() != 0 || s.GetChecked() ||
         !s.GetBottomLine() || !s.GetTopLine() || !s.GetLeftLine() || !s.GetRightLine() ||
         s.GetValueType() != vtString || s.GetDigits() != 2 || !s.GetThousandSeparators() ||
         s.GetPasswordChar() != 0 || s.GetMaxLength() != 0 || !s.GetDirectInput() || s.GetLeftFrame() ||
         s.GetTopFrame() || s.GetRightFrame() || s.GetBottomFrame() || s.GetTileGraphic() || s.GetStretch() ||
         s.GetStretchFine() || !s.GetTag().empty() || s.GetVerticalText() ||
         // the right column of the blank cell
         s.GetLeftFrameWidth() != 1 || s.GetTopFrameWidth() != 1 || s.GetRightFrameWidth() != 1 ||
         s.GetBottomFrameWidth() != 1 || s.GetLeftFrameColor() != 0 || s.GetTopFrameColor() != 0 ||
         s.GetRightFrameColor() != 0 || s.GetBottomFrameColor() != 0 || s.GetLeftFrameStyle() != psSolid ||
         s.GetTopFrameStyle() != psSolid || s.GetRightFrameStyle() != psSolid ||
         s.GetBottomFrameStyle() != psSolid || s.GetBiasDirection() != bdDown || s.GetBiasWidth() != 1 ||
         s.GetBiasStyle() != psSolid || s.GetVerAlignment() != vtaCenter || s.GetTransparentColor() != 0 ||
         s.GetTransparent() || s.GetComboItemHeight() != 13 || s.GetGraphicHorAlignment() != taCenter ||
         s.GetGraphicVerAlignment() != vtaCenter || s.GetTextLMargin() != 3 || s.GetTextTMargin() != 2 ||
         s.GetTextRMargin() != 4 || s.GetTextBMargin() != 2 || s.GetGraphicLMargin() != 4 ||
         s.GetGraphicTMargin() != 4 || s.GetGraphicRMargin() != 4 || s.GetGraphicBMargin() != 4 ||
         s.GetImageIndex() != -1 || s.GetCtl3D() || s.GetCursor() != crDefault || !s.GetHint().empty() ||
         s.GetItemIndex() != -1 || s.GetIncrement() != 1.0 || s.GetBrushStyle() != bsSolid ||
         !s.GetValueChecked().empty() || !s.GetValueUnChecked().empty() || s.GetBarCode_Modul() != 1 ||
         s.GetBarCode_Ratio() != 2.0 || s.GetBarCode_Typ() != bcCodeEAN13 || s.GetBarCode_Checksum() ||
         s.GetBarCode_CheckSumMethod() != csmModulo10 || s.GetBarCode_Angle() != 0.0 ||
         s.GetBarCode_Color() != 0x00FFFFFF || s.GetBarCode_ColorBar() != 0 || !s.GetBarCode_ShowText();
}

}  // namespace kelbox
