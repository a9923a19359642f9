/*
 * Turns embedded objects into the grid stream's byte records and back. Saving streams a container
 * out and wraps the bytes with its anchor, name and size; loading splits the record, tries the
 * object on a throwaway container, then inserts a real one and gives it the stored placement.
 * ParsePlacedChunk and PlacedChunkOf mirror each other field by field, so a change to the order in
 * one must be made in the other.
 */
#include "grid/data/GridStreamOle.h"

#include <cstring>

#include "grid/data/GridStreamFormat.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace placed_chunks {

class TChunkReader {
 public:
  TChunkReader(const uint8_t* D, size_t S, const char16_t* What) : FD(D), FS(S), FWhat(What) {}
  // FAt never passes FS, so the subtraction cannot wrap, whereas FAt + N could for a huge N.
  bool Has(size_t N) const { return N <= FS - FAt; }
  const uint8_t* Take(size_t N) {
    if (!Has(N)) throw EReadError(String(u"The grid file's ") + FWhat + u" record is cut short");
    const uint8_t* p = FD + FAt;
    FAt += N;
    return p;
  }
  int32_t I32() {
    int32_t v;
    std::memcpy(&v, Take(4), 4);
    return v;
  }
  // Fewer than four bytes left count as none: the cursor jumps to the end, so later optional
  // fields come back empty too. With 6 bytes after the name, Width is read, the 2 left over are
  // dropped, and Height, Row and Col stay unset.
  std::optional<int32_t> OptI32() {
    if (!Has(4)) {
      FAt = FS;
      return std::nullopt;
    }
    return I32();
  }

 private:
  const uint8_t* FD;
  size_t FS;
  const char16_t* FWhat;
  size_t FAt = 0;
};

void PutI32(std::vector<uint8_t>& B, int32_t V) {
  uint8_t b[4];
  std::memcpy(b, &V, 4);
  B.insert(B.end(), b, b + 4);
}

// The stream gets its own copy of B and is rewound, since writing leaves the position at the end.
std::unique_ptr<TMemoryStream> StreamOver(const std::vector<uint8_t>& B) {
  auto m = std::make_unique<TMemoryStream>();
  if (!B.empty()) m->WriteBuffer(B.data(), static_cast<int64_t>(B.size()));
  m->SetPosition(0);
  return m;
}

}  // namespace placed_chunks

using placed_chunks::StreamOver;

std::vector<uint8_t> ParsePlacedChunk(const uint8_t* Data, size_t Size, const char (&Tag)[4], const char16_t* What,
                                      TPlacedTail& Tail) {
  placed_chunks::TChunkReader r(Data, Size, What);
  if (std::memcmp(r.Take(4), Tag, 4) != 0)
    throw EReadError(String(u"The grid file's ") + What + u" record has a wrong tag");
  const int32_t size = r.I32();
  if (size < 0 || !r.Has(static_cast<size_t>(size)))
    throw EReadError(String(u"The grid file's ") + What + u" record is shorter than its object");
  const uint8_t* object = r.Take(static_cast<size_t>(size));
  // Copied out, so the result does not depend on Data staying alive.
  std::vector<uint8_t> bytes(object, object + size);
  Tail.FixPosSize = *r.Take(1) != 0;
  Tail.X = r.I32();
  Tail.Y = r.I32();
  const int32_t n = r.I32();
  // A length of zero or less leaves the name as it was and reads no bytes for it.
  if (n > 0) {
    if (!r.Has(static_cast<size_t>(n))) throw EReadError(String(u"The grid file's ") + What + u" name is cut short");
    const uint8_t* p = r.Take(static_cast<size_t>(n));
    Tail.Name.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
  }
  Tail.Width = r.OptI32();
  Tail.Height = r.OptI32();
  Tail.Row = r.OptI32();
  Tail.Col = r.OptI32();
  return bytes;
}

std::vector<uint8_t> PlacedChunkOf(const char (&Tag)[4], const uint8_t* Object, size_t Size, const TPlacedTail& Tail) {
  using placed_chunks::PutI32;
  std::vector<uint8_t> b(Tag, Tag + 4);
  PutI32(b, static_cast<int32_t>(Size));
  if (Size > 0) b.insert(b.end(), Object, Object + Size);
  b.push_back(Tail.FixPosSize ? 1 : 0);
  PutI32(b, Tail.X);
  PutI32(b, Tail.Y);
  PutI32(b, static_cast<int32_t>(Tail.Name.size()));
  b.insert(b.end(), Tail.Name.begin(), Tail.Name.end());
  // All four fields are written even when unset, so reading the record back gives 0 or -1 rather
  // than an empty optional. The fixed fields take 37 bytes: a 100-byte object named "Ole1" makes a
  // 141-byte record.
  PutI32(b, Tail.Width.value_or(0));
  PutI32(b, Tail.Height.value_or(0));
  PutI32(b, Tail.Row.value_or(-1));
  PutI32(b, Tail.Col.value_or(-1));
  return b;
}

TOleChunk ParseOleChunk(const uint8_t* Data, size_t Size) {
  TOleChunk c;
  // The chunk is passed as its own tail, so the placement fields are filled in place.
  c.Object = ParsePlacedChunk(Data, Size, gridstream::OleTag, u"embedded-object", c);
  // The object itself must load: a damaged one refuses the whole file.
  TCustomOleContainer probe(nullptr);
  auto s = StreamOver(c.Object);
  probe.LoadFromStream(s.get());
  return c;
}

std::vector<uint8_t> OleChunkOf(TKelOleContainer& Container) {
  TMemoryStream object;
  Container.SaveToStream(&object);
  TPlacedTail t;
  t.FixPosSize = Container.GetFixPosSize();
  const TCellAnchor& a = Container.GetAnchor();
  t.X = a.X;
  t.Y = a.Y;
  t.Name = StringToAnsi(Container.GetName());
  t.Width = Container.GetWidth();
  t.Height = Container.GetHeight();
  t.Row = a.Row;
  t.Col = a.Col;
  return PlacedChunkOf(gridstream::OleTag, object.Memory(), static_cast<size_t>(object.GetSize()), t);
}

void TakeOleChunks(TCustomKelGrid& Grid, const std::vector<TCustomKelGrid::TKeptChunk>& Chunks) {
  for (const TCustomKelGrid::TKeptChunk& k : Chunks) {
    const TOleChunk c = ParseOleChunk(k.Bytes.data(), k.Bytes.size());
    String name = AnsiToString(c.Name);
    // Two objects of one name cannot both be components of the grid: the
    // later one keeps its picture and loses the name.
    if (!name.empty() && Grid.FindComponent(name)) name.clear();
    TKelOleContainer* o = Grid.InsertOleObject(c.Row.value_or(-1), c.Col.value_or(-1), name, false);
    if (!o) continue;
    o->SetFixPosSize(c.FixPosSize);
    auto s = StreamOver(c.Object);
    o->LoadFromStream(s.get());
    const TSize size = FitStoredSize(c.Width.value_or(o->GetWidth()), c.Height.value_or(o->GetHeight()));
    o->SetBounds(o->GetLeft(), o->GetTop(), size.cx, size.cy);
    // The anchor is edited as a copy and set back whole; a row or column the record lacks keeps
    // what the inserted container had.
    TCellAnchor a = o->GetAnchor();
    a.X = c.X;
    a.Y = c.Y;
    if (c.Row) a.Row = *c.Row;
    if (c.Col) a.Col = *c.Col;
    o->SetAnchor(a);
    o->SetPosition();
  }
}

}  // namespace kelbox
