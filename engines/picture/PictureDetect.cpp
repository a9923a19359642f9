/*
 * Recognises picture formats by their leading bytes, reading multi-byte values low byte first. The
 * tests copy a small head out of the stream and compare signature fields; two helpers do most of
 * the reading, one from position 0 and one from the current position. The combined checks depend
 * on their order: tests that rewind the stream run before the EMF and WMF tests, which look
 * wherever the stream stands.
 */
#include "engines/picture/PictureDetect.h"

#include <cctype>
#include <cstring>

namespace kelbox {

namespace {

uint16_t Word16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Dword32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Reads Count bytes from position 0 when the stream holds more than MinSize
// bytes; the stream is left at 0. False (position untouched) when empty.
bool HeadFromStart(TStream* Stream, int64_t MinSize, uint8_t* Head, int32_t Count) {
  int64_t size = Stream->GetSize();
  if (size == 0) return false;
  Stream->SetPosition(0);
  bool ok = size > MinSize;
  if (ok) Stream->ReadBuffer(Head, Count);
  Stream->SetPosition(0);
  return ok;
}

// Reads Count bytes at the current position when more than MinSize remain,
// then moves back.
bool HeadHere(TStream* Stream, int64_t MinSize, uint8_t* Head, int32_t Count) {
  if (Stream->Remaining() <= MinSize) return false;
  Stream->ReadBuffer(Head, Count);
  Stream->Seek(-static_cast<int64_t>(Count), soCurrent);
  return true;
}

}  // namespace

bool IsBitmap(TStream* Stream) {
  uint8_t head[2];
  // The bytes B (42 hex) and M (4D hex), read low byte first, give 4D42.
  return HeadFromStart(Stream, 14, head, 2) && Word16(head) == 0x4D42;
}

bool IsJpegImage(TStream* Stream) {
  uint8_t head[2];
  return HeadFromStart(Stream, 2, head, 2) && head[0] == 0xFF && head[1] == 0xD8;
}

bool IsGifImage(TStream* Stream) {
  uint8_t head[6];
  return HeadFromStart(Stream, 6, head, 6) && std::toupper(head[0]) == 'G' && std::toupper(head[1]) == 'I' &&
         std::toupper(head[2]) == 'F';
}

bool IsEmfImage(TStream* Stream) {
  uint8_t head[108];
  return HeadHere(Stream, 108, head, 108) && Dword32(head) == 1 && Dword32(head + 40) == 0x464D4520;
}

bool IsWmfImage(TStream* Stream) {
  uint8_t head[22];
  if (!HeadHere(Stream, 22, head, 22) || Dword32(head) != 0x9AC6CDD7) return false;
  uint16_t sum = 0;
  // The checksum is the exclusive-or of the first ten header words, compared with the eleventh at
  // offset 20.
  for (int i = 0; i < 20; i += 2) sum ^= Word16(head + i);
  return sum == Word16(head + 20);
}

bool IsIconImage(TStream* Stream) {
  uint8_t head[6];
  Stream->SetPosition(0);
  Stream->ReadBuffer(head, 6);
  return Word16(head + 2) < 2;
}

bool IsParadoxGraphic(TStream* Content) {
  int64_t size = Content->GetSize();
  if (size < 8) return false;
  uint8_t head[8];
  Content->SetPosition(0);
  Content->ReadBuffer(head, 8);
  Content->SetPosition(0);
  // A content of 108 bytes, for example, must hold 100 at offset 4.
  return Word16(head) == 1 && Word16(head + 2) == 0x100 && static_cast<int64_t>(Dword32(head + 4)) == size - 8;
}

String PictureStreamExtension(TStream* Stream) {
  if (IsBitmap(Stream)) return u".bmp";
  if (IsJpegImage(Stream)) return u".jpg";
  if (IsGifImage(Stream)) return u".gif";
  if (IsEmfImage(Stream)) return u".emf";
  if (IsWmfImage(Stream)) return u".wmf";
  // Asked last because its test is the weakest: one word below 2 is enough.
  if (IsIconImage(Stream)) return u".ico";
  return String();
}

bool IsGraphicBlobContent(TStream* Content) {
  // The JPEG test rewinds a stream that has content, so EMF and WMF are examined from its start.
  return IsJpegImage(Content) || IsGifImage(Content) || IsEmfImage(Content) || IsWmfImage(Content) ||
         IsBitmap(Content) || IsParadoxGraphic(Content);
}

}  // namespace kelbox
