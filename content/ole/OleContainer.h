// TCustomOleContainer: a window that holds one embedded object as the
// stored bytes of its storage and shows the picture the object cached of
// itself. No program that serves embedded objects runs on this platform, so
// whatever needs one (making an object, running its verbs, editing it in
// place, links, the object dialogs, the clipboard forms of objects) answers
// false or raises EOleNotSupported; the object itself is kept byte for
// byte, so a file that carries it loses nothing.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "content/ole/OleObjectImage.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/CustomControl.h"

namespace kelbox {

KELBOX_EXCEPTION(EOleNotSupported, EOleError);

// Raises EOleNotSupported saying that What needs the program that serves
// the embedded object.
[[noreturn]] KELBOX_API void OleNotSupported(const char16_t* What);

// The verb that shows an object rather than running its primary verb.
constexpr Integer OLEIVERB_SHOW_ = -1;

enum TObjectState : uint8_t { osEmpty, osLoaded, osRunning, osOpen, osInPlaceActive, osUIActive };
enum TSizeMode : uint8_t { smClip, smCenter, smScale, smStretch, smAutoSize };
enum TAutoActivate : uint8_t { aaManual, aaGetFocus, aaDoubleClick };

// Pixels and 0.01 mm at the screen's resolution.
KELBOX_API TPoint PixelsToHimetric(const TPoint& P);
KELBOX_API TPoint HimetricToPixels(const TPoint& P);

class KELBOX_API TCustomOleContainer : public TCustomControl {
 public:
  explicit TCustomOleContainer(TComponent* AOwner);
  ~TCustomOleContainer() override;
  String ClassName() const override { return u"TCustomOleContainer"; }

  // ---- the stored object
  // Reads an object stream; on any failure the container is left empty and
  // the error passes on.
  void LoadFromStream(TStream* Stream);
  // Writes the object stream (an empty container raises EOleError).
  void SaveToStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName);
  // Empties the container.
  void DestroyObject();

  TObjectState GetState() const { return FView ? osLoaded : osEmpty; }
  // The storage's size in bytes, 0 when empty.
  Integer GetObjectDataSize() const { return static_cast<Integer>(FImage.Storage.size()); }
  // The object's programmatic identifier and its type as its program names
  // it, as far as the storage says; empty for an empty container.
  String GetOleClassName() const;
  String GetUserTypeName() const;
  // The cached picture (nil when none) and its extent in 0.01 mm.
  TGraphic* GetPicture() const { return FView ? FView->GetPicture() : nullptr; }
  TPoint GetViewSize() const { return FViewSize; }
  bool GetIconic() const { return FDrawAspect == DVASPECT_ICON_; }
  // Only the cached pictures can be shown; switching needs the object's
  // program, so a change raises EOleNotSupported (an empty container raises
  // EOleError).
  void SetIconic(bool Value);
  // A kept object is never linked: links need the program that made them.
  bool GetLinked() const { return false; }
  String GetSourceDoc() const { return String(); }
  bool GetModified() const { return FModified; }
  bool GetNewInserted() const { return false; }

  // ---- what needs a running object server: not on this platform
  void CreateObject(const String& ProgID, bool Iconic);
  void CreateObjectFromFile(const String& FileName, bool Iconic);
  void CreateLinkToFile(const String& FileName, bool Iconic);
  // Verb above 0 is an index into the verb list (past its end raises
  // EOleError); 0 and below are the object's own verb numbers.
  void DoVerb(Integer Verb);
  void Run();
  void Close();
  void UpdateObject();
  void Copy();
  void Paste();
  void SaveAsDocument(const String& FileName);
  // The dialogs say that they need the object's program, which is not
  // supported on this platform, and answer false: nothing was created or
  // changed.
  bool InsertObjectDialog();
  bool PasteSpecialDialog();
  bool ObjectPropertiesDialog();
  bool ChangeIconDialog();
  bool GetCanPaste() const { return false; }
  // The verbs the object offers on its container's menu. Only the object's
  // program knows them, so the list stays empty here; updating it needs an
  // object (an empty container raises EOleError).
  TStrings* GetObjectVerbs() { return &FObjectVerbs; }
  void UpdateVerbs();
  Integer GetPrimaryVerb() const { return 0; }

  // ---- settings
  bool GetAllowInPlace() const { return FAllowInPlace; }
  void SetAllowInPlace(bool Value) { FAllowInPlace = Value; }
  // How the user opens the object: a double click (the default), the
  // focus, or only from code. With an object, a double click, the focus or
  // Enter (Ctrl+Enter shows it) asks for it to be opened, and the user is
  // told that this needs the object's program, not supported here.
  TAutoActivate GetAutoActivate() const { return FAutoActivate; }
  void SetAutoActivate(TAutoActivate Value) { FAutoActivate = Value; }
  // Whether the verb list makes the container's pop-up menu, and whether a
  // document object may open as a document in it: kept for object
  // programs, of which there are none here.
  bool GetAutoVerbMenu() const { return FAutoVerbMenu; }
  void SetAutoVerbMenu(bool Value) { FAutoVerbMenu = Value; }
  bool GetAllowActiveDoc() const { return FAllowActiveDoc; }
  void SetAllowActiveDoc(bool Value) { FAllowActiveDoc = Value; }
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool GetCopyOnSave() const { return FCopyOnSave; }
  void SetCopyOnSave(bool Value) { FCopyOnSave = Value; }
  bool GetOldStreamFormat() const { return FOldStreamFormat; }
  void SetOldStreamFormat(bool Value) { FOldStreamFormat = Value; }
  TSizeMode GetSizeMode() const { return FSizeMode; }
  void SetSizeMode(TSizeMode Value);
  bool GetFocusedFrame() const { return FFocused; }
  void SetFocused(bool Value);
  void SetOnResize(TNotifyEvent E) { FOnResize = std::move(E); }

  // Paints the control as it shows on screen onto DC with its top-left
  // corner at (X, Y): pictures of the sheet and printed pages use it.
  void PaintOn(TCanvas* Canvas, const TRect& Bounds);
  // The border's width on each side.
  Integer GetBorderWidth() const;

 protected:
  void Paint() override;
  void WMSize(TWMSize& Message) override;
  void WMSetFocus(TWMSetFocus& Message) override;
  void DblClick() override;
  void DoEnter() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WMKillFocus(TWMKillFocus& Message) override;
  // The object changed (loaded, emptied).
  virtual void Changed();
  // Sets the bounds to the object's extent plus the border, with smAutoSize.
  void AdjustBounds();

 private:
  [[noreturn]] void NotSupported(const char16_t* What) const;
  void CheckObject() const;
  // Runs Verb as the user asked for it: what cannot run here is said in a
  // message rather than raised out of the input event.
  void UserVerb(Integer Verb);

  TOleObjectImage FImage;
  std::unique_ptr<TOleStorageView> FView;
  Integer FDrawAspect = DVASPECT_CONTENT_;
  TPoint FViewSize{0, 0};
  bool FAllowInPlace = true;
  bool FAllowActiveDoc = true;
  bool FAutoVerbMenu = true;
  TStringList FObjectVerbs;
  TAutoActivate FAutoActivate = aaDoubleClick;
  TBorderStyle FBorderStyle = bsSingle;
  bool FCopyOnSave = true;
  bool FOldStreamFormat = false;
  TSizeMode FSizeMode = smClip;
  bool FFocused = false;
  bool FModified = false;
  TNotifyEvent FOnResize;
};

}  // namespace kelbox
