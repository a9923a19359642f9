/*
 * Binds controls to the fields of a dataset: a memo, a picture and a list that picks a key value.
 * A field data link finds the field by name and calls its control back when the data changes or is
 * to be stored. Memo and picture keep a private copy, mark the link modified after an accepted
 * edit, and write the copy to the field when the link asks, at the latest on leaving the control.
 * The list writes its choice to the field at once, and reads its rows through a second link on the
 * list's dataset.
 */
#include "platform/data/DBControls.h"

#include <algorithm>

#include "platform/data/DataSet.h"
#include "platform/data/FieldKinds.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"
#include "platform/windows/Input.h"
#include "platform/windows/ScrollBars.h"

namespace kelbox {

// ---------------------------------------------------------------- TFieldDataLink

TFieldDataLink::TFieldDataLink() { SetVisualControl(true); }

void TFieldDataLink::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  UpdateField();
}

// Looks the field up again by name, since a dataset that opens, closes or changes layout may offer
// a different field object or none. The data-change callback runs even when the field is the same,
// so the control redraws with the current contents.
void TFieldDataLink::UpdateField() {
  TDataSet* ds = GetDataSet();
  TField* f = GetActive() && ds && !FFieldName.empty() ? ds->FindField(FFieldName) : nullptr;
  if (f != FField) {
    FField = f;
    // A pending change belonged to the previous field and must not be written into the new one.
    FModified = false;
  }
  if (FOnDataChange) FOnDataChange(this);
}

Boolean TFieldDataLink::GetCanModify() const {
  if (GetReadOnly() || !FField) return false;
  // A lookup is written through its key fields.
  if (FField->GetLookup()) {
    TDataSet* ds = FField->GetDataSet();
    if (!ds) return false;
    // Walks the names between semicolons; one missing or read-only key field makes the lookup
    // read-only. With "A;B" (size 3), start 0 yields "A", start 2 yields "B", then start becomes 4
    // and the loop ends.
    for (size_t start = 0; start <= FField->GetKeyFields().size();) {
      size_t end = FField->GetKeyFields().find(u';', start);
      if (end == String::npos) end = FField->GetKeyFields().size();
      TField* key = ds->FindField(FField->GetKeyFields().substr(start, end - start));
      if (!key || !key->GetCanModify()) return false;
      start = end + 1;
    }
    return true;
  }
  return FField->GetCanModify();
}

Boolean TFieldDataLink::Edit() {
  if (GetCanModify()) TDataLink::Edit();
  // The answer is the state reached, not the attempt, so callers can change their copy only when
  // this is true.
  return GetEditing();
}

void TFieldDataLink::Reset() {
  // A null field passes the filter in RecordChanged, so the control reloads from the field and
  // drops what was typed.
  RecordChanged(nullptr);
  FModified = false;
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (FOnActiveChange) FOnActiveChange(this);
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::EditingChanged() {
  if (FOnEditingChange) FOnEditingChange(this);
}

void TFieldDataLink::FocusControl(TField*& Field) {
  if (Field && Field == FField && FControl && FControl->CanFocus()) {
    // Field is the caller's own variable: clearing it marks the request as taken, so that another
    // link testing it does not take the focus too.
    Field = nullptr;
    FControl->SetFocus();
  }
}

void TFieldDataLink::RecordChanged(TField* Field) {
  // Null stands for the whole record; a named field concerns this link only when it is the bound
  // one.
  if (Field && Field != FField) return;
  if (FOnDataChange) FOnDataChange(this);
  FModified = false;
}

void TFieldDataLink::UpdateData() {
  // Without this test, merely passing through a control would write its unchanged copy back to the
  // field.
  if (!FModified) return;
  if (FField && FOnUpdateData) FOnUpdateData(this);
  FModified = false;
}

// ---------------------------------------------------------------- TDBMemo

TDBMemo::TDBMemo(TComponent* AOwner) : TCustomControl(AOwner) {
  SetTabStop(true);
  SetColor(clWindow);
  FDataLink.SetControl(this);
  FDataLink.SetOnDataChange([this](TObject*) { DataChange(); });
  FDataLink.SetOnUpdateData([this](TObject*) {
    if (TField* f = FDataLink.GetField()) f->SetAsString(FText);
  });
}

// Detaches while the members are still alive, because the link's callbacks use this object's text
// and window.
TDBMemo::~TDBMemo() { FDataLink.SetDataSource(nullptr); }

void TDBMemo::SetDataSource(TDataSource* Value) {
  // The free notification moves along with the source: the old one no longer reports to this memo,
  // and the new one lets Notification drop the pointer before it dangles.
  if (TDataSource* old = FDataLink.GetDataSource()) old->RemoveFreeNotification(this);
  FDataLink.SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataLink.GetDataSource()) FDataLink.SetDataSource(nullptr);
}

