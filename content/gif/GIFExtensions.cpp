/*
 * Reads, writes and edits the extension blocks that stand before a frame. The list loader meets a
 * "!", asks the label registry for a factory, winds the stream back to the "!" and lets the new
 * object read its own block: the base class checks introducer and label, the subclass reads the
 * body. Label 0xFF goes on to a second registry keyed by the 11-byte identification. Saving
 * follows the same split. A graphic control extension also shares state with its frame: it fills
 * the frame's FGCE slot and sets the frame's transparent flag.
 */
#include "content/gif/GIFExtensions.h"

#include <algorithm>
#include <cstring>

#include "content/gif/GIFFrame.h"
#include "content/gif/GIFImage.h"

namespace kelbox {

namespace {

struct TExtRegistration {
  Byte Label;
  TGIFExtensionClass Class;
  bool Refine = false;  // the application class, refined by FindSubExtension
};
struct TAppRegistration {
  TGIFApplicationRec Ident;
  TGIFExtensionClass Class;
};

// A lambda without captures lets one std::function type stand for all extension classes. The
// caller owns the object it returns.
template <class T>
TGIFExtensionClass ClassOf() {
  return [](TGIFSubImage* S) -> TGIFExtension* { return new T(S); };
}

// Text must hold at least 11 characters: exactly 11 bytes are copied, without the ending zero.
TGIFApplicationRec Ident(const char* Text) {
  TGIFApplicationRec r;
  std::memcpy(r.data(), Text, 11);
  return r;
}

// Built on the first call, so a registration made during another file's static initialisation
// already finds the built-in entries at the front.
std::vector<TExtRegistration>& ExtRegistry() {
  static std::vector<TExtRegistration> list = {
      {0x01, ClassOf<TGIFTextExtension>()},
      {0xF9, ClassOf<TGIFGraphicControlExtension>()},
      {0xFE, ClassOf<TGIFCommentExtension>()},
      // application blocks are refined by their identification
      {0xFF, TGIFApplicationExtension::Class(), true},
  };
  return list;
}

std::vector<TAppRegistration>& AppRegistry() {
  static std::vector<TAppRegistration> list = {
      {Ident("NETSCAPE2.0"), ClassOf<TGIFAppExtNSLoop>()},
      {Ident("ANIMEXTS1.0"), ClassOf<TGIFAppExtNSLoop>()},
  };
  return list;
}

// Reads sub-blocks of 1 to 255 bytes up to the zero length byte. The end of the stream ends the
// list in the same way, without an error.
void ReadBlocks(TStream* Stream, std::vector<TGIFBlock>& Blocks) {
  Blocks.clear();
  for (;;) {
    const int size = ReadByteOrEnd(Stream);
    if (size <= 0) break;
    TGIFBlock b;
    b.FData.resize(static_cast<size_t>(size));
    ReadCheck(Stream, b.FData.data(), size);
    Blocks.push_back(std::move(b));
  }
}

// The colour map an extension's colour indexes name: its frame's active map.
// An extension made without a frame has none to name a colour in.
TGIFColorMap* ColorMapOf(const TGIFExtension* Extension) {
  if (!Extension->GetSubImage()) GIFError("The extension belongs to no frame");
  return Extension->GetSubImage()->GetActiveColorMap();
}

// Each size must fit in one byte and be above zero, as ReadBlocks leaves it; a 0 would read back
// as the end of the list.
void WriteBlocks(TStream* Stream, const std::vector<TGIFBlock>& Blocks) {
  for (const TGIFBlock& b : Blocks) {
    WriteByte(Stream, static_cast<Byte>(b.FData.size()));
    Stream->WriteBuffer(b.FData.data(), static_cast<int64_t>(b.FData.size()));
  }
  WriteByte(Stream, 0);
}

}  // namespace

// ---- base ---------------------------------------------------------------------

TGIFExtension::TGIFExtension(TGIFSubImage* SubImage)
    : TGIFItem(SubImage ? SubImage->GetImage() : nullptr), FSubImage(SubImage) {}

// An extension still attached takes itself off its frame's list. After Detach the pointer is null
// and the list is left alone.
TGIFExtension::~TGIFExtension() {
  if (FSubImage) FSubImage->GetExtensions()->Remove(this);
}

void TGIFExtension::SaveToStream(TStream* Stream) {
  WriteByte(Stream, '!');
  WriteByte(Stream, GetExtensionType());
  SaveBody(Stream);
}

// Expects the stream at the "!". The label must equal GetExtensionType, so a factory registered
// for a label has to build a class that reports that same label.
void TGIFExtension::LoadFromStream(TStream* Stream) {
  Byte head[2];
  ReadCheck(Stream, head, 2);
  if (head[0] != '!') GIFError("Invalid extension introducer");
  if (head[1] != GetExtensionType()) GIFError("Internal error: Extension Instance does not match Extension Label");
  LoadBody(Stream);
}

// Refine stays false for entries added here, so a class registered for 0xFF is returned as it is,
// without a look at the identification.
void TGIFExtension::RegisterExtension(Byte Label, TGIFExtensionClass Class) {
  ExtRegistry().push_back({Label, std::move(Class)});
}

TGIFExtensionClass TGIFExtension::FindExtension(TStream* Stream) {
  const int64_t start = Stream->GetPosition();
  const int label = ReadByteOrEnd(Stream);
  if (label < 0) return nullptr;
  TGIFExtensionClass result;
  const auto& list = ExtRegistry();
  // Searched from the back, so the newest entry for a label is met first.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (it->Label == label) {
      result = it->Class;
      // Only the application class refines its answer; the classes it
      // answers with answer themselves.
      if (it->Refine) result = TGIFApplicationExtension::FindSubExtension(Stream);
      break;
    }
  // Undoes the label read and whatever FindSubExtension consumed.
  Stream->SetPosition(start);
  return result;
}

