// The grid unit's clipboard routines.
#include "grid/cellmodel/ClipboardRoutines.h"

#include <cstring>
#include <vector>

#include "platform/controls/Clipboard.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Keeps the clipboard open for one routine, whatever happens inside.
struct OpenGuard {
  bool Ok;
  OpenGuard() : Ok(OpenClipboard(nullptr) != 0) {}
  ~OpenGuard() {
    if (Ok) CloseClipboard();
  }
};

// The bytes of a block the clipboard handed out.
std::vector<uint8_t> BlockBytes(HANDLE h) {
  std::vector<uint8_t> d(GlobalSize(h));
  void* p = GlobalLock(h);
  if (p && !d.empty()) std::memcpy(d.data(), p, d.size());
  GlobalUnlock(h);
  return d;
}

}  // namespace

void CopyToClipbrd(TStream* Stream, UINT Format) {
  if (!Stream) return;
  // A caller that opened (and maybe emptied) the clipboard itself to put
  // several forms on it holds it open: the block joins its forms, and its
  // own close puts them on the clipboard together.
  OpenGuard open;
  int64_t size = Stream->GetSize();
  if (size < 0) return;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<size_t>(size));
  if (!h) return;
  try {
    Stream->SetPosition(0);
    Stream->ReadBuffer(GlobalLock(h), size);
    GlobalUnlock(h);
  } catch (...) {
    GlobalUnlock(h);
    GlobalFree(h);
    throw;
  }
  if (!SetClipboardData(Format, h)) GlobalFree(h);
}

void LoadFromClipBoard(TStream* Stream, UINT Format) {
  if (!Stream) return;
  OpenGuard open;
  if (!open.Ok) return;
  HANDLE h = GetClipboardData(Format);
  if (!h) return;
  std::vector<uint8_t> d = BlockBytes(h);
  if (!d.empty()) Stream->WriteBuffer(d.data(), static_cast<int64_t>(d.size()));
}

WideString GetClipboardText() {
  OpenGuard open;
  if (!open.Ok) return WideString();
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    std::vector<uint8_t> d = BlockBytes(h);
    // Up to the terminating null, never past the block.
    size_t n = d.size() / 2;
    WideString s(n, u'\0');
    if (n) std::memcpy(s.data(), d.data(), n * 2);
    size_t z = s.find(u'\0');
    if (z != WideString::npos) s.resize(z);
    return s;
  }
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    std::vector<uint8_t> d = BlockBytes(h);
    AnsiString a(d.begin(), d.end());
    size_t z = a.find('\0');
    if (z != AnsiString::npos) a.resize(z);
    return AnsiToString(a);
  }
  return WideString();
}

}  // namespace kelbox
