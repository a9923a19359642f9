/*
 * Converts values between what a driver or caller supplies and the stored QVariant form chosen by
 * field type, and implements the field object that reads and writes them through its dataset.
 * NormalizeFieldData produces that form from raw values, VariantToData from Variant input. Reads
 * go through GetData, which asks the dataset or, for a lookup field, searches the lookup dataset;
 * an invalid QVariant means Null. The typed setters pass through SetValue, where integer ranges
 * are checked, and then SetData, which hands the value to the dataset. Setting a lookup field
 * through SetValue changes its key fields instead.
 */
#include "platform/data/Field.h"

#include <QByteArray>
#include <QVariant>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <cmath>

#include "platform/data/DataSet.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

QString Q(const String& s) { return QString::fromStdU16String(s); }
String FromQ(const QString& s) { return s.toStdU16String(); }

// Turns a calendar date into a day count. An invalid QDate, which an invalid QDateTime also
// yields, raises a database error here instead of being stored as day 0.
TDateTime DateOf(const QDate& d) {
  TDateTime r = 0;
  if (!d.isValid() || !TryEncodeDate(static_cast<uint16_t>(d.year()), static_cast<uint16_t>(d.month()),
                                     static_cast<uint16_t>(d.day()), r))
    DatabaseError(u"Invalid date value");
  return r;
}

TDateTime TimeOf(const QTime& t) {
  return EncodeTime(static_cast<uint16_t>(t.hour()), static_cast<uint16_t>(t.minute()),
                    static_cast<uint16_t>(t.second()), static_cast<uint16_t>(t.msec()));
}

// ISO texts as stored by embedded databases: "yyyy-MM-dd", "hh:mm:ss[.zzz]"
// and both joined by a space or "T".
// Before 1899-12-30 the day count is negative while the time of day still
// counts forward.
TDateTime Combine(TDateTime Date, TDateTime Time) { return Date >= 0 ? Date + Time : Date - Time; }

// The common exact forms, read digit by digit: "yyyy-MM-dd" with an
// optional " hh:mm:ss" or "Thh:mm:ss".
bool ParseIsoFast(const QString& s, TDateTime& out) {
  const qsizetype n = s.size();
  // Ten characters are a date alone, nineteen a date with whole seconds. Other lengths go back to
  // the slower parser, and this check also keeps the fixed positions read below inside the text.
  if (n != 10 && n != 19) return false;
  // Reads exactly len digits from a fixed position and refuses signs and blanks. For "12" v goes
  // 0, 1, 12.
  auto num = [&](qsizetype at, int len, int& v) {
    v = 0;
    for (int i = 0; i < len; ++i) {
      const char16_t c = s[at + i].unicode();
      if (c < u'0' || c > u'9') return false;
      v = v * 10 + (c - u'0');
    }
    return true;
  };
  int y, mo, d;
  if (!num(0, 4, y) || s[4] != u'-' || !num(5, 2, mo) || s[7] != u'-' || !num(8, 2, d)) return false;
  TDateTime date = 0;
  // The digit tests accept a text such as 2023-02-30; the calendar check happens only here.
  if (!TryEncodeDate(static_cast<uint16_t>(y), static_cast<uint16_t>(mo), static_cast<uint16_t>(d), date)) return false;
  if (n == 10) {
    out = date;
    return true;
  }
  int h, mi, sec;
  if ((s[10] != u' ' && s[10] != u'T') || !num(11, 2, h) || s[13] != u':' || !num(14, 2, mi) || s[16] != u':' ||
      !num(17, 2, sec))
    return false;
  TDateTime time = 0;
  if (!TryEncodeTime(static_cast<uint16_t>(h), static_cast<uint16_t>(mi), static_cast<uint16_t>(sec), 0, time))
    return false;
  // 1899-12-29 is day -1 and 06:00 is 0.25, so the result is -1.25, not -0.75, which would stand
  // for another moment.
  out = Combine(date, time);
  return true;
}