// ---- graphic control ----------------------------------------------------------

TGIFGraphicControlExtension::TGIFGraphicControlExtension(TGIFSubImage* SubImage) : TGIFExtension(SubImage) {
  // The first graphic control of a frame takes the slot; a later one does not replace it.
  if (SubImage && !SubImage->FGCE) SubImage->FGCE = this;
}

// FGCE is cleared only when it names this object, so a second graphic control can go without
// unhooking the first. A detached extension touches nothing.
TGIFGraphicControlExtension::~TGIFGraphicControlExtension() {
  TGIFSubImage* s = GetSubImage();
  if (!s) return;
  if (GetTransparent()) s->SetTransparentFlag(false);
  if (s->FGCE == this) s->FGCE = nullptr;
}

// Bit 0 is what gets saved, the frame's flag is what rendering reads, so both are set together.
void TGIFGraphicControlExtension::SetTransparent(bool Value) {
  FGCExtension.PackedFields = static_cast<Byte>((FGCExtension.PackedFields & ~1) | (Value ? 1 : 0));
  if (GetSubImage()) GetSubImage()->SetTransparentFlag(Value);
}

// With a map of 16 colours, 15 is kept and 16 becomes 0 with a warning. Against an empty or absent
// map nothing can be checked, and the value is kept as given.
void TGIFGraphicControlExtension::SetTransparentColorIndex(Byte Value) {
  TGIFColorMap* map = GetSubImage() ? GetSubImage()->GetActiveColorMap() : nullptr;
  if (map && map->GetCount() > 0 && Value >= map->GetCount()) {
    Warning(gsWarning, u"Invalid color index");
    Value = 0;
  }
  FGCExtension.TransparentColorIndex = Value;
}

TColor TGIFGraphicControlExtension::GetTransparentColor() {
  return ColorMapOf(this)->GetColor(FGCExtension.TransparentColorIndex);
}

void TGIFGraphicControlExtension::SetTransparentColor(TColor Color) {
  FGCExtension.TransparentColorIndex = static_cast<Byte>(ColorMapOf(this)->AddUnique(Color));
}

void TGIFGraphicControlExtension::SetUserInput(bool Value) {
  FGCExtension.PackedFields = static_cast<Byte>((FGCExtension.PackedFields & ~2) | (Value ? 2 : 0));
}

// Disposal occupies bits 2 to 4, hence the mask 0x1C: dmBackground (2) is stored as 0x08.
void TGIFGraphicControlExtension::SetDisposal(TDisposalMethod Value) {
  FGCExtension.PackedFields = static_cast<Byte>((FGCExtension.PackedFields & ~0x1C) | ((Value & 7) << 2));
}

void TGIFGraphicControlExtension::SaveBody(TStream* Stream) { Stream->WriteBuffer(&FGCExtension, 6); }

