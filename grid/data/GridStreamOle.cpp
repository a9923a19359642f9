#include "grid/data/GridStreamOle.h"

#include <cstring>

#include "grid/data/GridStreamFormat.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

class TChunkReader {
 public:
  TChunkReader(const uint8_t* D, size_t S) : FD(D), FS(S) {}
  bool Has(size_t N) const { return N <= FS - FAt; }
  const uint8_t* Take(size_t N) {
    if (!Has(N)) throw EReadError(u"The grid file's embedded-object record is cut short");
    const uint8_t* p = FD + FAt;
    FAt += N;
    return p;
  }
  int32_t I32() {
    int32_t v;
    std::memcpy(&v, Take(4), 4);
    return v;
  }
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
  size_t FAt = 0;
};

void PutI32(std::vector<uint8_t>& B, int32_t V) {
  uint8_t b[4];
  std::memcpy(b, &V, 4);
  B.insert(B.end(), b, b + 4);
}

std::unique_ptr<TMemoryStream> StreamOver(const std::vector<uint8_t>& B) {
  auto m = std::make_unique<TMemoryStream>();
  if (!B.empty()) m->WriteBuffer(B.data(), static_cast<int64_t>(B.size()));
  m->SetPosition(0);
  return m;
}

}  // namespace

TOleChunk ParseOleChunk(const uint8_t* Data, size_t Size) {
  TChunkReader r(Data, Size);
  if (std::memcmp(r.Take(4), gridstream::OleTag, 4) != 0)
    throw EReadError(u"The grid file's embedded-object record has a wrong tag");
  TOleChunk c;
  const int32_t size = r.I32();
  if (size < 0 || !r.Has(static_cast<size_t>(size)))
    throw EReadError(u"The grid file's embedded-object record is shorter than its object");
  const uint8_t* object = r.Take(static_cast<size_t>(size));
  c.Object.assign(object, object + size);
  c.FixPosSize = *r.Take(1) != 0;
  c.X = r.I32();
  c.Y = r.I32();
  const int32_t n = r.I32();
  if (n > 0) {
    if (!r.Has(static_cast<size_t>(n))) throw EReadError(u"The grid file's embedded-object name is cut short");
    const uint8_t* p = r.Take(static_cast<size_t>(n));
    c.Name.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
  }
  c.Width = r.OptI32();
  c.Height = r.OptI32();
  c.Row = r.OptI32();
  c.Col = r.OptI32();
  // The object itself must load: a damaged one refuses the whole file.
  TCustomOleContainer probe(nullptr);
  auto s = StreamOver(c.Object);
  probe.LoadFromStream(s.get());
  return c;
}

std::vector<uint8_t> OleChunkOf(TKelOleContainer& Container) {
  TMemoryStream object;
  Container.SaveToStream(&object);
  std::vector<uint8_t> b(gridstream::OleTag, gridstream::OleTag + 4);
  PutI32(b, static_cast<int32_t>(object.GetSize()));
  b.insert(b.end(), object.Memory(), object.Memory() + object.GetSize());
  b.push_back(Container.GetFixPosSize() ? 1 : 0);
  const TCellAnchor& a = Container.GetAnchor();
  PutI32(b, a.X);
  PutI32(b, a.Y);
  const AnsiString name = StringToAnsi(Container.GetName());
  PutI32(b, static_cast<int32_t>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  PutI32(b, Container.GetWidth());
  PutI32(b, Container.GetHeight());
  PutI32(b, a.Row);
  PutI32(b, a.Col);
  return b;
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
    o->SetBounds(o->GetLeft(), o->GetTop(), c.Width.value_or(o->GetWidth()), c.Height.value_or(o->GetHeight()));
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
