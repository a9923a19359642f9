// The colour palette: its swatches, their glyphs and what it tells its
// button.
#include "platform/controls/ColorPalette.h"

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"
#include "platform/windows/Input.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace kelbox {

// A flat speed button: its glyph centred, a thin raised frame while the
// pointer is over it and a sunken one while it is held.
class TSwatchButton : public TGraphicControl {
 public:
  // The glyph starts as an empty bitmap that the button owns. Paint skips it while its width is 0,
  // so whoever creates the button sizes and fills it through Glyph().
  explicit TSwatchButton(TComponent* AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {}
  TBitmap* Glyph() const { return FGlyph.get(); }
  String ClassName() const override { return u"TSwatchButton"; }

 protected:
  void Paint() override {
    TCanvas* c = GetCanvas();
    const TRect r{0, 0, GetWidth(), GetHeight()};
    // The whole face is refilled on each paint, which also wipes the frame left from an earlier
    // hover or press.
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBtnFace);
    c->FillRect(r);
    // Equal margins centre the glyph: a 14-pixel swatch glyph in an 18-pixel button starts at (18
    // - 14) / 2 = 2, which leaves the outermost pixels free for the frame.
    if (FGlyph->GetWidth() > 0)
      c->Draw((r.Width() - FGlyph->GetWidth()) / 2, (r.Height() - FGlyph->GetHeight()) / 2, FGlyph.get());
    if (!FHot && !FPressed) return;
    TPen* pen = c->GetPen();
    pen->SetStyle(psSolid);
    pen->SetWidth(1);
    // The left and top edges come first, the right and bottom ones after the colour change below.
    // Swapping the two colours is all that turns the raised frame into a sunken one, and FPressed
    // wins over FHot.
    pen->SetColor(FPressed ? clBtnShadow : clBtnHighlight);
    c->MoveTo(0, r.Bottom - 1);
    c->LineTo(0, 0);
    c->LineTo(r.Right - 1, 0);
    // The pen still stands at the top right corner, so the second half of the frame goes on from
    // there without another MoveTo.
    pen->SetColor(FPressed ? clBtnHighlight : clBtnShadow);
    c->LineTo(r.Right - 1, r.Bottom - 1);
    c->LineTo(0, r.Bottom - 1);
  }
  void CMMouseEnter(TMessage& Message) override {
    FHot = true;
    Invalidate();
    TGraphicControl::CMMouseEnter(Message);
  }
  // Only the hover flag is dropped. A button still held keeps FPressed, and so its sunken frame,
  // until MouseUp.
  void CMMouseLeave(TMessage& Message) override {
    FHot = false;
    Invalidate();
    TGraphicControl::CMMouseLeave(Message);
  }
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    // This assigns rather than only sets: pressing another button while the left one is held
    // clears the sunken look.
    FPressed = Button == mbLeft;
    Invalidate();
    TGraphicControl::MouseDown(Button, Shift, X, Y);
  }
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override {
    FPressed = false;
    Invalidate();
    TGraphicControl::MouseUp(Button, Shift, X, Y);
  }

 private:
  std::unique_ptr<TBitmap> FGlyph;
  bool FHot = false, FPressed = false;
};

namespace {

// A shape strip of one colour.
class TStrip : public TGraphicControl {
 public:
  explicit TStrip(TComponent* AOwner) : TGraphicControl(AOwner) {}

 protected:
  void Paint() override {
    GetCanvas()->GetBrush()->SetStyle(bsSolid);
    GetCanvas()->GetBrush()->SetColor(clBtnShadow);
    GetCanvas()->FillRect(TRect{0, 0, GetWidth(), GetHeight()});
  }
};

// Right and bottom are exclusive, so {2, 2, 12, 12} covers pixels 2 to 11. The canvas brush is
// left solid and in Color.
void FillSwatch(TCanvas* C, const TRect& R, TColor Color) {
  C->GetBrush()->SetStyle(bsSolid);
  C->GetBrush()->SetColor(Color);
  C->FillRect(R);
}

// 14 x 14: a white outer ring, a one-pixel frame (grey, silver around
// white) and the colour in the 10 x 10 middle.
void MakeSwatchGlyph(TBitmap* Glyph, TColor Color) {
  // Each fill covers the middle of the one before, so the order must stay from the outside in.
  // SetSize comes first because the fills need the full 14 x 14 area.
  Glyph->SetSize(14, 14);
  TCanvas* c = Glyph->GetCanvas();
  FillSwatch(c, TRect{0, 0, 14, 14}, clWhite);
  FillSwatch(c, TRect{1, 1, 13, 13},
             Color == static_cast<TColor>(0xFFFFFF) ? static_cast<TColor>(0xC0C0C0) : static_cast<TColor>(0x808080));
  FillSwatch(c, TRect{2, 2, 12, 12}, Color);
}

}  // namespace

// Colours keep red in the low byte, as RGB() packs them: 0x0000FF is red and 0xFF0000 is blue.
// Entry 0 belongs to swatch 1. The order is the screen order, eight to a row, and a list shorter
// than SwatchCount would compile and leave black swatches at the end.
const std::array<TColor, TfrmColor::SwatchCount>& TfrmColor::SwatchColors() {
  static const std::array<TColor, SwatchCount> colors{
      0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,  //
      0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,  //
      0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x969696,  //
      0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,  //
      0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF};
  return colors;
}

