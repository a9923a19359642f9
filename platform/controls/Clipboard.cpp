// Global memory blocks and the clipboard on QClipboard.
#include "platform/controls/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

// ---- global memory --------------------------------------------------------------

namespace {

struct Block {
  QByteArray Data;
  int Locks = 0;
};

std::map<uintptr_t, std::unique_ptr<Block>>& Blocks() {
  static std::map<uintptr_t, std::unique_ptr<Block>> blocks;
  return blocks;
}
uintptr_t g_NextBlock = 0x20000;

Block* FindBlock(HGLOBAL h) {
  auto it = Blocks().find(reinterpret_cast<uintptr_t>(h));
  return it == Blocks().end() ? nullptr : it->second.get();
}

constexpr size_t kMaxBlock = 0x7FFFFFFF;

}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t Bytes) {
  if (Bytes > kMaxBlock) return nullptr;
  auto b = std::make_unique<Block>();
  try {
    // The array keeps a null after its bytes, so even an empty block has an
    // address.
    b->Data = QByteArray(static_cast<qsizetype>(Bytes), '\0');
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  HGLOBAL h = reinterpret_cast<HGLOBAL>(g_NextBlock++);
  Blocks().emplace(reinterpret_cast<uintptr_t>(h), std::move(b));
  return h;
}

void* GlobalLock(HGLOBAL Mem) {
  Block* b = FindBlock(Mem);
  if (!b) return nullptr;
  ++b->Locks;
  return b->Data.data();
}

BOOL GlobalUnlock(HGLOBAL Mem) {
  Block* b = FindBlock(Mem);
  if (!b || b->Locks == 0) return 0;
  return --b->Locks > 0;
}

size_t GlobalSize(HGLOBAL Mem) {
  Block* b = FindBlock(Mem);
  return b ? static_cast<size_t>(b->Data.size()) : 0;
}

HGLOBAL GlobalFree(HGLOBAL Mem) {
  auto it = Blocks().find(reinterpret_cast<uintptr_t>(Mem));
  if (it == Blocks().end()) return Mem;
  Blocks().erase(it);
  return nullptr;
}

// ---- formats ---------------------------------------------------------------------

namespace {

std::map<UINT, String>& FormatNames() {
  static std::map<UINT, String> names;
  return names;
}

UINT g_NextFormat = 0xC000;

bool IsCsv(UINT Format) {
  auto it = FormatNames().find(Format);
  return it != FormatNames().end() && SameText(it->second, u"CSV");
}

// The MIME type of a format other than text; empty when it has none.
QString MimeOf(UINT Format) {
  auto it = FormatNames().find(Format);
  if (it == FormatNames().end()) {
    if (Format == CF_TEXT || Format == CF_OEMTEXT || Format == CF_UNICODETEXT) return QString();
    if (Format == CF_ENHMETAFILE) return QStringLiteral("image/emf");
    if (Format == CF_BITMAP) return QStringLiteral("image/bmp");
    return QStringLiteral("application/x-kelbox-cf-%1").arg(Format);
  }
  if (SameText(it->second, u"CSV")) return QStringLiteral("text/csv");
  // GIF data is a file as it stands: other programs paste it as a picture.
  if (SameText(it->second, u"GIF Image")) return QStringLiteral("image/gif");
  QString name = QString::fromStdU16String(it->second);
  QString safe;
  for (QChar c : name) safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == '.' || c == '-' || c == '+' ? c : QChar('-');
  return QStringLiteral("application/x-kelbox-") + safe;
}

// Text up to the first null (or the end of the bytes).
String Utf16FromBytes(const std::vector<uint8_t>& d) {
  size_t n = d.size() / 2;
  String s(n, u'\0');
  if (n) std::memcpy(s.data(), d.data(), n * 2);
  size_t z = s.find(u'\0');
  if (z != String::npos) s.resize(z);
  return s;
}

std::vector<uint8_t> BytesFromUtf16(const String& s) {
  std::vector<uint8_t> d((s.size() + 1) * 2, 0);
  if (!s.empty()) std::memcpy(d.data(), s.data(), s.size() * 2);
  return d;
}

AnsiString AnsiFromBytes(const std::vector<uint8_t>& d) {
  AnsiString a(d.begin(), d.end());
  size_t z = a.find('\0');
  if (z != AnsiString::npos) a.resize(z);
  return a;
}

QClipboard* SystemClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard();
}

// ---- the open clipboard ----

// A form set since opening: the bytes of a block, or a text handed over as
// a string (the bytes a reader gets are then its UTF-16 with a null).
struct Form {
  QByteArray Bytes;
  QString Text;
  bool IsText = false;
  std::vector<uint8_t> Data() const {
    if (!IsText) return std::vector<uint8_t>(Bytes.begin(), Bytes.end());
    std::vector<uint8_t> d((static_cast<size_t>(Text.size()) + 1) * 2, 0);
    if (!Text.isEmpty()) std::memcpy(d.data(), Text.utf16(), static_cast<size_t>(Text.size()) * 2);
    return d;
  }
  // The text up to its first null, as a reader of the bytes sees it.
  QString AsText() const {
    if (!IsText) {
      std::vector<uint8_t> d(Bytes.begin(), Bytes.end());
      return QString::fromStdU16String(Utf16FromBytes(d));
    }
    const qsizetype z = Text.indexOf(QChar(0));
    return z < 0 ? Text : Text.left(z);
  }
};

struct State {
  bool Open = false;
  bool Emptied = false;
  std::map<UINT, Form> Pending;    // set since opening
  std::vector<HGLOBAL> HandedOut;  // freed at closing
} g_State;

// The current bytes of a format on the system clipboard.
bool ReadFormat(UINT Format, std::vector<uint8_t>* out) {
  QClipboard* cb = SystemClipboard();
  const QMimeData* md = cb ? cb->mimeData() : nullptr;
  if (!md) return false;
  if (Format == CF_UNICODETEXT || Format == CF_TEXT || Format == CF_OEMTEXT) {
    if (!md->hasText()) return false;
    String text = md->text().toStdU16String();
    if (!out) return true;
    if (Format == CF_UNICODETEXT) {
      *out = BytesFromUtf16(text);
    } else {
      AnsiString a = StringToAnsi(text);
      out->assign(a.begin(), a.end());
      out->push_back(0);
    }
    return true;
  }
  QString mime = MimeOf(Format);
  if (Format == CF_BITMAP && !md->hasFormat(mime)) {
    // The system's picture, whoever put it there, as a .bmp file.
    if (!md->hasImage()) return false;
    if (!out) return true;
    const QImage image = qvariant_cast<QImage>(md->imageData());
    QByteArray bmp;
    QBuffer buffer(&bmp);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "BMP")) return false;
    out->assign(bmp.begin(), bmp.end());
    return true;
  }
  if (mime.isEmpty() || !md->hasFormat(mime)) return false;
  if (!out) return true;
  QByteArray data = md->data(mime);
  if (IsCsv(Format)) {
    *out = BytesFromUtf16(QString::fromUtf8(data).toStdU16String());
  } else {
    out->assign(data.begin(), data.end());
  }
  return true;
}

}  // namespace

