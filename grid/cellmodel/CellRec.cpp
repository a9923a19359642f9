#include "grid/cellmodel/CellRec.h"

namespace kelbox {

namespace {
const String kEmpty;
const Variant kZero{0};

bool IsIntegerZero(const Variant& v) { return v.Type() == varInteger && v.AsInteger() == 0; }
}  // namespace

bool TCellRecStrings::Empty() const {
  for (const String& s : Text)
    if (!s.empty()) return false;
  return true;
}

void TCellRec::Zero() {
  TCellRec fresh;
  fresh.FStrings.reset();
  FStrings.reset();
  *this = std::move(fresh);
}

void TCellRec::CopyFrom(const TCellRec& Source) {
  if (this == &Source) return;
  auto strings = Source.FStrings ? std::make_unique<TCellRecStrings>(*Source.FStrings) : nullptr;
  auto value = Source.FFormulaValue ? std::make_unique<Variant>(*Source.FFormulaValue) : nullptr;
  static_cast<TCellRecFields&>(*this) = Source;
  FStrings = std::move(strings);
  FFormulaValue = std::move(value);
}

const String& TCellRec::GetString(TCellRecString S) const {
  return FStrings ? FStrings->Text[S] : kEmpty;
}

void TCellRec::SetString(TCellRecString S, const String& Value) {
  if (!FStrings) {
    if (Value.empty()) return;
    FStrings = std::make_unique<TCellRecStrings>();
  }
  FStrings->Text[S] = Value;
  if (FStrings->Empty()) FStrings.reset();
}

const Variant& TCellRec::GetFormulaValue() const { return FFormulaValue ? *FFormulaValue : kZero; }

void TCellRec::SetFormulaValue(const Variant& Value) {
  if (IsIntegerZero(Value)) FFormulaValue.reset();
  else if (FFormulaValue) *FFormulaValue = Value;
  else FFormulaValue = std::make_unique<Variant>(Value);
}

}  // namespace kelbox
