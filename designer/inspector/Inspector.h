// TInspector: a two-column property list. Each row has a name on the left
// and a value on the right, edited in place; the designer's property pages
// are inspectors. A row (TProp) keeps its value as display text and turns
// it into a typed value (Variant) only when asked, so what the user typed
// is converted by whoever reads it: the owner's OnModify handler. A
// handler that raises makes the row take its previous text back.
//
// Rows are found by key: the name given when the row was added, compared
// with blanks trimmed and case ignored, so sub-rows indented by blanks are
// found by their bare names.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

#include "grid/core/KelGridTypes.h"
#include "platform/controls/CustomControl.h"
#include "platform/controls/StdEdits.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

class TBitmap;
class TCanvas;
class TInspector;
class TInspectorButton;
class TPopupListBox;

// The value kinds of a row. A row holds a set of them and the inspector
// tests the members in a fixed order, so a row normally holds one kind,
// optionally with dtHasEditor.
enum TDataType : uint8_t {
  dtString,     // the text as typed; an empty text is accepted
  dtInteger,    // a whole number
  dtFloat,      // a real, shown with two decimals
  dtBoolean,    // "True" or "False"
  dtColor,      // a colour name from the colour table, or "$" and hexadecimal
  dtEnum,       // one of the row's choices
  dtHasEditor,  // an editor event behind Enter, double-click and the ellipsis button
  dtSize,       // stored only
  dtOneObject,  // stored only
  dtSets        // a composite row that opens into sub-rows
};

// A 16-bit set of TDataType (bit n is value n).
class KELBOX_API TDataTypes {
 public:
  constexpr TDataTypes() = default;
  constexpr TDataTypes(TDataType T) : FBits(static_cast<uint16_t>(1u << T)) {}
  constexpr TDataTypes(std::initializer_list<TDataType> Types) {
    for (TDataType t : Types) FBits = static_cast<uint16_t>(FBits | (1u << t));
  }
  constexpr bool Contains(TDataType T) const { return (FBits >> T) & 1u; }
  constexpr uint16_t Bits() const { return FBits; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TDataTypes operator+(TDataTypes Other) const { return FromBits(FBits | Other.FBits); }
  constexpr TDataTypes operator-(TDataTypes Other) const { return FromBits(FBits & ~Other.FBits); }
  constexpr bool operator==(const TDataTypes&) const = default;
  static constexpr TDataTypes FromBits(unsigned Bits) {
    TDataTypes t;
    t.FBits = static_cast<uint16_t>(Bits);
    return t;
  }

 private:
  uint16_t FBits = 0;
};

// The open or closed state of a composite row.
enum TSetsState : uint8_t { ssOpen, ssClose };

// Values parallel to an enumeration row's choices (element i is the value
// of choice i). Empty: the row has no value array and its value is the
// choice text itself.
using TEnumValues = std::vector<Variant>;

// One row's value. The row refers to its choice list and does not own it:
// the caller keeps the list alive as long as the row.
class KELBOX_API TProp : public TObject {
 public:
  // The value is converted with the choices and value array already in
  // place, then the default is stored. A value that does not convert for
  // the row's kind raises EConvertError.
  TProp(const Variant& PropValue, TDataTypes PropType, TStringList* PropEnum, TEnumValues PropEnumValues,
        TNotifyEvent PropEditor, const Variant& DefaultValue, TSetsState SetsState);
  ~TProp() override;

  // The display text, also what the in-place editor shows and what a
  // commit stores unconverted.
  const String& GetText() const { return FText; }
  void SetText(const String& Value) { FText = Value; }
  TDataTypes GetDataType() const { return FDataType; }
  const TNotifyEvent& GetEditor() const { return FEditor; }
  TStringList* GetEnum() const { return FEnum; }
  const TEnumValues& GetEnumValues() const { return FEnumValues; }
  TSetsState GetState() const { return FState; }
  void SetState(TSetsState Value) { FState = Value; }
  const Variant& GetDefaultVal() const { return FDefaultVal; }
  // A real number's default is held at the two decimals the row shows and
  // keeps its values at, so that an untouched value equals it.
  void SetDefaultVal(const Variant& Value);
  // True when the row has no value array.
  bool IsEnumNull() const { return FEnumValues.empty(); }

