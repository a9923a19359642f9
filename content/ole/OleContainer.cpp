/*
 * Keeps one embedded object as its stored bytes and paints the picture cached in them.
 * LoadFromStream stores the read image and the view made from it together, so FView doubles as the
 * sign that an object is held: CheckObject, GetState and the input handlers go by it. SaveToStream
 * puts the kept bytes back behind a header in the format FOldStreamFormat asks for. Input events
 * reach DoVerb through UserVerb, which turns its refusal into a message, while calls from code get
 * the exception. The object's extent is kept in 0.01 mm and becomes pixels when bounds are set or
 * the picture is painted.
 */
#include "content/ole/OleContainer.h"

#include "content/metafile/MetafileEn.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/windows/Input.h"
#include "platform/windows/Messages.h"
#include "platform/controls/Application.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

// An inch is 2540 units of 0.01 mm. MulDiv rounds to the nearest unit, so 100 pixels at 96 per
// inch give 2646, and HimetricToPixels turns that back into 100.
TPoint PixelsToHimetric(const TPoint& P) {
  const int ppi = ScreenLogPixels();
  return TPoint{MulDiv(P.X, 2540, ppi), MulDiv(P.Y, 2540, ppi)};
}

TPoint HimetricToPixels(const TPoint& P) {
  const int ppi = ScreenLogPixels();
  return TPoint{MulDiv(P.X, ppi, 2540), MulDiv(P.Y, ppi, 2540)};
}

TCustomOleContainer::TCustomOleContainer(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(GetLeft(), GetTop(), 121, 121);
  // csOpaque promises that the control covers its whole area itself; PaintOn does so before it
  // looks for a picture.
  SetTabStop(true);
  SetParentColor(false);
  SetControlStyle(csClickEvents | csSetCaption | csOpaque | csDoubleClicks);
}

TCustomOleContainer::~TCustomOleContainer() {
  FView.reset();
  FImage = TOleObjectImage();
}

void OleNotSupported(const char16_t* What) {
  throw EOleNotSupported(String(What) +
                         u" needs the program that serves the embedded object; that is not supported on this platform");
}

void TCustomOleContainer::NotSupported(const char16_t* What) const { OleNotSupported(What); }

// Guards the methods that need an object. Those that would bring a new one in, such as
// CreateObject and Paste, don't call it, so an empty container gets EOleNotSupported from them.
void TCustomOleContainer::CheckObject() const {
  if (!FView) throw EOleError(u"The object container is empty");
}

// The old object goes first, so a failed load leaves the container empty but marked modified if it
// held something. FOldStreamFormat must be set beforehand: without it, a stream lacking the new
// signature is refused.
void TCustomOleContainer::LoadFromStream(TStream* Stream) {
  DestroyObject();
  TOleObjectImage image = ReadOleObjectImage(Stream, FOldStreamFormat);
  // Parsing first and storing after keeps the container empty when the
  // storage is damaged.
  auto view = std::make_unique<TOleStorageView>(image.Storage, image.Aspect);
  FDrawAspect = image.Aspect;
  // Zero on both axes means the presentation gave no extent.
  FViewSize = view->GetViewSize();
  if (FViewSize == TPoint{0, 0} && view->GetPicture()) {
    // A bitmap keeps its extent only in pixels.
    FViewSize = PixelsToHimetric(TPoint{view->GetPicture()->GetWidth(), view->GetPicture()->GetHeight()});
  }
  FImage = std::move(image);
  FView = std::move(view);
  // Needs FView and FViewSize, so it can't move above the lines that store them.
  AdjustBounds();
  Invalidate();
  Changed();
  // Changed has just set the flag; clearing it last makes a freshly loaded object count as
  // unmodified, while overrides of Changed still hear of the load.
  FModified = false;
}

