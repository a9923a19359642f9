/*
 * Gives each kind of field its own text form and its own parsing, on top of the storage and checks
 * in TField. The FormatText overrides start from the stored value and give an empty text for Null,
 * except for the BLOB and memo placeholders. The ParseText overrides for numbers, money, Booleans
 * and dates trim the input, turn blank text into Null, raise through InvalidText when it does not
 * convert, and store through a typed setter. BLOB and memo fields share a byte view of their data.
 * CreateFieldOfType picks the class for a field type.
 */
#include "platform/data/FieldKinds.h"

#include <QByteArray>
#include <QVariant>
#include <QString>
#include <cmath>

#include "platform/data/DataSet.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// ---------------------------------------------------------------- texts

TStringField::TStringField(TComponent* AOwner, TFieldType Type) : TField(AOwner) {
  SetDataType(Type);
  // Starting size, in force until SetSize replaces it.
  SetSize(20);
}

// The base constructor has already set its own type and the size; only the type is replaced here.
TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { SetDataType(ftWideString); }

// ---------------------------------------------------------------- integers

TIntegerField::TIntegerField(TComponent* AOwner, TFieldType Type) : TField(AOwner) { SetDataType(Type); }

// Keep these limits in step with IntegerRange in Field.cpp, which is what SetValue enforces;
// changing them here alone does not change what can be stored. The default covers integer and
// auto-increment fields.
Int64 TIntegerField::GetMinValue() const {
  switch (GetDataType()) {
    case ftSmallint: return INT16_MIN;
    case ftWord: return 0;
    case ftLargeint: return INT64_MIN;
    default: return INT32_MIN;
  }
}

Int64 TIntegerField::GetMaxValue() const {
  switch (GetDataType()) {
    case ftSmallint: return INT16_MAX;
    case ftWord: return UINT16_MAX;
    case ftLargeint: return INT64_MAX;
    default: return INT32_MAX;
  }
}

String TIntegerField::FormatText(Boolean DisplayText) const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  const Int64 v = d.toLongLong();
  // The format applies to display only. The edit text stays plain digits so that ParseText can
  // read it back.
  if (DisplayText && !GetDisplayFormat().empty()) return FormatFloat(GetDisplayFormat(), static_cast<double>(v));
  return IntToStr(v);
}

void TIntegerField::ParseText(const String& Value) {
  const String t = Trim(Value);
  if (t.empty()) {
    Clear();
    return;
  }
  Int64 v = 0;
  // The message quotes the text as typed, not the trimmed copy.
  if (!TryStrToInt64(t, v)) InvalidText(Value, "integer");
  // Any 64-bit number gets this far; the narrower range is checked in SetValue. "40000" parses for
  // a small integer field and is then refused, since its maximum is 32767.
  SetAsLargeInt(v);
}

// ---------------------------------------------------------------- reals

TFloatField::TFloatField(TComponent* AOwner, TFieldType Type) : TField(AOwner) { SetDataType(Type); }

String TFloatField::FormatText(Boolean DisplayText) const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  if (DisplayText && !GetDisplayFormat().empty()) return FormatFloat(GetDisplayFormat(), d.toDouble());
  return FloatToStr(d.toDouble());
}

void TFloatField::ParseText(const String& Value) {
  const String t = Trim(Value);
  if (t.empty()) {
    Clear();
    return;
  }
  double v = 0;
  // Infinity and NaN are refused even if the parser accepts them, so typed input stores finite
  // numbers only.
  if (!TryStrToFloat(t, v) || !std::isfinite(v)) InvalidText(Value, "floating point");
  SetAsFloat(v);
}

// ---------------------------------------------------------------- money

TCurrencyField::TCurrencyField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftCurrency); }

// Display text uses the field's format or else the currency style with the configured decimals;
// edit text is the plain amount. A stored 125000 stands for 12.5 in each of them.
String TCurrencyField::FormatText(Boolean DisplayText) const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  const Currency c = Currency::FromRaw(d.toLongLong());
  if (DisplayText) {
    if (!GetDisplayFormat().empty()) return FormatFloat(GetDisplayFormat(), c.ToDouble());
    return CurrToStrF(c, ffCurrency, FormatSettings().CurrencyDecimals);
  }
  return CurrToStr(c);
}

void TCurrencyField::ParseText(const String& Value) {
  String t = Trim(Value);
  // The display text may come back: drop the currency sign.
  const String& sign = FormatSettings().CurrencyString;
  // An empty sign must skip the loop: find would match it at position 0 each time, erase nothing
  // and never end.
  if (!sign.empty()) {
    for (size_t p; (p = t.find(sign)) != String::npos;) t.erase(p, sign.size());
    // Trims again because removing the sign can expose a blank, as in "$ 12.50" when the sign is
    // "$". A text holding only the sign becomes Null.
    t = Trim(t);
  }
  if (t.empty()) {
    Clear();
    return;
  }
  Currency c;
  if (!TryStrToCurr(t, c)) InvalidText(Value, "currency");
  SetAsCurrency(c);
}

