/*
 * Reads and writes the stream form of an embedded object and digs the cached picture out of its
 * storage. The stream is an 8-byte header, a 32-bit little-endian length and the storage, itself a
 * compound file. TOleStorageView opens that file just while it is constructed: it takes the names
 * from one stream, then tries the presentation streams until one yields a picture. Fields inside
 * those streams are read through TImageCursor, which raises EOleError rather than pass the end;
 * the names tolerate that, the pictures don't.
 */
#include "content/ole/OleObjectImage.h"

#include <cstring>

#include "content/metafile/MetafileEn.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

constexpr uint8_t kBdoc[4] = {'B', 'D', 'O', 'C'};
constexpr uint32_t kCfMetafilePict = 3;
constexpr uint32_t kCfDib = 8;
constexpr uint32_t kCfEnhMetafile = 14;

// Puts the number together byte by byte, so neither the machine's byte order nor the alignment of
// p matters: 2C 01 00 00 gives 300.
uint32_t ImageU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Reads little-endian fields from a byte block, raising at its end.
class TImageCursor {
 public:
  // Keeps a reference, so the block must outlive the cursor and must not be resized while pointers
  // from Take are in use.
  explicit TImageCursor(const std::vector<uint8_t>& B) : FB(B) {}
  uint32_t U32At() {
    Need(4);
    const uint32_t v = ImageU32(&FB[FAt]);
    FAt += 4;
    return v;
  }
  const uint8_t* Take(size_t N) {
    Need(N);
    const uint8_t* p = FB.data() + FAt;
    FAt += N;
    return p;
  }
  size_t Left() const { return FB.size() - FAt; }

 private:
  void Need(size_t N) const {
    // Compares N with what is left instead of adding it to FAt, a sum that could wrap for a huge
    // N. FAt never passes the size, so the subtraction can't go below zero.
    if (N > FB.size() - FAt) throw EOleError(u"The embedded object's cached picture is cut short");
  }
  const std::vector<uint8_t>& FB;
  size_t FAt = 0;
};

// Reduces the aspect to two values: whatever isn't the icon counts as content.
Integer NormalAspect(uint32_t A) { return A == DVASPECT_ICON_ ? DVASPECT_ICON_ : DVASPECT_CONTENT_; }

// A device-independent bitmap made into a .bmp file for the bitmap reader:
// the file header's pixel offset follows the info header and its colours.
std::unique_ptr<TGraphic> DibPicture(const uint8_t* Data, size_t Size) {
  // Sixteen bytes cover the fields read from a 12-byte header; the longer header's fields reach
  // byte 35 and have their own size test.
  if (Size < 16) throw EOleError(u"The embedded object's cached bitmap is cut short");
  const uint32_t headerSize = ImageU32(Data);
  uint64_t tableBytes = 0;
  if (headerSize >= 40 && Size >= 40) {
    const uint16_t bits = static_cast<uint16_t>(Data[14] | (Data[15] << 8));
    const uint32_t compression = ImageU32(Data + 16);
    const uint32_t used = ImageU32(Data + 32);
    // A colour count of zero means the full table: 8 bits give 256 entries of 4 bytes, so the
    // pixels start at 14 + 40 + 1024 = 1078.
    if (bits <= 8) tableBytes = 4ull * (used ? used : (1u << bits));
    // Just for the 40-byte header, where the masks follow it; longer headers hold them within
    // their own size.
    if (headerSize == 40 && compression == 3) tableBytes = 12;  // the three bit masks
  } else if (headerSize == 12) {
    const uint16_t bits = static_cast<uint16_t>(Data[10] | (Data[11] << 8));
    if (bits <= 8) tableBytes = 3ull * (1u << bits);  // three-byte entries in the old header's table
  }
  // Added in 64 bits, so a damaged header size or colour count can't wrap round to a small offset
  // and pass the test below. An offset equal to the file's end still passes.
  const uint64_t offset = 14ull + headerSize + tableBytes;
  if (headerSize > Size || offset > 14ull + Size) throw EOleError(u"The embedded object's cached bitmap is damaged");
  TMemoryStream file;
  const uint32_t fileSize = static_cast<uint32_t>(14 + Size);
  const uint8_t head[14] = {'B',
                            'M',
                            static_cast<uint8_t>(fileSize),
                            static_cast<uint8_t>(fileSize >> 8),
                            static_cast<uint8_t>(fileSize >> 16),
                            static_cast<uint8_t>(fileSize >> 24),
                            0,
                            0,
                            0,
                            0,
                            static_cast<uint8_t>(offset),
                            static_cast<uint8_t>(offset >> 8),
                            static_cast<uint8_t>(offset >> 16),
                            static_cast<uint8_t>(offset >> 24)};
  file.WriteBuffer(head, sizeof head);
  file.WriteBuffer(Data, static_cast<int64_t>(Size));
  // The bitmap reads from the stream's current position, which writing left at the end.
  file.SetPosition(0);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->LoadFromStream(&file);
  return bitmap;
}

