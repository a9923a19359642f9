// The device-context drawing routines. An HDC draws with a QPainter on a
// QImage (windows, bitmaps) or on any other paint device (printer, PDF) and
// follows the pixel rules callers were written against: a rectangle covers
// [left, right) x [top, bottom), LineTo leaves out its end point, a width-1
// pen is one pixel, and raster operations (XOR, NOT, ...) act on the pixels
// of raster devices. Every routine refuses a null, deleted or wrong-kind
// handle (0 / false / nullptr result, nothing drawn).
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/graphics/Colors.h"
#include "platform/graphics/GdiTypes.h"
#include "platform/rtl/Types.h"

class QImage;
class QPaintDevice;
class QRegion;

namespace kelbox {

using RECT = TRect;
using POINT = TPoint;
using SIZE = TSize;

// ---- device contexts -------------------------------------------------------

// A DC that draws onto an image owned by the caller; the image must outlive
// the DC (DeleteDC ends it). Returns nullptr for a null or empty image.
KELBOX_API HDC CreateDCOnImage(QImage* target);
// A DC on a printer or PDF device with the given resolution; the device must
// outlive the DC. Returns nullptr for a null device or a resolution <= 0.
KELBOX_API HDC CreateDCOnPaintDevice(QPaintDevice* device, int dpiX, int dpiY);
// A memory DC with a 1x1 monochrome bitmap selected; hdc may be null.
KELBOX_API HDC CreateCompatibleDC(HDC hdc);
KELBOX_API BOOL DeleteDC(HDC hdc);
// The image a raster DC draws on (the selected bitmap of a memory DC);
// nullptr for other devices or a bad handle. Pending drawing is flushed.
KELBOX_API QImage* GetDCImage(HDC hdc);

KELBOX_API int SaveDC(HDC hdc);                   // the new level, 0 on failure
KELBOX_API BOOL RestoreDC(HDC hdc, int savedDC);  // > 0 an absolute level, < 0 relative

// ---- objects ---------------------------------------------------------------

enum : uint32_t {
  OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_PAL = 5, OBJ_FONT = 6, OBJ_BITMAP = 7,
  OBJ_REGION = 8, OBJ_MEMDC = 10, OBJ_EXTPEN = 11,
};
enum : int {
  WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, GRAY_BRUSH = 2, DKGRAY_BRUSH = 3, BLACK_BRUSH = 4,
  NULL_BRUSH = 5, HOLLOW_BRUSH = NULL_BRUSH, WHITE_PEN = 6, BLACK_PEN = 7, NULL_PEN = 8,
  OEM_FIXED_FONT = 10, ANSI_FIXED_FONT = 11, ANSI_VAR_FONT = 12, SYSTEM_FONT = 13,
  DEVICE_DEFAULT_FONT = 14, DEFAULT_PALETTE = 15, SYSTEM_FIXED_FONT = 16, DEFAULT_GUI_FONT = 17,
  DC_BRUSH = 18, DC_PEN = 19,
};
// HGDI_ERROR: what SelectObject returns for a region it cannot select.
inline HGDIOBJ HGDI_ERROR() { return reinterpret_cast<HGDIOBJ>(~uintptr_t(0)); }

KELBOX_API HGDIOBJ GetStockObject(int index);
// Selects a pen, brush, font or bitmap and returns the one it replaces; a
// region is copied into the clip region and the region kind is returned
// (cast to HGDIOBJ), as the platform does.
KELBOX_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Stock objects and objects selected into a DC are not deleted (false).
KELBOX_API BOOL DeleteObject(HGDIOBJ obj);
KELBOX_API uint32_t GetObjectType(HGDIOBJ obj);  // 0 for a bad handle
KELBOX_API HGDIOBJ GetCurrentObject(HDC hdc, uint32_t type);
// Copies the object's description (LOGPEN, EXTLOGPEN head, LOGBRUSH, LOGFONT,
// BITMAP) into buffer; with buffer == nullptr returns the size needed.
KELBOX_API int GetObject(HGDIOBJ obj, int size, void* buffer);

// ---- fonts -----------------------------------------------------------------

constexpr int LF_FACESIZE = 32;
enum : int32_t {
  FW_DONTCARE = 0, FW_THIN = 100, FW_EXTRALIGHT = 200, FW_LIGHT = 300, FW_NORMAL = 400,
  FW_MEDIUM = 500, FW_SEMIBOLD = 600, FW_BOLD = 700, FW_EXTRABOLD = 800, FW_HEAVY = 900,
};
enum : uint8_t {
  OUT_DEFAULT_PRECIS = 0, OUT_TT_PRECIS = 4, OUT_TT_ONLY_PRECIS = 7,
  CLIP_DEFAULT_PRECIS = 0,
  DEFAULT_QUALITY = 0, DRAFT_QUALITY = 1, PROOF_QUALITY = 2, NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
  DEFAULT_PITCH = 0, FIXED_PITCH = 1, VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30, FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50,
};

struct KELBOX_API LOGFONT {
  LONG lfHeight = 0;       // < 0 character height, > 0 cell height, 0 default
  LONG lfWidth = 0;        // average width, 0 for the natural width
  LONG lfEscapement = 0;   // tenths of a degree, counter-clockwise
  LONG lfOrientation = 0;
  LONG lfWeight = FW_NORMAL;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = DEFAULT_CHARSET;
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  Char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONTW = LOGFONT;

struct KELBOX_API TEXTMETRIC {
  LONG tmHeight = 0, tmAscent = 0, tmDescent = 0, tmInternalLeading = 0, tmExternalLeading = 0;
  LONG tmAveCharWidth = 0, tmMaxCharWidth = 0, tmWeight = 0, tmOverhang = 0;
  LONG tmDigitizedAspectX = 0, tmDigitizedAspectY = 0;
  Char tmFirstChar = 0, tmLastChar = 0, tmDefaultChar = 0, tmBreakChar = 0;
  BYTE tmItalic = 0, tmUnderlined = 0, tmStruckOut = 0, tmPitchAndFamily = 0, tmCharSet = 0;
};
using TEXTMETRICW = TEXTMETRIC;
// tmPitchAndFamily bits
enum : uint8_t { TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04, TMPF_DEVICE = 0x08 };

KELBOX_API HFONT CreateFontIndirect(const LOGFONT* lf);
// Copies a face name into a LOGFONT (truncated to LF_FACESIZE - 1).
KELBOX_API void SetLogFontFaceName(LOGFONT& lf, const String& face);
KELBOX_API String GetLogFontFaceName(const LOGFONT& lf);
// Registers the face substitutions (宋体, SimSun, MS Sans Serif, Tahoma, ...
// to installed faces). Called by the layer itself before the first font is
// made; calling it again does nothing.
KELBOX_API void RegisterFontSubstitutions();

// ---- text ------------------------------------------------------------------

enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : UINT {
  TA_NOUPDATECP = 0, TA_UPDATECP = 1, TA_LEFT = 0, TA_RIGHT = 2, TA_CENTER = 6,
  TA_TOP = 0, TA_BOTTOM = 8, TA_BASELINE = 24, TA_RTLREADING = 256,
};
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
enum : UINT { ETO_OPAQUE = 0x0002, ETO_CLIPPED = 0x0004, ETO_GLYPH_INDEX = 0x0010, ETO_RTLREADING = 0x0080 };
enum : UINT {
  DT_TOP = 0x0, DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_VCENTER = 0x4, DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10, DT_SINGLELINE = 0x20, DT_EXPANDTABS = 0x40, DT_TABSTOP = 0x80,
  DT_NOCLIP = 0x100, DT_EXTERNALLEADING = 0x200, DT_CALCRECT = 0x400, DT_NOPREFIX = 0x800,
  DT_INTERNAL = 0x1000, DT_EDITCONTROL = 0x2000, DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000, DT_MODIFYSTRING = 0x10000, DT_RTLREADING = 0x20000,
  DT_WORD_ELLIPSIS = 0x40000, DT_NOFULLWIDTHCHARBREAK = 0x80000, DT_HIDEPREFIX = 0x100000,
  DT_PREFIXONLY = 0x200000,
};

KELBOX_API COLORREF SetTextColor(HDC hdc, COLORREF color);  // the previous colour, CLR_INVALID on error
KELBOX_API COLORREF GetTextColor(HDC hdc);
KELBOX_API COLORREF SetBkColor(HDC hdc, COLORREF color);
KELBOX_API COLORREF GetBkColor(HDC hdc);
KELBOX_API int SetBkMode(HDC hdc, int mode);  // the previous mode, 0 on error
KELBOX_API int GetBkMode(HDC hdc);
KELBOX_API UINT SetTextAlign(HDC hdc, UINT align);  // the previous alignment, GDI_ERROR on error
KELBOX_API UINT GetTextAlign(HDC hdc);
KELBOX_API int SetTextCharacterExtra(HDC hdc, int extra);

// count -1: text is zero-terminated. Returns the height of the text drawn
// (measured with DT_CALCRECT, which then widens/lowers *rect and draws
// nothing); 0 on error.
KELBOX_API int DrawText(HDC hdc, const Char* text, int count, TRect* rect, UINT format);
KELBOX_API int DrawText(HDC hdc, const String& text, TRect* rect, UINT format);
// dx: optional advance of each character (count entries).
KELBOX_API BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const TRect* rect, const Char* text, int count,
                           const int* dx);
KELBOX_API BOOL TextOut(HDC hdc, int x, int y, const Char* text, int count);
KELBOX_API BOOL TextOut(HDC hdc, int x, int y, const String& text);
KELBOX_API BOOL GetTextExtentPoint32(HDC hdc, const Char* text, int count, TSize* size);
KELBOX_API BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm);
KELBOX_API int GetTextFace(HDC hdc, int count, Char* name);

