// Data-aware controls: TFieldDataLink ties one control to one field of
// the current record; TDBMemo shows and edits a text or memo field,
// TDBImage the picture in a BLOB field, and TDBLookupListBox picks a key
// from the records of a list dataset.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/controls/CustomControl.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

namespace kelbox {

class TPicture;

class KELBOX_API TFieldDataLink : public TDataLink {
 public:
  TFieldDataLink();
  const String& GetFieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  // The field of the current dataset named FieldName, nullptr while the
  // link is inactive or no field has that name.
  TField* GetField() const { return FField; }
  // The control to focus when the field asks for the focus.
  void SetControl(TWinControl* Value) { FControl = Value; }
  Boolean GetCanModify() const;
  // Puts the dataset into edit state (when the field can be written and
  // the source allows it); answers whether the link is editing.
  Boolean Edit();
  // The control's value now differs from the field's.
  void Modified() { FModified = true; }
  Boolean GetModified() const { return FModified; }
  // The control takes the field's value again.
  void Reset();

  void SetOnDataChange(TNotifyEvent E) { FOnDataChange = std::move(E); }
  void SetOnEditingChange(TNotifyEvent E) { FOnEditingChange = std::move(E); }
  void SetOnUpdateData(TNotifyEvent E) { FOnUpdateData = std::move(E); }
  void SetOnActiveChange(TNotifyEvent E) { FOnActiveChange = std::move(E); }

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void UpdateField();

  String FFieldName;
  TField* FField = nullptr;
  TWinControl* FControl = nullptr;
  Boolean FModified = false;
  TNotifyEvent FOnDataChange, FOnEditingChange, FOnUpdateData, FOnActiveChange;
};

class KELBOX_API TDBMemo : public TCustomControl {
 public:
  explicit TDBMemo(TComponent* AOwner);
  ~TDBMemo() override;
  String ClassName() const override { return u"TDBMemo"; }

  TDataSource* GetDataSource() const { return FDataLink.GetDataSource(); }
  void SetDataSource(TDataSource* Value);
  const String& GetDataField() const { return FDataLink.GetFieldName(); }
  void SetDataField(const String& Value) { FDataLink.SetFieldName(Value); }
  TField* GetField() const { return FDataLink.GetField(); }
  Boolean GetReadOnly() const { return FDataLink.GetReadOnly(); }
  void SetReadOnly(Boolean Value) { FDataLink.SetReadOnly(Value); }
  // The text shown: a memo or string field's whole text.
  const String& GetLines() const { return FText; }
  // The user changes the text: the dataset goes into edit state first; a
  // field that cannot be written refuses (false).
  Boolean EditText(const String& Value);
  // Writes a pending change into the field (also when the focus leaves).
  void UpdateRecord() { FDataLink.UpdateRecord(); }
  // Tab types a tab only with WantTabs; else it moves the focus on.
  Boolean GetWantTabs() const { return FWantTabs; }
  void SetWantTabs(Boolean Value) { FWantTabs = Value; }
  // ssVertical or ssBoth: a vertical scroll bar scrolls the lines, shown
  // while they do not all fit. Other styles show none.
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  // The first line shown.
  Integer GetTopLine() const { return FTopLine; }
  void SetTopLine(Integer Value);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void KeyPress(Char& Key) override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void WMVScroll(TWMScroll& Message) override;
  void WMSize(TWMSize& Message) override;
  // Every turn over the control is its own; a whole notch scrolls three
  // lines.
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

 private:
  void DataChange();
  Integer LineCount() const;
  Integer LineHeight();
  Integer ClientLines();
  void UpdateScrollBar();
  TFieldDataLink FDataLink;
  String FText;
  Boolean FWantTabs = false;
  TScrollStyle FScrollBars = ssNone;
  Integer FTopLine = 0;
};

class KELBOX_API TDBImage : public TCustomControl {
 public:
  explicit TDBImage(TComponent* AOwner);
  ~TDBImage() override;
  String ClassName() const override { return u"TDBImage"; }

  TDataSource* GetDataSource() const { return FDataLink.GetDataSource(); }
  void SetDataSource(TDataSource* Value);
  const String& GetDataField() const { return FDataLink.GetFieldName(); }
  void SetDataField(const String& Value) { FDataLink.SetFieldName(Value); }
  TField* GetField() const { return FDataLink.GetField(); }
  Boolean GetReadOnly() const { return FDataLink.GetReadOnly(); }
  void SetReadOnly(Boolean Value) { FDataLink.SetReadOnly(Value); }
  Boolean GetStretch() const { return FStretch; }
  void SetStretch(Boolean Value);
  // The picture of the current record (empty when the BLOB holds no
  // bitmap or JPEG image).
  TPicture* GetPicture() const { return FPicture.get(); }
  // The user puts in another picture: written to the field on UpdateRecord.
  Boolean EditPicture(TGraphic* Graphic);
  void UpdateRecord() { FDataLink.UpdateRecord(); }

 protected:
  void Paint() override;
  void DoExit() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void DataChange();
  void WriteField();
  TFieldDataLink FDataLink;
  std::unique_ptr<TPicture> FPicture;
  Boolean FStretch = false;
  Boolean FLoading = false;
};

// Lists the ListField of the list dataset's records; the item whose
// KeyField equals the data field's value is selected, and selecting an
// item writes its key into the data field. Bound to a lookup field, the
// list, key and shown field come from the lookup's definition.
class KELBOX_API TDBLookupListBox : public TCustomControl {
 public:
  explicit TDBLookupListBox(TComponent* AOwner);
  ~TDBLookupListBox() override;
  String ClassName() const override { return u"TDBLookupListBox"; }

  TDataSource* GetDataSource() const { return FDataLink.GetDataSource(); }
  void SetDataSource(TDataSource* Value);
  const String& GetDataField() const { return FDataLink.GetFieldName(); }
  void SetDataField(const String& Value);
  TDataSource* GetListSource() const { return FListSource; }
  void SetListSource(TDataSource* Value);
  const String& GetKeyField() const { return FKeyField; }
  void SetKeyField(const String& Value);
  const String& GetListField() const { return FListField; }
  void SetListField(const String& Value);
  Boolean GetReadOnly() const { return FDataLink.GetReadOnly(); }
  void SetReadOnly(Boolean Value) { FDataLink.SetReadOnly(Value); }

  Integer GetItemCount() const { return static_cast<Integer>(FItems.size()); }
  String GetItem(Integer Index) const;
  // The selected item, -1 when the value matches none.
  Integer GetItemIndex() const { return FItemIndex; }
  // The user picks an item: its key goes into the data field (the dataset
  // is put into edit state first); false when the field cannot be written.
  Boolean SelectItem(Integer Index);
  Variant GetKeyValue() const;
  Integer GetItemHeight() const { return FItemHeight; }

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  class TListLink;
  void BuildList();
  void BindList();
  void DataChange();
  TDataSet* ListDataSet() const;
  TField* KeyTarget() const;

  TFieldDataLink FDataLink;
  // The list comes through FListLink from the ListSource, or from the
  // lookup field's dataset through FLookupSource.
  TDataSource* FListSource = nullptr;
  std::unique_ptr<TDataSource> FLookupSource;
  std::unique_ptr<TListLink> FListLink;
  String FKeyField;
  String FListField;
  // (key, text) per record of the list dataset, in its order.
  std::vector<std::pair<Variant, String>> FItems;
  Integer FItemIndex = -1;
  Integer FTopIndex = 0;
  Integer FItemHeight = 16;
};

}  // namespace kelbox