void TDBMemo::DataChange() {
  TField* f = FDataLink.GetField();
  // A memo shows its text, not the "(MEMO)" a grid cell shows.
  FText = !f ? String() : f->GetIsBlob() || IsStringFieldType(f->GetDataType()) ? f->GetAsString() : f->GetText();
  UpdateScrollBar();
  Invalidate();
}

// Replaces the whole text, provided the dataset accepts the edit. FText is set only after Edit, so
// a reload fired by entering the edit state cannot overwrite the new text. The field itself gets
// the text later, through the update callback.
Boolean TDBMemo::EditText(const String& Value) {
  if (!FDataLink.Edit()) return false;
  FText = Value;
  FDataLink.Modified();
  UpdateScrollBar();
  Invalidate();
  return true;
}

void TDBMemo::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  // The scroll bar is a window style that CreateParams sets, so an existing window has to be made
  // again.
  if (HandleAllocated()) RecreateWnd();
}

void TDBMemo::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
}

void TDBMemo::CreateWnd() {
  TCustomControl::CreateWnd();
  // Calls made before the window existed returned early, so the top line and the scroll range are
  // settled here.
  UpdateScrollBar();
}

// Counts line feeds plus one: an empty text has one line, and "a\n" has two, the second one empty.
// Paint splits the text by the same rule.
Integer TDBMemo::LineCount() const { return static_cast<Integer>(std::count(FText.begin(), FText.end(), u'\n')) + 1; }

Integer TDBMemo::LineHeight() {
  GetCanvas()->SetFont(*GetFont());
  // At least 1, because ClientLines divides by it.
  return std::max(1, GetCanvas()->TextHeight(u"Wg"));
}

// Whole lines that fit below the 2-pixel top margin used in Paint: a client height of 100 with
// lines of 16 gives 98 / 16 = 6. The minimum of 1 keeps paging moving in a very low window.
Integer TDBMemo::ClientLines() { return std::max(1, (GetClientHeight() - 2) / LineHeight()); }

void TDBMemo::SetTopLine(Integer Value) {
  // Scrolled no further than the last line shows at the bottom.
  Value = std::max(0, Value);
  // With 10 lines and room for 4, the highest top line is 6. Without a window only the lower limit
  // holds; UpdateScrollBar applies the upper one once the window exists.
  if (HandleAllocated()) Value = std::min(Value, std::max(0, LineCount() - ClientLines()));
  if (Value == FTopLine) return;
  FTopLine = Value;
  UpdateScrollBar();
  Invalidate();
}

void TDBMemo::UpdateScrollBar() {
  // Without a window there are no lines on the screen yet.
  if (!HandleAllocated()) return;
  // The text may have become shorter or the window taller: a top line of 6 becomes 1 when 5 lines
  // remain and 4 fit.
  FTopLine = std::clamp(FTopLine, 0, std::max(0, LineCount() - ClientLines()));
  if (FScrollBars != ssVertical && FScrollBars != ssBoth) return;
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range counts lines, not positions. Given the page size, the scroll bar stops at nMax -
  // nPage + 1, which equals the limit in SetTopLine: 9 - 4 + 1 = 6 for 10 lines with 4 shown.
  si.nMax = LineCount() - 1;
  si.nPage = static_cast<UINT>(ClientLines());
  si.nPos = FTopLine;
  SetScrollInfo(GetHandle(), SB_VERT, &si, 1);
}

