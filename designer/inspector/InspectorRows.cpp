// The inspector's rows: adding, inserting and removing them, updates,
// values by index and by key, and the commit that raises OnModify.
#include <exception>

#include "designer/inspector/Inspector.h"
#include "designer/inspector/PopupListBox.h"
#include "designer/inspector/ScopedFlag.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

Integer TInspector::GetCount() const { return FItems->Count(); }

// Gives nullptr for an index outside the rows, so CurItem yields nullptr while FItemIndex is -1.
// The cast relies on PlaceProperty and SetItems storing TProp objects in FItems.
TProp* TInspector::GetProp(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  return static_cast<TProp*>(FItems->GetObjects(Index));
}

TProp* TInspector::CurItem() const { return GetProp(FItemIndex); }

// Both names are trimmed and compared without regard to case. With duplicate names the first row
// wins, so a later one can be reached only by its index.
Integer TInspector::IndexOfName(const String& AName) const {
  const String name = Trim(AName);
  for (Integer i = 0; i < GetCount(); ++i)
    if (SameText(Trim(FItems->GetStrings(i)), name)) return i;
  return -1;
}

void TInspector::Refresh(bool Always) {
  // Between BeginUpdate and EndUpdate a plain refresh is skipped, and the outermost EndUpdate
  // catches up. RemoveItem and SetItems pass true and refresh even then.
  if (!Always && FUpdateCount > 0) return;
  TScopedFlag busy(BusyFlag, true);
  UpdateScrollRange();
  Invalidate();
}

void TInspector::PlaceProperty(Integer Index, const String& PropName, std::unique_ptr<TProp> Prop,
                               const String& DisplayText) {
  const String shown = DisplayText.empty() ? PropName : DisplayText;
  // Both lists change together so that they keep one count and order
  // (after SetItems the name column may be shorter: the text goes last).
  const Integer shownAt = std::min(Index, FDisplayItems->Count());
  FDisplayItems->InsertObject(shownAt, shown, nullptr);
  try {
    FItems->InsertObject(Index, PropName, Prop.get());
  } catch (...) {
    FDisplayItems->Delete(shownAt);
    throw;
  }
  // Ownership passes to FItems only once the insertion has succeeded. Until then Prop still frees
  // the row if the list throws.
  Prop.release();
}

void TInspector::AddProperty(const String& PropName, const Variant& PropValue, TDataTypes PropType,
                             TStringList* PropEnum, TEnumValues PropEnumValues, TNotifyEvent PropEditor,
                             const Variant& DefaultValue, TSetsState SetsState, const String& DisplayText) {
  // Commits a modified editor text before the rows change. That can run FOnModify, which may alter
  // the rows, so the count for the new row is read only afterwards.
  Deactivate();
  auto prop = std::make_unique<TProp>(PropValue, PropType, PropEnum, std::move(PropEnumValues), std::move(PropEditor),
                                      DefaultValue, SetsState);
  PlaceProperty(GetCount(), PropName, std::move(prop), DisplayText);
  Refresh(false);
}

void TInspector::InsertProperty(Integer Index, const String& PropName, const Variant& PropValue, TDataTypes PropType,
                                TStringList* PropEnum, TEnumValues PropEnumValues, TNotifyEvent PropEditor,
                                const Variant& DefaultValue, TSetsState SetsState, const String& DisplayText) {
  if (Index < 0) return;
  Index = std::min(Index, GetCount());
  const Integer noted = FItemIndex;
  const bool before = noted >= 0 && Index <= noted;
  // Dropping the selection commits the edit while FItemIndex still names its own row. With row 4
  // current and an insertion at 2, the index goes to -1, the row is placed, and row 5 becomes
  // current at the end.
  if (before) SetItemIndex(-1);
  Deactivate();
  auto prop = std::make_unique<TProp>(PropValue, PropType, PropEnum, std::move(PropEnumValues), std::move(PropEditor),
                                      DefaultValue, SetsState);
  PlaceProperty(Index, PropName, std::move(prop), DisplayText);
  Refresh(false);
  // The same row stays current, one place further down.
  if (before) SetItemIndex(noted + 1);
}