// Tries the fixed layouts first, then Qt's parser for texts with outer blanks, fractional seconds
// or a trailing Z, and last a time without a date. On false, out may already hold the date part,
// so a caller must not use it then.
bool ParseIsoDateTime(const QString& s, TDateTime& out) {
  if (ParseIsoFast(s, out)) return true;
  const QString t = s.trimmed();
  const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
  if (d.isValid()) {
    out = DateOf(d);
    if (t.size() > 10) {
      // Position 10 holds the separator, so the time text starts at 11.
      QString rest = t.mid(11);
      // The Z is dropped without any zone shift: the clock time is kept as written.
      if (rest.endsWith(u'Z')) rest.chop(1);
      QTime tm = QTime::fromString(rest, Qt::ISODateWithMs);
      if (!tm.isValid()) tm = QTime::fromString(rest, Qt::ISODate);
      if (!tm.isValid()) return false;
      out = Combine(out, TimeOf(tm));
    }
    return true;
  }
  // No date at the front, so the whole text must be a time. The day part stays 0: "06:00:00" gives
  // 0.25.
  QTime tm = QTime::fromString(t, Qt::ISODateWithMs);
  if (!tm.isValid()) tm = QTime::fromString(t, Qt::ISODate);
  if (!tm.isValid()) return false;
  out = TimeOf(tm);
  return true;
}

[[noreturn]] void CannotConvert(const QVariant& v, TFieldType Type) {
  DatabaseError(u"Cannot convert value '" + FromQ(v.toString()) + u"' to field type " + IntToStr(Type));
}

// Limits that SetValue applies before storing. The stored form is 64 bits wide for every integer
// type, so nothing in that form itself keeps a value within 16 or 32 bits.
void IntegerRange(TFieldType Type, Int64& Min, Int64& Max) {
  switch (Type) {
    case ftSmallint:
      Min = INT16_MIN;
      Max = INT16_MAX;
      break;
    case ftWord:
      Min = 0;
      Max = UINT16_MAX;
      break;
    case ftInteger:
    case ftAutoInc:
      Min = INT32_MIN;
      Max = INT32_MAX;
      break;
    default:
      Min = INT64_MIN;
      Max = INT64_MAX;
      break;
  }
}

// Bytes as characters 0..255 and back.
String BytesToChars(const QByteArray& b) {
  String s(static_cast<size_t>(b.size()), u'\0');
  // The cast to unsigned char matters where char is signed: byte 0xE9 would otherwise widen to
  // 0xFFE9 instead of 0x00E9.
  for (qsizetype i = 0; i < b.size(); ++i) s[static_cast<size_t>(i)] = static_cast<unsigned char>(b[i]);
  return s;
}
QByteArray CharsToBytes(const String& s) {
  QByteArray b(static_cast<qsizetype>(s.size()), '\0');
  // Keeps the low byte of each character, so the text is expected to hold byte values as
  // BytesToChars produces them.
  for (size_t i = 0; i < s.size(); ++i) b[static_cast<qsizetype>(i)] = static_cast<char>(s[i] & 0xFF);
  return b;
}

// A Variant in the normal stored form of a type.
QVariant VariantToData(TFieldType Type, const Variant& v) {
  // Null and Empty both become the invalid QVariant, the single mark for Null in stored data.
  if (v.IsNull() || v.IsEmpty()) return QVariant();
  try {
    if (IsStringFieldType(Type)) return Q(v.AsString());
    if (IsIntegerFieldType(Type)) return QVariant::fromValue<qlonglong>(v.AsInt64());
    if (IsFloatFieldType(Type)) return v.AsDouble();
    // Money is stored as the scaled integer, so 12.5 is kept as 125000 and no rounding through
    // double takes place at this step.
    if (Type == ftCurrency) return QVariant::fromValue<qlonglong>(v.AsCurrency().Raw);
    if (Type == ftBoolean) return v.AsBoolean();
    if (IsDateFieldType(Type)) return v.AsDateTime();
    if (IsBlobFieldType(Type)) return CharsToBytes(v.AsString());
  } catch (const EVariantError& e) {
    // Callers of a field expect database errors, so a failed Variant conversion is raised again as
    // one with the same message.
    DatabaseError(e.Message());
  }
  return Q(v.AsString());
}

}  // namespace