void TCustomOleContainer::SaveToStream(TStream* Stream) {
  CheckObject();
  // Nothing on this platform changes a kept storage, so the bytes loaded
  // are the compact copy a save would make.
  TOleObjectImage out = FImage;
  if (FOldStreamFormat) {
    // The old header holds left, top, right and bottom as four 16-bit little-endian numbers in
    // place of signature and aspect: a left of 300 is written as 2C 01. Both headers take 8 bytes,
    // and the change is made in the copy, so FImage keeps the header it was loaded with.
    const Integer bounds[4] = {GetLeft(), GetTop(), GetLeft() + GetWidth(), GetTop() + GetHeight()};
    for (int i = 0; i < 4; ++i) {
      out.Head[static_cast<size_t>(2 * i)] = static_cast<uint8_t>(bounds[i]);
      out.Head[static_cast<size_t>(2 * i + 1)] = static_cast<uint8_t>(bounds[i] >> 8);
    }
  } else if (out.Head[0] != 'B' || out.Head[1] != 'D' || out.Head[2] != 'O' || out.Head[3] != 'C' ||
             static_cast<Integer>(out.Head[4] | (out.Head[5] << 8) | (out.Head[6] << 16) |
                                  (static_cast<uint32_t>(out.Head[7]) << 24)) != FDrawAspect) {
    // Read in the old format or with an aspect that reads as content: the
    // new header says what is drawn.
    const uint8_t head[8] = {'B', 'D', 'O', 'C', static_cast<uint8_t>(FDrawAspect), 0, 0, 0};
    std::copy(head, head + 8, out.Head.begin());
  }
  WriteOleObjectImage(Stream, out);
}

void TCustomOleContainer::LoadFromFile(const String& FileName) {
  // A file that can't be opened raises here, before LoadFromStream drops the present object.
  TFileStream s(FileName, fmOpenRead);
  LoadFromStream(&s);
}

void TCustomOleContainer::SaveToFile(const String& FileName) {
  // SaveToStream checks too, but checking here raises for an empty container before the save to
  // the file has begun.
  CheckObject();
  AtomicSaveToFile(FileName, [this](TStream& s) { SaveToStream(&s); });
}

void TCustomOleContainer::DestroyObject() {
  // Emptying an empty container is no change: it neither repaints nor sets the modified flag.
  if (!FView) return;
  FView.reset();
  FImage = TOleObjectImage();
  FViewSize = TPoint{0, 0};
  FDrawAspect = DVASPECT_CONTENT_;
  Invalidate();
  Changed();
}

String TCustomOleContainer::GetOleClassName() const { return FView ? FView->GetProgID() : String(); }
String TCustomOleContainer::GetUserTypeName() const { return FView ? FView->GetUserType() : String(); }

void TCustomOleContainer::SetIconic(bool Value) {
  CheckObject();
  // Asking for the state already shown is accepted silently; only a real switch is refused.
  if (Value != GetIconic()) NotSupported(u"Changing how an embedded object is shown");
}

void TCustomOleContainer::CreateObject(const String&, bool) { NotSupported(u"Creating an embedded object"); }
void TCustomOleContainer::CreateObjectFromFile(const String&, bool) {
  NotSupported(u"Embedding an object from a file");
}
void TCustomOleContainer::CreateLinkToFile(const String&, bool) { NotSupported(u"Linking an object to a file"); }
void TCustomOleContainer::DoVerb(Integer Verb) {
  CheckObject();
  // The index check comes before the general refusal, so the caller learns which it was: with an
  // empty list, verb 1 raises "Invalid verb", while 0 and -1 go on to EOleNotSupported.
  if (Verb > 0 && Verb >= FObjectVerbs.GetCount()) throw EOleError(u"Invalid verb");
  NotSupported(u"Running an embedded object's verb");
}

void TCustomOleContainer::UpdateVerbs() {
  CheckObject();
  // With the list cleared, DoVerb refuses each verb above 0 as invalid.
  FObjectVerbs.Clear();
}
void TCustomOleContainer::Run() {
  CheckObject();
  NotSupported(u"Running an embedded object");
}
void TCustomOleContainer::Close() {
  // A kept object is never running: there is nothing to close.
}
void TCustomOleContainer::UpdateObject() {
  CheckObject();
  NotSupported(u"Updating an embedded object");
}
void TCustomOleContainer::Copy() {
  CheckObject();
  NotSupported(u"Copying an embedded object to the clipboard");
}
void TCustomOleContainer::Paste() { NotSupported(u"Pasting an embedded object"); }
void TCustomOleContainer::SaveAsDocument(const String&) {
  CheckObject();
  NotSupported(u"Saving an embedded object as a document");
}
// The dialogs say why nothing happens and answer false: nothing was
// created or changed.
namespace {
// Unlike NotSupported, this tells the user and returns, so a menu handler calling a dialog needs
// no exception handling for the missing support.
bool DialogNotSupported(const char16_t* What) {
  Application->MessageBox(
      String(What) + u" needs the program that serves the embedded object; that is not supported on this platform",
      SErrorCaption, MB_ICONINFORMATION);
  return false;
}
}  // namespace

