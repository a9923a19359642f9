// The captions, list items and messages of the cell-format dialog. Lists
// are one text with ";" between items.
#pragma once

#include "platform/rtl/Export.h"

namespace kelbox {

// These are pointers, not arrays: sizeof gives the size of a pointer, and == compares addresses
// rather than wording. Compare or measure the text itself.
extern KELBOX_API const char16_t* const SCellStyleCaption;
extern KELBOX_API const char16_t* const SColumnStyleCaption;
extern KELBOX_API const char16_t* const SEntityStyleFormFontName;
// The size is text like the name, so code that needs a number has to convert it.
extern KELBOX_API const char16_t* const SEntityStyleFormFontSize;
// Page captions in tab order.
extern KELBOX_API const char16_t* const SNumberTabSheet;
// The groups of constants below follow the same order as these seven pages, from number to
// protection.
extern KELBOX_API const char16_t* const SAlignTabSheet;
extern KELBOX_API const char16_t* const SFontTabSheet;
extern KELBOX_API const char16_t* const SFrameTabSheet;
extern KELBOX_API const char16_t* const SPatternTabSheet;
extern KELBOX_API const char16_t* const SCellTypeTabSheet;
extern KELBOX_API const char16_t* const SProtectTabSheet;
// Number page.
extern KELBOX_API const char16_t* const SClassTypeLabel;
extern KELBOX_API const char16_t* const SClassItems;
// Three constants carry the same word for "example": this one, SFontExample and SCellType_Example.
// Each can be reworded without touching the other two pages.
extern KELBOX_API const char16_t* const SClassExampleLabel;
extern KELBOX_API const char16_t* const SUseThousandSept;
extern KELBOX_API const char16_t* const SDigitsLabel;
extern KELBOX_API const char16_t* const STrimZero;
// Alignment page.
extern KELBOX_API const char16_t* const STextAlignLabel;
extern KELBOX_API const char16_t* const SGraphAlignLabel;
extern KELBOX_API const char16_t* const SHorzAlign;
extern KELBOX_API const char16_t* const SVertAlign;
extern KELBOX_API const char16_t* const SHorzAlignItems;
// Top, bottom, centre, in the same pattern as SHorzAlignItems: the near edge, the far edge, then
// the middle.
extern KELBOX_API const char16_t* const SVertAlignItems;
extern KELBOX_API const char16_t* const STextControlLabel;
extern KELBOX_API const char16_t* const SGraphControlLabel;
extern KELBOX_API const char16_t* const SWordWrap;
extern KELBOX_API const char16_t* const SVerticalText;
extern KELBOX_API const char16_t* const SScaleFont;
// Four labels in one text: left, right, top, bottom. Each keeps its own colon before the ";", so
// the pieces need no colon added.
extern KELBOX_API const char16_t* const SMarginLabels;
// Font page.
extern KELBOX_API const char16_t* const SFontName;
extern KELBOX_API const char16_t* const SFontStyle;
extern KELBOX_API const char16_t* const SFontStyleItems;
extern KELBOX_API const char16_t* const SFontSize;
extern KELBOX_API const char16_t* const SFontEffect;
extern KELBOX_API const char16_t* const SFontStrikeOut;
extern KELBOX_API const char16_t* const SFontUnderLine;
extern KELBOX_API const char16_t* const SFontColor;
extern KELBOX_API const char16_t* const SFontCharset;
extern KELBOX_API const char16_t* const SFontExample;
// Border page.
extern KELBOX_API const char16_t* const SLineLabel;
extern KELBOX_API const char16_t* const SFrameLabel;
// Six items: all, top, bottom, left, right, none. The four single sides stand at positions 1 to 4,
// between the two that concern the whole border.
extern KELBOX_API const char16_t* const SBorderButtons;
extern KELBOX_API const char16_t* const SFrameColor;
extern KELBOX_API const char16_t* const SFrameWidth;
extern KELBOX_API const char16_t* const SFrameStyle;
// Pattern page.
extern KELBOX_API const char16_t* const SCellBackColorLabel;
extern KELBOX_API const char16_t* const SCustomColorHint;
extern KELBOX_API const char16_t* const SCellBackStyle;
// Input page.
extern KELBOX_API const char16_t* const SCellTypeLabel;
// Nine items at positions 0 to 8, from general to hyperlink. An item put in the middle moves the
// position of those after it, so code that works by position must change with it.
extern KELBOX_API const char16_t* const SCellTypeItems;
extern KELBOX_API const char16_t* const SCellType_Example;
extern KELBOX_API const char16_t* const SSpinButton_Increment;
// Protection page.
extern KELBOX_API const char16_t* const SLockCell;
extern KELBOX_API const char16_t* const SReadOnlyCell;
// The wording itself tells the user that direct input applies to combo box cells only.
extern KELBOX_API const char16_t* const SDirectInput;
extern KELBOX_API const char16_t* const SPrintable;
// What keeps the dialog open: %s is the text typed.
extern KELBOX_API const char16_t* const SFormatBadFontSize;
extern KELBOX_API const char16_t* const SFormatBadColor;
// Has no %s, unlike the two messages above: it reads the same whatever was typed, and names the
// range 1 to 3.
extern KELBOX_API const char16_t* const SFormatBadFrameWidth;

}  // namespace kelbox