// Memo types count as text here and are absent from the BLOB group below. Their stored form is
// therefore QString, and conversions that test the string group first treat them as characters,
// not bytes.
Boolean IsStringFieldType(TFieldType t) {
  return t == ftString || t == ftWideString || t == ftFixedChar || t == ftMemo || t == ftFmtMemo || t == ftGuid;
}
Boolean IsIntegerFieldType(TFieldType t) {
  return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint || t == ftAutoInc;
}
Boolean IsFloatFieldType(TFieldType t) { return t == ftFloat || t == ftBCD || t == ftFMTBcd; }
Boolean IsDateFieldType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }
Boolean IsBlobFieldType(TFieldType t) {
  return t == ftBlob || t == ftGraphic || t == ftBytes || t == ftVarBytes || t == ftTypedBinary || t == ftParadoxOle ||
         t == ftDBaseOle || t == ftOraBlob;
}

// Must agree with what NormalizeFieldData returns for the same type, since its early return
// compares against this id. Types outside the groups get UnknownType, and their values pass
// through that function unconverted.
int StoredMetaType(TFieldType t) {
  if (IsStringFieldType(t)) return QMetaType::QString;
  if (IsIntegerFieldType(t) || t == ftCurrency) return QMetaType::LongLong;
  if (IsFloatFieldType(t) || IsDateFieldType(t)) return QMetaType::Double;
  if (t == ftBoolean) return QMetaType::Bool;
  if (IsBlobFieldType(t)) return QMetaType::QByteArray;
  return QMetaType::UnknownType;
}

// Meant for values as they come from outside. Money must not pass through twice: the integer 5
// becomes 50000, and a second pass would take that as 50000 units and give 500000000.
QVariant NormalizeFieldData(TFieldType Type, const QVariant& Raw) {
  if (!Raw.isValid() || Raw.isNull()) return QVariant();
  const int id = Raw.metaType().id();
  // Most values already come in their stored form (money excepted: a
  // whole number there counts units, not ten-thousandths).
  if (id == StoredMetaType(Type) && Type != ftCurrency && !IsDateFieldType(Type)) return Raw;
  const bool isText = id == QMetaType::QString;
  if (IsStringFieldType(Type)) {
    if (id == QMetaType::QByteArray) return QString::fromUtf8(Raw.toByteArray());
    return Raw.toString();
  }
  if (IsBlobFieldType(Type)) {
    if (isText) return Raw.toString().toUtf8();
    return Raw.toByteArray();
  }
  bool ok = true;
  if (IsIntegerFieldType(Type)) {
    qlonglong v = 0;
    if (id == QMetaType::Double) {
      const double d = Raw.toDouble();
      // Only whole numbers are accepted: 3.0 becomes 3, while 3.5 and NaN raise an error. The
      // limit of 9.2e18 lies just under the qlonglong maximum of about 9.223e18.
      ok = std::trunc(d) == d && std::fabs(d) < 9.2e18;
      v = static_cast<qlonglong>(d);
    } else if (id == QMetaType::Bool) {
      v = Raw.toBool() ? 1 : 0;
    } else {
      // Text is trimmed first so that blanks around a number do not make it fail. Text that is not
      // a whole number clears ok and raises below.
      v = isText ? Raw.toString().trimmed().toLongLong(&ok) : Raw.toLongLong(&ok);
    }
    if (!ok) CannotConvert(Raw, Type);
    return QVariant::fromValue<qlonglong>(v);
  }
  if (IsFloatFieldType(Type)) {
    const double d = isText ? Raw.toString().trimmed().toDouble(&ok) : Raw.toDouble(&ok);
    if (!ok) CannotConvert(Raw, Type);
    return d;
  }
  if (Type == ftCurrency) {
    Currency c;
    if (isText) {
      // Exact decimal text (a NUMERIC column) keeps every digit.
      if (!TryStrToCurr(FromQ(Raw.toString().trimmed()), c)) CannotConvert(Raw, Type);
    } else if (id == QMetaType::Double || id == QMetaType::Float) {
      c = Currency::FromDouble(Raw.toDouble());
    } else {
      const qlonglong v = Raw.toLongLong(&ok);
      if (!ok) CannotConvert(Raw, Type);
      c = Currency::FromRaw(v * 10000);
    }
    return QVariant::fromValue<qlonglong>(c.Raw);
  }
  if (Type == ftBoolean) {
    if (isText) {
      const QString s = Raw.toString().trimmed().toLower();
      if (s == u"t" || s == u"true" || s == u"1" || s == u"y" || s == u"yes") return true;
      // Blank text reads as false, not as Null. Words outside both lists raise an error instead of
      // picking a side.
      if (s == u"f" || s == u"false" || s == u"0" || s == u"n" || s == u"no" || s.isEmpty()) return false;
      CannotConvert(Raw, Type);
    }
    return Raw.toBool();
  }
  if (IsDateFieldType(Type)) {
    TDateTime dt = 0;
    switch (id) {
      case QMetaType::QDate: dt = DateOf(Raw.toDate()); break;
      case QMetaType::QTime: dt = TimeOf(Raw.toTime()); break;
      case QMetaType::QDateTime: {
        const QDateTime v = Raw.toDateTime();
        dt = Combine(DateOf(v.date()), TimeOf(v.time()));
        break;
      }
      case QMetaType::QString:
        if (!ParseIsoDateTime(Raw.toString(), dt)) CannotConvert(Raw, Type);
        break;
      // Other values are taken as numbers that already count days.
      default:
        dt = Raw.toDouble(&ok);
        if (!ok) CannotConvert(Raw, Type);
    }
    // A date type keeps whole days only: 45000.75 becomes 45000. Dates skip the early return above
    // so that a value arriving as double also gets here.
    if (Type == ftDate) dt = std::trunc(dt);
    return dt;
  }
  return Raw;
}