void TInspector::RemoveItem(Integer Index) {
  if (Index < 0 || Index >= GetCount()) return;
  const Integer noted = FItemIndex;
  if (noted >= 0 && Index <= noted) SetItemIndex(-1);
  // FItems holds bare pointers, so the row is taken over here and freed after its entry is gone.
  std::unique_ptr<TProp> gone(GetProp(Index));
  FItems->Delete(Index);
  if (Index < FDisplayItems->Count()) FDisplayItems->Delete(Index);
  gone.reset();
  Refresh(true);
  if (noted < 0) return;
  // With row 3 current, removing row 1 makes row 2 current. Removing the current last row of five
  // asks for min(4, 3), so row 3 follows. When no row is left, SetItemIndex returns at once and
  // the index stays -1.
  if (Index < noted) SetItemIndex(noted - 1);
  else if (Index == noted) SetItemIndex(std::min(Index, GetCount() - 1));
}

void TInspector::ClearProperties() {
  for (Integer i = 0; i < GetCount(); ++i) delete GetProp(i);
  // The rows leave the list before the editor is hidden, so a commit started by the hiding finds
  // no current row and does nothing.
  FItems->Clear();
  FDisplayItems->Clear();
  if (Edit1) Edit1->SetVisible(false);
  GetEditPanel()->SetVisible(false);
  GetComboPanel()->SetVisible(false);
  HideList();
  FItemIndex = -1;
  UpdateScrollRange();
  Refresh(false);
}

void TInspector::BeginUpdate() { ++FUpdateCount; }

void TInspector::EndUpdate() {
  // Calls nest, and only the one that brings the count to zero refreshes. A surplus call leaves
  // the count at zero.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  {
    TScopedFlag busy(BusyFlag, true);
    UpdateScrollRange();
    // Selecting the same row again reloads the editor from it and scrolls it into view, which
    // covers the changes made during the update.
    SetItemIndex(FItemIndex);
  }
  Invalidate();
}

void TInspector::ItemsChanged() {
  // With no current row, SetItemIndex below does not commit the editor's text to a row that may
  // have moved or gone. The row is then found again by LastProp, the name noted at the last
  // selection, or else the first row is taken.
  FItemIndex = -1;
  {
    TScopedFlag busy(BusyFlag, true);
    UpdateScrollRange();
  }
  Integer found = -1;
  for (Integer i = 0; i < GetCount() && found < 0; ++i)
    if (SameText(FItems->GetStrings(i), LastProp)) found = i;
  SetItemIndex(found >= 0 ? found : 0);
  Invalidate();
}

void TInspector::Grow() {
  if (GetClientHeight() >= 20) return;
  SetHeight(DefHeight);
  ItemsChanged();
  // Only the caret stays, at the end of the text.
  Edit1->SetSelStart(static_cast<Integer>(Edit1->GetText().size()));
  Edit1->SetModified(false);
  if (FOnHeightChanged) FOnHeightChanged(this);
}

void TInspector::SetItems(TStringList* Value) {
  // The rows are copies: the inspector owns its rows. The name column is
  // the caller's to keep in step; it stays as it was.
  std::vector<std::unique_ptr<TProp>> rows;
  const Integer n = Value ? Value->Count() : 0;
  // All copies are made before an old row is deleted, so a failure while copying leaves the
  // present rows in place.
  for (Integer i = 0; i < n; ++i) {
    auto* src = dynamic_cast<TProp*>(Value->GetObjects(i));
    auto copy = src ? std::make_unique<TProp>(Variant(), src->GetDataType(), src->GetEnum(), src->GetEnumValues(),
                                              src->GetEditor(), src->GetDefaultVal(), src->GetState())
                    : std::make_unique<TProp>(Variant(), dtString, nullptr, TEnumValues(), nullptr, Variant(), ssOpen);
    if (src) {
      // The text is carried over as it stands. Passing it through SetValue would fail for a dtEnum
      // row with values that shows a choice text, since that text is no number.
      copy->SetText(src->GetText());
      if (auto r = src->GetRange()) copy->SetRange(r->first, r->second);
    }
    rows.push_back(std::move(copy));
  }
  // Without this, SetItemIndex(0) would commit a modified text of the old row into the new first
  // row.
  FItemIndex = -1;
  for (Integer i = 0; i < GetCount(); ++i) delete GetProp(i);
  FItems->Clear();
  for (Integer i = 0; i < n; ++i) FItems->AddObject(Value->GetStrings(i), rows[static_cast<size_t>(i)].release());
  Refresh(true);
  SetItemIndex(0);
}

