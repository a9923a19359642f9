// The clipboard and the global memory blocks it trades in, over the system
// clipboard. Unicode and ANSI text are the system's plain text; a
// registered format name becomes a MIME type ("CSV" is text/csv, carried as
// UTF-8 outside and as UTF-16 text inside; "GIF Image" is image/gif; any other name is
// application/x-kelbox-<name> with its bytes as they are), so other
// programs can paste what a control copies and the other way round.
#pragma once

#include "platform/rtl/Export.h"

#include <cstddef>

#include "platform/windows/WinTypes.h"

class QByteArray;
class QString;

namespace kelbox {

struct KELBOX_API HGLOBAL__ {};
using HGLOBAL = HGLOBAL__*;
using HANDLE = HGLOBAL;

enum : UINT {
  GMEM_FIXED = 0x0000, GMEM_MOVEABLE = 0x0002, GMEM_ZEROINIT = 0x0040, GMEM_DDESHARE = 0x2000,
  GMEM_SHARE = 0x2000, GHND = GMEM_MOVEABLE | GMEM_ZEROINIT, GPTR = GMEM_FIXED | GMEM_ZEROINIT,
};

// A block of Bytes (at most 2^31 - 1); nullptr when it cannot be had. The
// memory is always zeroed. A handle is never reused, so a freed one is
// refused afterwards.
KELBOX_API HGLOBAL GlobalAlloc(UINT Flags, size_t Bytes);
// The block's memory (never nullptr for a live block, even of size 0);
// nullptr for a bad handle. Locks nest.
KELBOX_API void* GlobalLock(HGLOBAL Mem);
// False once the last lock is gone.
KELBOX_API BOOL GlobalUnlock(HGLOBAL Mem);
// 0 for a bad handle.
KELBOX_API size_t GlobalSize(HGLOBAL Mem);
// nullptr on success, the handle back when it is not a block.
KELBOX_API HGLOBAL GlobalFree(HGLOBAL Mem);

// CF_ENHMETAFILE carries an enhanced metafile's file bytes (image/emf, so
// that office suites paste it as a picture); CF_BITMAP a .bmp file's bytes,
// placed as the system's picture (and image/bmp), read from whatever
// picture another program placed.
enum : UINT { CF_TEXT = 1, CF_BITMAP = 2, CF_OEMTEXT = 7, CF_DIB = 8, CF_UNICODETEXT = 13, CF_ENHMETAFILE = 14 };

// One caller at a time: opening an open clipboard fails.
KELBOX_API BOOL OpenClipboard(HWND Owner);
// Hands what was set since opening to the system clipboard.
KELBOX_API BOOL CloseClipboard();
// Drops everything on the clipboard (needs it open).
KELBOX_API BOOL EmptyClipboard();
// A number from 0xC000 on for the name, the same for every spelling of the
// name in any letter case; 0 for an empty name.
KELBOX_API UINT RegisterClipboardFormat(const String& Name);
KELBOX_API String GetClipboardFormatName(UINT Format);
// Needs the clipboard open. The clipboard owns the block from then on (the
// caller must not free it). Returns the block, nullptr on failure.
KELBOX_API HANDLE SetClipboardData(UINT Format, HANDLE Mem);
// The same for a form already in memory, which the clipboard takes as it is
// (a copied block may be hundreds of megabytes): bytes, or a text that
// readers get as UTF-16 with a terminating null (as from a text block, the
// text ends at its first null). Needs the clipboard open; 0 on failure.
KELBOX_API BOOL SetClipboardBytes(UINT Format, QByteArray Bytes);
KELBOX_API BOOL SetClipboardText(UINT Format, QString Text);
// Needs the clipboard open. The block belongs to the clipboard and lives
// until it is closed; nullptr when the format is not there. Text comes
// with its terminating null.
KELBOX_API HANDLE GetClipboardData(UINT Format);
KELBOX_API BOOL IsClipboardFormatAvailable(UINT Format);

// The framework's clipboard object.
class KELBOX_API TClipboard {
 public:
  // Nested opens count; the clipboard is open until the last Close.
  void Open();
  void Close();
  // Opens, empties, closes.
  void Clear();
  bool HasFormat(UINT Format);
  // Unicode text (ANSI text when that is all there is).
  String GetAsText();
  // Empties the clipboard and puts the text there.
  void SetAsText(const String& Value);
  // The block lives while the clipboard stays open (Open around the call).
  HANDLE GetAsHandle(UINT Format);
  void SetAsHandle(UINT Format, HANDLE Value);

 private:
  int FOpenRefCount = 0;
  bool FEmptied = false;
  void Adding();
};

KELBOX_API TClipboard* Clipboard();

}  // namespace kelbox