// ---- pens, brushes, lines and shapes ---------------------------------------

enum : uint32_t {
  PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5,
  PS_INSIDEFRAME = 6, PS_USERSTYLE = 7, PS_ALTERNATE = 8, PS_STYLE_MASK = 0x0F,
  PS_ENDCAP_ROUND = 0x000, PS_ENDCAP_SQUARE = 0x100, PS_ENDCAP_FLAT = 0x200, PS_ENDCAP_MASK = 0xF00,
  PS_JOIN_ROUND = 0x0000, PS_JOIN_BEVEL = 0x1000, PS_JOIN_MITER = 0x2000, PS_JOIN_MASK = 0xF000,
  PS_COSMETIC = 0x00000, PS_GEOMETRIC = 0x10000, PS_TYPE_MASK = 0xF0000,
};
enum : uint32_t { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN = 3 };
enum : int32_t {
  HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4,
  HS_DIAGCROSS = 5,
};

struct KELBOX_API LOGPEN {
  UINT lopnStyle = PS_SOLID;
  TPoint lopnWidth;  // X is the width
  COLORREF lopnColor = 0;
};
struct KELBOX_API LOGBRUSH {
  UINT lbStyle = BS_SOLID;
  COLORREF lbColor = 0;
  uintptr_t lbHatch = 0;  // hatch style, or the HBITMAP of a pattern brush
};
struct KELBOX_API EXTLOGPEN {
  DWORD elpPenStyle = 0;
  DWORD elpWidth = 0;
  UINT elpBrushStyle = 0;
  COLORREF elpColor = 0;
  uintptr_t elpHatch = 0;
  DWORD elpNumEntries = 0;
};

