#include "grid/cellmodel/RecordIO.h"

#include <string>

#include "grid/cellmodel/TextBlocks.h"
#include "engines/picture/PictureDetect.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Extended.h"

namespace kelbox {

void TRecordReader::Fail(const char* Field, const char* Problem) const {
  throw EReadError(std::string(FRecord) + ": " + Problem + " at " + Field);
}

uint8_t TRecordReader::NeedEnum(const char* Field, int Count, int Width) {
  if (Remaining() < Width) Fail(Field, "the record is cut short");
  uint8_t bytes[4] = {};
  FStream->ReadBuffer(bytes, Width);
  if (bytes[0] >= Count) Fail(Field, "a value out of range");
  return bytes[0];
}

std::optional<uint8_t> TRecordReader::TryEnum(const char* Field, int Count, int Width) {
  if (Remaining() < Width) {
    SkipRest();
    return std::nullopt;
  }
  return NeedEnum(Field, Count, Width);
}

double TRecordReader::NeedExtended(const char* Field) {
  if (Remaining() < 10) Fail(Field, "the record is cut short");
  return ReadExtended(FStream);
}

std::optional<double> TRecordReader::TryExtended() {
  if (Remaining() < 10) {
    SkipRest();
    return std::nullopt;
  }
  return ReadExtended(FStream);
}

String TRecordReader::NeedText(const char* Field, Integer Version) {
  if (Remaining() < 4) Fail(Field, "the text length is cut short");
  return *TryText(Field, Version);
}

std::optional<String> TRecordReader::TryText(const char* Field, Integer Version) {
  if (Remaining() < 4) {
    SkipRest();
    return std::nullopt;
  }
  const int64_t start = FStream->GetPosition();
  const int32_t n = FStream->ReadValue<int32_t>();
  if (n > 0 && n > Remaining()) Fail(Field, "a text longer than the data that follows");
  FStream->SetPosition(start);
  return LoadTextFromStream2(FStream, Version);
}

std::unique_ptr<TMemoryStream> TRecordReader::ReadBlockBody(const char* Field, int32_t N) {
  if (N <= 0) return nullptr;
  if (N > Remaining()) Fail(Field, "a block longer than the data that follows");
  auto block = std::make_unique<TMemoryStream>();
  block->CopyFrom(FStream, N);
  block->SetPosition(0);
  return block;
}

std::unique_ptr<TMemoryStream> TRecordReader::NeedBlock(const char* Field) {
  return ReadBlockBody(Field, Need<int32_t>(Field));
}

std::optional<std::unique_ptr<TMemoryStream>> TRecordReader::TryBlock(const char* Field) {
  std::optional<int32_t> n = Try<int32_t>();
  if (!n) return std::nullopt;
  return ReadBlockBody(Field, *n);
}

bool TRecordReader::TrySkip(int64_t Count) {
  if (Count < 0 || Remaining() < Count) {
    SkipRest();
    return false;
  }
  FStream->Seek(Count, soCurrent);
  return true;
}

void TRecordReader::SkipRest() { FStream->Seek(0, soEnd); }

void WritePictureBlock(TStream* Stream, TPicture* Picture) {
  TGraphic* g = Picture ? Picture->GetGraphic() : nullptr;
  if (g == nullptr || g->GetEmpty() || g->GetWidth() <= 0 || g->GetHeight() <= 0) {
    Stream->WriteValue<int32_t>(0);
    return;
  }
  TMemoryStream image;
  g->SaveToStream(&image);
  Stream->WriteValue<int32_t>(static_cast<int32_t>(image.GetSize()));
  if (image.GetSize() > 0) Stream->WriteBuffer(image.Memory(), image.GetSize());
}

void LoadPictureBytes(TPicture* Picture, TMemoryStream* Bytes) {
  Bytes->SetPosition(0);
  const String ext = PictureStreamExtension(Bytes);
  TGraphicClass cls = ext.empty() ? nullptr : TPicture::FileFormatClass(ext);
  if (cls == nullptr) return;
  try {
    std::unique_ptr<TGraphic> g = cls->Create();
    Bytes->SetPosition(0);
    g->LoadFromStream(Bytes);
    Picture->SetGraphic(g.get());
  } catch (const Exception&) {
    // A picture that cannot be loaded is ignored.
  } catch (const std::exception&) {
  }
}

}  // namespace kelbox