// ---------------------------------------------------------------- Boolean

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

void TBooleanField::SetDisplayValues(const String& Value) {
  const size_t semi = Value.find(u';');
  // Both parts must have at least one character. The check comes before the assignments, so a
  // refused text leaves the previous pair in place.
  if (semi == String::npos || semi == 0 || semi + 1 == Value.size())
    DatabaseError(u"'" + Value + u"' is not a valid boolean display values text: 'True;False' expected");
  FDisplayValues = Value;
  // Splits at the first semicolon: for "Yes;No" semi is 3, giving "Yes" from 0 to 2 and "No" from
  // 4 on. Any later semicolon stays in the false text.
  FTrueText = Value.substr(0, semi);
  FFalseText = Value.substr(semi + 1);
}

String TBooleanField::FormatText(Boolean) const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  return d.toBool() ? FTrueText : FFalseText;
}

void TBooleanField::ParseText(const String& Value) {
  const String t = Trim(Value);
  if (t.empty()) {
    Clear();
    return;
  }
  // A leading part of either text is enough, as a user types "T" or "F".
  auto starts = [&](const String& full) {
    return t.size() <= full.size() && CompareText(full.substr(0, t.size()), t) == 0;
  };
  const bool isTrue = starts(FTrueText), isFalse = starts(FFalseText);
  // Equal flags mean that neither text matches or that both do. With "On;Off" the input "O" fits
  // both and is refused, while "Of" fits only the second and stores false.
  if (isTrue == isFalse) InvalidText(Value, "boolean");
  SetAsBoolean(isTrue);
}

// ---------------------------------------------------------------- dates

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType Type) : TField(AOwner) { SetDataType(Type); }

// A display format wins over the type's default, but only for display. Without one, a date field
// leaves out the time and a time field leaves out the day.
String TDateTimeField::FormatText(Boolean DisplayText) const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  const TDateTime v = d.toDouble();
  if (DisplayText && !GetDisplayFormat().empty()) return FormatDateTime(GetDisplayFormat(), v);
  switch (GetDataType()) {
    case ftDate: return DateToStr(v);
    case ftTime: return TimeToStr(v);
    default:
      // A date-time at midnight shows as its date.
      return v == std::trunc(v) ? DateToStr(v) : DateTimeToStr(v);
  }
}

void TDateTimeField::ParseText(const String& Value) {
  const String t = Trim(Value);
  if (t.empty()) {
    Clear();
    return;
  }
  TDateTime v = 0;
  bool ok = false;
  // The field type selects the parser, and the same type selects the word used in the error
  // message below.
  switch (GetDataType()) {
    case ftDate: ok = TryStrToDate(t, v); break;
    case ftTime: ok = TryStrToTime(t, v); break;
    default: ok = TryStrToDateTime(t, v); break;
  }
  if (!ok) InvalidText(Value, GetDataType() == ftTime ? "time" : GetDataType() == ftDate ? "date" : "date and time");
  SetAsDateTime(v);
}

// ---------------------------------------------------------------- BLOBs

namespace {
// Gives the value as bytes whichever form it is stored in: memo text is encoded as UTF-8, BLOB
// data is returned as it is, and Null gives an empty array.
QByteArray BlobBytes(const TField* f) {
  const QVariant d = f->GetData();
  if (!d.isValid()) return QByteArray();
  if (d.metaType().id() == QMetaType::QString) return d.toString().toUtf8();
  return d.toByteArray();
}
}  // namespace

TBlobField::TBlobField(TComponent* AOwner, TFieldType Type) : TField(AOwner) { SetDataType(Type); }

// Counts bytes, not characters: a memo holding one "é" has size 2. The value is fetched in full to
// measure it.
Integer TBlobField::GetBlobSize() const { return static_cast<Integer>(BlobBytes(this).size()); }

std::vector<uint8_t> TBlobField::GetAsBytes() const {
  const QByteArray b = BlobBytes(this);
  return std::vector<uint8_t>(b.begin(), b.end());
}

void TBlobField::SetAsBytes(const std::vector<uint8_t>& Value) {
  QByteArray b(reinterpret_cast<const char*>(Value.data()), static_cast<qsizetype>(Value.size()));
  // Reverses BlobBytes: SetData expects the normal form, which is QString for memo types, so their
  // bytes are decoded from UTF-8 first.
  if (IsStringFieldType(GetDataType())) SetData(QString::fromUtf8(b));
  else SetData(b);
}

void TBlobField::SaveToStream(TStream* Stream) const {
  const QByteArray b = BlobBytes(this);
  // Null and an empty value both write nothing, so the stream does not tell them apart.
  if (!b.isEmpty()) Stream->WriteBuffer(b.constData(), b.size());
}

