// Colours as the framework stores them: a TColor is $00BBGGRR for an RGB
// colour, $FF0000nn for system colour nn (resolved through one fixed table so
// that pictures are the same on every machine), and $01/$02 in the high byte
// for palette-index and palette-relative colours.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/rtl/Types.h"

namespace kelbox {

using TColor = int32_t;
using COLORREF = uint32_t;

// Red is in the low byte: RGB(0x31, 0x6A, 0xC5) is 0x00C56A31. Qt's QRgb has red and blue the
// other way round, so a value can't be passed between the two without taking it apart.
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
// These three ignore the high byte, so a system colour has to go through ColorToRGB first:
// clWindow, 0xFF000005, would read here as red 5.
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
constexpr COLORREF PALETTERGB(uint8_t r, uint8_t g, uint8_t b) { return 0x02000000u | RGB(r, g, b); }
// The index sits where the colour bytes would be. PALETTEINDEX(3) is 0x01000003, and ColorToRGB
// makes 0x000003 of it, a nearly black red, without looking at a palette.
constexpr COLORREF PALETTEINDEX(uint16_t i) { return 0x01000000u | i; }

// System colour indices.
enum : int32_t {
  // Each value is a position in the table behind GetSysColor, so the numbers here and the order of
  // its rows must change together.
  COLOR_SCROLLBAR = 0, COLOR_BACKGROUND = 1, COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_MENUTEXT = 7, COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9, COLOR_ACTIVEBORDER = 10, COLOR_INACTIVEBORDER = 11, COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16,
  COLOR_GRAYTEXT = 17, COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22, COLOR_INFOTEXT = 23, COLOR_INFOBK = 24,
  // 25 has no name, but the table has a row for it, which keeps the later rows at their indices.
  COLOR_HOTLIGHT = 26, COLOR_GRADIENTACTIVECAPTION = 27, COLOR_GRADIENTINACTIVECAPTION = 28,
  COLOR_MENUHILIGHT = 29, COLOR_MENUBAR = 30,
  // Second names for the same rows; they add nothing to SysColorCount.
  COLOR_DESKTOP = COLOR_BACKGROUND, COLOR_3DFACE = COLOR_BTNFACE, COLOR_3DSHADOW = COLOR_BTNSHADOW,
  COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT, COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT, COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT,
};
// One more than the highest index, 30. It sizes the table and is the bound GetSysColor checks.
constexpr int32_t SysColorCount = 31;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
// The top byte marks a system colour and the low byte is the index, the only part ColorToRGB reads
// back. As TColor is signed, these values are negative: index 5 is -16777211.
constexpr TColor SysCl(int32_t index) { return static_cast<TColor>(0xFF000000u | static_cast<uint32_t>(index)); }

// These stay unresolved until ColorToRGB. clWindow and clWhite both come out as 0xFFFFFF, yet they
// are different TColor values, so a setter that compares them sees a change.
constexpr TColor clScrollBar = SysCl(COLOR_SCROLLBAR);
constexpr TColor clBackground = SysCl(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SysCl(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SysCl(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SysCl(COLOR_MENU);
constexpr TColor clWindow = SysCl(COLOR_WINDOW);
constexpr TColor clWindowFrame = SysCl(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SysCl(COLOR_MENUTEXT);
constexpr TColor clWindowText = SysCl(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SysCl(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SysCl(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SysCl(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SysCl(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SysCl(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SysCl(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SysCl(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SysCl(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SysCl(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SysCl(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SysCl(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SysCl(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SysCl(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SysCl(COLOR_3DLIGHT);
constexpr TColor clInfoText = SysCl(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SysCl(COLOR_INFOBK);
constexpr TColor clHotLight = SysCl(COLOR_HOTLIGHT);
constexpr TColor clGradientActiveCaption = SysCl(COLOR_GRADIENTACTIVECAPTION);
constexpr TColor clGradientInactiveCaption = SysCl(COLOR_GRADIENTINACTIVECAPTION);
constexpr TColor clMenuHighlight = SysCl(COLOR_MENUHILIGHT);
constexpr TColor clMenuBar = SysCl(COLOR_MENUBAR);

// Written blue, green, red: clRed is 0x0000FF and clBlue 0xFF0000.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
// The same values as clSilver and clGray, so a comparison can't tell the names apart.
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;
// The top byte is not 0xFF, so ColorToRGB doesn't take this for a system colour but tests for it
// by name. Masking alone would turn it into white.
constexpr TColor clNone = 0x1FFFFFFF;
// Also tested by name in ColorToRGB: masked it would be black, not the window colour.
constexpr TColor clDefault = 0x20000000;

// The fixed system colour table; indices outside it give 0 (black).
KELBOX_API COLORREF GetSysColor(int32_t index);
// A system colour resolved through the table; other colours with the high
// byte cleared (palette-relative and palette-index colours become plain RGB).
// clNone and clDefault resolve to black and to the window colour.
KELBOX_API COLORREF ColorToRGB(TColor color);

}  // namespace kelbox