  // The typed value read from the text; Null for kinds with no value. A
  // text that does not convert raises EConvertError: an integer, colour
  // or enumeration value that is no number, a boolean that is neither
  // "True"/"False" nor a number, an integer outside the row's range, and an
  // enumeration text that is not among the choices when the row has no
  // value array... (see Inspector.cpp for the whole table).
  Variant GetValue() const;
  // Sets the display text from a value (EConvertError as GetValue).
  void SetValue(const Variant& Value);

  // Whole-number rows may carry a range (margins, byte-sized values): a
  // value outside it does not convert, so a commit of it is refused and
  // the row keeps its old text instead of wrapping.
  void SetRange(int64_t Min, int64_t Max);
  std::optional<std::pair<int64_t, int64_t>> GetRange() const { return FRange; }

 private:
  String FText;
  TDataTypes FDataType;
  TNotifyEvent FEditor;
  TStringList* FEnum = nullptr;  // not owned
  TEnumValues FEnumValues;       // empty, or as many as FEnum's entries are meant to be
  TSetsState FState = ssOpen;
  Variant FDefaultVal;
  std::optional<std::pair<int64_t, int64_t>> FRange;  // Min <= Max
};

// The 42 named colours, in the order the drop-down list offers them: the
// 16 standard colours, clNone, then the 25 system colours.
struct TInspectorColor {
  const char16_t* Name;
  TColor Value;
};
KELBOX_API const std::vector<TInspectorColor>& InspectorColors();
// The name of the first table colour of that value; empty when none.
KELBOX_API String InspectorColorName(TColor Value);
// The colour a name (any case) or number ("$" hexadecimal too) stands for;
// EConvertError when it is neither.
KELBOX_API TColor InspectorColorValue(const String& Text);

// Events.
using TModifyEvent = std::function<void(Integer Item)>;
using TClickSetsPropEvent =
    std::function<void(TObject* Sender, Integer Index, const String& Caption, TSetsState& CurrState)>;
using TDrawValueEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const String& PropName, TProp* P,
                                           const TRect& Rect, Integer& DrawWidth)>;
using TDrawEnumItemEvent = std::function<void(TObject* Sender, TCanvas* Canvas, const String& PropName, TProp* P,
                                              Integer Index, bool Focused, const TRect& Rect, Integer& DrawWidth)>;
using TGetItemHeightWidth =
    std::function<void(TObject* Sender, const String& PropName, Integer& ItemHeight, Integer& ItemWidth)>;
using TGetObjectsEvent = std::function<void(TStrings* List)>;
using TSelectionChangedEvent = std::function<void(const String& ObjName)>;

// The in-place editor: a borderless line over the current row's value.
class KELBOX_API TEditex : public TEdit {
 public:
  explicit TEditex(TInspector* AOwner);
  // The row's text when the row became current: what an emptied editor
  // goes back to on a row that must not be empty.
  const String& GetOldText() const { return FOldText; }
  void SetOldText(const String& Value) { FOldText = Value; }
  String ClassName() const override { return u"TEditex"; }

 protected:
  void WMKillFocus(TWMKillFocus& Message) override;
  void CMCancelMode(TMessage& Message) override;

 private:
  TInspector* FOwner;
  String FOldText;
};

// A control that leaves its drawing to its owner: each paint raises
// OnPaint with the box as Sender, which draws on the box's canvas.
class KELBOX_API TPaintBox : public TCustomControl {
 public:
  explicit TPaintBox(TComponent* AOwner) : TCustomControl(AOwner) {}
  String ClassName() const override { return u"TPaintBox"; }
  void SetOnPaint(TNotifyEvent E) { FOnPaint = std::move(E); }
  const TNotifyEvent& GetOnPaint() const { return FOnPaint; }

 protected:
  void Paint() override;

 private:
  TNotifyEvent FOnPaint;
};

class KELBOX_API TInspector : public TCustomControl {
 public:
  explicit TInspector(TComponent* AOwner);
  ~TInspector() override;
  String ClassName() const override { return u"TInspector"; }