// ---------------------------------------------------------------- TField

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Leaves the field list first, so the dataset keeps no pointer to a destroyed field.
TField::~TField() {
  if (FDataSet) FDataSet->DetachField(this);
}

// Searches the dataset's list each time, so the answer follows reordering. It is also -1 when the
// list does not contain this field.
Integer TField::GetIndex() const {
  if (!FDataSet) return -1;
  for (Integer i = 0; i < FDataSet->GetFieldCount(); ++i)
    if (FDataSet->GetFields(i) == this) return i;
  return -1;
}

void TField::SetDisplayLabel(const String& Value) {
  if (Value == FDisplayLabel) return;
  FDisplayLabel = Value;
  if (FDataSet && FDataSet->GetActive()) FDataSet->DataEvent(deLayoutChange, 0);
}

void TField::SetVisible(Boolean Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  if (FDataSet && FDataSet->GetActive()) FDataSet->DataEvent(deLayoutChange, 0);
}

// Leaves the old dataset before joining the new one. FDataSet is not assigned here: TDataSet, a
// friend class, sets it while attaching and detaching.
void TField::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) FDataSet->DetachField(this);
  if (Value) Value->AttachField(this);
}

// The free notification follows the pointer: it is withdrawn from the old dataset and requested
// from the new one, so that Notification can clear FLookupDataSet before it dangles.
void TField::SetLookupDataSet(TDataSet* Value) {
  if (Value == FLookupDataSet) return;
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = Value;
  if (Value) Value->FreeNotification(this);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

Boolean TField::GetCanModify() const {
  return FFieldKind == fkData && FFieldNo > 0 && FDataSet && !FReadOnly && FDataSet->GetCanModify();
}

QVariant TField::GetData() const {
  if (!FDataSet) return QVariant();
  // A lookup value is not kept anywhere; it is searched again on each read, so it follows changes
  // to the keys and to the lookup dataset.
  if (FFieldKind == fkLookup) return LookupData();
  return FDataSet->ReadField(this);
}

void TField::SetData(const QVariant& Value) {
  if (!FDataSet) DatabaseError(u"Field '" + FFieldName + u"' has no dataset");
  FDataSet->WriteField(this, Value);
}

// Reads the key fields in the order of FKeyFields, which must match the order of FLookupKeyFields,
// and converts the result to this field's own type. Without an active lookup dataset the value
// reads as Null instead of raising.
QVariant TField::LookupData() const {
  if (!FLookupDataSet || !FLookupDataSet->GetActive() || !FDataSet) return QVariant();
  std::vector<Variant> keys;
  for (TField* f : FDataSet->FieldList(FKeyFields)) keys.push_back(f->GetValue());
  const Variant v = FLookupDataSet->Lookup(FLookupKeyFields, keys, FLookupResultField);
  return VariantToData(GetDataType(), v);
}

// Works the lookup backwards: finds the record whose result field holds the given value and copies
// that record's keys into this dataset's key fields. An empty value clears the keys and needs no
// lookup dataset.
void TField::WriteLookup(const Variant& ResultValue) {
  if (!FDataSet) DatabaseError(u"Field '" + FFieldName + u"' has no dataset");
  const std::vector<TField*> keys = FDataSet->FieldList(FKeyFields);
  const bool empty =
      ResultValue.IsNull() || ResultValue.IsEmpty() || (ResultValue.IsString() && ResultValue.AsString().empty());
  if (empty) {
    for (TField* k : keys) k->Clear();
    return;
  }
  if (!FLookupDataSet || !FLookupDataSet->GetActive())
    DatabaseError(u"Field '" + FFieldName + u"' has no active lookup dataset");
  const std::vector<TField*> lookupKeys = FLookupDataSet->FieldList(FLookupKeyFields);
  // Keys are paired by position, so both lists need the same length; the copy loop below indexes
  // values by the position in keys.
  if (lookupKeys.size() != keys.size())
    DatabaseError(u"Field '" + FFieldName + u"': key fields and lookup key fields differ in number");
  TField* result = FLookupDataSet->FieldByName(FLookupResultField);
  const Integer idx = FLookupDataSet->FindRecord({result}, {ResultValue});
  if (idx < 0)
    DatabaseError(u"'" + VarToStr(ResultValue) + u"' is not a valid value for field '" + GetDisplayLabel() + u"'");
  // All values are collected before the first key is written, because a write can run event
  // handlers that might change the lookup dataset.
  std::vector<Variant> values;
  for (TField* lk : lookupKeys) values.push_back(FLookupDataSet->StoredValue(idx, lk));
  for (size_t i = 0; i < keys.size(); ++i) keys[i]->SetValue(values[i]);
}

// Follows GetData, so a lookup field whose result cannot be found out also counts as Null.
Boolean TField::GetIsNull() const { return !GetData().isValid(); }

Variant TField::GetValue() const {
  const QVariant d = GetData();
  if (!d.isValid()) return Variant::Null();
  const TFieldType t = GetDataType();
  if (IsStringFieldType(t)) return Variant(FromQ(d.toString()));
  if (IsIntegerFieldType(t)) {
    const qlonglong v = d.toLongLong();
    // Only the large type needs 64 bits in the Variant. The other integer types have ranges that
    // fit an int.
    if (t == ftLargeint) return Variant(static_cast<long long>(v));
    return Variant(static_cast<int>(v));
  }
  if (IsFloatFieldType(t)) return Variant(d.toDouble());
  if (t == ftCurrency) return Variant(Currency::FromRaw(d.toLongLong()));
  if (t == ftBoolean) return Variant(d.toBool());
  if (IsDateFieldType(t)) return Variant::FromDate(d.toDouble());
  if (IsBlobFieldType(t)) return Variant(BytesToChars(d.toByteArray()));
  return Variant(FromQ(d.toString()));
}

void TField::SetValue(const Variant& Value) {
  if (FFieldKind == fkLookup) {
    WriteLookup(Value);
    return;
  }
  QVariant d = VariantToData(GetDataType(), Value);
  // Null has no range and goes straight on. For a word field 65535 passes, while 65536 or -1
  // raises before anything is stored.
  if (d.isValid() && IsIntegerFieldType(GetDataType())) {
    Int64 lo = 0, hi = 0;
    IntegerRange(GetDataType(), lo, hi);
    const qlonglong v = d.toLongLong();
    if (v < lo || v > hi)
      DatabaseError(IntToStr(v) + u" is not a valid value for field '" + GetDisplayLabel() +
                    u"'. The allowed range is " + IntToStr(lo) + u" to " + IntToStr(hi));
  }
  SetData(d);
}

// Does not consult OnGetText: this is the value as text, not the text a handler chooses to show.
String TField::GetAsString() const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  if (IsStringFieldType(GetDataType())) return FromQ(d.toString());
  return FormatText(false);
}