KELBOX_API HPEN CreatePen(int style, int width, COLORREF color);
KELBOX_API HPEN CreatePenIndirect(const LOGPEN* lp);
// styleCount/style: the user dash pattern for PS_USERSTYLE (at most 16).
KELBOX_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                             const DWORD* styleArray);
KELBOX_API HBRUSH CreateSolidBrush(COLORREF color);
KELBOX_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
KELBOX_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
KELBOX_API HBRUSH CreateBrushIndirect(const LOGBRUSH* lb);
KELBOX_API HBRUSH GetSysColorBrush(int index);
KELBOX_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, TPoint* previous);
KELBOX_API COLORREF SetDCPenColor(HDC hdc, COLORREF color);
KELBOX_API COLORREF SetDCBrushColor(HDC hdc, COLORREF color);

KELBOX_API BOOL MoveToEx(HDC hdc, int x, int y, TPoint* previous);
KELBOX_API BOOL GetCurrentPositionEx(HDC hdc, TPoint* pos);
KELBOX_API BOOL LineTo(HDC hdc, int x, int y);
KELBOX_API BOOL Polyline(HDC hdc, const TPoint* points, int count);
// Strokes polylines of counts[i] points each (at least 2), one after the
// other in points; the current position is neither used nor moved.
KELBOX_API BOOL PolyPolyline(HDC hdc, const TPoint* points, const DWORD* counts, DWORD lines);
KELBOX_API BOOL PolylineTo(HDC hdc, const TPoint* points, int count);
KELBOX_API BOOL Polygon(HDC hdc, const TPoint* points, int count);
KELBOX_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
KELBOX_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
KELBOX_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
KELBOX_API int FillRect(HDC hdc, const TRect* rect, HBRUSH brush);
KELBOX_API int FrameRect(HDC hdc, const TRect* rect, HBRUSH brush);
KELBOX_API BOOL InvertRect(HDC hdc, const TRect* rect);
KELBOX_API BOOL DrawFocusRect(HDC hdc, const TRect* rect);
KELBOX_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);  // the colour set, CLR_INVALID (-1) on error
KELBOX_API COLORREF GetPixel(HDC hdc, int x, int y);                  // CLR_INVALID outside or on error

