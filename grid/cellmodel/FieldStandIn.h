// The dataset, field and data link as the cell model sees them: the field's
// type, edit mask, value and text, the dataset's state with Edit and Post,
// and the data link's active record.
//
// STAND-IN until the data-access layer (platform/data) brings TField,
// TDataSet and TDataLink; the type and state ordinals are the framework's, so
// the replacement keeps them. The members that only data binding needs
// answer as an unbound, read-only field would.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kelbox {

enum TFieldType : uint8_t {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

enum TDataSetState : uint8_t {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
  dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

class KELBOX_API TDataSet : public TObject {
 public:
  virtual TDataSetState GetState() const { return dsInactive; }
  virtual void Edit() {}
  virtual void Post() {}
};

class KELBOX_API TField : public TObject {
 public:
  virtual TFieldType GetDataType() const = 0;
  virtual String GetEditMask() const = 0;
  virtual void SetEditMask(const String&) {}
  virtual TDataSet* GetDataSet() const { return nullptr; }
  virtual Boolean GetCanModify() const { return false; }
  virtual Boolean GetIsNull() const { return true; }
  // The value as a string (string-like fields), the display text and the
  // edit text; SetText writes the edit text.
  virtual String GetAsString() const { return String(); }
  virtual String GetDisplayText() const { return GetAsString(); }
  virtual String GetText() const { return GetAsString(); }
  virtual void SetText(const String&) {}
  virtual Boolean GetAsBoolean() const { return false; }
  virtual void SetAsBoolean(Boolean) {}
  virtual Integer GetAsInteger() const { return 0; }
  virtual void SetAsInteger(Integer) {}
};

class KELBOX_API TDataLink : public TObject {
 public:
  virtual Integer GetActiveRecord() const { return 0; }
  virtual void SetActiveRecord(Integer) {}
  virtual TDataSet* GetDataSet() const { return nullptr; }
};

}  // namespace kelbox