void TDBMemo::WMVScroll(TWMScroll& Message) {
  switch (Message.ScrollCode()) {
    case SB_LINEUP: SetTopLine(FTopLine - 1); break;
    case SB_LINEDOWN: SetTopLine(FTopLine + 1); break;
    case SB_PAGEUP: SetTopLine(FTopLine - ClientLines()); break;
    case SB_PAGEDOWN: SetTopLine(FTopLine + ClientLines()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The position is asked for because the scroll message itself carries only 16 bits of it,
      // too few for a very long text.
      SCROLLINFO si;
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(GetHandle(), SB_VERT, &si);
      SetTopLine(si.nTrackPos);
      break;
    }
    default: break;
  }
}

void TDBMemo::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  UpdateScrollBar();
}

bool TDBMemo::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  // Reports the wheel as used even when the text is already at its end.
  return true;
}

bool TDBMemo::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Scrolls three lines unless the inherited handling has already used the turn; SetTopLine keeps
  // the result in range.
  if (!TCustomControl::DoMouseWheelDown(Shift, MousePos)) SetTopLine(FTopLine + 3);
  return true;
}

bool TDBMemo::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!TCustomControl::DoMouseWheelUp(Shift, MousePos)) SetTopLine(FTopLine - 3);
  return true;
}

void TDBMemo::WMGetDlgCode(TWMGetDlgCode& Message) {
  TCustomControl::WMGetDlgCode(Message);
  // The inherited answer is kept except for the Tab bit, which follows FWantTabs alone. Without
  // that bit, CNKeyDown offers Tab to the form instead.
  const LRESULT code = Message.Result() & ~LRESULT{DLGC_WANTTAB};
  Message.SetResult(FWantTabs ? code | DLGC_WANTTAB : code);
}

void TDBMemo::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  // The inherited call takes Key by reference, and a zero means that the character has been used
  // up.
  if (Key == 0) return;
  String text = FText;
  if (Key == u'\b') {
    if (text.empty()) return;
    text.pop_back();
  } else if (Key == u'\r') {
    // Return is stored as two characters; LineCount counts the line feed, and Paint strips the
    // carriage return.
    text += u"\r\n";
  } else if (Key >= 0x20 || (Key == u'\t' && FWantTabs)) {
    text += Key;
  } else {
    return;
  }
  // Key is used up only when the edit was accepted, so a read-only field leaves it to the caller.
  if (EditText(text)) Key = 0;
}

namespace {

// A value the field refuses keeps the focus in its control, as the user
// must fix it there.
void UpdateRecordOrKeepFocus(TFieldDataLink& Link, TWinControl& Control) {
  try {
    Link.UpdateRecord();
  } catch (...) {
    if (Control.CanFocus()) Control.SetFocus();
    // Thrown again so that DoExit stops before its inherited part and the caller learns of the
    // refusal.
    throw;
  }
}

}  // namespace

void TDBMemo::DoExit() {
  UpdateRecordOrKeepFocus(FDataLink, *this);
  TCustomControl::DoExit();
}

void TDBMemo::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(r);
  c->GetFont()->SetColor(clWindowText);
  const Integer lineHeight = std::max(1, c->TextHeight(u"Wg"));
  Integer y = 2;
  size_t start = 0;
  // The lines above the first one shown are passed over.
  for (Integer skip = FTopLine; skip > 0 && start <= FText.size(); --skip) {
    const size_t end = FText.find(u'\n', start);
    // Running out of lines puts start one past the size, which also keeps the drawing loop below
    // from starting.
    start = end == String::npos ? FText.size() + 1 : end + 1;
  }
  // The <= lets an empty last line count as a line. For "ab\r\ncd" the first pass takes "ab\r" and
  // drops the carriage return, the second starts at 4 and takes "cd", and start 7 then exceeds the
  // size of 6.
  while (start <= FText.size() && y < r.Bottom) {
    size_t end = FText.find(u'\n', start);
    if (end == String::npos) end = FText.size();
    String line = FText.substr(start, end - start);
    if (!line.empty() && line.back() == u'\r') line.pop_back();
    c->TextOut(2, y, line);
    y += lineHeight;
    start = end + 1;
  }
}