enum : int { ALTERNATE = 1, WINDING = 2 };
KELBOX_API int SetPolyFillMode(HDC hdc, int mode);

// Edges and frame controls.
enum : UINT {
  BDR_RAISEDOUTER = 0x1, BDR_SUNKENOUTER = 0x2, BDR_RAISEDINNER = 0x4, BDR_SUNKENINNER = 0x8,
  BDR_OUTER = 0x3, BDR_INNER = 0xC, BDR_RAISED = 0x5, BDR_SUNKEN = 0xA,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER, EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER, EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,
};
enum : UINT {
  BF_LEFT = 0x1, BF_TOP = 0x2, BF_RIGHT = 0x4, BF_BOTTOM = 0x8,
  BF_TOPLEFT = BF_TOP | BF_LEFT, BF_TOPRIGHT = BF_TOP | BF_RIGHT, BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
  BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT, BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
  BF_DIAGONAL = 0x10, BF_MIDDLE = 0x800, BF_SOFT = 0x1000, BF_ADJUST = 0x2000, BF_FLAT = 0x4000,
  BF_MONO = 0x8000,
};
KELBOX_API BOOL DrawEdge(HDC hdc, TRect* rect, UINT edge, UINT flags);

enum : UINT { DFC_CAPTION = 1, DFC_MENU = 2, DFC_SCROLL = 3, DFC_BUTTON = 4 };
enum : UINT {
  DFCS_BUTTONCHECK = 0x0000, DFCS_BUTTONRADIOIMAGE = 0x0001, DFCS_BUTTONRADIOMASK = 0x0002,
  DFCS_BUTTONRADIO = 0x0004, DFCS_BUTTON3STATE = 0x0008, DFCS_BUTTONPUSH = 0x0010,
  DFCS_SCROLLUP = 0x0000, DFCS_SCROLLDOWN = 0x0001, DFCS_SCROLLLEFT = 0x0002,
  DFCS_SCROLLRIGHT = 0x0003, DFCS_SCROLLCOMBOBOX = 0x0005,
  DFCS_INACTIVE = 0x0100, DFCS_PUSHED = 0x0200, DFCS_CHECKED = 0x0400, DFCS_TRANSPARENT = 0x0800,
  DFCS_HOT = 0x1000, DFCS_ADJUSTRECT = 0x2000, DFCS_FLAT = 0x4000, DFCS_MONO = 0x8000,
};
KELBOX_API BOOL DrawFrameControl(HDC hdc, TRect* rect, UINT type, UINT state);

// ---- raster operations and bitmaps -----------------------------------------

