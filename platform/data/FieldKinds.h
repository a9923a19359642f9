// The field kinds: each fixes its type and the way its value becomes a
// display or edit text and back.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "platform/data/Field.h"

namespace kelbox {

class TStream;

class KELBOX_API TStringField : public TField {
 public:
  explicit TStringField(TComponent* AOwner = nullptr, TFieldType Type = ftString);
  String ClassName() const override { return u"TStringField"; }
};

class KELBOX_API TWideStringField : public TStringField {
 public:
  explicit TWideStringField(TComponent* AOwner = nullptr);
  String ClassName() const override { return u"TWideStringField"; }
};

// Integers; a value outside the type's range is refused with
// EDatabaseError.
class KELBOX_API TIntegerField : public TField {
 public:
  explicit TIntegerField(TComponent* AOwner = nullptr, TFieldType Type = ftInteger);
  String ClassName() const override { return u"TIntegerField"; }
  Int64 GetMinValue() const;
  Int64 GetMaxValue() const;

 protected:
  String FormatText(Boolean DisplayText) const override;
  void ParseText(const String& Value) override;
};

class KELBOX_API TSmallintField : public TIntegerField {
 public:
  explicit TSmallintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftSmallint) {}
  String ClassName() const override { return u"TSmallintField"; }
};

class KELBOX_API TWordField : public TIntegerField {
 public:
  explicit TWordField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftWord) {}
  String ClassName() const override { return u"TWordField"; }
};

class KELBOX_API TLargeintField : public TIntegerField {
 public:
  explicit TLargeintField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftLargeint) {}
  String ClassName() const override { return u"TLargeintField"; }
};

class KELBOX_API TAutoIncField : public TIntegerField {
 public:
  explicit TAutoIncField(TComponent* AOwner = nullptr) : TIntegerField(AOwner, ftAutoInc) {}
  String ClassName() const override { return u"TAutoIncField"; }
};

class KELBOX_API TFloatField : public TField {
 public:
  explicit TFloatField(TComponent* AOwner = nullptr, TFieldType Type = ftFloat);
  String ClassName() const override { return u"TFloatField"; }

 protected:
  String FormatText(Boolean DisplayText) const override;
  void ParseText(const String& Value) override;
};

// Money: shown in the currency format, edited with all its decimals.
class KELBOX_API TCurrencyField : public TField {
 public:
  explicit TCurrencyField(TComponent* AOwner = nullptr);
  String ClassName() const override { return u"TCurrencyField"; }

 protected:
  String FormatText(Boolean DisplayText) const override;
  void ParseText(const String& Value) override;
};

// Texts for true and false come from DisplayValues "True;False".
class KELBOX_API TBooleanField : public TField {
 public:
  explicit TBooleanField(TComponent* AOwner = nullptr);
  String ClassName() const override { return u"TBooleanField"; }
  const String& GetDisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const String& Value);

 protected:
  String FormatText(Boolean DisplayText) const override;
  void ParseText(const String& Value) override;

 private:
  String FDisplayValues = u"True;False";
  String FTrueText = u"True";
  String FFalseText = u"False";
};

// Dates, times and both; the type says which part the texts show.
class KELBOX_API TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TComponent* AOwner = nullptr, TFieldType Type = ftDateTime);
  String ClassName() const override { return u"TDateTimeField"; }

 protected:
  String FormatText(Boolean DisplayText) const override;
  void ParseText(const String& Value) override;
};

class KELBOX_API TDateField : public TDateTimeField {
 public:
  explicit TDateField(TComponent* AOwner = nullptr) : TDateTimeField(AOwner, ftDate) {}
  String ClassName() const override { return u"TDateField"; }
};

class KELBOX_API TTimeField : public TDateTimeField {
 public:
  explicit TTimeField(TComponent* AOwner = nullptr) : TDateTimeField(AOwner, ftTime) {}
  String ClassName() const override { return u"TTimeField"; }
};

// Binary data. The display text names the kind ("(BLOB)", "(blob)" when
// empty); the bytes move through streams or byte vectors.
class KELBOX_API TBlobField : public TField {
 public:
  explicit TBlobField(TComponent* AOwner = nullptr, TFieldType Type = ftBlob);
  String ClassName() const override { return u"TBlobField"; }
  Boolean GetIsBlob() const override { return true; }
  Integer GetBlobSize() const;
  std::vector<uint8_t> GetAsBytes() const;
  void SetAsBytes(const std::vector<uint8_t>& Value);
  // Writes the bytes at the stream's position / replaces them by the rest
  // of the stream.
  void SaveToStream(TStream* Stream) const;
  void LoadFromStream(TStream* Stream);
  // Bytes as characters 0..255, as the framework's AsString gives them.
  String GetAsString() const override;
  void SetAsString(const String& Value) override;

 protected:
  String FormatText(Boolean DisplayText) const override;
  void ParseText(const String& Value) override;
};

// A picture kept as bytes.
class KELBOX_API TGraphicField : public TBlobField {
 public:
  explicit TGraphicField(TComponent* AOwner = nullptr) : TBlobField(AOwner, ftGraphic) {}
  String ClassName() const override { return u"TGraphicField"; }
};

// Long text kept as text: AsString and the edit text are the text, the
// display text "(MEMO)" ("(memo)" when empty); the bytes are its UTF-8.
class KELBOX_API TMemoField : public TBlobField {
 public:
  explicit TMemoField(TComponent* AOwner = nullptr, TFieldType Type = ftMemo);
  String ClassName() const override { return u"TMemoField"; }
  String GetAsString() const override;
  void SetAsString(const String& Value) override;

 protected:
  String FormatText(Boolean DisplayText) const override;
  void ParseText(const String& Value) override;
};

}  // namespace kelbox