bool TCustomOleContainer::InsertObjectDialog() { return DialogNotSupported(u"Inserting an embedded object"); }
bool TCustomOleContainer::PasteSpecialDialog() { return DialogNotSupported(u"Pasting an embedded object"); }
bool TCustomOleContainer::ObjectPropertiesDialog() {
  CheckObject();
  return DialogNotSupported(u"The properties of an embedded object");
}
bool TCustomOleContainer::ChangeIconDialog() {
  CheckObject();
  return DialogNotSupported(u"Changing an embedded object's icon");
}

void TCustomOleContainer::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border counts towards the automatic size, so a new style resizes the control under
  // smAutoSize.
  AdjustBounds();
  Invalidate();
}

void TCustomOleContainer::SetSizeMode(TSizeMode Value) {
  if (FSizeMode == Value) return;
  FSizeMode = Value;
  // Switching to smAutoSize resizes at once; leaving it keeps the bounds as they are.
  AdjustBounds();
  Invalidate();
}

// Two pixels is the thickness of the sunken edge PaintOn draws. The two must agree, or the
// automatic size and the focus rectangle won't match the area inside the edge.
Integer TCustomOleContainer::GetBorderWidth() const { return FBorderStyle == bsSingle ? 2 : 0; }

// At 96 pixels per inch, an extent of 2540 by 1270 becomes 96 by 48 pixels; the single border adds
// 4 to each, giving 100 by 52. The sum is made in 64 bits, so the border can't overflow a huge
// stored extent.
void TCustomOleContainer::AdjustBounds() {
  if (FSizeMode != smAutoSize || !FView) return;
  const TPoint s = HimetricToPixels(FViewSize);
  const Integer b = 2 * GetBorderWidth();
  // the view's size comes from the object's stored bytes
  const TSize size = FitStoredSize(int64_t(s.X) + b, int64_t(s.Y) + b);
  SetBounds(GetLeft(), GetTop(), size.cx, size.cy);
}

void TCustomOleContainer::SetFocused(bool Value) {
  if (FFocused == Value) return;
  FFocused = Value;
  Invalidate();
}

void TCustomOleContainer::Changed() { FModified = true; }

void TCustomOleContainer::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  if (FOnResize) FOnResize(this);
  // Where the picture lands depends on the client size in the centred, scaled and stretched modes,
  // so the whole control is repainted.
  Invalidate();
}

void TCustomOleContainer::WMSetFocus(TWMSetFocus& Message) {
  TCustomControl::WMSetFocus(Message);
  SetFocused(true);
}

// Catches just the refusal. EOleError for an empty container or a bad index would pass on, but the
// callers here test FView first and ask for verb 0 or -1, which raise neither.
void TCustomOleContainer::UserVerb(Integer Verb) {
  try {
    DoVerb(Verb);
  } catch (const EOleNotSupported& e) {
    Application->MessageBox(e.Message(), SErrorCaption, MB_ICONINFORMATION);
  }
}

// An empty container has nothing to open: the user's gestures on it do
// what they do on any control.
void TCustomOleContainer::DblClick() {
  if (FAutoActivate == aaDoubleClick && FView) UserVerb(GetPrimaryVerb());
  else TCustomControl::DblClick();
}

// The inherited handler runs even after a verb was asked for, whereas DblClick replaces the
// inherited one.
void TCustomOleContainer::DoEnter() {
  if (FAutoActivate == aaGetFocus && FView) UserVerb(OLEIVERB_SHOW_);
  TCustomControl::DoEnter();
}