enum : int {
  R2_BLACK = 1, R2_NOTMERGEPEN = 2, R2_MASKNOTPEN = 3, R2_NOTCOPYPEN = 4, R2_MASKPENNOT = 5,
  R2_NOT = 6, R2_XORPEN = 7, R2_NOTMASKPEN = 8, R2_MASKPEN = 9, R2_NOTXORPEN = 10, R2_NOP = 11,
  R2_MERGENOTPEN = 12, R2_COPYPEN = 13, R2_MERGEPENNOT = 14, R2_MERGEPEN = 15, R2_WHITE = 16,
};
enum : DWORD {
  SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6, SRCINVERT = 0x00660046,
  SRCERASE = 0x00440328, NOTSRCCOPY = 0x00330008, NOTSRCERASE = 0x001100A6,
  MERGECOPY = 0x00C000CA, MERGEPAINT = 0x00BB0226, PATCOPY = 0x00F00021, PATPAINT = 0x00FB0A09,
  PATINVERT = 0x005A0049, DSTINVERT = 0x00550009, BLACKNESS = 0x00000042, WHITENESS = 0x00FF0062,
};
enum : int {
  BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4,
  STRETCH_ANDSCANS = BLACKONWHITE, STRETCH_ORSCANS = WHITEONBLACK, STRETCH_DELETESCANS = COLORONCOLOR,
  STRETCH_HALFTONE = HALFTONE,
};

KELBOX_API int SetROP2(HDC hdc, int rop2);  // the previous mode, 0 on error
KELBOX_API int GetROP2(HDC hdc);
KELBOX_API int SetStretchBltMode(HDC hdc, int mode);
KELBOX_API int GetStretchBltMode(HDC hdc);
// Any ternary raster operation (the high word of rop is its code) between
// source, destination and the selected brush as pattern. A monochrome source
// maps 0 to the destination's text colour and 1 to its background colour; a
// colour source blitted to a monochrome destination maps the source's
// background colour to 1 and everything else to 0.
KELBOX_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
KELBOX_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                           int srcHeight, DWORD rop);
KELBOX_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);

struct KELBOX_API BITMAP {
  LONG bmType = 0;
  LONG bmWidth = 0;
  LONG bmHeight = 0;
  LONG bmWidthBytes = 0;
  uint16_t bmPlanes = 1;
  uint16_t bmBitsPixel = 0;
  void* bmBits = nullptr;
};

// A bitmap of the DC's kind (colour for colour devices, monochrome for a
// memory DC that still holds its initial 1x1 monochrome bitmap); nullptr for
// a size <= 0 or too large.
KELBOX_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// bitsPerPixel 1 gives a monochrome bitmap (bits: word-aligned rows, 1 = white);
// 24/32 a colour one (bits: BGR(X) rows). bits may be null (all black).
KELBOX_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// A colour bitmap holding a copy of image.
KELBOX_API HBITMAP CreateBitmapFromImage(const QImage& image);
// The pixels of a bitmap (32-bit RGB, or an indexed 1-bit image for a
// monochrome one); nullptr for a bad handle.
KELBOX_API QImage* GetBitmapImage(HBITMAP bitmap);

// ---- regions and clipping --------------------------------------------------

enum : int { ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3, RGN_ERROR = ERROR };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

KELBOX_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
KELBOX_API HRGN CreateRectRgnIndirect(const TRect* rect);
KELBOX_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
KELBOX_API HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
// A region holding a copy of r (device pixels).
KELBOX_API HRGN CreateRgnFromQRegion(const QRegion& r);
// The region's pixels; false for a bad handle.
KELBOX_API BOOL GetQRegion(HRGN rgn, QRegion* out);
KELBOX_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
KELBOX_API int OffsetRgn(HRGN rgn, int dx, int dy);
KELBOX_API BOOL PtInRegion(HRGN rgn, int x, int y);
KELBOX_API BOOL RectInRegion(HRGN rgn, const TRect* rect);
KELBOX_API BOOL EqualRgn(HRGN a, HRGN b);
KELBOX_API int GetRgnBox(HRGN rgn, TRect* box);
KELBOX_API BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
KELBOX_API BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush);
KELBOX_API BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height);
KELBOX_API BOOL InvertRgn(HDC hdc, HRGN rgn);

