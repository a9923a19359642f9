// The flat combo boxes: TKelFlatCustomComboBox, an edit with a drop-down
// list of items, painting its own border and drop button instead of the
// desktop's frame: thin and flat while idle, sunken while the mouse is
// over it, while it has the focus and while the list is open.
// TKelFlatComboBox is the same for forms; TKelFlatFontComboBox lists the
// installed font families and marks the scalable ones. The print preview
// and the designer's toolbars use them.
//
// The edit part is the control's own text widget, laid three pixels inside
// the frame left of the button strip. The list is a top-level pop-up that
// never takes the focus: the combo box keeps it and steers the list with
// its keys (Alt+Down or F4 opens and closes it, Up and Down move in it,
// Enter picks, Esc closes it unchanged). A pick by the user sets the text
// and runs OnClick, then OnChange.
#pragma once

#include "platform/rtl/Export.h"

#include <map>
#include <memory>

#include "platform/controls/StdEdits.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Classes.h"

namespace kelbox {

class TCanvas;
class TKelFlatComboList;

// The state an owner-drawn list item is drawn in (bits), as a list box has.
using TFlatItemState = uint32_t;
enum : TFlatItemState { fisSelected = 0x0001, fisFocused = 0x0010 };
using TFlatDrawItemEvent =
    std::function<void(TWinControl* Control, Integer Index, const TRect& Rect, TFlatItemState State)>;

class KELBOX_API TKelFlatCustomComboBox : public TCustomEdit {
 public:
  explicit TKelFlatCustomComboBox(TComponent* AOwner);
  ~TKelFlatCustomComboBox() override;

  // ---- items and choice
  TStrings* GetItems() const;
  // The item the text is (-1: none). Setting it shows the item's text (an
  // empty one for -1; an index outside the items is -1) without OnChange.
  Integer GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  bool GetSorted() const;
  void SetSorted(bool Value);
  // Items the open list shows at most; 0 or no items: one item's height.
  Integer GetDropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(Integer Value) { FDropDownCount = Value; }
  Integer GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  Integer GetButtonWidth() const { return FButtonWidth; }

  // ---- the list
  bool GetDroppedDown() const { return FDroppedDown; }
  void SetDroppedDown(bool Value);
  // The last list opened above the box, as it did not fit below.
  bool GetUpDropdown() const { return FUpDropdown; }
  // The open list's height: ItemHeight for each item shown, plus 4.
  Integer GetListHeight() const;
  // The list's window (nullptr before it first opens); tests click in it.
  HWND GetListHandle() const;
  // The canvas owner-drawn items are drawn on (the list's).
  TCanvas* GetListCanvas() const;

  // ---- look
  bool GetMouseInControl() const { return FMouseInControl; }
  // The sunken look: the list is open, the box has the focus or the mouse
  // is over it.
  bool GetSolidBorder();

  void SetOnDropDown(TNotifyEvent E) { FOnDropDown = std::move(E); }
  void SetOnDrawItem(TFlatDrawItemEvent E) { FOnDrawItem = std::move(E); }
  String ClassName() const override { return u"TKelFlatCustomComboBox"; }

 protected:
  friend class TKelFlatComboList;
  TRect WidgetRect() override;
  void SetTextValue(const String& Value) override;
  void CNCommand(TWMCommand& Message) override;
  void WMPaint(TWMPaint& Message) override;
  void WMSetFocus(TWMSetFocus& Message) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  // Opens the list below the box (above when it does not fit), after
  // OnDropDown, with the chosen item marked.
  virtual void DropDown();
  // Closes the list; with Accept the item marked in it is picked.
  void CloseUp(bool Accept);
  // The user picked Index: the text follows, then OnClick and OnChange.
  void Select(Integer Index);
  // Draws one item of the open list: OnDrawItem when set, else the text.
  virtual void DrawItem(TCanvas* Canvas, Integer Index, const TRect& Rect, TFlatItemState State);
  // Draws the picture left of the edit part in Rect (FEditOffset wide).
  virtual void DrawImage(HDC DC, Integer Index, const TRect& Rect);

  // Painting of the frame: the border flat or sunken, the button idle (0),
  // hot or focused (1), or pressed with the list open (2).
  void PaintBorder(HDC DC, bool Solid);
  void PaintButton(HDC DC, Integer State);
  void PaintDisabled(HDC DC);
  // Border and button as the state says, now, on the window.
  void PaintFrame();

  std::unique_ptr<TStringList> FItems;
  Integer FItemIndex = -1;
  Integer FDropDownCount = 8;
  Integer FItemHeight = 16;
  Integer FButtonWidth = 11;
  // Room left of the edit part for a picture; these boxes keep none.
  Integer FEditOffset = 0;
  bool FDroppedDown = false;
  bool FUpDropdown = false;
  bool FMouseInControl = false;
  // Between WM_SETFOCUS and WM_KILLFOCUS.
  bool FHasFocus = false;
  TNotifyEvent FOnDropDown;
  TFlatDrawItemEvent FOnDrawItem;

 private:
  void PaintGlyph(HDC DC, Integer X, Integer Y);
  std::unique_ptr<TKelFlatComboList> FList;
  // While the control sets its own text: no user change to follow.
  bool FSettingChoice = false;
};

class KELBOX_API TKelFlatComboBox : public TKelFlatCustomComboBox {
 public:
  explicit TKelFlatComboBox(TComponent* AOwner) : TKelFlatCustomComboBox(AOwner) {}
  String ClassName() const override { return u"TKelFlatComboBox"; }
};

// The installed font families (fontconfig's, through Qt), sorted, each
// once; the text can only be picked, not typed. A scalable family carries
// a mark in the list. After loading and on Reset a text that names no
// family falls back to the first family.
class KELBOX_API TKelFlatFontComboBox : public TKelFlatCustomComboBox {
 public:
  // The family flags an item carries.
  static constexpr uint32_t ffScalable = 0x004;   // drawn from outlines
  static constexpr uint32_t ffNotSymbol = 0x100;  // has letters, not only symbols

  explicit TKelFlatFontComboBox(TComponent* AOwner);
  // Fills the list again from the installed families and falls back to
  // the first family when the text names none.
  void Reset();
  void Loaded() override;
  // The flags of the item at Index (0 for none).
  uint32_t GetFontFlags(Integer Index) const;
  // The item after which a line parts the recently used families (-1:
  // none).
  Integer GetNumused() const { return FNumused; }
  void SetNumused(Integer Value) { FNumused = Value; }
  // The scalable-font mark (nullptr when the picture is missing).
  TBitmap* GetTrueTypeBitmap() const { return FTrueTypeBMP.get(); }
  String ClassName() const override { return u"TKelFlatFontComboBox"; }

 protected:
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void Click() override;
  // Opened while one of the first five families (or none) is chosen, the
  // list marks its first family.
  void DropDown() override;
  void DrawItem(TCanvas* Canvas, Integer Index, const TRect& Rect, TFlatItemState State) override;
  virtual void PopulateList();

 private:
  // The item height from the font and the mark.
  void Init();
  std::unique_ptr<TBitmap> FTrueTypeBMP;
  std::map<String, uint32_t> FFlags;
  Integer FNumused = -1;
  // While the list is refilled: no OnClick.
  bool FUpdate = false;
};

}  // namespace kelbox