void TCustomOleContainer::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited handler goes first and gets Key by reference, so if it changes the key, the test
  // below sees the new value.
  TCustomControl::KeyDown(Key, Shift);
  if (FAutoActivate == aaManual || Key != VK_RETURN || !FView) return;
  // Marks Enter as used up. It works under aaGetFocus as well as aaDoubleClick; only aaManual
  // turns it off.
  Key = 0;
  UserVerb((Shift & ssCtrl) ? OLEIVERB_SHOW_ : GetPrimaryVerb());
}

void TCustomOleContainer::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && CanFocus()) SetFocus();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomOleContainer::WMKillFocus(TWMKillFocus& Message) {
  TCustomControl::WMKillFocus(Message);
  SetFocused(false);
}

void TCustomOleContainer::Paint() {
  PaintOn(GetCanvas(), TRect{0, 0, GetWidth(), GetHeight()});
  // The focus rectangle is drawn here rather than in PaintOn, which keeps it out of printed pages
  // and pictures.
  if (FFocused) {
    const Integer b = GetBorderWidth();
    GetCanvas()->DrawFocusRect(TRect{b, b, GetWidth() - b, GetHeight() - b});
  }
}

void TCustomOleContainer::PaintOn(TCanvas* Canvas, const TRect& Bounds) {
  TRect r = Bounds;
  Canvas->GetBrush()->SetColor(GetColor());
  Canvas->GetBrush()->SetStyle(bsSolid);
  const UINT flags = FBorderStyle == bsSingle ? (BF_RECT | BF_ADJUST) : BF_FLAT;
  // BF_ADJUST shrinks r to the inside of the sunken edge, so everything below is laid out within
  // the border: a control 121 pixels wide leaves 117.
  DrawEdge(Canvas->GetHandle(), &r, FBorderStyle == bsSingle ? static_cast<UINT>(EDGE_SUNKEN) : 0u, flags | BF_MIDDLE);
  if (FBorderStyle != bsSingle) Canvas->FillRect(r);
  TGraphic* picture = GetPicture();
  if (!picture || picture->GetEmpty()) return;
  const Integer w = r.Width(), h = r.Height();
  TPoint s = HimetricToPixels(FViewSize);
  // Without a usable extent, the picture's own pixel size serves.
  if (s.X <= 0 || s.Y <= 0) s = TPoint{picture->GetWidth(), picture->GetHeight()};
  if (s.X <= 0 || s.Y <= 0 || w <= 0 || h <= 0) return;
  const bool icon = FDrawAspect == DVASPECT_ICON_;
  if (!icon && FSizeMode == smScale) {
    // Keeps the picture's shape: the side that fits decides the scale.
    if (static_cast<int64_t>(w) * s.Y <= static_cast<int64_t>(h) * s.X) {
      s.Y = static_cast<Integer>(static_cast<int64_t>(s.Y) * w / s.X);
      s.X = w;
    } else {
      s.X = static_cast<Integer>(static_cast<int64_t>(s.X) * h / s.Y);
      s.Y = h;
    }
  }
  TRect d;
  bool clip = false;
  if (icon || FSizeMode == smCenter || FSizeMode == smScale) {
    // A picture larger than the area gets a negative offset and hangs over equally on both sides:
    // 160 pixels in 100 start at -30. That is why smCenter clips.
    d.Left = r.Left + (w - s.X) / 2;
    d.Top = r.Top + (h - s.Y) / 2;
    d.Right = d.Left + s.X;
    d.Bottom = d.Top + s.Y;
    clip = !icon && FSizeMode == smCenter;
  } else if (FSizeMode == smClip) {
    d = TRect{r.Left, r.Top, r.Left + s.X, r.Top + s.Y};
    clip = true;
  } else {
    // Stretching fills the area, and so does smAutoSize, whose bounds were already made to fit the
    // extent.
    d = r;
  }
  HDC dc = Canvas->GetHandle();
  // Saving and restoring the context takes the clip off again, so later drawing on the same
  // canvas, such as the focus rectangle, isn't cut by it.
  const int saved = SaveDC(dc);
  if (clip) IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
  Canvas->StretchDraw(d, picture);
  RestoreDC(dc, saved);
}

}  // namespace kelbox
