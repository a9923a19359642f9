#include "grid/cellmodel/FontBlock.h"

#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
constexpr TFontStyle StyleOrder[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
constexpr int64_t FontTailSize = 4 + 1 + 4 + 4;  // size, charset, colour, styles
}  // namespace

void SaveFontToStream(TFont* Font, TStream* Stream) {
  AnsiString name = StringToAnsi(Font->GetName());
  Stream->WriteValue<int32_t>(static_cast<int32_t>(name.size()));
  if (!name.empty()) Stream->WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
  Stream->WriteValue<int32_t>(Font->GetSize());
  Stream->WriteValue<uint8_t>(Font->GetCharset());
  Stream->WriteValue<int32_t>(Font->GetColor());
  TFontStyles style = Font->GetStyle();
  for (TFontStyle s : StyleOrder) Stream->WriteValue<uint8_t>(style.Contains(s) ? 1 : 0);
}

void LoadFontFromStream(TFont* Font, TStream* Stream) {
  if (Stream->Remaining() < 4) throw EReadError("Font block: the name length is cut short");
  int32_t n = Stream->ReadValue<int32_t>();
  AnsiString name;
  if (n > 0) {
    if (n > Stream->Remaining()) throw EReadError("Font block: the name is longer than the data that follows");
    name.resize(static_cast<size_t>(n));
    Stream->ReadBuffer(name.data(), n);
  }
  if (Stream->Remaining() < FontTailSize) throw EReadError("Font block: cut short");
  int32_t size = Stream->ReadValue<int32_t>();
  uint8_t charset = Stream->ReadValue<uint8_t>();
  int32_t color = Stream->ReadValue<int32_t>();
  TFontStyles style;
  for (TFontStyle s : StyleOrder)
    if (Stream->ReadValue<uint8_t>() != 0) style.Include(s);

  if (n > 0) Font->SetName(AnsiToString(name));
  Font->SetSize(size);
  Font->SetCharset(charset);
  Font->SetColor(color);
  Font->SetStyle(style);
}

}  // namespace kelbox