void TField::SetAsString(const String& Value) {
  if (FFieldKind == fkLookup) {
    WriteLookup(Variant(Value));
    return;
  }
  if (IsStringFieldType(GetDataType())) {
    SetData(Q(Value));
    return;
  }
  ParseText(Value);
}

namespace {
// Runs a conversion and turns a Variant error into a database error that names the field by its
// label. T is the accessor's return type and has to be given by the caller.
template <typename T, typename F>
T ConvertOrRaise(const TField* f, F&& fn) {
  try {
    return fn();
  } catch (const EVariantError& e) {
    DatabaseError(e.Message() + u" (field '" + f->GetDisplayLabel() + u"')");
  }
}
}  // namespace

// Null reads as 0 here, and as the zero or false value in the accessors below, so callers that
// must tell the two apart ask GetIsNull first. On a lookup field the null test and the read each
// run the search.
Integer TField::GetAsInteger() const {
  if (GetIsNull()) return 0;
  return ConvertOrRaise<Integer>(this, [&] { return GetValue().AsInteger(); });
}
// This and the setters below only wrap the value and leave the checks to SetValue, so a subclass
// that overrides SetValue sees these writes too.
void TField::SetAsInteger(Integer Value) { SetValue(Variant(Value)); }
Int64 TField::GetAsLargeInt() const {
  if (GetIsNull()) return 0;
  return ConvertOrRaise<Int64>(this, [&] { return GetValue().AsInt64(); });
}
void TField::SetAsLargeInt(Int64 Value) { SetValue(Variant(static_cast<long long>(Value))); }
double TField::GetAsFloat() const {
  if (GetIsNull()) return 0;
  return ConvertOrRaise<double>(this, [&] { return GetValue().AsDouble(); });
}
void TField::SetAsFloat(double Value) { SetValue(Variant(Value)); }
Currency TField::GetAsCurrency() const {
  if (GetIsNull()) return Currency();
  return ConvertOrRaise<Currency>(this, [&] { return GetValue().AsCurrency(); });
}
void TField::SetAsCurrency(Currency Value) { SetValue(Variant(Value)); }
Boolean TField::GetAsBoolean() const {
  if (GetIsNull()) return false;
  return ConvertOrRaise<Boolean>(this, [&] { return GetValue().AsBoolean(); });
}
void TField::SetAsBoolean(Boolean Value) { SetValue(Variant(Value)); }
TDateTime TField::GetAsDateTime() const {
  if (GetIsNull()) return 0;
  return ConvertOrRaise<TDateTime>(this, [&] { return GetValue().AsDateTime(); });
}
void TField::SetAsDateTime(TDateTime Value) { SetValue(Variant::FromDate(Value)); }

