// The rich-edit control's messages and records, with the platform's
// numbers and layouts.
#pragma once

#include <cstdint>

#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"
#include "platform/windows/Messages.h"

namespace kelbox {

enum : UINT {
  EM_EXGETSEL = WM_USER + 52,
  EM_EXLIMITTEXT = WM_USER + 53,
  EM_EXLINEFROMCHAR = WM_USER + 54,
  EM_EXSETSEL = WM_USER + 55,
  EM_FORMATRANGE = WM_USER + 57,
  EM_GETPARAFORMAT = WM_USER + 61,
  EM_SETBKGNDCOLOR = WM_USER + 67,
  EM_SETPARAFORMAT = WM_USER + 71,
  EM_GETTEXTRANGE = WM_USER + 75,
  EM_GETTEXTLENGTHEX = WM_USER + 95,
  EM_SCROLLCARET_RICH = WM_USER + 49,
};

struct CHARRANGE {
  int32_t cpMin = 0;
  int32_t cpMax = 0;
};

struct TEXTRANGEW {
  CHARRANGE chrg;
  Char* lpstrText = nullptr;  // room for cpMax - cpMin + 1 characters
};

// Target rectangles in twips of the device; chrg.cpMax -1 means "to the end".
struct FORMATRANGE {
  HDC hdc = nullptr;
  HDC hdcTarget = nullptr;
  TRect rc;
  TRect rcPage;
  CHARRANGE chrg;
};

enum : DWORD {
  PFM_STARTINDENT = 0x00000001,
  PFM_RIGHTINDENT = 0x00000002,
  PFM_OFFSET = 0x00000004,
  PFM_ALIGNMENT = 0x00000008,
  PFM_TABSTOPS = 0x00000010,
  PFM_NUMBERING = 0x00000020,
  PFM_SPACEBEFORE = 0x00000040,
  PFM_SPACEAFTER = 0x00000080,
  PFM_LINESPACING = 0x00000100,
};
enum : uint16_t { PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3, PFA_JUSTIFY = 4 };
enum : uint16_t { PFN_BULLET = 1 };
constexpr int MAX_TAB_STOPS = 32;

// 188 bytes, as the messages carry it.
struct PARAFORMAT2 {
  UINT cbSize = sizeof(PARAFORMAT2);
  DWORD dwMask = 0;
  uint16_t wNumbering = 0;
  uint16_t wEffects = 0;
  int32_t dxStartIndent = 0;
  int32_t dxRightIndent = 0;
  int32_t dxOffset = 0;
  uint16_t wAlignment = 0;
  int16_t cTabCount = 0;
  int32_t rgxTabs[MAX_TAB_STOPS] = {};
  int32_t dySpaceBefore = 0;
  int32_t dySpaceAfter = 0;
  int32_t dyLineSpacing = 0;
  int16_t sStyle = 0;
  uint8_t bLineSpacingRule = 0;
  uint8_t bOutlineLevel = 0;
  uint16_t wShadingWeight = 0, wShadingStyle = 0, wNumberingStart = 0, wNumberingStyle = 0, wNumberingTab = 0,
           wBorderSpace = 0, wBorderWidth = 0, wBorders = 0;
};
static_assert(sizeof(PARAFORMAT2) == 188);

// GETTEXTLENGTHEX flags.
struct GETTEXTLENGTHEX {
  DWORD flags = 0;
  UINT codepage = 1200;
};

}  // namespace kelbox