// The clip region is kept in device coordinates; rgn == nullptr removes it.
KELBOX_API int SelectClipRgn(HDC hdc, HRGN rgn);
KELBOX_API int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode);
// 1: a clip region was copied into rgn; 0: the DC has none; -1: error.
KELBOX_API int GetClipRgn(HDC hdc, HRGN rgn);
KELBOX_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
KELBOX_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
KELBOX_API int OffsetClipRgn(HDC hdc, int dx, int dy);
// The smallest rectangle around what can be drawn, in logical coordinates.
KELBOX_API int GetClipBox(HDC hdc, TRect* rect);
KELBOX_API BOOL PtVisible(HDC hdc, int x, int y);
KELBOX_API BOOL RectVisible(HDC hdc, const TRect* rect);

// Paths: the figures drawn between BeginPath and EndPath are recorded, not
// drawn; PathToRegion turns them into a region (and ends the path).
KELBOX_API BOOL BeginPath(HDC hdc);
KELBOX_API BOOL EndPath(HDC hdc);
KELBOX_API BOOL AbortPath(HDC hdc);
KELBOX_API HRGN PathToRegion(HDC hdc);
KELBOX_API BOOL StrokePath(HDC hdc);
KELBOX_API BOOL FillPath(HDC hdc);
KELBOX_API BOOL StrokeAndFillPath(HDC hdc);
KELBOX_API BOOL SelectClipPath(HDC hdc, int mode);

// ---- device capabilities and mapping ---------------------------------------

enum : int {
  DRIVERVERSION = 0, TECHNOLOGY = 2, HORZSIZE = 4, VERTSIZE = 6, HORZRES = 8, VERTRES = 10,
  BITSPIXEL = 12, PLANES = 14, NUMBRUSHES = 16, NUMPENS = 18, NUMFONTS = 22, NUMCOLORS = 24,
  RASTERCAPS = 38, LOGPIXELSX = 88, LOGPIXELSY = 90, SIZEPALETTE = 104, NUMRESERVED = 106,
  COLORRES = 108, PHYSICALWIDTH = 110, PHYSICALHEIGHT = 111, PHYSICALOFFSETX = 112,
  PHYSICALOFFSETY = 113,
};
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2 };
enum : int { RC_BITBLT = 1, RC_PALETTE = 0x100, RC_STRETCHBLT = 0x800 };
KELBOX_API int GetDeviceCaps(HDC hdc, int index);
KELBOX_API BOOL IsPrinterDC(HDC hdc);

enum : int {
  MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5, MM_TWIPS = 6,
  MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8,
};
KELBOX_API int SetMapMode(HDC hdc, int mode);
KELBOX_API int GetMapMode(HDC hdc);
KELBOX_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, TPoint* previous);
KELBOX_API BOOL GetWindowOrgEx(HDC hdc, TPoint* origin);
KELBOX_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, TPoint* previous);
KELBOX_API BOOL GetViewportOrgEx(HDC hdc, TPoint* origin);
KELBOX_API BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, TPoint* previous);
KELBOX_API BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, TPoint* previous);
KELBOX_API BOOL SetWindowExtEx(HDC hdc, int x, int y, TSize* previous);
KELBOX_API BOOL SetViewportExtEx(HDC hdc, int x, int y, TSize* previous);
KELBOX_API BOOL GetWindowExtEx(HDC hdc, TSize* extent);
KELBOX_API BOOL GetViewportExtEx(HDC hdc, TSize* extent);
KELBOX_API BOOL LPtoDP(HDC hdc, TPoint* points, int count);
KELBOX_API BOOL DPtoLP(HDC hdc, TPoint* points, int count);

// ---- palettes (a true-colour layer: kept as no-ops) -------------------------

struct KELBOX_API PALETTEENTRY {
  BYTE peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
};
struct KELBOX_API LOGPALETTE {
  uint16_t palVersion = 0x300;
  uint16_t palNumEntries = 0;
  PALETTEENTRY palPalEntry[1];
};
KELBOX_API HPALETTE CreatePalette(const LOGPALETTE* lp);
KELBOX_API UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries);
KELBOX_API HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL forceBackground);
KELBOX_API UINT RealizePalette(HDC hdc);
KELBOX_API BOOL GdiFlush();

}  // namespace kelbox