  // ---- rows
  // Appends a row; an empty DisplayText shows PropName. A pending edit is
  // committed first unless an update is open.
  void AddProperty(const String& PropName, const Variant& PropValue, TDataTypes PropType, TStringList* PropEnum,
                   TEnumValues PropEnumValues, TNotifyEvent PropEditor, const Variant& DefaultValue,
                   TSetsState SetsState, const String& DisplayText = String());
  // Inserts a row at Index (nothing when Index < 0); the current row stays
  // current.
  void InsertProperty(Integer Index, const String& PropName, const Variant& PropValue, TDataTypes PropType,
                      TStringList* PropEnum, TEnumValues PropEnumValues, TNotifyEvent PropEditor,
                      const Variant& DefaultValue, TSetsState SetsState, const String& DisplayText = String());
  // Removes the row (nothing unless 0 <= Index < Count); removing the
  // current row makes the following one current.
  void RemoveItem(Integer Index);
  void ClearProperties();
  // Updates nest; the outermost EndUpdate refreshes once. EndUpdate never
  // takes the depth below 0.
  void BeginUpdate();
  void EndUpdate();
  Integer GetUpdateCount() const { return FUpdateCount; }
  // After values changed from code: finds the row last made current again
  // (row 0 when it is gone) and repaints. A pending edit is dropped.
  void ItemsChanged();
  // Back to the height of construction when the control was squeezed below
  // 20 pixels.
  void Grow();

  Integer GetCount() const;
  // The keys, with the rows' TProp objects; replacing them keeps the
  // display texts (callers keep the two in step).
  TStringList* GetItems() const { return FItems.get(); }
  void SetItems(TStringList* Value);
  // The texts drawn in the name column, one per row.
  TStringList* GetDisplayItems() const { return FDisplayItems.get(); }
  TProp* CurItem() const;
  TProp* GetProp(Integer Index) const;
  // The row of that key (trimmed, case ignored), -1 when none.
  Integer IndexOfName(const String& AName) const;

  // ---- values
  String GetItemValue(Integer Index) const;
  Variant GetPropValue(Integer Index) const;
  void SetPropValue(Integer Index, const Variant& Value);
  // Null when no row has that key.
  Variant GetPropValueByName(const String& AName) const;
  // Nothing when no row has that key.
  void SetPropValueByName(const String& AName, const Variant& Value);
  // The commit: stores Value in the current row and raises OnModify.
  void SetItemValue(const String& Value);
  // Ends editing: commits a pending edit.
  void Deactivate();

  // ---- the current row and the layout
  Integer GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  Integer GetSplitterPos() const { return w1; }
  void SetSplitterPos(Integer Value);
  Integer GetRowHeight() const { return FRowHeight; }
  // Vertical offset of row 0 in pixels (0 or negative).
  Integer GetTopOff() const { return FTopOff; }
  Integer GetTopIndex() const { return FTopIndex; }
  Integer GetBottomIndex() const { return FBottomIndex; }
  Integer GetDefHeight() const { return DefHeight; }
  // When set, no row is painted, no editor shown and nothing committed.
  bool GetHideProperties() const { return HideProperties; }
  void SetHideProperties(bool Value) { HideProperties = Value; }
  // The Sender of editor events (nullptr unless set).
  TObject* GetCurObject() const { return CurObject; }
  void SetCurObject(TObject* Value) { CurObject = Value; }

  // ---- scroll bars (sbVertical only has a range)
  Integer GetRang(TScrollBarKind Kind);
  Integer Position(TScrollBarKind Kind);
  void SetPosition(Integer Value, TScrollBarKind Kind);
  // One notch of the wheel: a line down or up, then OnMouseWheelDown /
  // OnMouseWheelUp. True: the page has scrolled, so the notch goes no
  // further (the window holding the page would scroll it once more).
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;

  // ---- parts, for the window that holds the inspector and for tests
  TEditex* GetEditor() const { return Edit1; }
  TControl* GetEditPanel() const;
  TControl* GetComboPanel() const;
  TPopupListBox* GetListBox() const { return LB1.get(); }
  // Opens (or closes, when open) the current row's drop-down list, as the
  // drop-down button does.
  void ComboBtnClick();
  // Runs the current row's editor event, as the ellipsis button does.
  void EditBtnClick();
  // The editor's double-click action on the current row (stepping choices,
  // toggling a boolean, the colour dialog, the editor event).
  void Edit1DblClick();
  // The drop-down list's pick of item Index.
  void LB1Click();

