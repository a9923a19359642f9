// TField: one column of a dataset's current record, with the conversions
// between its stored value, Variant, the typed accessors and the display and
// edit texts. The kinds (string, integer, float, money, Boolean, date and
// time, BLOB, memo) are the subclasses in FieldKinds.h; a lookup field is
// any field whose kind is fkLookup.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/Component.h"
#include "platform/data/DBTypes.h"
#include "platform/rtl/Variant.h"

// Qt stays out of the headers the grid includes (its keyword macros
// would reach every grid file); the values are QVariant in the sources.
class QVariant;

namespace kelbox {

class KELBOX_API TField : public TComponent {
 public:
  explicit TField(TComponent* AOwner = nullptr);
  // Leaves its dataset's field list.
  ~TField() override;
  String ClassName() const override { return u"TField"; }

  // ---- identity ----
  virtual TFieldType GetDataType() const { return FDataType; }
  TFieldKind GetFieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind Value) { FFieldKind = Value; }
  Boolean GetLookup() const { return FFieldKind == fkLookup; }
  const String& GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& Value) { FFieldName = Value; }
  // 1-based column of the stored record; 0 for lookup and calculated fields.
  Integer GetFieldNo() const { return FFieldNo; }
  // Position in the dataset's field list, -1 without a dataset.
  Integer GetIndex() const;
  // The label falls back to the field name.
  String GetDisplayLabel() const { return FDisplayLabel.empty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const String& Value);
  Boolean GetVisible() const { return FVisible; }
  void SetVisible(Boolean Value);
  Boolean GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(Boolean Value) { FReadOnly = Value; }
  Boolean GetRequired() const { return FRequired; }
  void SetRequired(Boolean Value) { FRequired = Value; }
  // Part of the key that identifies a record when edits are written back.
  Boolean GetIsKey() const { return FIsKey; }
  void SetIsKey(Boolean Value) { FIsKey = Value; }
  Integer GetSize() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  virtual String GetEditMask() const { return FEditMask; }
  virtual void SetEditMask(const String& Value) { FEditMask = Value; }
  // Numeric and date fields format their display text with it when set.
  const String& GetDisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }
  virtual TDataSet* GetDataSet() const { return FDataSet; }
  // Joins the dataset's field list (a persistent field); nullptr leaves it.
  void SetDataSet(TDataSet* Value);
  // Writable: a stored field of a writable dataset that is not read-only.
  // Lookup and calculated fields answer false; a lookup is written through
  // its key fields (SetText, SetValue).
  virtual Boolean GetCanModify() const;
  virtual Boolean GetIsBlob() const { return false; }

  // ---- value of the dataset's active record ----
  virtual Boolean GetIsNull() const;
  virtual Variant GetValue() const;
  virtual void SetValue(const Variant& Value);
  void Clear() { SetValue(Variant::Null()); }
  virtual String GetAsString() const;
  virtual void SetAsString(const String& Value);
  virtual Integer GetAsInteger() const;
  virtual void SetAsInteger(Integer Value);
  virtual Int64 GetAsLargeInt() const;
  virtual void SetAsLargeInt(Int64 Value);
  virtual double GetAsFloat() const;
  virtual void SetAsFloat(double Value);
  virtual Currency GetAsCurrency() const;
  virtual void SetAsCurrency(Currency Value);
  virtual Boolean GetAsBoolean() const;
  virtual void SetAsBoolean(Boolean Value);
  virtual TDateTime GetAsDateTime() const;
  virtual void SetAsDateTime(TDateTime Value);

  // ---- texts ----
  // The text shown (OnGetText with DisplayText true, when assigned).
  virtual String GetDisplayText() const;
  // The text edited (OnGetText with DisplayText false, when assigned).
  virtual String GetText() const;
  // Writes an edited text (OnSetText when assigned); a text that does not
  // convert raises EDatabaseError and leaves the value alone.
  virtual void SetText(const String& Value);

  const TFieldGetTextEvent& GetOnGetText() const { return FOnGetText; }
  void SetOnGetText(TFieldGetTextEvent Value) { FOnGetText = std::move(Value); }
  const TFieldSetTextEvent& GetOnSetText() const { return FOnSetText; }
  void SetOnSetText(TFieldSetTextEvent Value) { FOnSetText = std::move(Value); }
  // Fires after the value of the active record changed.
  void SetOnChange(TFieldNotifyEvent Value) { FOnChange = std::move(Value); }
  // Fires before a value is stored; may raise to refuse it.
  void SetOnValidate(TFieldNotifyEvent Value) { FOnValidate = std::move(Value); }

  // ---- lookup ----
  TDataSet* GetLookupDataSet() const { return FLookupDataSet; }
  // The field hears when the lookup dataset goes and forgets it.
  void SetLookupDataSet(TDataSet* Value);
  // Field names separated by ';'.
  const String& GetKeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& Value) { FKeyFields = Value; }
  const String& GetLookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const String& Value) { FLookupKeyFields = Value; }
  const String& GetLookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const String& Value) { FLookupResultField = Value; }

  // The stored value of the active record in its normal form (see
  // NormalizeFieldData); an invalid QVariant is Null.
  QVariant GetData() const;
  // Stores a value already in normal form: validation, the write, OnChange
  // and the field-change notification.
  void SetData(const QVariant& Value);

 protected:
  // Subclasses fix their type in the constructor.
  void SetDataType(TFieldType Value) { FDataType = Value; }
  // The field's own text without OnGetText.
  virtual String FormatText(Boolean DisplayText) const;
  // The field's own conversion of an edited text without OnSetText.
  virtual void ParseText(const String& Value);
  // Raises EDatabaseError "'Text' is not a valid <What> value for field".
  [[noreturn]] void InvalidText(const String& Text, const char* What) const;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  QVariant LookupData() const;
  void WriteLookup(const Variant& ResultValue);

  // What the field is: type, kind, name and the stored column it reads
  // (FFieldNo, set by the dataset when it opens; 0 when it has none).
  TFieldType FDataType = ftUnknown;
  TFieldKind FFieldKind = fkData;
  String FFieldName;
  Integer FFieldNo = 0;
  TDataSet* FDataSet = nullptr;
  // Presentation and rules.
  String FDisplayLabel;
  String FEditMask;
  String FDisplayFormat;
  Integer FSize = 0;
  Boolean FVisible = true;
  Boolean FReadOnly = false;
  Boolean FRequired = false;
  Boolean FIsKey = false;
  // Lookup: KeyFields of this dataset matched against LookupKeyFields of
  // FLookupDataSet give the LookupResultField shown.
  TDataSet* FLookupDataSet = nullptr;
  String FKeyFields;
  String FLookupKeyFields;
  String FLookupResultField;
  // Events.
  TFieldGetTextEvent FOnGetText;
  TFieldSetTextEvent FOnSetText;
  TFieldNotifyEvent FOnChange;
  TFieldNotifyEvent FOnValidate;
};

// The normal stored form of a value for a field type: QString for texts and
// memos, qlonglong for integers, double for reals, qlonglong scaled by
// 10,000 for money, bool, double (days from 1899-12-30) for dates and times,
// QByteArray for BLOBs. Null stays an invalid QVariant. Raises
// EDatabaseError when a value does not convert.
KELBOX_API QVariant NormalizeFieldData(TFieldType Type, const QVariant& Raw);
// The QMetaType id of the stored form of a type.
KELBOX_API int StoredMetaType(TFieldType Type);
// Groups of types.
KELBOX_API Boolean IsStringFieldType(TFieldType Type);   // texts and memos
KELBOX_API Boolean IsIntegerFieldType(TFieldType Type);  // small, integer, word, large, auto-increment
KELBOX_API Boolean IsFloatFieldType(TFieldType Type);    // float, BCD
KELBOX_API Boolean IsDateFieldType(TFieldType Type);     // date, time, date-time, time stamp
KELBOX_API Boolean IsBlobFieldType(TFieldType Type);     // BLOB, memo, graphic, bytes

}  // namespace kelbox
