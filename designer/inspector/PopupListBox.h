// TPopupListBox: the inspector's drop-down list of a row's choices. A
// floating list that never takes the focus; the item under the pointer is
// the selected one, so a click takes it. Colour names are drawn with a
// swatch; an enumeration row's choices may have a picture in front, drawn
// by the inspector's OnDrawEnumItem.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/ListBox.h"

namespace kelbox {

class TInspector;
class TProp;

class KELBOX_API TPopupListBox : public TListBox {
 public:
  // Made without owner: the inspector frees it.
  explicit TPopupListBox(TComponent* AOwner);
  String ClassName() const override { return u"TPopupListBox"; }

  bool GetColorList() const { return FColorList; }
  void SetColorList(bool Value) { FColorList = Value; }
  const String& GetPropName() const { return FPropName; }
  void SetPropName(const String& Value) { FPropName = Value; }
  TObject* GetPropObj() const { return FPropObj; }
  void SetPropObj(TObject* Value) { FPropObj = Value; }
  TObject* GetPropInspector() const { return FPropInspector; }
  void SetPropInspector(TObject* Value) { FPropInspector = Value; }

  // Shows the list at Bounds (screen coordinates) above other windows,
  // without taking activation; hides it.
  void Popup(const TRect& Bounds);
  void Conceal();
  bool IsOpen();

  // Draws one item (also what a test calls to check an item's looks).
  void ListBox1DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State);
  // The window takes the height it is given: the inspector sizes it to
  // (item height + 1) per row and 2 more, and whole items only are kept by
  // the item area instead of by shrinking the window.
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void Paint() override;
  // The client area cut down to whole items: no item shows cut off at the
  // bottom, the rest below the last one stays blank.
  TRect ItemArea() override;

 private:
  bool FColorList = false;
  String FPropName;
  TObject* FPropObj = nullptr;        // the row's TProp while an enumeration is shown
  TObject* FPropInspector = nullptr;  // the inspector that opened the list
};

}  // namespace kelbox