// A Windows metafile without its placeable header, sized in 0.01 mm.
std::unique_ptr<TGraphic> MetafilePicture(const uint8_t* Data, size_t Size, Integer Width, Integer Height) {
  METAFILEPICT pict{};
  // With this mapping mode the extents give the intended size in 0.01 mm, which the conversion to
  // an enhanced metafile takes over.
  pict.mm = MM_ANISOTROPIC;
  pict.xExt = Width;
  pict.yExt = Height;
  HENHMETAFILE emf = SetWinMetaFileBits(static_cast<UINT>(Size), Data, nullptr, &pict);
  if (!emf) throw EOleError(u"The embedded object's cached metafile is damaged");
  auto meta = std::make_unique<TMetafileEn>();
  meta->SetHandle(emf);
  // A zero extent means the size isn't known, so the metafile's own is left alone.
  if (Width > 0) meta->SetMMWidth(Width);
  if (Height > 0) meta->SetMMHeight(Height);
  return meta;
}

}  // namespace

// With OldFormat the first 8 bytes are taken unchecked, since that header has no signature. They
// are kept as read in Image.Head, so that a save can write them back.
TOleObjectImage ReadOleObjectImage(TStream* Stream, bool OldFormat) {
  uint8_t head[12];
  Stream->ReadBuffer(head, sizeof head);
  if (!OldFormat && std::memcmp(head, kBdoc, 4) != 0)
    throw EOleError(u"The data is not an embedded object's stream (no \"BDOC\" signature)");
  TOleObjectImage image;
  std::memcpy(image.Head.data(), head, 8);
  image.Aspect = NormalAspect(ImageU32(head + 4));
  const uint32_t size = ImageU32(head + 8);
  // The size is checked against what is there before any memory is taken.
  if (static_cast<int64_t>(size) > Stream->Remaining())
    throw EOleError(u"The embedded object's stream is shorter than the size it gives");
  image.Storage.resize(size);
  if (size) Stream->ReadBuffer(image.Storage.data(), size);
  return image;
}

// The mirror of ReadOleObjectImage: 12 bytes, then the storage. The header goes out as it stands,
// so the caller must have made it fit the wanted format.
void WriteOleObjectImage(TStream* Stream, const TOleObjectImage& Image) {
  Stream->WriteBuffer(Image.Head.data(), 8);
  Stream->WriteValue<uint32_t>(static_cast<uint32_t>(Image.Storage.size()));
  if (!Image.Storage.empty()) Stream->WriteBuffer(Image.Storage.data(), static_cast<int64_t>(Image.Storage.size()));
}

TOleStorageView::TOleStorageView(const std::vector<uint8_t>& Storage, Integer Aspect) {
  const TCompoundFile file(Storage);
  // Comes before the pictures because the loops below return at the first one that works.
  ReadCompObj(file);
  // The presentations are named "\2OlePres000" to "\2OlePres999"; the one
  // for the aspect drawn wins, else the first that can be read.
  std::vector<std::vector<uint8_t>> pres;
  for (uint32_t i : file.Children(0)) {
    const TCompoundFile::TEntry& e = file.Entries()[i];
    // Eleven characters are the prefix of eight, counting the control character, and three more,
    // which aren't checked to be digits. A storage of such a name is passed over.
    if (e.Type == TCompoundFile::etStream && e.Name.size() == 11 && e.Name.compare(0, 8, u"\2OlePres") == 0)
      pres.push_back(file.ReadStream(i));
  }
  for (const auto& p : pres)
    if (ReadPresentation(p, Aspect, false)) return;
  // The second pass takes whatever aspect comes first in the directory's tree order. If this fails
  // too, no error is raised and the view simply has no picture.
  for (const auto& p : pres)
    if (ReadPresentation(p, Aspect, true)) return;
}

