// The value type of a cell with the rewrite of its text that a change of
// type performs, and the typed accessors of the text.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/NumericText.h"
#include "grid/cellmodel/TypedText.h"
#include "grid/core/KelGrid.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// The type is recorded even when the text is left alone: empty text, a formula, and any text while
// the grid is assigning stay as they are.
void TCellInfo::SetValueType(TValueType Value) {
  if (static_cast<int>(Value) >= ValueTypeCount) return;  // no such type
  if (GetValueType() == Value) return;
  CheckNil();
  FData()->SetPacked(pf::ValueType, Value);
  const String text = FText.Get();
  if (text.empty() || FOwner->FPhase.Assigning() || IsFormulaText(text)) return;

  // Stored directly, not through SetText, so this rewrite fires no change events and writes
  // nothing to a bound field.
  FText = ValueTypeText(Value, text);
  DrawSelf();
}

// Words are tried before numbers: "true" and "2" give true, while "abc" falls back to 0 and gives
// false.
Boolean TCellInfo::GetAsBoolean() const {
  const String text = GetText();
  if (SameText(text, u"True")) return true;
  if (SameText(text, u"False")) return false;
  return StrToIntDef(text, 0) != 0;
}

void TCellInfo::SetAsBoolean(Boolean Value) { SetText(Value ? u"1" : u"0"); }

Currency TCellInfo::GetAsCurrency() const { return AnsiStrToCurrDef(StringToAnsi(GetText()), Currency()); }

void TCellInfo::SetAsCurrency(Currency Value) {
  SetText(CurrToStr(Value));
  // Must come after SetText, which clears the number flag whenever it changes the text.
  SetNumber(true);
}

// Passes no fallback value, unlike the numeric getters.
TDateTime TCellInfo::GetAsDateTime() const { return StrToDateTime(GetText()); }

void TCellInfo::SetAsDateTime(TDateTime Value) { SetText(DateTimeToStr(Value)); }

double TCellInfo::GetAsFloat() const { return StrToFloatDef(GetText(), 0); }

void TCellInfo::SetAsFloat(double Value) {
  SetText(FloatToStr(Value));
  SetNumber(true);
}

Integer TCellInfo::GetAsInteger() const { return StrToIntDef(GetText(), 0); }

void TCellInfo::SetAsInteger(Integer Value) {
  SetText(IntToStr(Value));
  SetNumber(true);
}

}  // namespace kelbox
