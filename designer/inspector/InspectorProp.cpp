// A row's value: display text from a typed value and back, and the table
// of named colours.
#include <algorithm>

#include "designer/inspector/Inspector.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

const std::vector<TInspectorColor>& InspectorColors() {
  static const std::vector<TInspectorColor> table = {
      {u"clWhite", clWhite},
      {u"clBlack", clBlack},
      {u"clMaroon", clMaroon},
      {u"clGreen", clGreen},
      {u"clOlive", clOlive},
      {u"clNavy", clNavy},
      {u"clPurple", clPurple},
      {u"clTeal", clTeal},
      {u"clGray", clGray},
      {u"clSilver", clSilver},
      {u"clRed", clRed},
      {u"clLime", clLime},
      {u"clYellow", clYellow},
      {u"clBlue", clBlue},
      {u"clFuchsia", clFuchsia},
      {u"clAqua", clAqua},
      {u"clNone", clNone},
      {u"clScrollBar", clScrollBar},
      {u"clBackground", clBackground},
      {u"clActiveCaption", clActiveCaption},
      {u"clInactiveCaption", clInactiveCaption},
      {u"clMenu", clMenu},
      {u"clWindow", clWindow},
      {u"clWindowFrame", clWindowFrame},
      {u"clMenuText", clMenuText},
      {u"clWindowText", clWindowText},
      {u"clCaptionText", clCaptionText},
      {u"clActiveBorder", clActiveBorder},
      {u"clInactiveBorder", clInactiveBorder},
      {u"clAppWorkSpace", clAppWorkSpace},
      {u"clHighlight", clHighlight},
      {u"clHighlightText", clHighlightText},
      {u"clBtnFace", clBtnFace},
      {u"clBtnShadow", clBtnShadow},
      {u"clGrayText", clGrayText},
      {u"clBtnText", clBtnText},
      {u"clInactiveCaptionText", clInactiveCaptionText},
      {u"clBtnHighlight", clBtnHighlight},
      {u"cl3DDkShadow", cl3DDkShadow},
      {u"cl3DLight", cl3DLight},
      {u"clInfoText", clInfoText},
      {u"clInfoBk", clInfoBk},
  };
  return table;
}

String InspectorColorName(TColor Value) {
  for (const TInspectorColor& c : InspectorColors())
    if (c.Value == Value) return c.Name;
  return String();
}

TColor InspectorColorValue(const String& Text) {
  for (const TInspectorColor& c : InspectorColors())
    if (SameText(Text, c.Name)) return c.Value;
  return static_cast<TColor>(StrToInt(Text));
}

namespace {

// The choice equal to Text without regard to case, -1 when none.
Integer ChoiceIndex(const TStringList* Enum, const String& Text) {
  if (!Enum) return -1;
  for (Integer i = 0; i < Enum->Count(); ++i)
    if (SameText(Enum->GetStrings(i), Text)) return i;
  return -1;
}

}  // namespace

TProp::TProp(const Variant& PropValue, TDataTypes PropType, TStringList* PropEnum, TEnumValues PropEnumValues,
             TNotifyEvent PropEditor, const Variant& DefaultValue, TSetsState SetsState)
    : FDataType(PropType),
      FEditor(std::move(PropEditor)),
      FEnum(PropEnum),
      FEnumValues(std::move(PropEnumValues)),
      FState(SetsState) {
  SetValue(PropValue);
  SetDefaultVal(DefaultValue);
}

void TProp::SetDefaultVal(const Variant& Value) {
  FDefaultVal = FDataType.Contains(dtFloat) && Value.IsNumeric()
                    ? Variant(StrToFloat(FloatToStrF(Value.AsDouble(), ffFixed, 15, 2)))
                    : Value;
}

TProp::~TProp() = default;

void TProp::SetRange(int64_t Min, int64_t Max) {
  if (Min > Max) std::swap(Min, Max);
  FRange = std::make_pair(Min, Max);
}

void TProp::SetValue(const Variant& Value) {
  String text = VarToStr(Value);
  if (text.empty()) {
    FText.clear();
    return;
  }
  if (FDataType.Contains(dtFloat)) {
    const double d = Value.IsNumeric() ? Value.AsDouble() : StrToFloat(Trim(text));
    // Two decimals in fixed notation; up to 15 significant digits keep
    // large values out of exponent form.
    text = FloatToStrF(d, ffFixed, 15, 2);
  } else if (FDataType.Contains(dtBoolean)) {
    if (SameText(text, u"True")) text = u"True";
    else if (SameText(text, u"False")) text = u"False";
    else text = StrToInt(Trim(text)) != 0 ? u"True" : u"False";
  } else if (FDataType.Contains(dtColor)) {
    const Integer v = Value.IsNumeric() ? Value.AsInteger() : StrToInt(Trim(text));
    const String name = InspectorColorName(static_cast<TColor>(v));
    text = name.empty() ? u"$" + IntToHex(v, 6) : name;
  } else if (FDataType.Contains(dtEnum) && !IsEnumNull()) {
    // The value is a number: it becomes the choice of the last equal
    // value, and stays as its number when no choice has it. A text that is
    // no number (a choice text included) does not convert.
    const Variant v(Value.IsNumeric() ? Value.AsInteger() : StrToInt(Trim(text)));
    const Integer choices = FEnum ? FEnum->Count() : 0;
    for (size_t i = 0; i < FEnumValues.size(); ++i)
      if (static_cast<Integer>(i) < choices && FEnumValues[i] == v) text = FEnum->GetStrings(static_cast<Integer>(i));
  }
  FText = text;
}

Variant TProp::GetValue() const {
  // A row of choices without values reads as its text, whatever it shows.
  if (FDataType.Contains(dtString) || (FDataType.Contains(dtEnum) && IsEnumNull())) return Variant(FText);
  if (FDataType.Contains(dtInteger)) {
    const String t = Trim(FText);
    if (FRange) {
      const int64_t v = StrToInt64(t);
      if (v < FRange->first || v > FRange->second)
        throw EConvertError(u"'" + FText + u"' is not within " + IntToStr(FRange->first) + u".." +
                            IntToStr(FRange->second));
      return Variant(static_cast<Integer>(v));
    }
    return Variant(StrToInt(t));
  }
  if (FDataType.Contains(dtFloat)) return Variant(StrToFloatDef(Trim(FText), 0.0));
  if (FDataType.Contains(dtBoolean)) {
    const String u = UpperCase(FText);
    if (u == u"TRUE") return Variant(true);
    if (u == u"FALSE") return Variant(false);
    return Variant(!(FText.empty() || FText == u"0"));
  }
  if (FDataType.Contains(dtColor)) return Variant(static_cast<Integer>(InspectorColorValue(Trim(FText))));
  if (FDataType.Contains(dtEnum)) {
    const Integer i = ChoiceIndex(FEnum, FText);
    if (i >= 0 && static_cast<size_t>(i) < FEnumValues.size()) return FEnumValues[static_cast<size_t>(i)];
    // A value that has no choice is shown as its number and reads back as
    // it; a text that is neither raises the conversion error.
    return Variant(StrToInt(Trim(FText)));
  }
  return Null();
}

}  // namespace kelbox
