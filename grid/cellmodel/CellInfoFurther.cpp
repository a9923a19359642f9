// The smaller attributes of a cell: brush, number display, printing,
// currency lines, editor letter case, rotated and vertical text, the
// drop-down list, the field binding of a single cell and the barcode drawn
// from its text. Each compares with what the cell shows now and only on a
// change creates the record and stores.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/NumberFormatCode.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {
enum TEffect : uint8_t { eNone = 0, eRepaint = 1, eHideFill = 2, eHideEditorFirst = 4, eRowHeight = 8 };
constexpr uint8_t eShown = eRepaint | eHideFill;
}  // namespace

#define KELBOX_FURTHER_SETTER(Type, Setter, Getter, Store, Effects) \
  void TCellInfo::Setter(Type Value) {                              \
    if (Getter() == Value) return;                                  \
    if ((Effects) & eHideEditorFirst) HideEditor();                 \
    CheckNil();                                                     \
    TCellRec* r = FData();                                          \
    Store;                                                          \
    if ((Effects) & eRowHeight) ClearRowCaled();                    \
    if ((Effects) & eRepaint) DrawSelf();                           \
    if ((Effects) & eHideFill) HideFillOptions();                   \
  }

KELBOX_FURTHER_SETTER(Boolean, SetTrimZero, GetTrimZero, r->SetPacked(pf::TrimZero, Value), eShown)
KELBOX_FURTHER_SETTER(Boolean, SetShrinkToFit, GetShrinkToFit, r->SetPacked(pf::ShrinkToFit, Value), eShown)
KELBOX_FURTHER_SETTER(Boolean, SetPrintable, GetPrintable, r->SetPacked(pf::Printable, Value), eNone)
KELBOX_FURTHER_SETTER(Boolean, SetPrintCurrencyLine, GetPrintCurrencyLine, r->SetPacked(pf::PrintCurrencyLine, Value), eNone)
KELBOX_FURTHER_SETTER(Boolean, SetShowCurrencyLine, GetShowCurrencyLine, r->SetPacked(pf::ShowCurrencyLine, Value), eShown)
KELBOX_FURTHER_SETTER(Integer, SetFontAngle, GetFontAngle, r->FFontAngle = Value, eRowHeight | eShown)
KELBOX_FURTHER_SETTER(Integer, SetVerticalTextSpace, GetVerticalTextSpace, r->FVerticalTextSpace = Value, eShown)
KELBOX_FURTHER_SETTER(Integer, SetDropDownCount, GetDropDownCount, r->FDropDownCount = Value, eNone)
KELBOX_FURTHER_SETTER(const String&, SetFieldName, GetFieldName, r->SetString(rsFieldName, Value), eShown)
KELBOX_FURTHER_SETTER(const String&, SetNumberFormat, GetNumberFormat,
                      r->SetString(rsNumberFormat, Value.substr(0, MaxNumberFormatCodeLength)), eShown)
KELBOX_FURTHER_SETTER(Integer, SetBarCode_Modul, GetBarCode_Modul, r->FBarCode_Modul = Value, eShown)
KELBOX_FURTHER_SETTER(double, SetBarCode_Ratio, GetBarCode_Ratio, r->FBarCode_Ratio = Value, eShown)
KELBOX_FURTHER_SETTER(Boolean, SetBarCode_Checksum, GetBarCode_Checksum, r->FBarCode_Checksum = Value ? 1 : 0, eShown)
KELBOX_FURTHER_SETTER(double, SetBarCode_Angle, GetBarCode_Angle, r->FBarCode_Angle = Value, eShown)
KELBOX_FURTHER_SETTER(TColor, SetBarCode_Color, GetBarCode_Color, r->FBarCode_Color = Value, eShown)
KELBOX_FURTHER_SETTER(TColor, SetBarCode_ColorBar, GetBarCode_ColorBar, r->FBarCode_ColorBar = Value, eShown)
KELBOX_FURTHER_SETTER(Boolean, SetBarCode_ShowText, GetBarCode_ShowText, r->FBarCode_ShowText = Value ? 1 : 0, eShown)

#undef KELBOX_FURTHER_SETTER

// The enumerated attributes refuse ordinals their type does not have, which
// would otherwise spill into the neighbouring packed field or be read back
// as no value of the type.

void TCellInfo::SetBrushStyle(TBrushStyle Value) {
  if (Value > bsDiagCross || GetBrushStyle() == Value) return;
  CheckNil();
  FData()->SetPacked(pf::BrushStyle, Value);
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetCharCase(TEditCharCase Value) {
  if (Value > ecLowerCase || GetCharCase() == Value) return;
  HideEditor();
  CheckNil();
  FData()->SetPacked(pf::CharCase, Value);
}

void TCellInfo::SetBarCode_Typ(TKelBarcodeType Value) {
  if (Value > bcCodeEAN128C || GetBarCode_Typ() == Value) return;
  CheckNil();
  FData()->FBarCode_Typ = Value;
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetBarCode_CheckSumMethod(TKelCheckSumMethod Value) {
  if (Value > csmModulo10 || GetBarCode_CheckSumMethod() == Value) return;
  CheckNil();
  FData()->FBarCode_CheckSumMethod = Value;
  DrawSelf();
  HideFillOptions();
}

}  // namespace kelbox
