// The rich-edit control's messages and records, with the platform's
// numbers and layouts.
#pragma once

#include <cstdint>

#include "platform/graphics/Colors.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"
#include "platform/windows/Messages.h"
#include "platform/windows/WinTypes.h"

#include <QTextFormat>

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
  EM_FINDWORDBREAK = WM_USER + 76,
  EM_GETCHARFORMAT = WM_USER + 58,
  EM_SETCHARFORMAT = WM_USER + 68,
  EM_STREAMIN = WM_USER + 73,
  EM_STREAMOUT = WM_USER + 74,
  EM_REQUESTRESIZE = WM_USER + 65,
  EM_SELECTIONTYPE = WM_USER + 66,
  EM_SETOPTIONS = WM_USER + 77,
  EM_GETOPTIONS = WM_USER + 78,
  EM_SETUNDOLIMIT = WM_USER + 82,
  EM_REDO = WM_USER + 84,
  EM_CANREDO = WM_USER + 85,
  EM_GETUNDONAME = WM_USER + 86,
  EM_GETREDONAME = WM_USER + 87,
  EM_STOPGROUPTYPING = WM_USER + 88,
  EM_AUTOURLDETECT = WM_USER + 91,
  EM_GETAUTOURLDETECT = WM_USER + 92,
  EM_HIDESELECTION = WM_USER + 63,
  EM_SETLANGOPTIONS = WM_USER + 120,
  EM_GETLANGOPTIONS = WM_USER + 121,
};

// Why an undo step was made (EM_GETUNDONAME / EM_GETREDONAME).
enum : LRESULT { UID_UNKNOWN = 0, UID_TYPING = 1, UID_DELETE = 2, UID_DRAGDROP = 3, UID_CUT = 4, UID_PASTE = 5 };

// What EM_SELECTIONTYPE finds in the selection.
enum : LRESULT { SEL_EMPTY = 0, SEL_TEXT = 1, SEL_OBJECT = 2, SEL_MULTICHAR = 4, SEL_MULTIOBJECT = 8 };

// EM_SETOPTIONS: wParam says how lParam's options combine with the current.
enum : WPARAM { ECOOP_SET = 1, ECOOP_OR = 2, ECOOP_AND = 3, ECOOP_XOR = 4 };
enum : LPARAM { ECO_AUTOWORDSELECTION = 0x00000001, ECO_READONLY = 0x00000800, ECO_SELECTIONBAR = 0x01000000 };

// EM_SETLANGOPTIONS. Only IMF_AUTOFONT (text in a script the font lacks
// is drawn in a font that has it) has a meaning here: the keyboard layout
// is the desktop's, and input methods talk to Qt, not to the control.
enum : LPARAM {
  IMF_AUTOKEYBOARD = 0x0001,
  IMF_AUTOFONT = 0x0002,
  IMF_IMECANCELCOMPLETE = 0x0004,
  IMF_IMEALWAYSSENDNOTIFY = 0x0008,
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
  PFM_STYLE = 0x00000400,
  PFM_NUMBERINGSTYLE = 0x00002000,
  PFM_NUMBERINGTAB = 0x00004000,
  PFM_TABLE = 0x40000000,
};
enum : uint16_t { PFA_LEFT = 1, PFA_RIGHT = 2, PFA_CENTER = 3, PFA_JUSTIFY = 4 };
enum : uint16_t { PFN_BULLET = 1 };
// The table bits of wEffects: a row delimiter has both, the end of a cell
// only the high one, a paragraph inside a cell only the low one.
enum : uint16_t { PFE_TABLECELL = 0x4000, PFE_TABLECELLEND = 0x8000, PFE_TABLEROW = 0xC000 };
// wNumberingStyle: the number followed by a parenthesis "1)", by a period
// "1.", enclosed "(1)", or alone "1". The control takes these as 0 to 3 and
// as the same steps of 0x100.
enum : uint16_t { PFNS_PAREN = 0, PFNS_PERIOD = 1, PFNS_PARENS = 2, PFNS_PLAIN = 3 };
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