void TGIFGraphicControlExtension::LoadBody(TStream* Stream) {
  const int64_t start = Stream->GetPosition();
  const int32_t got = Stream->Read(&FGCExtension, 6);
  if (got < 6) {
    Warning(gsWarning, u"Premature end of data");
    return;
  }
  // A block of another size keeps its extra bytes and sub-blocks out of
  // the way of what follows.
  if (FGCExtension.BlockSize != 4 || FGCExtension.Terminator != 0) {
    // start is the position of the size byte, so the data ends at start + 1 + BlockSize. The loop
    // then skips sub-blocks up to the zero length. Both moves are clamped to the stream's end.
    Stream->SetPosition(std::min<int64_t>(start + 1 + FGCExtension.BlockSize, Stream->GetSize()));
    for (;;) {
      const int size = ReadByteOrEnd(Stream);
      if (size <= 0) break;
      Stream->Seek(std::min<int64_t>(size, Stream->Remaining()), soCurrent);
    }
    // SaveBody writes the record as it stands, so it must describe the plain 4-byte block again.
    FGCExtension.BlockSize = 4;
    FGCExtension.Terminator = 0;
  }
  // The record was filled directly, not through SetTransparent, so the frame's flag is set here,
  // before the frame decodes its pixels.
  if (GetTransparent() && GetSubImage()) GetSubImage()->SetTransparentFlag(true);
}

// ---- text and comment -------------------------------------------------------------

TColor TGIFTextExtension::GetForegroundColor() {
  return ColorMapOf(this)->GetColor(FPlainTextExtension.TextFGColorIndex);
}
void TGIFTextExtension::SetForegroundColor(TColor Color) {
  FPlainTextExtension.TextFGColorIndex = static_cast<Byte>(ColorMapOf(this)->AddUnique(Color));
}
TColor TGIFTextExtension::GetBackgroundColor() {
  return ColorMapOf(this)->GetColor(FPlainTextExtension.TextBGColorIndex);
}
void TGIFTextExtension::SetBackgroundColor(TColor Color) {
  FPlainTextExtension.TextBGColorIndex = static_cast<Byte>(ColorMapOf(this)->AddUnique(Color));
}

// The 13 bytes start with the record's own size byte, so none is written separately.
void TGIFTextExtension::SaveBody(TStream* Stream) {
  Stream->WriteBuffer(&FPlainTextExtension, 13);
  WriteStrings(Stream, FText);
}

void TGIFTextExtension::LoadBody(TStream* Stream) {
  ReadCheck(Stream, &FPlainTextExtension, 13);
  ReadStrings(Stream, FText);
}

// ---- application blocks -------------------------------------------------------------

namespace {
AnsiString Field(const TGIFApplicationRec& R, size_t From, size_t Count) {
  return AnsiString(reinterpret_cast<const char*>(R.data()) + From, Count);
}
// Short values are padded with spaces and long ones cut: "ABC" as identifier becomes ABC and five
// spaces.
void SetField(TGIFApplicationRec& R, size_t From, size_t Count, const AnsiString& Value) {
  for (size_t i = 0; i < Count; ++i) R[From + i] = i < Value.size() ? static_cast<Byte>(Value[i]) : Byte(' ');
}
}  // namespace

AnsiString TGIFApplicationExtension::GetIdentifier() const { return Field(FIdent, 0, 8); }
void TGIFApplicationExtension::SetIdentifier(const AnsiString& Value) { SetField(FIdent, 0, 8, Value); }
AnsiString TGIFApplicationExtension::GetAuthentication() const { return Field(FIdent, 8, 3); }
void TGIFApplicationExtension::SetAuthentication(const AnsiString& Value) { SetField(FIdent, 8, 3, Value); }

void TGIFApplicationExtension::RegisterExtension(const TGIFApplicationRec& AIdent, TGIFExtensionClass Class) {
  AppRegistry().push_back({AIdent, std::move(Class)});
}

TGIFExtensionClass TGIFApplicationExtension::Class() { return ClassOf<TGIFApplicationExtension>(); }

TGIFExtensionClass TGIFApplicationExtension::FindSubExtension(TStream* Stream) {
  const int64_t start = Stream->GetPosition();
  const int size = ReadByteOrEnd(Stream);
  TGIFApplicationRec id{};
  if (size == 11 && Stream->Read(id.data(), 11) == 11) {
    const auto& list = AppRegistry();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->Ident == id) return it->Class;
    return ClassOf<TGIFUnknownAppExtension>();
  }
  if (size == 10) {
    // A ten-byte identification cut short names no kind of block at all.
    if (Stream->Read(id.data(), 10) != 10) return nullptr;
    return ClassOf<TGIFUnknownAppExtension>();
  }
  Stream->SetPosition(start);
  return Class();
}

