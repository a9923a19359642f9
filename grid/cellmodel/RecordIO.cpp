/*
 * Reads record fields after checking that enough bytes are left, and moves pictures in and out of
 * byte blocks. FData picks the path: when set, bytes are copied from memory at FPos; when null,
 * each read goes to the stream. Required reads end in Fail when short, while optional ones use up
 * the rest and answer nothing. Once the stream is lent out, FPos is stale until Remaining or
 * SkipRest takes the position back, so one of them must run before FPos is used.
 */
#include "grid/cellmodel/RecordIO.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

#include "grid/cellmodel/TextBlocks.h"
#include "engines/picture/PictureDetect.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Extended.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

TRecordReader::TRecordReader(TStream* Stream, const char* Record) : FStream(Stream), FRecord(Record) {
  // Only the plain memory streams are read in place: a class derived from
  // them may read differently.
  const std::type_info& type = typeid(*Stream);
  if (type == typeid(TMemoryStream) || type == typeid(TBytesView)) {
    auto* m = static_cast<TCustomMemoryStream*>(Stream);
    FData = m->Memory();
    FSize = m->GetSize();
    // A position beyond the end is cut back to it, so Remaining answers 0 rather than a negative
    // number.
    FPos = std::min(m->GetPosition(), FSize);
    if (FData == nullptr) FSize = FPos = 0;
  }
}

TRecordReader::~TRecordReader() {
  // While the stream is lent, its own position is the current one, and writing FPos would undo
  // what the borrower read.
  if (FData && !FLent) FStream->SetPosition(FPos);
}

TStream* TRecordReader::Stream() {
  // A second call in a row must not reset the position, since the borrower may have moved it.
  if (FData && !FLent) {
    FStream->SetPosition(FPos);
    FLent = true;
  }
  return FStream;
}

void TRecordReader::Fail(const char* Field, const char* Problem) const {
  throw EReadError(std::string(FRecord) + ": " + Problem + " at " + Field);
}

void TRecordReader::NeedBytes(void* Dest, int64_t N, const char* Field) {
  if (Remaining() < N) Fail(Field, "the record is cut short");
  if (!FData) {
    FStream->ReadBuffer(Dest, N);
    return;
  }
  std::memcpy(Dest, FData + FPos, static_cast<size_t>(N));
  FPos += N;
}

uint8_t TRecordReader::NeedEnum(const char* Field, int Count, int Width) {
  uint8_t bytes[4] = {};
  NeedBytes(bytes, Width, Field);
  // Only the low byte is tested: with Width 4 and Count 3, the bytes 2, 0, 0, 0 give 2. Width may
  // be at most 4, the size of the buffer.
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
  uint8_t bytes[10];
  NeedBytes(bytes, 10, Field);
  return ExtendedToDouble(bytes);
}

std::optional<double> TRecordReader::TryExtended() {
  if (Remaining() < 10) {
    SkipRest();
    return std::nullopt;
  }
  return NeedExtended("a number");
}

String TRecordReader::NeedText(const char* Field, Integer Version) {
  if (Remaining() < 4) Fail(Field, "the text length is cut short");
  // The length is known to be there, so TryText has a value to dereference or raises.
  return *TryText(Field, Version);
}

String TRecordReader::TextBody(int32_t N, Integer Version) {
  if (N <= 0) return String();
  if (Version < WideTextStreamVersion) {
    AnsiString bytes(static_cast<size_t>(N), '\0');
    NeedBytes(bytes.data(), N, "a text");
    return AnsiToString(bytes);
  }
  // An odd length leaves its last byte to what follows.
  String text(static_cast<size_t>(N / 2), u'\0');
  if (N >= 2) NeedBytes(text.data(), static_cast<int64_t>(N / 2) * 2, "a text");
  return text;
}

std::optional<String> TRecordReader::TryText(const char* Field, Integer Version) {
  if (Remaining() < 4) {
    SkipRest();
    return std::nullopt;
  }
  const int32_t n = Take<int32_t>();
  // Checked here because TextBody sizes its string from n before NeedBytes looks at what is left.
  if (n > 0 && n > Remaining()) Fail(Field, "a text longer than the data that follows");
  return TextBody(n, Version);
}

std::unique_ptr<TMemoryStream> TRecordReader::ReadBlockBody(const char* Field, int32_t N) {
  if (N <= 0) return nullptr;
  if (N > Remaining()) Fail(Field, "a block longer than the data that follows");
  auto block = std::make_unique<TMemoryStream>();
  if (FData) {
    block->WriteBuffer(FData + FPos, N);
    FPos += N;
  } else {
    block->CopyFrom(FStream, N);
  }
  // Filling the block left its position at the end; callers read it from the start.
  block->SetPosition(0);
  return block;
}

std::unique_ptr<TMemoryStream> TRecordReader::NeedBlock(const char* Field) {
  return ReadBlockBody(Field, Need<int32_t>(Field));
}

std::optional<std::unique_ptr<TMemoryStream>> TRecordReader::TryBlock(const char* Field) {
  std::optional<int32_t> n = Try<int32_t>();
  // A missing length gives an empty optional, while a stored length of 0 gives an optional that
  // holds nullptr.
  if (!n) return std::nullopt;
  return ReadBlockBody(Field, *n);
}

bool TRecordReader::TrySkip(int64_t Count) {
  if (Count < 0 || Remaining() < Count) {
    SkipRest();
    return false;
  }
  if (FData) FPos += Count;
  else FStream->Seek(Count, soCurrent);
  return true;
}

void TRecordReader::SkipRest() {
  if (!FData) {
    FStream->Seek(0, soEnd);
    return;
  }
  // Sync clears FLent; otherwise the next Remaining would replace the end position with the older
  // one of the stream.
  Sync();
  FPos = FSize;
}

void WritePictureBlock(TStream* Stream, TPicture* Picture) {
  TGraphic* g = Picture ? Picture->GetGraphic() : nullptr;
  if (g == nullptr || g->GetEmpty() || g->GetWidth() <= 0 || g->GetHeight() <= 0) {
    Stream->WriteValue<int32_t>(0);
    return;
  }
  // The length precedes the bytes but is known only after saving, so the graphic goes through a
  // temporary stream.
  TMemoryStream image;
  g->SaveToStream(&image);
  Stream->WriteValue<int32_t>(static_cast<int32_t>(image.GetSize()));
  if (image.GetSize() > 0) Stream->WriteBuffer(image.Memory(), image.GetSize());
}

void LoadPictureBytes(TPicture* Picture, TMemoryStream* Bytes) {
  Bytes->SetPosition(0);
  // This stays outside the try, so an error from the type test reaches the caller, unlike a failed
  // load.
  const String ext = PictureStreamExtension(Bytes);
  TGraphicClass cls = ext.empty() ? nullptr : TPicture::FileFormatClass(ext);
  if (cls == nullptr) return;
  try {
    std::unique_ptr<TGraphic> g = cls->Create();
    Bytes->SetPosition(0);
    // A load that throws does so before SetGraphic, which leaves Picture untouched.
    g->LoadFromStream(Bytes);
    Picture->SetGraphic(g.get());
  } catch (const Exception&) {
    // A picture that cannot be loaded is ignored.
  } catch (const std::exception&) {
  }
}

void CheckPictureBytes(TMemoryStream* Bytes) {
  if (Bytes == nullptr) return;
  Bytes->SetPosition(0);
  PictureStreamExtension(Bytes);
  Bytes->SetPosition(0);
}

}  // namespace kelbox
