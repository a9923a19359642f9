// The dataset field as the cell model sees it: its data type and edit mask.
//
// STAND-IN until the data-access layer (platform/data) brings TField; the
// type ordinals are the framework's, so the replacement keeps them.
#pragma once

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

class TField : public TObject {
 public:
  virtual TFieldType GetDataType() const = 0;
  virtual String GetEditMask() const = 0;
};

}  // namespace kelbox