// ---------------------------------------------------------------- TDBImage

namespace {

// A bitmap or JPEG image from the bytes of a BLOB, nullptr for anything
// else or for damaged data.
std::unique_ptr<TGraphic> GraphicFromBytes(const std::vector<uint8_t>& Bytes) {
  // A Paradox graphic is a bitmap behind an 8-byte header: the words 1 and
  // $100 and the length of the rest.
  if (Bytes.size() > 8 && Bytes[0] == 1 && Bytes[1] == 0 && Bytes[2] == 0 && Bytes[3] == 1 &&
      (uint32_t{Bytes[4]} | uint32_t{Bytes[5]} << 8 | uint32_t{Bytes[6]} << 16 | uint32_t{Bytes[7]} << 24) ==
          Bytes.size() - 8)
    return GraphicFromBytes(std::vector<uint8_t>(Bytes.begin() + 8, Bytes.end()));
  // The leading bytes, not a field type or a name, choose the class that reads the data.
  std::unique_ptr<TGraphic> g;
  if (Bytes.size() >= 2 && Bytes[0] == 'B' && Bytes[1] == 'M') g = std::make_unique<TBitmap>();
  else if (Bytes.size() >= 3 && Bytes[0] == 0xFF && Bytes[1] == 0xD8 && Bytes[2] == 0xFF)
    g = std::make_unique<TJPEGImage>();
  else return nullptr;
  TMemoryStream s;
  s.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // Writing leaves the stream at its end, and loading reads from the current position.
  s.SetPosition(0);
  try {
    g->LoadFromStream(&s);
  } catch (const Exception&) {
    return nullptr;
  }
  return g;
}

}  // namespace

TDBImage::TDBImage(TComponent* AOwner) : TCustomControl(AOwner), FPicture(std::make_unique<TPicture>()) {
  SetTabStop(true);
  SetColor(clWindow);
  FDataLink.SetControl(this);
  FDataLink.SetOnDataChange([this](TObject*) { DataChange(); });
  FDataLink.SetOnUpdateData([this](TObject*) { WriteField(); });
  FPicture->SetOnChange([this](TObject*) {
    // DataChange swaps the picture under FLoading and repaints once itself; a change from
    // elsewhere repaints here.
    if (!FLoading) Invalidate();
  });
}

TDBImage::~TDBImage() { FDataLink.SetDataSource(nullptr); }

void TDBImage::SetDataSource(TDataSource* Value) {
  if (TDataSource* old = FDataLink.GetDataSource()) old->RemoveFreeNotification(this);
  FDataLink.SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TDBImage::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataLink.GetDataSource()) FDataLink.SetDataSource(nullptr);
}

void TDBImage::SetStretch(Boolean Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TDBImage::DataChange() {
  FLoading = true;
  // A field that is no BLOB, or bytes that give no image, leaves the picture without a graphic,
  // and Paint then shows only the background.
  auto* blob = dynamic_cast<TBlobField*>(FDataLink.GetField());
  std::unique_ptr<TGraphic> g = blob ? GraphicFromBytes(blob->GetAsBytes()) : nullptr;
  FPicture->SetGraphic(g.get());
  FLoading = false;
  Invalidate();
}

Boolean TDBImage::EditPicture(TGraphic* Graphic) {
  // Both tests come before the picture is touched, so a refused edit leaves the shown image as it
  // was.
  if (!dynamic_cast<TBlobField*>(FDataLink.GetField()) || !FDataLink.Edit()) return false;
  FPicture->SetGraphic(Graphic);
  FDataLink.Modified();
  return true;
}

void TDBImage::WriteField() {
  auto* blob = dynamic_cast<TBlobField*>(FDataLink.GetField());
  if (!blob) return;
  TGraphic* g = FPicture->GetGraphic();
  if (!g || g->GetEmpty()) {
    // No image is stored as a cleared field, not as the bytes of an empty graphic.
    blob->Clear();
    return;
  }
  TMemoryStream s;
  g->SaveToStream(&s);
  s.SetPosition(0);
  blob->LoadFromStream(&s);
}

void TDBImage::DoExit() {
  UpdateRecordOrKeepFocus(FDataLink, *this);
  TCustomControl::DoExit();
}

void TDBImage::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(r);
  TGraphic* g = FPicture->GetGraphic();
  if (!g || g->GetEmpty()) return;
  if (FStretch) c->StretchDraw(r, g);
  else c->Draw(0, 0, g);
}

