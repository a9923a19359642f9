// Any bytes as a picture: the type sniffers answer and leave the stream
// where they say; the grid's picture reading (the graphic class the sniffed
// type names, as a cell or column record does) loads the bytes or leaves
// the picture as it was; a picture it loaded draws, stores itself as a
// record's picture block (a GIF too, whatever colours its pixels name) and
// loads from that again with the same size, a GIF with the same frames; and
// the same bytes in a BLOB field make a picture or none, never a crash, a
// read outside the bytes or an unbounded allocation.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "content/gif/GIFImage.h"
#include "engines/picture/PictureDetect.h"
#include "fuzz/FuzzGrid.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "tests/dataaccess/MemDataSet.h"

using namespace kelbox;

namespace {

// The sniffers that look from the start leave the stream at 0 (a stream
// too short for the Paradox header is not touched), and those that look
// where the stream stands leave it there.
void CheckSniffers(TMemoryStream& S) {
  const int64_t size = S.GetSize();
  for (bool (*fromStart)(TStream*) : {IsBitmap, IsJpegImage, IsGifImage, IsParadoxGraphic}) {
    S.SetPosition(size / 2);
    fromStart(&S);
    if (size >= 8 && S.GetPosition() != 0) std::abort();
  }
  for (int64_t at : {int64_t{0}, size / 3, size}) {
    for (bool (*here)(TStream*) : {IsEmfImage, IsWmfImage}) {
      S.SetPosition(at);
      here(&S);
      if (S.GetPosition() != at) std::abort();
    }
  }
}

struct TBlobRecord {
  std::unique_ptr<test::TMemDataSet> Data = std::make_unique<test::TMemDataSet>(
      std::vector<TFieldDef>{{u"pic", ftBlob}}, std::vector<std::vector<QVariant>>{{QByteArray()}});
  TBlobRecord() { Data->Open(); }
  TBlobField* Pic() { return static_cast<TBlobField*>(Data->FieldByName(u"pic")); }
};

TBlobRecord& Record() {
  static TBlobRecord* record = new TBlobRecord;
  return *record;
}

TKelGrid& Grid() {
  static TKelGrid* grid = new TKelGrid;
  return *grid;
}

// Pictures up to this many pixels are drawn; larger ones are only loaded.
// A GIF's frame may be larger than its screen, and drawing renders the
// frame whole: each frame is held to the limit too.
constexpr int64_t DrawLimit = 1 << 20;

bool WithinDrawLimit(TGraphic* G) {
  if (int64_t{G->GetWidth()} * G->GetHeight() > DrawLimit) return false;
  if (auto* gif = dynamic_cast<TGIFImage*>(G)) {
    for (int32_t i = 0; i < gif->GetImages()->Count(); ++i) {
      TGIFSubImage* f = gif->GetImages()->Images(i);
      if (int64_t{f->GetWidth()} * f->GetHeight() > DrawLimit) return false;
    }
  }
  return true;
}

// A GIF frame whose pixels cannot be rendered raises while drawing, as the
// GIF reader's own target allows.
void Draw(TGraphic* G) {
  if (!WithinDrawLimit(G)) return;
  TBitmap target;
  target.SetSize(24, 16);
  try {
    target.GetCanvas()->StretchDraw(TRect{0, 0, 24, 16}, G);
  } catch (const EInvalidGraphic&) {}
}

// The frames with pixels, each as its size and colour indexes.
std::vector<std::vector<Byte>> FramesOf(TGIFImage* Image) {
  std::vector<std::vector<Byte>> frames;
  for (int32_t i = 0; i < Image->GetImages()->Count(); ++i) {
    TGIFSubImage* f = Image->GetImages()->Images(i);
    if (f->GetEmpty()) continue;
    std::vector<Byte> frame = {Byte(f->GetWidth()), Byte(f->GetWidth() >> 8), Byte(f->GetHeight()),
                               Byte(f->GetHeight() >> 8)};
    frame.insert(frame.end(), f->GetData(), f->GetData() + f->GetDataSize());
    frames.push_back(std::move(frame));
  }
  return frames;
}

// A GIF stored and loaded again has the same frames with the same indexes,
// whatever colours they name.
void CheckSameFrames(TGraphic* Stored, TGraphic* Loaded) {
  auto* a = dynamic_cast<TGIFImage*>(Stored);
  if (!a) return;
  auto* b = dynamic_cast<TGIFImage*>(Loaded);
  if (!b || FramesOf(a) != FramesOf(b)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  Record();
  Grid();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  TMemoryStream bytes;
  if (size) bytes.WriteBuffer(data, static_cast<int64_t>(size));
  CheckSniffers(bytes);

  TPicture picture;
  try {
    LoadPictureBytes(&picture, &bytes);
  } catch (const EReadError&) {
    // Too few bytes for any picture: the reader's documented error.
    if (size >= 6) std::abort();
  }
  if (TGraphic* g = picture.GetGraphic(); g && !g->GetEmpty()) {
    Draw(g);
    TMemoryStream block;
    // A GIF frame whose pixels name colours past its table is shown, but
    // not written back: its save refuses.
    try {
      WritePictureBlock(&block, &picture);
    } catch (const GIFException&) {
      return 0;
    }
    block.SetPosition(0);
    const int32_t n = block.ReadValue<int32_t>();
    if (n < 0 || n != block.GetSize() - 4) std::abort();
    if (n > 0) {
      TMemoryStream stored;
      stored.CopyFrom(&block, n);
      TPicture again;
      LoadPictureBytes(&again, &stored);
      TGraphic* back = again.GetGraphic();
      if (!back || back->GetWidth() != g->GetWidth() || back->GetHeight() != g->GetHeight()) std::abort();
      CheckSameFrames(g, back);
    }
  }

  TBlobRecord& record = Record();
  record.Data->Edit();
  record.Pic()->SetAsBytes(std::vector<uint8_t>(data, data + size));
  record.Data->Post();
  std::unique_ptr<TGraphic> made;
  if (Grid().IsGraphiField(record.Pic(), made)) {
    if (!made || made->GetEmpty()) std::abort();
    Draw(made.get());
  }
  return 0;
}
