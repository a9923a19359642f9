// The grid's per-cell events (OnChange, OnUpdateData), fired at once or
// deferred to the grid's window procedure, and the text of bound fields.
#include "grid/core/KelGrid.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

void TCustomKelGrid::FireCellEvents(Integer Row, Integer Col) {
  FireCellEvent(FOnChange, WM_GRIDCELLCHANGE, Row, Col);
  FireCellEvent(FOnUpdateData, WM_GRIDUPDATEDATA, Row, Col);
}

void TCustomKelGrid::FireCellEvent(const TGridEvent& Event, UINT Msg, Integer Row, Integer Col) {
  if (!Event) return;
  if (FDelayFireEvent) {
    PostGridMessage(Msg, Row, Col);
    return;
  }
  // The handler may write cells, reassign the events or free cells: it is
  // called through a copy and nothing of the cell is touched after.
  TGridEvent handler = Event;
  handler(this, Row, Col);
}

void TCustomKelGrid::PostGridMessage(UINT Msg, Integer Row, Integer Col) {
  // Posted to the grid's own window, whose procedure fires the event once the
  // code running now has returned. A message still queued when the window
  // goes dies with it. Only a grid being destroyed has no window.
  if (!HandleAllocated()) return;
  PostMessage(FHandle, Msg, static_cast<WPARAM>(static_cast<uint32_t>(Row)), static_cast<LPARAM>(Col));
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
      // The value itself, through the field's own text event when it has one.
      if (Field->GetOnGetText()) return Field->GetText();
      return Field->GetIsNull() ? String() : Field->GetAsString();
    default:
      return Field->GetDisplayText();
  }
}

void TCustomKelGrid::SetFieldText(TField* Field, const String& Text) {
  if (Field == nullptr) return;
  if (!FCounters.CustomCopying()) HideCustomCopyPanel();
  switch (Field->GetDataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo: Field->SetText(Text); return;
    default:
      // A cell's text never overwrites a picture or other binary data.
      if (Field->GetIsBlob()) return;
      if (Field->GetText() != Text) Field->SetText(Text);
  }
}

}  // namespace kelbox