TOleStorageView::~TOleStorageView() = default;

void TOleStorageView::ReadCompObj(const TCompoundFile& File) {
  const int64_t at = File.Find(0, u"\1CompObj");
  if (at < 0 || File.Entries()[static_cast<size_t>(at)].Type != TCompoundFile::etStream) return;
  const std::vector<uint8_t> bytes = File.ReadStream(static_cast<uint32_t>(at));
  TImageCursor c(bytes);
  // A short or odd header leaves the names empty: the picture still shows.
  try {
    c.Take(28);
    auto text = [&c]() -> String {
      // The length counts bytes including the closing zero, which is dropped: 8 bytes holding
      // "Package" and a zero give 7 characters.
      const uint32_t n = c.U32At();
      if (n == 0) return String();
      const uint8_t* p = c.Take(n);
      AnsiString s(reinterpret_cast<const char*>(p), n);
      if (!s.empty() && s.back() == '\0') s.pop_back();
      return AnsiToString(s);
    };
    // Stored as soon as it is read, so a stream that ends later still gives the user type and
    // lacks just the ProgID.
    FUserType = text();
    // The clipboard format: a marker, then a format number or a name.
    const uint32_t marker = c.U32At();
    if (marker == 0xFFFFFFFF || marker == 0xFFFFFFFE) c.U32At();
    else if (marker) c.Take(marker);
    FProgID = text();
  } catch (const EOleError&) {}
}

// False means the presentation can't be used and the next may be tried, with FPicture and
// FViewSize untouched. Damage raises instead, and the error passes out of the constructor.
bool TOleStorageView::ReadPresentation(const std::vector<uint8_t>& Bytes, Integer Aspect, bool AnyAspect) {
  TImageCursor c(Bytes);
  const uint32_t marker = c.U32At();
  if (marker != 0xFFFFFFFF && marker != 0xFFFFFFFE) return false;  // no format, or one known only by name
  const uint32_t format = c.U32At();
  const uint32_t device = c.U32At();
  // The device length includes its own 4 bytes: 4 means no device data follows, 20 means 16 bytes
  // to skip. A smaller value would wrap in the subtraction below.
  if (device < 4) throw EOleError(u"The embedded object's cached picture names a damaged device");
  c.Take(device - 4);
  const uint32_t aspect = c.U32At();
  c.U32At();  // lindex
  c.U32At();  // advise flags
  c.U32At();  // reserved
  // The three declarations are evaluated from left to right, which matches the order of the fields
  // in the stream.
  const uint32_t width = c.U32At(), height = c.U32At(), size = c.U32At();
  // Tested before the picture data is touched, so a presentation for another aspect isn't reported
  // as cut short in the first pass.
  if (!AnyAspect && static_cast<Integer>(aspect) != Aspect) return false;
  // Points into Bytes, so the picture must be made from it before this call returns.
  const uint8_t* data = c.Take(size);
  // Extents above 2^31 are not sizes any writer means.
  const Integer w = width > 0x7FFFFFFF ? 0 : static_cast<Integer>(width);
  const Integer h = height > 0x7FFFFFFF ? 0 : static_cast<Integer>(height);
  switch (format) {
    case kCfMetafilePict: FPicture = MetafilePicture(data, size, w, h); break;
    case kCfDib: FPicture = DibPicture(data, size); break;
    case kCfEnhMetafile: {
      TMemoryStream s;
      s.WriteBuffer(data, size);
      s.SetPosition(0);
      auto meta = std::make_unique<TMetafileEn>();
      meta->LoadFromStream(&s);
      FPicture = std::move(meta);
      break;
    }
    default: return false;
  }
  // In 0.01 mm, and set only once a picture exists. Zero on both axes makes the container work the
  // extent out from the picture's pixels.
  FViewSize = TPoint{w, h};
  return true;
}

}  // namespace kelbox