UINT RegisterClipboardFormat(const String& Name) {
  if (Name.empty()) return 0;
  for (auto& [id, n] : FormatNames())
    if (SameText(n, Name)) return id;
  if (g_NextFormat > 0xFFFF) return 0;
  FormatNames().emplace(g_NextFormat, Name);
  return g_NextFormat++;
}

String GetClipboardFormatName(UINT Format) {
  auto it = FormatNames().find(Format);
  return it == FormatNames().end() ? String() : it->second;
}

BOOL OpenClipboard(HWND) {
  if (g_State.Open) return 0;
  g_State.Open = true;
  g_State.Emptied = false;
  g_State.Pending.clear();
  return 1;
}

BOOL EmptyClipboard() {
  if (!g_State.Open) return 0;
  g_State.Emptied = true;
  g_State.Pending.clear();
  return 1;
}

HANDLE SetClipboardData(UINT Format, HANDLE Mem) {
  if (!g_State.Open || Format == 0) return nullptr;
  Block* b = FindBlock(Mem);
  if (!b) return nullptr;
  // The clipboard owns the block now: it takes the bytes over (a copied
  // block may be hundreds of megabytes), and the handle goes.
  Form& f = g_State.Pending[Format];
  f = Form();
  f.Bytes = std::move(b->Data);
  GlobalFree(Mem);
  return Mem;
}

BOOL SetClipboardBytes(UINT Format, QByteArray Bytes) {
  if (!g_State.Open || Format == 0) return 0;
  Form& f = g_State.Pending[Format];
  f = Form();
  f.Bytes = std::move(Bytes);
  return 1;
}

BOOL SetClipboardText(UINT Format, QString Text) {
  if (!g_State.Open || Format == 0) return 0;
  Form& f = g_State.Pending[Format];
  f = Form();
  f.Text = std::move(Text);
  f.IsText = true;
  return 1;
}