String TField::GetDisplayText() const {
  if (FOnGetText) {
    String s;
    // The handler replaces the field's own formatting completely; if it leaves s untouched, the
    // text is empty. The cast is needed because the event takes a non-const field.
    FOnGetText(const_cast<TField*>(this), s, true);
    return s;
  }
  return FormatText(true);
}

String TField::GetText() const {
  if (FOnGetText) {
    String s;
    FOnGetText(const_cast<TField*>(this), s, false);
    return s;
  }
  return FormatText(false);
}

// An assigned handler takes over the whole write, and nothing is stored unless it does so.
// Otherwise a lookup field goes through its keys and other fields parse the text.
void TField::SetText(const String& Value) {
  if (FOnSetText) {
    FOnSetText(this, Value);
    return;
  }
  if (FFieldKind == fkLookup) {
    WriteLookup(Variant(Value));
    return;
  }
  ParseText(Value);
}

// Plain form for types without their own subclass; display and edit text are the same here, so the
// flag is ignored.
String TField::FormatText(Boolean) const {
  const QVariant d = GetData();
  if (!d.isValid()) return String();
  if (IsStringFieldType(GetDataType())) return FromQ(d.toString());
  return VarToStr(GetValue());
}

void TField::ParseText(const String& Value) {
  if (IsStringFieldType(GetDataType())) {
    SetData(Q(Value));
    return;
  }
  // For a type that is not text, an empty input means Null. A text field above passes the empty
  // string on as a value.
  if (Value.empty()) {
    Clear();
    return;
  }
  SetValue(Variant(Value));
}

void TField::InvalidText(const String& Text, const char* What) const {
  DatabaseError(u"'" + Text + u"' is not a valid " + Utf8ToString(What) + u" value for field '" + GetDisplayLabel() +
                u"'");
}

}  // namespace kelbox
