// The grid's per-cell events (OnChange, OnUpdateData), fired at once or
// deferred to the grid's window procedure, and the text of bound fields.
#include <QCoreApplication>
#include <QMetaObject>

#include "grid/core/KelGrid.h"

namespace kelbox {

void TCustomKelGrid::FireCellEvents(Integer Row, Integer Col) {
  // The handlers may write cells, reassign the events or free cells: they
  // are called through copies and nothing of the cell is touched after.
  if (FOnChange) {
    if (FDelayFireEvent) {
      PostGridMessage(WM_GRIDCELLCHANGE, Row, Col);
    } else {
      TGridEvent handler = FOnChange;
      handler(this, Row, Col);
    }
  }
  if (FOnUpdateData) {
    if (FDelayFireEvent) {
      PostGridMessage(WM_GRIDUPDATEDATA, Row, Col);
    } else {
      TGridEvent handler = FOnUpdateData;
      handler(this, Row, Col);
    }
  }
}

void TCustomKelGrid::PostGridMessage(UINT Msg, Integer Row, Integer Col) {
  TMessage message;
  message.Msg = Msg;
  message.WParam = static_cast<WPARAM>(static_cast<uint32_t>(Row));
  message.LParam = static_cast<LPARAM>(Col);
  // The grid has no window of its own in this layer, so the message goes
  // through the application's event queue, which delivers it once the code
  // running now has returned. Once the grid has a window it is posted there.
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    // No event loop can ever deliver it: firing now beats losing it.
    HandleGridMessage(message);
    return;
  }
  std::weak_ptr<int> alive = FEventToken;
  QMetaObject::invokeMethod(
      app,
      [this, alive, message]() mutable {
        if (alive.expired()) return;
        HandleGridMessage(message);
      },
      Qt::QueuedConnection);
}

Boolean TCustomKelGrid::HandleGridMessage(TMessage& Message) {
  const TGridEvent* event = nullptr;
  if (Message.Msg == WM_GRIDCELLCHANGE) {
    event = &FOnChange;
  } else if (Message.Msg == WM_GRIDUPDATEDATA) {
    event = &FOnUpdateData;
  } else {
    return false;
  }
  if (*event) {
    TGridEvent handler = *event;
    handler(this, static_cast<Integer>(static_cast<uint32_t>(Message.WParam)), static_cast<Integer>(Message.LParam));
  }
  Message.Result = 0;
  return true;
}

String TCustomKelGrid::GetFieldText(TField* Field) const {
  if (Field == nullptr) return String();
  switch (Field->GetDataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo:
      return Field->GetIsNull() ? String() : Field->GetAsString();
    default:
      return Field->GetDisplayText();
  }
}

void TCustomKelGrid::SetFieldText(TField* Field, const String& Text) {
  if (Field == nullptr) return;
  if (Field->GetText() != Text) Field->SetText(Text);
  if (!FCustomCopying) HideCustomCopyPanel();
}

}  // namespace kelbox