// ---- character formats

enum : DWORD {
  CFM_BOLD = 0x00000001,
  CFM_ITALIC = 0x00000002,
  CFM_UNDERLINE = 0x00000004,
  CFM_STRIKEOUT = 0x00000008,
  CFM_PROTECTED = 0x00000010,
  CFM_LINK = 0x00000020,
  CFM_HIDDEN = 0x00000100,
  CFM_DISABLED = 0x00002000,
  CFM_REVAUTHOR = 0x00008000,
  CFM_SUBSCRIPT = 0x00030000,  // CFE_SUBSCRIPT | CFE_SUPERSCRIPT
  CFM_SUPERSCRIPT = CFM_SUBSCRIPT,
  CFM_WEIGHT = 0x00400000,
  CFM_UNDERLINETYPE = 0x00800000,
  CFM_BACKCOLOR = 0x04000000,
  CFM_CHARSET = 0x08000000,
  CFM_OFFSET = 0x10000000,
  CFM_FACE = 0x20000000,
  CFM_COLOR = 0x40000000,
  CFM_SIZE = 0x80000000,
  CFM_EFFECTS = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK,
  CFM_ALL2 = 0xFEFFFFFF,
};
enum : DWORD {
  CFE_BOLD = 0x00000001,
  CFE_ITALIC = 0x00000002,
  CFE_UNDERLINE = 0x00000004,
  CFE_STRIKEOUT = 0x00000008,
  CFE_PROTECTED = 0x00000010,
  CFE_LINK = 0x00000020,
  CFE_HIDDEN = 0x00000100,
  CFE_DISABLED = 0x00002000,
  CFE_SUBSCRIPT = 0x00010000,
  CFE_SUPERSCRIPT = 0x00020000,
  CFE_AUTOBACKCOLOR = CFM_BACKCOLOR,
  CFE_AUTOCOLOR = 0x40000000,
};
// Underline types of bUnderlineType.
enum : uint8_t {
  CFU_UNDERLINENONE = 0,
  CFU_UNDERLINE = 1,
  CFU_UNDERLINEWORD = 2,
  CFU_UNDERLINEDOUBLE = 3,
  CFU_UNDERLINEDOTTED = 4,
  CFU_UNDERLINEWAVE = 8,
};
// wParam of EM_SETCHARFORMAT (EM_GETCHARFORMAT takes SCF_DEFAULT or
// SCF_SELECTION): the default format, the selection, the word(s) of the
// selection, or all text.
enum : WPARAM { SCF_DEFAULT = 0, SCF_SELECTION = 1, SCF_WORD = 2, SCF_ALL = 4 };

// The wide form, 116 bytes; the control also takes the single-byte form
// (CHARFORMAT2A, 84 bytes) and the first-version sizes (92 and 60 bytes),
// told apart by cbSize.
struct CHARFORMAT2W {
  UINT cbSize = sizeof(CHARFORMAT2W);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;  // twips
  LONG yOffset = 0;  // twips, > 0 raised
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  Char szFaceName[LF_FACESIZE] = {};
  uint16_t wWeight = 0;
  int16_t sSpacing = 0;
  COLORREF crBackColor = 0;
  DWORD lcid = 0;
  DWORD dwReserved = 0;
  int16_t sStyle = 0;
  uint16_t wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bReserved1 = 0;
};
static_assert(sizeof(CHARFORMAT2W) == 116);