HANDLE GetClipboardData(UINT Format) {
  if (!g_State.Open) return nullptr;
  std::vector<uint8_t> data;
  auto it = g_State.Pending.find(Format);
  if (it != g_State.Pending.end()) data = it->second.Data();
  else if (g_State.Emptied || !ReadFormat(Format, &data)) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, data.size());
  if (!h) return nullptr;
  if (!data.empty()) std::memcpy(GlobalLock(h), data.data(), data.size());
  GlobalUnlock(h);
  g_State.HandedOut.push_back(h);
  return h;
}

BOOL IsClipboardFormatAvailable(UINT Format) {
  if (g_State.Open && g_State.Pending.count(Format)) return 1;
  if (g_State.Open && g_State.Emptied) return 0;
  return ReadFormat(Format, nullptr) ? 1 : 0;
}

BOOL CloseClipboard() {
  if (!g_State.Open) return 0;
  g_State.Open = false;
  for (HGLOBAL h : g_State.HandedOut) GlobalFree(h);
  g_State.HandedOut.clear();
  if (!g_State.Emptied && g_State.Pending.empty()) return 1;
  QClipboard* cb = SystemClipboard();
  if (!cb) return 1;
  auto* md = new QMimeData();
  // What was there stays unless the clipboard was emptied.
  if (!g_State.Emptied) {
    if (const QMimeData* old = cb->mimeData())
      for (const QString& f : old->formats()) md->setData(f, old->data(f));
  }
  // The forms go on as they were handed over; only texts are converted.
  auto& p = g_State.Pending;
  auto ansi = [&](UINT Format) { return QString::fromStdU16String(AnsiToString(AnsiFromBytes(p[Format].Data()))); };
  if (p.count(CF_UNICODETEXT)) md->setText(p[CF_UNICODETEXT].AsText());
  else if (p.count(CF_TEXT)) md->setText(ansi(CF_TEXT));
  else if (p.count(CF_OEMTEXT)) md->setText(ansi(CF_OEMTEXT));
  for (auto& [format, form] : p) {
    QString mime = MimeOf(format);
    if (mime.isEmpty()) continue;
    if (IsCsv(format)) md->setData(mime, form.AsText().toUtf8());
    else if (format == CF_BITMAP && !form.IsText) {
      // A bitmap is the system's picture too, which every program pastes.
      md->setData(mime, form.Bytes);
      const QImage image = QImage::fromData(form.Bytes, "BMP");
      if (!image.isNull()) md->setImageData(image);
    } else if (!form.IsText) md->setData(mime, form.Bytes);
    else {
      const std::vector<uint8_t> d = form.Data();
      md->setData(mime, QByteArray(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size())));
    }
  }
  p.clear();
  g_State.Emptied = false;
  cb->setMimeData(md);
  return 1;
}

// ---- TClipboard ----------------------------------------------------------------------

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}

void TClipboard::Open() {
  if (FOpenRefCount++ == 0) {
    if (!OpenClipboard(nullptr)) {
      FOpenRefCount = 0;
      throw Exception(u"Cannot open clipboard");
    }
    FEmptied = false;
  }
}

void TClipboard::Close() {
  if (FOpenRefCount == 0) return;
  if (--FOpenRefCount == 0) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  EmptyClipboard();
  Close();
}

void TClipboard::Adding() {
  // The first thing put on the clipboard while it is open replaces what
  // was there.
  if (FOpenRefCount > 0 && !FEmptied) {
    EmptyClipboard();
    FEmptied = true;
  }
}

bool TClipboard::HasFormat(UINT Format) { return IsClipboardFormatAvailable(Format) != 0; }

String TClipboard::GetAsText() {
  Open();
  String result;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    std::vector<uint8_t> d(GlobalSize(h));
    if (!d.empty()) std::memcpy(d.data(), GlobalLock(h), d.size());
    GlobalUnlock(h);
    result = Utf16FromBytes(d);
  }
  Close();
  return result;
}

void TClipboard::SetAsText(const String& Value) {
  Open();
  Adding();
  std::vector<uint8_t> d = BytesFromUtf16(Value);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, d.size());
  if (h) {
    std::memcpy(GlobalLock(h), d.data(), d.size());
    GlobalUnlock(h);
    if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
  }
  Close();
}

HANDLE TClipboard::GetAsHandle(UINT Format) {
  Open();
  HANDLE h = GetClipboardData(Format);
  Close();
  return h;
}

void TClipboard::SetAsHandle(UINT Format, HANDLE Value) {
  Open();
  Adding();
  SetClipboardData(Format, Value);
  Close();
}

}  // namespace kelbox