void TGIFApplicationExtension::SaveBody(TStream* Stream) {
  WriteByte(Stream, 11);
  Stream->WriteBuffer(FIdent.data(), 11);
  SaveData(Stream);
}

void TGIFApplicationExtension::LoadBody(TStream* Stream) {
  const int size = ReadByteOrEnd(Stream);
  if (size < 10) GIFError("Unsupported Application Extension block size");
  FIdent.fill(0);
  if (size == 10) {
    // The eleventh byte is the one after the block, read again as data.
    ReadCheck(Stream, FIdent.data(), 11);
    Stream->Seek(-1, soCurrent);
  } else {
    ReadCheck(Stream, FIdent.data(), 11);
    if (size > 11) {
      // The surplus is read only to bring the stream to the first data sub-block, then dropped;
      // SaveBody writes size 11.
      std::vector<Byte> rest(static_cast<size_t>(size - 11));
      ReadCheck(Stream, rest.data(), size - 11);
    }
  }
  LoadData(Stream);
}

void TGIFApplicationExtension::SaveData(TStream* Stream) { WriteBlocks(Stream, FBlocks); }
void TGIFApplicationExtension::LoadData(TStream* Stream) { ReadBlocks(Stream, FBlocks); }

TGIFAppExtNSLoop::TGIFAppExtNSLoop(TGIFSubImage* SubImage) : TGIFApplicationExtension(SubImage) {
  // A default for blocks made in code. LoadBody overwrites it, so a block read as ANIMEXTS1.0 is
  // saved under that name.
  FIdent = Ident("NETSCAPE2.0");
}

void TGIFAppExtNSLoop::SaveData(TStream* Stream) {
  // The loop count goes low byte first: 500 is written as 3, 1, 0xF4, 1.
  const Byte loop[4] = {3, 1, Byte(FLoops & 0xFF), Byte(FLoops >> 8)};
  Stream->WriteBuffer(loop, 4);
  if (FBufferSize != 0) {
    Byte buf[6] = {5, 2};
    std::memcpy(buf + 2, &FBufferSize, 4);
    Stream->WriteBuffer(buf, 6);
  }
  WriteByte(Stream, 0);
}

void TGIFAppExtNSLoop::LoadData(TStream* Stream) {
  for (;;) {
    const int size = ReadByteOrEnd(Stream);
    if (size <= 0) break;
    std::vector<Byte> block(static_cast<size_t>(size));
    ReadCheck(Stream, block.data(), size);
    // The low three bits select the block. Ids other than 1 and 2 are read past and not kept.
    const int id = block[0] & 7;
    if (id == 1) {
      if (size < 3) GIFError("Invalid GIF data");
      FLoops = static_cast<uint16_t>(block[1] | (block[2] << 8));
    } else if (id == 2) {
      if (size < 5) GIFError("Invalid GIF data");
      std::memcpy(&FBufferSize, block.data() + 1, 4);
    }
  }
}

// ---- list -------------------------------------------------------------------------

void TGIFExtensionList::LoadFromStream(TStream* Stream, TGIFSubImage* Parent) {
  int b = ReadByteOrEnd(Stream);
  if (b < 0) return;
  // At the top of each turn b is the byte just read and the stream stands one past it. A ","
  // starts an image descriptor, a ";" ends the file.
  while (b != ',' && b != ';') {
    if (b != '!') {
      Parent->Warning(gsWarning, u"Invalid extension introducer");
      break;
    }
    TGIFExtensionClass cls = TGIFExtension::FindExtension(Stream);
    if (!cls) GIFError("Unknown extension type");
    // FindExtension left the stream at the label; one step back is the "!" that the extension
    // reads again.
    Stream->Seek(-1, soCurrent);
    // The unique_ptr frees the extension if its loading raises; the list takes it over only when
    // it is complete.
    std::unique_ptr<TGIFExtension> ext(cls(Parent));
    ext->LoadFromStream(Stream);
    Add(ext.release());
    b = ReadByteOrEnd(Stream);
    if (b < 0) return;
  }
  // Gives back the byte that ended the loop, so the frame reads it next.
  Stream->Seek(-1, soCurrent);
}

}  // namespace kelbox
