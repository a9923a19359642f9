// The writer of the cell record: one cell's texts, items, picture and font,
// then every field of the record's layout (CellStreamFormat.h): the format
// attributes, its row and column sizes, rich text, last formula value and
// barcode settings (the readers are in CellStreamRead.cpp). The record
// carries no length; its holder knows it.
#include <QByteArray>
#include <cstring>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/RecordWire.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Extended.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

namespace {

using namespace wire;

// The stored form of the last formula value: its text read as a number,
// 0 for a text that is none.
double FormulaAsNumber(const TCellInfo& c) {
  if (c.Rec() == nullptr) return 0.0;
  const Variant& v = c.GetFormulaValue();
  // Nearly every cell holds the integer 0 here: an integer's text reads
  // back as the integer itself (both round to the nearest double), so it
  // skips the text.
  switch (v.Type()) {
    case varEmpty:
    case varNull: return 0.0;
    case varSmallint:
    case varInteger:
    case varInt64: return static_cast<double>(v.AsInt64());
    default: return StrToFloatDef(VarToStr(v), 0.0);
  }
}

}  // namespace

void TRecordSink::AppendToVector(void* Out, const uint8_t* P, size_t N) {
  auto& v = *static_cast<std::vector<uint8_t>*>(Out);
  v.insert(v.end(), P, P + N);
}

void TRecordSink::AppendToArray(void* Out, const uint8_t* P, size_t N) {
  // Grown and copied into directly: an append checks whether the bytes
  // come from the array itself, which a record never does, at a cost that
  // counts over a million records.
  auto& a = *static_cast<QByteArray*>(Out);
  const qsizetype at = a.size();
  a.resize(at + static_cast<qsizetype>(N));
  if (N) std::memcpy(a.data() + at, P, N);
}

void TCellInfo::SaveToStream(TStream* Stream) {
  std::vector<uint8_t> bytes;
  bytes.reserve(512);
  SaveToBytes(bytes);
  Stream->SetSize(0);
  Stream->SetPosition(0);
  Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  Stream->SetPosition(0);
}

void TCellInfo::SaveToBytes(std::vector<uint8_t>& Out) {
  TRecordSink sink(Out);
  WriteRecord(sink);
}

void TCellInfo::SaveToBytes(QByteArray& Out) {
  TRecordSink sink(Out);
  WriteRecord(sink);
}

void TCellInfo::SaveToBytes(QByteArray& Out, const String& Text) {
  TRecordSink sink(Out);
  WriteRecord(sink, &Text);
}

void TCellInfo::WriteRecord(TRecordSink& Sink, const String* Text) {
  TRecordSink* Stream = &Sink;
  Stream->WriteBuffer(Rec() ? CellRecordSignature : CellRecordSignatureNoRec, 4);

  // A text handed in is written without a copy of it.
  String read;
  if (!Text) {
    read = GetText();
    Text = &read;
  }
  if (Text->empty() && FOwner->OnGetText) {
    WideString given;
    FOwner->OnGetText(FOwner, FRow, FCol, given);
    read = given;
    Text = &read;
  }
  // One by one: a list of the texts would copy each of them once more.
  Txt::Write(Stream, *Text);
  Txt::Write(Stream, GetLeftText());
  Txt::Write(Stream, GetRightText());
  Txt::Write(Stream, GetName());
  Txt::Write(Stream, GetTag());
  Txt::Write(Stream, GetMask());
  // Without an item list the items are an empty text.
  TKelStrings* items = ItemsIfAny();
  Txt::Write(Stream, items ? items->GetText() : String());
  Picture::Write(Stream, GraphicIfAny());

  TFont* own = FontIfAny();
  TFont* font = own ? own : FOwner->GetFont();
  Txt::Write(Stream, own ? own->GetName() : String());
  I32::Write(Stream, font->GetSize());
  U8::Write(Stream, font->GetCharset());
  I32::Write(Stream, font->GetColor());
  const TFontStyles style = font->GetStyle();
  for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut}) Bool::Write(Stream, style.Contains(s));

  const TCellInfo& c = *this;
  const TCustomKelGrid& g = *FOwner;
#define KELBOX_WRITE(Presence, Wire, Name) Wire::Write(Stream, c.Get##Name());
#define KELBOX_WRITE_AS(Presence, Wire, Name, Get, Set) Wire::Write(Stream, Get);
  KELBOX_CELL_RECORD_FIELDS(KELBOX_WRITE, KELBOX_WRITE_AS)
#undef KELBOX_WRITE_AS
#undef KELBOX_WRITE
  Sink.Flush();
}

}  // namespace kelbox
