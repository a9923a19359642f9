/*
 * Writes a font as a flat run of bytes and reads it back in the same order. There are no field
 * markers, so both functions must change together. The reader gathers all values in locals and
 * touches the font last, which is what leaves it unchanged when the data runs out.
 */
#include "grid/cellmodel/FontBlock.h"

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
// 4 + 1 + 4 + 4 = 13 bytes, the fixed part after the name.
constexpr int64_t FontTailSize = 4 + 1 + 4 + 4;  // size, charset, colour, styles
}  // namespace

void SaveFontToStream(TFont* Font, TStream* Stream) {
  AnsiString name = StringToAnsi(Font->GetName());
  // Counts the converted ANSI bytes, which can differ from the number of characters in the name.
  Stream->WriteValue<int32_t>(static_cast<int32_t>(name.size()));
  if (!name.empty()) Stream->WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
  Stream->WriteValue<int32_t>(Font->GetSize());
  Stream->WriteValue<uint8_t>(Font->GetCharset());
  Stream->WriteValue<int32_t>(Font->GetColor());
  const TFontStyles style = Font->GetStyle();
  Stream->WriteValue<uint8_t>(style.Contains(fsBold) ? 1 : 0);
  Stream->WriteValue<uint8_t>(style.Contains(fsItalic) ? 1 : 0);
  // 2 for two lines: a reader that takes any non-zero byte for underlined
  // still shows one.
  Stream->WriteValue<uint8_t>(UnderlineByte(style));
  Stream->WriteValue<uint8_t>(style.Contains(fsStrikeOut) ? 1 : 0);
}

void LoadFontFromStream(TFont* Font, TStream* Stream) {
  if (Stream->Remaining() < 4) throw EReadError("Font block: the name length is cut short");
  int32_t n = Stream->ReadValue<int32_t>();
  AnsiString name;
  if (n > 0) {
    // Checked before the resize, so a damaged length cannot ask for a huge buffer.
    if (n > Stream->Remaining()) throw EReadError("Font block: the name is longer than the data that follows");
    name.resize(static_cast<size_t>(n));
    Stream->ReadBuffer(name.data(), n);
  }
  if (Stream->Remaining() < FontTailSize) throw EReadError("Font block: cut short");
  int32_t size = Stream->ReadValue<int32_t>();
  uint8_t charset = Stream->ReadValue<uint8_t>();
  int32_t color = Stream->ReadValue<int32_t>();
  TFontStyles style;
  if (Stream->ReadValue<uint8_t>() != 0) style.Include(fsBold);
  if (Stream->ReadValue<uint8_t>() != 0) style.Include(fsItalic);
  style = WithUnderlineByte(style, Stream->ReadValue<uint8_t>());
  if (Stream->ReadValue<uint8_t>() != 0) style.Include(fsStrikeOut);

  if (n > 0) Font->SetName(AnsiToString(name));
  Font->SetSize(size);
  Font->SetCharset(charset);
  Font->SetColor(color);
  Font->SetStyle(style);
}

}  // namespace kelbox