// Every child is created with the form as its owner, so TComponent's destructor deletes it;
// btnDefault and FSwatches are plain pointers that must not be deleted separately.
TfrmColor::TfrmColor(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsNone);
  // Key preview lets the form's own KeyDown see Esc even when a child control has the focus.
  SetKeyPreview(true);
  SetColor(clBtnFace);
  SetVisible(false);
  SetBounds(0, 0, 160, 135);
  SetClientWidth(160);
  SetClientHeight(135);
  auto* shape = new TStrip(this);
  shape->SetParent(this);
  shape->SetBounds(3, 3, 155, 6);
  // One handler serves the default button and all swatches, since btnDefaultClick reads the colour
  // from the sender's glyph and needs no index.
  auto click = [this](TObject* Sender) { btnDefaultClick(Sender); };
  btnDefault = new TSwatchButton(this);
  btnDefault->SetParent(this);
  btnDefault->SetBounds(8, 11, 145, 22);
  // A white field inside a two-pixel grey border; the field takes the
  // default colour each time the palette opens.
  TBitmap* g = btnDefault->Glyph();
  // In the 145 x 22 button this leaves 3 pixels at each side and 2 above and below, where Paint
  // draws its frame.
  g->SetSize(139, 18);
  FillSwatch(g->GetCanvas(), TRect{0, 0, 139, 18}, static_cast<TColor>(0x808080));
  FillSwatch(g->GetCanvas(), TRect{2, 2, 137, 16}, clWhite);
  btnDefault->SetOnClick(click);
  for (Integer n = 1; n <= SwatchCount; ++n) {
    auto* b = new TSwatchButton(this);
    b->SetParent(this);
    // Swatch 10 has column 9 % 8 = 1 and row 9 / 8 = 1, so it sits at (26, 54). Swatch 40 ends at
    // (152, 126), inside the 160 x 135 client area; a larger SwatchCount would need a taller form.
    b->SetBounds(8 + 18 * ((n - 1) % 8), 36 + 18 * ((n - 1) / 8), 18, 18);
    MakeSwatchGlyph(b->Glyph(), SwatchColors()[static_cast<size_t>(n - 1)]);
    b->SetOnClick(click);
    FSwatches[static_cast<size_t>(n - 1)] = b;
  }
}

TfrmColor::~TfrmColor() = default;

// Numbers outside 1 to SwatchCount give nullptr.
TControl* TfrmColor::GetSwatch(Integer N) const {
  return N >= 1 && N <= SwatchCount ? FSwatches[static_cast<size_t>(N - 1)] : nullptr;
}

TControl* TfrmColor::GetDefaultButton() const { return btnDefault; }

// The cast also turns a null pointer or a control of another class, such as the strip, into
// nullptr.
TBitmap* TfrmColor::GlyphOf(TControl* Button) {
  auto* b = dynamic_cast<TSwatchButton*>(Button);
  return b ? b->Glyph() : nullptr;
}

void TfrmColor::SetDefaultColor(TColor Value) {
  TBitmap* g = btnDefault->Glyph();
  // For the 139 x 18 glyph this is {2, 2, 137, 16}, the field the constructor painted white. It
  // contains the centre pixel (69, 9), so a click on the default button reports this colour.
  FillSwatch(g->GetCanvas(), TRect{2, 2, g->GetWidth() - 2, g->GetHeight() - 2}, Value);
  btnDefault->Invalidate();
}

void TfrmColor::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.ExStyle |= WS_EX_TOPMOST;
}

void TfrmColor::CreateWnd() {
  TForm::CreateWnd();
  if (QWidget* client = GetWindowWidget(GetHandle())) {
    QWidget* frame = client->window();
    // Window flags belong to the top-level widget, hence window(). Qt hides a widget whose flags
    // are changed, so this is done during window creation; the flags already set are kept.
    frame->setWindowFlags(frame->windowFlags() | Qt::WindowStaysOnTopHint);
  }
}

// A missing owner throws as well, because the cast of a null pointer gives null.
HWND TfrmColor::OwnerWindow() {
  auto* owner = dynamic_cast<TWinControl*>(GetOwner());
  if (!owner) throw EInvalidCast(u"Invalid class typecast");
  return owner->GetHandle();
}

void TfrmColor::btnDefaultClick(TObject* Sender) {
  TBitmap* g = GlyphOf(dynamic_cast<TControl*>(Sender));
  // An unknown sender or an empty glyph sends nothing; an empty one has no centre pixel to read.
  if (!g || g->GetWidth() < 1 || g->GetHeight() < 1) return;
  // The glyph's centre is the colour: what the button shows is what it gives.
  const QRgb p = g->GetImage().pixel(g->GetWidth() / 2, g->GetHeight() / 2);
  // QRgb keeps red above green and blue, TColor the other way round, so the channels are repacked:
  // swatch 2 reads as red 0x99, green 0x33, blue 0 and becomes 0x003399 again.
  const TColor color = static_cast<TColor>(RGB(qRed(p), qGreen(p), qBlue(p)));
  SendMessage(OwnerWindow(), CPM_COLOR, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(color));
}

void TfrmColor::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited handler runs first and gets Key by reference, so a key it changes from Esc to
  // something else sends no cancel.
  TForm::KeyDown(Key, Shift);
  if (Key == VK_ESCAPE) SendMessage(OwnerWindow(), CPM_CANCEL, reinterpret_cast<WPARAM>(this), 0);
}

// The owner is cast here instead of calling OwnerWindow, which would throw for an owner without a
// window.
void TfrmColor::WMKillFocus(TWMKillFocus& Message) {
  TForm::WMKillFocus(Message);
  // Losing the focus is no choice: only a windowed owner hears of it.
  if (auto* owner = dynamic_cast<TWinControl*>(GetOwner()))
    SendMessage(owner->GetHandle(), CPM_DEACTIVE, reinterpret_cast<WPARAM>(this),
                reinterpret_cast<LPARAM>(Message.FocusedWnd()));
}

}  // namespace kelbox