  // ---- events
  void SetOnModify(TModifyEvent E) { FOnModify = std::move(E); }
  const TModifyEvent& GetOnModify() const { return FOnModify; }
  void SetOnHeightChanged(TNotifyEvent E) { FOnHeightChanged = std::move(E); }
  void SetOnGetObjects(TGetObjectsEvent E) { FOnGetObjects = std::move(E); }
  const TGetObjectsEvent& GetOnGetObjects() const { return FOnGetObjects; }
  void SetOnSelectionChanged(TSelectionChangedEvent E) { FOnSelectionChanged = std::move(E); }
  const TSelectionChangedEvent& GetOnSelectionChanged() const { return FOnSelectionChanged; }
  void SetOnClickSetsPropEvent(TClickSetsPropEvent E) { FOnClickSetsPropEvent = std::move(E); }
  void SetOnDrawValue(TDrawValueEvent E) { FOnDrawValue = std::move(E); }
  void SetOnDrawEnumItem(TDrawEnumItemEvent E) { FOnDrawEnumItem = std::move(E); }
  const TDrawEnumItemEvent& GetOnDrawEnumItem() const { return FOnDrawEnumItem; }
  void SetOnEnumItemHeightWidth(TGetItemHeightWidth E) { FOnEnumItemHeightWidth = std::move(E); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Paint() override;
  void Resize() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;
  void WMLButtonDblClk(TWMMouse& Message) override;
  void WMSize(TWMSize& Message) override;
  void WMVScroll(TWMScroll& Message) override;
  void CMShowingChanged(TMessage& Message) override;
  void WndProc(TMessage& Message) override;

 private:
  friend class TEditex;
  friend class TPopupListBox;

  // A row is added or inserted: the shared part of both.
  void PlaceProperty(Integer Index, const String& PropName, std::unique_ptr<TProp> Prop, const String& DisplayText);
  // Commits a pending edit (the rule for emptied rows applied).
  void CommitPending();
  void Refresh(bool Always);
  void DrawOneLine(Integer Index, bool Selected);
  void UpdateScrollRange();
  void CalViewRegion();
  bool ScrollMessage(TWMScroll& Msg);
  void UpdateLoc(TControl* Control, Integer X, Integer Y, Integer W, Integer H);
  void ClickNote();
  void BuildLineBmp();
  void HideList();
  void InvalidateBand(Integer Index);
  void PlaceEditorParts();
  TRect GlyphBox(Integer Index) const;
  void Edit1KeyDown(Word& Key, TShiftState Shift);
  void Edit1KeyPress(Char& Key);
  void Edit1MouseDown();
  void OnEdit1Exit();
  // The editor's wheel notches: the open drop-down list scrolls a line,
  // else the page does; either way the notch is handled.
  void MouseWheelDown(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void MouseWheelUp(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled);
  void EditorWheel(bool Down, TShiftState Shift, TPoint MousePos, bool& Handled);
  void ComboBtnMouseDown();
  // Sets the row's value from the editor's double-click and commits it.
  void CommitStep(const Variant& Value);

  TEditex* Edit1 = nullptr;              // owned as a component
  TInspectorButton* EditBtn = nullptr;   // ellipsis button (its own panel)
  TInspectorButton* ComboBtn = nullptr;  // drop-down button (its own panel)
  // Keys with the rows' TProp objects (owned), and the name-column texts:
  // the same count and order.
  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TStringList> FDisplayItems;
  Integer FItemIndex = -1;  // -1 or a valid row
  TModifyEvent FOnModify;
  Integer FRowHeight = 16;
  bool FShowCelling = false, FCreating = true, FShowH = false, FUpdateScroll = false;
  Integer w1 = 80;  // splitter position
  // Painting and Deactivate rest while the scroll range or the list is rebuilt.
  bool BusyFlag = false;
  // The current row stays while OnModify and the refresh after it run.
  bool BusyFlag1 = false;
  Integer DefHeight = 300;
  std::unique_ptr<TPopupListBox> LB1;
  uint32_t FTickCount = 0;
  TNotifyEvent FOnHeightChanged;
  TGetObjectsEvent FOnGetObjects;
  TSelectionChangedEvent FOnSelectionChanged;
  bool FDown = false;  // a splitter drag is in progress
  TPoint FLastDown;    // where the last press on the rows was
  String LastProp;     // key of the row last made current
  TObject* CurObject = nullptr;
  std::unique_ptr<TBitmap> bmpExpand, bmpClose, FLineBmp, bmpLine;
  Integer FUpdateCount = 0;  // >= 0
  Integer FTopIndex = 0, FBottomIndex = 0, FTopOff = 0;
  TClickSetsPropEvent FOnClickSetsPropEvent;
  TDrawValueEvent FOnDrawValue;
  TDrawEnumItemEvent FOnDrawEnumItem;
  TGetItemHeightWidth FOnEnumItemHeightWidth;
  bool FUpdating = false;  // a commit is in progress
  bool HideProperties = false;
};

}  // namespace kelbox