String TInspector::GetItemValue(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  TProp* p = GetProp(Index);
  return p ? p->GetText() : String();
}

// Unlike GetItemValue this converts the text, so it can raise a conversion error as well as the
// index error.
Variant TInspector::GetPropValue(Integer Index) const {
  TProp* p = GetProp(Index);
  if (!p) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return p->GetValue();
}

void TInspector::SetPropValue(Integer Index, const Variant& Value) {
  TProp* p = GetProp(Index);
  if (!p) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  p->SetValue(Value);
  // The editor follows a value set from code, and its modified mark is cleared so that the value
  // is not committed later as if it had been typed. FOnModify is not called.
  if (Edit1 && Edit1->GetVisible() && Index == FItemIndex) {
    Edit1->SetText(p->GetText());
    Edit1->SetOldText(p->GetText());
    Edit1->SetModified(false);
  }
  InvalidateBand(Index);
}

// An unknown name reads as Null and is ignored when set, whereas a bad index raises an error.
Variant TInspector::GetPropValueByName(const String& AName) const {
  const Integer i = IndexOfName(AName);
  return i < 0 ? Null() : GetPropValue(i);
}

void TInspector::SetPropValueByName(const String& AName, const Variant& Value) {
  const Integer i = IndexOfName(AName);
  if (i >= 0) SetPropValue(i, Value);
}

void TInspector::SetItemValue(const String& Value) {
  // FUpdating stops a commit started from within FOnModify from entering here again.
  if (HideProperties || FUpdating) return;
  TProp* p = CurItem();
  if (!p) return;
  TScopedFlag updating(FUpdating, true);
  const String old = p->GetText();
  p->SetText(Value);
  Integer noted = FItemIndex;
  {
    TScopedFlag busy(BusyFlag1, true);
    try {
      if (FOnModify) FOnModify(FItemIndex);
    } catch (const std::exception&) {
      // The owner refused the value (or could not read it): the row keeps
      // what it showed, if the handler left it in place.
      if (FItems->IndexOfObject(p) >= 0) p->SetText(old);
    }
    // BusyFlag1 is still set, so the selection inside ItemsChanged has no effect and FItemIndex
    // stays -1. The row noted above is selected after the block, when the flag is released, and
    // the editor then shows the accepted or restored text.
    ItemsChanged();
    if (noted >= GetCount()) noted = 0;
  }
  SetItemIndex(noted);
}

void TInspector::CommitPending() {
  TProp* p = CurItem();
  if (!p || !Edit1) return;
  String text = Edit1->GetText();
  // Only a text row may be committed empty.
  if (text.empty() && !p->GetDataType().Contains(dtString)) {
    // An emptied number, colour or choice goes back to the text the editor was loaded with, and
    // that text is what gets committed.
    text = Edit1->GetOldText();
    Edit1->SetText(text);
  }
  if (!FUpdating) SetItemValue(text);
}

void TInspector::Deactivate() {
  // While BusyFlag is set or an update is open, the edit stays pending and the list stays as it
  // is.
  if (BusyFlag || FUpdateCount > 0) return;
  HideList();
  if (FItemIndex >= 0 && Edit1 && Edit1->GetModified()) CommitPending();
}

}  // namespace kelbox