struct CHARFORMAT2A {
  UINT cbSize = sizeof(CHARFORMAT2A);
  DWORD dwMask = 0;
  DWORD dwEffects = 0;
  LONG yHeight = 0;
  LONG yOffset = 0;
  COLORREF crTextColor = 0;
  BYTE bCharSet = 0;
  BYTE bPitchAndFamily = 0;
  char szFaceName[LF_FACESIZE] = {};  // in the process ANSI code page
  uint16_t wWeight = 0;
  int16_t sSpacing = 0;
  COLORREF crBackColor = 0;
  DWORD lcid = 0;
  DWORD dwReserved = 0;
  int16_t sStyle = 0;
  uint16_t wKerning = 0;
  BYTE bUnderlineType = 0;
  BYTE bAnimation = 0;
  BYTE bRevAuthor = 0;
  BYTE bReserved1 = 0;
};
static_assert(sizeof(CHARFORMAT2A) == 84);
// The first-version structures end after the face name.
constexpr UINT kCharFormatWSize = 92, kCharFormatASize = 60;

// ---- streaming

enum : WPARAM {
  SF_TEXT = 0x0001,
  SF_RTF = 0x0002,
  SF_RTFNOOBJS = 0x0003,
  SF_UNICODE = 0x0010,
  SFF_PLAINRTF = 0x4000,
  SFF_SELECTION = 0x8000,
};
// Called again and again: on reading it fills at most cb bytes of pbBuff
// and reports how many (0 ends the stream); on writing it takes the cb
// bytes and reports how many it took. A non-zero return stops the stream
// and lands in EDITSTREAM::dwError.
using EDITSTREAMCALLBACK = DWORD (*)(uintptr_t dwCookie, BYTE* pbBuff, LONG cb, LONG* pcb);
struct EDITSTREAM {
  uintptr_t dwCookie = 0;
  DWORD dwError = 0;
  EDITSTREAMCALLBACK pfnCallback = nullptr;
};
// dwError of a stream the control itself stopped: RTF that is not RTF,
// or a writer that took nothing.
constexpr DWORD kStreamErrorFormat = 0x80070057;   // E_INVALIDARG
constexpr DWORD kStreamErrorStalled = 0x80004005;  // E_FAIL

// ---- words

enum : WPARAM {
  WB_LEFT = 0,
  WB_RIGHT = 1,
  WB_ISDELIMITER = 2,
  WB_MOVEWORDLEFT = 4,
  WB_MOVEWORDRIGHT = 5,
  WB_LEFTBREAK = 6,
  WB_RIGHTBREAK = 7,
};

// Character-format properties of the document that Qt has no own slot
// for; the RTF reader and writer carry them too.
enum TRichCharProperty : int {
  rcpCharset = QTextFormat::UserProperty + 0x5204,        // int: the font's character set
  rcpProtected = QTextFormat::UserProperty + 0x5210,      // bool
  rcpHidden = QTextFormat::UserProperty + 0x5211,         // bool
  rcpDisabled = QTextFormat::UserProperty + 0x5212,       // bool
  rcpOffset = QTextFormat::UserProperty + 0x5213,         // int: twips, > 0 raised
  rcpUnderlineType = QTextFormat::UserProperty + 0x5214,  // int: CFU_ value
  rcpRevAuthor = QTextFormat::UserProperty + 0x5215,      // int
  rcpPitch = QTextFormat::UserProperty + 0x5216,          // int: pitch-and-family low bits
  rcpAutoLink = QTextFormat::UserProperty + 0x5217,       // bool: a link the control found itself
};

// Paragraph-format properties of the document that Qt has no own slot for.
enum TRichParaProperty : int {
  rppNumberingStyle = QTextFormat::UserProperty + 0x5220,   // int: PFNS_ value
  rppNumberingTab = QTextFormat::UserProperty + 0x5221,     // int: twips
  rppStyle = QTextFormat::UserProperty + 0x5222,            // int: the heading style
  rppTable = QTextFormat::UserProperty + 0x5223,            // int: PFE_TABLE bits
  rppLineSpacingRule = QTextFormat::UserProperty + 0x5224,  // int: the rule as given
  rppLineSpacing = QTextFormat::UserProperty + 0x5225,      // int: twips as given
};

// GETTEXTLENGTHEX flags.
struct GETTEXTLENGTHEX {
  DWORD flags = 0;
  UINT codepage = 1200;
};

}  // namespace kelbox