// ---------------------------------------------------------------- TDBLookupListBox

class TDBLookupListBox::TListLink : public TDataLink {
 public:
  explicit TListLink(TDBLookupListBox* Owner) : FOwner(Owner) {}

 protected:
  void ActiveChanged() override { FOwner->BuildList(); }
  void DataSetChanged() override { FOwner->BuildList(); }
  void LayoutChanged() override { FOwner->BuildList(); }
  // Moving to another record of the list's dataset changes no row, so the list is not read again.
  void DataSetScrolled(Integer) override {}

 private:
  TDBLookupListBox* FOwner;
};

TDBLookupListBox::TDBLookupListBox(TComponent* AOwner)
    : TCustomControl(AOwner), FListLink(std::make_unique<TListLink>(this)) {
  SetTabStop(true);
  SetColor(clWindow);
  FDataLink.SetControl(this);
  FDataLink.SetOnDataChange([this](TObject*) { DataChange(); });
  // Opening or closing the dataset can change which field is bound, and with it where the list
  // comes from.
  FDataLink.SetOnActiveChange([this](TObject*) { BindList(); });
}

TDBLookupListBox::~TDBLookupListBox() {
  FListLink->SetDataSource(nullptr);
  FDataLink.SetDataSource(nullptr);
}

void TDBLookupListBox::SetDataSource(TDataSource* Value) {
  if (TDataSource* old = FDataLink.GetDataSource()) old->RemoveFreeNotification(this);
  FDataLink.SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  BindList();
}

void TDBLookupListBox::SetDataField(const String& Value) {
  FDataLink.SetFieldName(Value);
  BindList();
}

void TDBLookupListBox::SetListSource(TDataSource* Value) {
  if (FListSource) FListSource->RemoveFreeNotification(this);
  FListSource = Value;
  if (Value) Value->FreeNotification(this);
  BindList();
}

void TDBLookupListBox::SetKeyField(const String& Value) {
  FKeyField = Value;
  // The key name does not affect which source is used, so the rows are rebuilt without binding
  // again.
  BuildList();
}

void TDBLookupListBox::SetListField(const String& Value) {
  FListField = Value;
  BuildList();
}

void TDBLookupListBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDataLink.GetDataSource()) FDataLink.SetDataSource(nullptr);
  // Tested separately from the data source, as one component may serve as both.
  if (AComponent == FListSource) {
    FListSource = nullptr;
    BindList();
  }
}

void TDBLookupListBox::BindList() {
  // A lookup field brings its own list; otherwise the ListSource.
  TField* f = FDataLink.GetField();
  TDataSource* source = FListSource;
  if (f && f->GetLookup() && f->GetLookupDataSet()) {
    // Made once and then reused for later lookup fields; only its dataset is exchanged.
    if (!FLookupSource) FLookupSource = std::make_unique<TDataSource>(nullptr);
    FLookupSource->SetDataSet(f->GetLookupDataSet());
    source = FLookupSource.get();
  }
  // A new source leaves the rebuilding to the link's own notifications. With the same source the
  // rows are rebuilt directly, since the field and its lookup names may still have changed.
  if (FListLink->GetDataSource() != source) FListLink->SetDataSource(source);
  else BuildList();
}

TDataSet* TDBLookupListBox::ListDataSet() const {
  TDataSet* ds = FListLink->GetDataSet();
  return ds && ds->GetActive() ? ds : nullptr;
}

