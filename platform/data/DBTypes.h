// The shared vocabulary of the data-access layer: field types, dataset
// states, data events, the database error and bookmarks.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <functional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

// The ordinals are stored in grid files and compared by callers: keep them.
enum TFieldType : uint8_t {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd
};

enum TDataSetState : uint8_t {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};

// fkData: stored in the dataset; fkCalculated: computed by OnCalcFields;
// fkLookup: read from another dataset through key fields.
enum TFieldKind : uint8_t { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

// What a dataset tells its data sources and links.
enum TDataEvent : uint8_t {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl
};

// The answer of an OnPostError or OnDeleteError handler.
enum TDataAction : uint8_t { daFail, daAbort, daRetry };

KELBOX_EXCEPTION(EDatabaseError, Exception);

// Raises EDatabaseError with the message.
[[noreturn]] KELBOX_API void DatabaseError(const String& Message);

// Identifies a record across moves, inserts and deletes of other records;
// 0 is no record.
struct TBookmark {
  int64_t Id = 0;
  bool IsEmpty() const { return Id == 0; }
  friend bool operator==(TBookmark a, TBookmark b) { return a.Id == b.Id; }
};

class TDataSet;
class TField;
class TDataSource;
class TDataLink;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, String& Text, Boolean DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const String& Text)>;

}  // namespace kelbox
