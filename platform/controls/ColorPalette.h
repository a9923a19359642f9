// TfrmColor: the palette a colour button drops down, a borderless window
// of 40 colour swatches in five rows of eight under a swatch for the
// button's default colour. A click on a swatch tells the button the colour
// of the swatch's glyph centre; Esc and a loss of the focus tell it too, so
// the button decides when the palette closes.
#pragma once

#include "platform/rtl/Export.h"

#include <array>

#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"

namespace kelbox {

class TBitmap;
class TSwatchButton;

// What the palette sends its button (WParam: the palette form).
enum : UINT {
  CPM_DEACTIVE = 2025,  // the palette lost the focus; LParam: the window taking it
  CPM_CANCEL = 2026,    // Esc on the palette
  CPM_COLOR = 2027      // a swatch was chosen; LParam: its colour
};

class KELBOX_API TfrmColor : public TForm {
 public:
  // The owner is the button the palette reports to.
  explicit TfrmColor(TComponent* AOwner);
  ~TfrmColor() override;

  static constexpr Integer SwatchCount = 40;
  // The swatch colours, row by row.
  static const std::array<TColor, SwatchCount>& SwatchColors();

  // Swatch n (1-based) and the default-colour button.
  TControl* GetSwatch(Integer N) const;
  TControl* GetDefaultButton() const;
  // The glyph of a swatch or of the default button.
  static TBitmap* GlyphOf(TControl* Button);
  // Refills the default button's glyph inside its two-pixel border.
  void SetDefaultColor(TColor Value);

  // Sends the owner the colour at the centre of the sender's glyph.
  void btnDefaultClick(TObject* Sender);

  String ClassName() const override { return u"TfrmColor"; }

 protected:
  // Stays over every other window, as a dropped-down list does.
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void WMKillFocus(TWMKillFocus& Message) override;

 private:
  // The owner's window; EInvalidCast when the owner is no windowed
  // control, which the palette cannot tell of a choice.
  HWND OwnerWindow();
  std::array<TSwatchButton*, SwatchCount> FSwatches{};
  TSwatchButton* btnDefault = nullptr;
};

}  // namespace kelbox