TField* TDBLookupListBox::KeyTarget() const {
  TField* f = FDataLink.GetField();
  // A lookup field's value is stored in its key field, so that is the field read and written.
  if (f && f->GetLookup() && f->GetDataSet()) return f->GetDataSet()->FindField(f->GetKeyFields());
  return f;
}

void TDBLookupListBox::BuildList() {
  FItems.clear();
  TDataSet* ds = ListDataSet();
  TField* f = FDataLink.GetField();
  const bool lookup = f && f->GetLookup();
  const String keyName = lookup ? f->GetLookupKeyFields() : FKeyField;
  const String listName = lookup ? f->GetLookupResultField() : FListField;
  TField* key = ds ? ds->FindField(keyName) : nullptr;
  // Without a list field the key itself is shown.
  TField* shown = ds ? ds->FindField(listName.empty() ? keyName : listName) : nullptr;
  if (key && shown)
    for (Integer i = 0; i < ds->GetRecordCount(); ++i)
      FItems.emplace_back(ds->StoredValue(i, key), VarToStr(ds->StoredValue(i, shown)));
  // FItemIndex pointed into the old rows, so the selection is found again by value.
  DataChange();
}

String TDBLookupListBox::GetItem(Integer Index) const {
  return Index >= 0 && Index < GetItemCount() ? FItems[static_cast<size_t>(Index)].second : String();
}

Variant TDBLookupListBox::GetKeyValue() const {
  TField* target = KeyTarget();
  return target ? target->GetValue() : Variant::Null();
}

void TDBLookupListBox::DataChange() {
  const Variant key = GetKeyValue();
  FItemIndex = -1;
  // A null key selects nothing, not even a row whose own key is null. Among equal keys the first
  // row wins, and a row whose key cannot be compared with the value is passed over.
  if (!key.IsNull())
    for (size_t i = 0; i < FItems.size(); ++i) {
      try {
        if (!FItems[i].first.IsNull() && FItems[i].first == key) {
          FItemIndex = static_cast<Integer>(i);
          break;
        }
      } catch (const EVariantError&) {}
    }
  Invalidate();
}

Boolean TDBLookupListBox::SelectItem(Integer Index) {
  TField* target = KeyTarget();
  // Edit is tried last, so an index out of range never puts the dataset into the edit state.
  if (Index < 0 || Index >= GetItemCount() || !target || !FDataLink.Edit()) return false;
  target->SetValue(FItems[static_cast<size_t>(Index)].first);
  FItemIndex = Index;
  Invalidate();
  return true;
}

void TDBLookupListBox::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(r);
  // Kept in a member because MouseDown turns a click back into a row with it.
  FItemHeight = std::max(1, c->TextHeight(u"Wg") + 2);
  for (Integer i = FTopIndex, y = 0; i < GetItemCount() && y < r.Bottom; ++i, y += FItemHeight) {
    const TRect row{0, y, r.Right, y + FItemHeight};
    const bool selected = i == FItemIndex;
    c->GetBrush()->SetColor(selected ? clHighlight : GetColor());
    c->GetFont()->SetColor(selected ? clHighlightText : clWindowText);
    c->FillRect(row);
    c->TextOut(2, y + 1, FItems[static_cast<size_t>(i)].second);
  }
}

void TDBLookupListBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // With top index 2 and rows 16 high, a click at Y 40 gives 2 + 40 / 16 = 4. A click below the
  // last row gives an index that SelectItem refuses.
  if (Button == mbLeft && Y >= 0) SelectItem(FTopIndex + Y / FItemHeight);
}

void TDBLookupListBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  // With nothing selected the index is -1, and both Up and Down then go to row 0. In an empty list
  // Down and End give -1 again, so nothing happens, and SelectItem refuses the 0 from Up or Home.
  Integer target = FItemIndex;
  switch (Key) {
    case VK_UP: target = std::max(0, FItemIndex - 1); break;
    case VK_DOWN: target = std::min(GetItemCount() - 1, FItemIndex + 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = GetItemCount() - 1; break;
    default: return;
  }
  if (target != FItemIndex && SelectItem(target)) Key = 0;
}

}  // namespace kelbox
