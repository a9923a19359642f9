/*
 * Copies, compares and reference-counts cell records. Strings and the formula value sit in
 * separate blocks that exist only while they hold something; the setters create and free those
 * blocks, and the getters answer from constants when a block is absent. SameCellRec relies on
 * this, since it compares the presence of the blocks before their content. A shared record starts
 * as a deep copy and lives until its last holder releases it.
 */
#include "grid/cellmodel/CellRec.h"

#include <cmath>
#include <cstring>

namespace kelbox {

namespace {
// GetString and GetFormulaValue return references, so they need objects that outlive the call when
// a record has no block.
const String kEmpty;
const Variant kZero{0};

// Only a varInteger zero counts. A floating-point 0.0 has another type and is stored as a value of
// its own.
bool IsIntegerZero(const Variant& v) { return v.Type() == varInteger && v.AsInteger() == 0; }
}  // namespace

bool TCellRecStrings::Empty() const {
  for (const String& s : Text)
    if (!s.empty()) return false;
  return true;
}

void TCellRec::Zero() {
  // Moving a fresh record over this one also frees the old formula value.
  TCellRec fresh;
  fresh.FStrings.reset();
  FStrings.reset();
  *this = std::move(fresh);
}

void TCellRec::CopyFrom(const TCellRec& Source) {
  if (this == &Source) return;
  // Both copies are made before any field changes, so a failed allocation leaves this record as it
  // was.
  auto strings = Source.FStrings ? std::make_unique<TCellRecStrings>(*Source.FStrings) : nullptr;
  auto value = Source.FFormulaValue ? std::make_unique<Variant>(*Source.FFormulaValue) : nullptr;
  // The cast limits the assignment to the plain fields; the unique_ptr members cannot be copied
  // this way.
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
  // Clearing the last text frees the block, so a reference taken earlier from GetString may no
  // longer be valid after this call.
  if (FStrings->Empty()) FStrings.reset();
}

const Variant& TCellRec::GetFormulaValue() const { return FFormulaValue ? *FFormulaValue : kZero; }

void TCellRec::SetFormulaValue(const Variant& Value) {
  if (IsIntegerZero(Value)) FFormulaValue.reset();
  else if (FFormulaValue) *FFormulaValue = Value;
  else FFormulaValue = std::make_unique<Variant>(Value);
}

TSharedCellRec* TSharedCellRec::Make(const TCellRec& Source) {
  auto* shared = new TSharedCellRec;
  shared->Rec.CopyFrom(Source);
  return shared;
}

void TSharedCellRec::Release() {
  // Each Release needs an earlier Hold: from a count of 0 the unsigned value would wrap round and
  // the record would not be freed.
  if (--Holders == 0) delete this;
}

// A field added to the record is compared below too.
static_assert(sizeof(TCellRecFields) == 160, "SameFields compares every field of the record");

namespace {
// The plain fields compared one by one: the struct has padding, and a
// double compares by its bits (0.0 and -0.0 are different stored values).
bool SameFields(const TCellRecFields& a, const TCellRecFields& b) {
  // Comparing bits also makes a NaN equal to an identical NaN, which == would not.
  auto bits = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return a.BoolData1 == b.BoolData1 && a.typeData1 == b.typeData1 && a.typeData2 == b.typeData2 &&
         a.ByteData1 == b.ByteData1 && a.ByteData2 == b.ByteData2 && a.FCursor == b.FCursor &&
         a.FComboItemHeight == b.FComboItemHeight && a.FBackColor == b.FBackColor && a.FBiasColor == b.FBiasColor &&
         a.FRightFrameColor == b.FRightFrameColor && a.FLeftFrameColor == b.FLeftFrameColor &&
         a.FTopFrameColor == b.FTopFrameColor && a.FBottomFrameColor == b.FBottomFrameColor &&
         a.FTransparentColor == b.FTransparentColor && a.FMaxLength == b.FMaxLength && a.FRows == b.FRows &&
         a.FCols == b.FCols && a.FMergeCol == b.FMergeCol && a.FMergeRow == b.FMergeRow && a.tmData1 == b.tmData1 &&
         a.tmData2 == b.tmData2 && a.gmData1 == b.gmData1 && a.gmData2 == b.gmData2 && a.FItemIndex == b.FItemIndex &&
         a.FImageIndex == b.FImageIndex && bits(a.FIncrement, b.FIncrement) && a.FFontAngle == b.FFontAngle &&
         a.FVerticalTextSpace == b.FVerticalTextSpace && a.FTabNextRow == b.FTabNextRow &&
         a.FTabNextCol == b.FTabNextCol && a.FDropDownCount == b.FDropDownCount &&
         a.FBarCode_Modul == b.FBarCode_Modul && bits(a.FBarCode_Ratio, b.FBarCode_Ratio) &&
         bits(a.FBarCode_Angle, b.FBarCode_Angle) && a.FBarCode_Color == b.FBarCode_Color &&
         a.FBarCode_ColorBar == b.FBarCode_ColorBar && a.FBarCode_Typ == b.FBarCode_Typ &&
         a.FBarCode_Checksum == b.FBarCode_Checksum && a.FBarCode_CheckSumMethod == b.FBarCode_CheckSumMethod &&
         a.FBarCode_ShowText == b.FBarCode_ShowText;
}
}  // namespace

bool SameCellRec(const TCellRec& A, const TCellRec& B) {
  if (!SameFields(A, B)) return false;
  // A block on one side only means different texts, because SetString does not keep a block whose
  // strings are all empty.
  if (static_cast<bool>(A.FStrings) != static_cast<bool>(B.FStrings)) return false;
  if (A.FStrings && A.FStrings->Text != B.FStrings->Text) return false;
  // A formula value other than the integer 0 is not compared: such records
  // are not worth sharing.
  return !A.FFormulaValue && !B.FFormulaValue;
}

}  // namespace kelbox
