// Enhanced metafiles: a recording device context whose drawing calls become
// records, metafiles kept as their file bytes behind a handle, read back
// with every size checked, played onto any device context, and converted
// to and from Windows metafiles (the 16-bit record format).
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>

#include "platform/graphics/GDI.h"

namespace kelbox {

struct KELBOX_API HENHMETAFILE__ {};
using HENHMETAFILE = HENHMETAFILE__*;

// The enhanced-metafile header record as stored (little-endian, 108 bytes).
struct KELBOX_API ENHMETAHEADER {
  DWORD iType = 1;
  DWORD nSize = 108;
  TRect rclBounds;  // device pixels, inclusive
  TRect rclFrame;   // 0.01 mm
  DWORD dSignature = 0x464D4520;
  DWORD nVersion = 0x10000;
  DWORD nBytes = 0;
  DWORD nRecords = 0;
  uint16_t nHandles = 1;
  uint16_t sReserved = 0;
  DWORD nDescription = 0;
  DWORD offDescription = 0;
  DWORD nPalEntries = 0;
  TSize szlDevice;       // reference device, pixels
  TSize szlMillimeters;  // reference device, millimetres
  DWORD cbPixelFormat = 0;
  DWORD offPixelFormat = 0;
  DWORD bOpenGL = 0;
  TSize szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);

constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520;  // " EMF"
constexpr uint32_t EMR_HEADER = 1;

// A DC that records into a new enhanced metafile. ref: the reference device
// (nullptr: the screen, 96 pixels per inch); frame: the picture's size in
// 0.01 mm (nullptr: the reference device's size); description: author, NUL,
// title, NUL, NUL (empty for none). The DC draws like a bitmap DC of the
// frame's size, so measuring and clip queries answer as on the screen; the
// bitmap's pixels are made (from the records so far) only when something
// reads them: GetPixel, a blit from the DC or GetDCImage.
KELBOX_API HDC CreateEnhMetaFile(HDC ref, const TRect* frame, const String& description);
// Ends the recording and deletes the DC; nullptr for a DC that does not record.
KELBOX_API HENHMETAFILE CloseEnhMetaFile(HDC hdc);
KELBOX_API BOOL DeleteEnhMetaFile(HENHMETAFILE emf);
KELBOX_API HENHMETAFILE CopyEnhMetaFile(HENHMETAFILE emf);
// Copies the file bytes into buffer (at most size); with buffer == nullptr
// returns the size needed. 0 for a bad handle.
KELBOX_API UINT GetEnhMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* buffer);
// A metafile over a copy of the bytes, or nullptr when they are not a sound
// enhanced metafile: 108 <= header size <= file size <= size, the signature,
// and every record's size a multiple of 4, at least 8 and inside the file.
KELBOX_API HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// Copies the header (at most size bytes); with header == nullptr returns 108.
KELBOX_API UINT GetEnhMetaFileHeader(HENHMETAFILE emf, UINT size, ENHMETAHEADER* header);
// The description string (author, NUL, title, NUL, NUL); its length in
// characters when text is nullptr; GDI_ERROR for a bad handle.
KELBOX_API UINT GetEnhMetaFileDescription(HENHMETAFILE emf, UINT count, Char* text);
// The palette stored with the end record; the count when entries is nullptr.
KELBOX_API UINT GetEnhMetaFilePaletteEntries(HENHMETAFILE emf, UINT count, PALETTEENTRY* entries);
// Plays the records onto hdc, the picture's frame stretched to rect (right
// and bottom exclusive). The DC's state is the same afterwards; drawing
// stays within its clip region. Records this layer does not draw are
// skipped, as are records whose inner lengths do not fit.
KELBOX_API BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE emf, const TRect* rect);

// Windows metafiles.
struct KELBOX_API METAFILEPICT {
  LONG mm = MM_ANISOTROPIC;
  LONG xExt = 0;
  LONG yExt = 0;
  uintptr_t hMF = 0;
};
// Converts Windows-metafile bytes (no placeable header) into an enhanced
// metafile whose frame is xExt x yExt in the picture's own units (the
// metafile's window when pict is nullptr or its extents are 0); nullptr for
// bytes that are not a sound Windows metafile.
KELBOX_API HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC ref, const METAFILEPICT* pict);
// The enhanced metafile as Windows-metafile bytes in mapMode (MM_ANISOTROPIC:
// the picture's window is its frame in reference pixels); the size needed
// when buffer is nullptr; 0 for a bad handle.
KELBOX_API UINT GetWinMetaFileBits(HENHMETAFILE emf, UINT size, BYTE* buffer, int mapMode, HDC ref);

}  // namespace kelbox