void TBlobField::LoadFromStream(TStream* Stream) {
  // Loads from the current position to the end, so a caller who wants the whole stream must rewind
  // it first. With nothing left to read, the old value is still replaced, by an empty one.
  const int64_t n = Stream->GetSize() - Stream->GetPosition();
  std::vector<uint8_t> bytes(static_cast<size_t>(n > 0 ? n : 0));
  if (!bytes.empty()) Stream->ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  SetAsBytes(bytes);
}

// One character per byte, values 0 to 255, without decoding. This matches what GetValue gives for
// BLOB types, and SetAsString reverses it.
String TBlobField::GetAsString() const {
  const QByteArray b = BlobBytes(this);
  String s(static_cast<size_t>(b.size()), u'\0');
  for (qsizetype i = 0; i < b.size(); ++i) s[static_cast<size_t>(i)] = static_cast<unsigned char>(b[i]);
  return s;
}

void TBlobField::SetAsString(const String& Value) {
  std::vector<uint8_t> bytes(Value.size());
  for (size_t i = 0; i < Value.size(); ++i) bytes[i] = static_cast<uint8_t>(Value[i] & 0xFF);
  SetAsBytes(bytes);
}

String TBlobField::FormatText(Boolean) const {
  const bool empty = GetIsNull();
  // The case of the placeholder carries the state: capitals mean the field has a value, small
  // letters mean Null.
  switch (GetDataType()) {
    case ftGraphic: return empty ? u"(graphic)" : u"(GRAPHIC)";
    default: return empty ? u"(blob)" : u"(BLOB)";
  }
}

void TBlobField::ParseText(const String& Value) { SetAsString(Value); }

TMemoField::TMemoField(TComponent* AOwner, TFieldType Type) : TBlobField(AOwner, Type) {}

// Replaces the byte-per-character text of TBlobField with real characters. Data that arrives as
// bytes is decoded as UTF-8, the encoding BlobBytes uses in the other direction.
String TMemoField::GetAsString() const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  if (d.metaType().id() == QMetaType::QByteArray) return QString::fromUtf8(d.toByteArray()).toStdU16String();
  return d.toString().toStdU16String();
}

void TMemoField::SetAsString(const String& Value) { SetData(QString::fromStdU16String(Value)); }

String TMemoField::FormatText(Boolean DisplayText) const {
  // The edit text must be the full memo, because ParseText stores whatever comes back. Only the
  // display text is shortened to a placeholder.
  if (!DisplayText) return GetAsString();
  return GetIsNull() ? u"(memo)" : u"(MEMO)";
}

void TMemoField::ParseText(const String& Value) { SetAsString(Value); }

// ---------------------------------------------------------------- factory

std::unique_ptr<TField> CreateFieldOfType(TFieldType Type, TComponent* AOwner) {
  // Classes built without a Type argument stand for a single type; the others receive it because
  // they serve several. A new field type has to be added here or to the BLOB group, or creating a
  // field for it raises an error.
  switch (Type) {
    case ftString:
    case ftFixedChar:
    case ftGuid: return std::make_unique<TStringField>(AOwner, Type);
    case ftWideString: return std::make_unique<TWideStringField>(AOwner);
    case ftSmallint: return std::make_unique<TSmallintField>(AOwner);
    case ftInteger: return std::make_unique<TIntegerField>(AOwner);
    case ftWord: return std::make_unique<TWordField>(AOwner);
    case ftLargeint: return std::make_unique<TLargeintField>(AOwner);
    case ftAutoInc: return std::make_unique<TAutoIncField>(AOwner);
    case ftFloat:
    case ftBCD:
    case ftFMTBcd: return std::make_unique<TFloatField>(AOwner, Type);
    case ftCurrency: return std::make_unique<TCurrencyField>(AOwner);
    case ftBoolean: return std::make_unique<TBooleanField>(AOwner);
    case ftDate: return std::make_unique<TDateField>(AOwner);
    case ftTime: return std::make_unique<TTimeField>(AOwner);
    case ftDateTime:
    case ftTimeStamp: return std::make_unique<TDateTimeField>(AOwner, Type);
    case ftMemo:
    case ftFmtMemo: return std::make_unique<TMemoField>(AOwner, Type);
    case ftGraphic: return std::make_unique<TGraphicField>(AOwner);
    default:
      // Picks up the BLOB types that have no class of their own, such as ftBytes and ftOraBlob.
      // ftGraphic is also in that group but is caught by its own case above.
      if (IsBlobFieldType(Type)) return std::make_unique<TBlobField>(AOwner, Type);
      DatabaseError(u"Field type " + IntToStr(Type) + u" is not supported");
  }
}

}  // namespace kelbox
