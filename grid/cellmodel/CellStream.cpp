// The writer of the cell record: one cell's texts, items, picture and font,
// then every field of the record's layout (CellStreamFormat.h): the format
// attributes, its row and column sizes, rich text, last formula value and
// barcode settings (the readers are in CellStreamRead.cpp). The record
// carries no length; its holder knows it.
#include <QByteArray>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

#include "grid/cellmodel/CellBinding.h"
#include "grid/cellmodel/CellGetterLists.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/RecordWire.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/cellmodel/TypedText.h"
#include "grid/core/CellKinds.h"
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
template <class TCell>
double FormulaAsNumber(const TCell& c) {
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

// Whether the cell's text would not come back as it stands from a record:
// its value type and decimals, set after it, would rewrite it.
template <class TCell>
bool WholeTextNeeded(const TCell& c) {
  const TValueType type = c.GetValueType();
  return ValueTypeRewritesText(type) && TypedTextWouldChange(type, c.GetDigits(), c.GetText());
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

uint8_t* TFieldRun::Spill(TRecordSink& Sink, uint8_t* At) {
  Sink.Commit(At);
  Sink.Flush();
  return Sink.Free();
}

uint8_t* TFieldRun::PassOn(TRecordSink& Sink, uint8_t* At, const void* Data, int64_t N) {
  Sink.Commit(At);
  Sink.WriteBuffer(Data, N);
  return Sink.Free();
}

void TCellInfo::SaveToStream(TStream* Stream, Boolean ShownText) {
  std::vector<uint8_t> bytes;
  bytes.reserve(512);
  {
    TRecordSink sink(bytes);
    WriteRecord(sink, nullptr, ShownText);
  }
  Stream->SetSize(0);
  Stream->SetPosition(0);
  Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  Stream->SetPosition(0);
}

void TCellInfo::SaveToBytes(std::vector<uint8_t>& Out) {
  TRecordSink sink(Out);
  WriteRecord(sink);
}

void TCellInfo::SaveGridFileRecord(std::vector<uint8_t>& Out) {
  TRecordSink sink(Out);
  WriteRecord(sink, nullptr, true, true);
}

void TCellInfo::SaveToBytes(QByteArray& Out) {
  TRecordSink sink(Out);
  WriteRecord(sink);
}

void TCellInfo::SaveToBytes(QByteArray& Out, const String& Text) {
  TRecordSink sink(Out);
  WriteRecord(sink, &Text);
}

namespace {

// The parts of the record after its text: all of it, the head (the side
// texts, items, picture, font and the fields up to Transparent, where a
// record may end) or the tail (every field after Transparent).
enum class TRecordPart { All, Head, Tail };

constexpr bool Written(TRecordPart Part, std::string_view Presence, std::string_view Name) {
  const bool head = Presence == "NEED" || Name == "Transparent";
  return Part == TRecordPart::All || (Part == TRecordPart::Head) == head;
}

// Those parts of the record, read from Cell (a cell, or a view of one that
// answers its getters) and its grid; Owner is the cell itself, for what
// only it holds. Flattened: the compiler would otherwise leave the hundred
// small field writes of so large a function as calls, and the run's
// position would have to live in memory across them.
template <TRecordPart Part, class TCell>
[[gnu::flatten]] void WriteAfterText(TRecordSink& Sink, const TCell& c, const TCellInfo& Owner, TCustomKelGrid& Grid) {
  TFieldRun run(Sink);
  TFieldRun* Stream = &run;
  if constexpr (Part != TRecordPart::Tail) {
    Txt::Write(Stream, c.GetLeftText());
    Txt::Write(Stream, c.GetRightText());
    Txt::Write(Stream, c.GetName());
    Txt::Write(Stream, c.GetTag());
    Txt::Write(Stream, c.GetMask());
    // Without an item list the items are an empty text.
    TKelStrings* items = Owner.ItemsIfAny();
    Txt::Write(Stream, items ? items->GetText() : String());
    Picture::Write(Stream, Owner.GraphicIfAny());

    TFont* own = Owner.FontIfAny();
    TFont* font = own ? own : Grid.GetFont();
    Txt::Write(Stream, own ? own->GetName() : String());
    I32::Write(Stream, font->GetSize());
    U8::Write(Stream, font->GetCharset());
    I32::Write(Stream, font->GetColor());
    const TFontStyles style = font->GetStyle();
    Bool::Write(Stream, style.Contains(fsBold));
    Bool::Write(Stream, style.Contains(fsItalic));
    // 2 for two lines, in the byte older readers take as "underlined".
    U8::Write(Stream, UnderlineByte(style));
    Bool::Write(Stream, style.Contains(fsStrikeOut));
  }

  const TCustomKelGrid& g = Grid;
  (void)g;
  // Whether a LAST field holds true: then it is written, and the TAIL
  // fields before it are written even when empty, to keep it in place.
  bool last = false;
  if constexpr (Part != TRecordPart::Head) {
#define KELBOX_NO_LAST(Presence, Wire, Name)
#define KELBOX_LAST(Presence, Wire, Name, Get, Set) \
  if constexpr (std::string_view(#Presence) == "LAST") last = last || static_cast<bool>(Get);
    KELBOX_CELL_RECORD_FIELDS(KELBOX_NO_LAST, KELBOX_LAST)
#undef KELBOX_LAST
#undef KELBOX_NO_LAST
  }
#define KELBOX_WRITE(Presence, Wire, Name)                                          \
  if constexpr (Written(Part, #Presence, #Name)) {                                  \
    if constexpr (std::string_view(#Presence) == "TAIL") {                          \
      if (const auto v = c.Get##Name(); !v.empty() || last) Wire::Write(Stream, v); \
    } else {                                                                        \
      Wire::Write(Stream, c.Get##Name());                                           \
    }                                                                               \
  }
#define KELBOX_WRITE_AS(Presence, Wire, Name, Get, Set)    \
  if constexpr (Written(Part, #Presence, #Name)) {         \
    if constexpr (std::string_view(#Presence) == "LAST") { \
      if (last) Wire::Write(Stream, Get);                  \
    } else {                                               \
      Wire::Write(Stream, Get);                            \
    }                                                      \
  }
  KELBOX_CELL_RECORD_FIELDS(KELBOX_WRITE, KELBOX_WRITE_AS)
#undef KELBOX_WRITE_AS
#undef KELBOX_WRITE
  run.Done();
}

}  // namespace

void TCellInfo::WriteRecord(TRecordSink& Sink, const String* Text, Boolean ShownText, Boolean Compact) {
  TRecordSink* Stream = &Sink;
  Stream->WriteBuffer(Rec() ? CellRecordSignature : CellRecordSignatureNoRec, 4);

  // A text handed in is written without a copy of it.
  String read;
  if (!Text) {
    read = GetText();
    Text = &read;
  }
  if (ShownText && Text->empty() && FOwner->OnGetText) {
    WideString given;
    FOwner->OnGetText(FOwner, FRow, FCol, given);
    read = given;
    Text = &read;
  }
  Txt::Write(Stream, *Text);

  if (!CellUnbound(FOwner, FRow, FCol)) {
    // A bound cell's type, check state, item and mask come from its field.
    WriteAfterText<TRecordPart::All>(Sink, *this, *this, *FOwner);
    Sink.Flush();
    return;
  }
  // Nothing binds the cell: its getters answer from its record, else from
  // its column, which are looked up once here (and after the text, which an
  // event may have changed the cell for) rather than in each of the
  // record's hundred getters.
  struct TUnboundView {
    const TCellInfo& Cell;
    const TCellRec* r;
    // Only a cell without a record reads its column, as its getters do;
    // then it is never nil (Column raises for a cell without one).
    const TKelColumn* Col;
    TCellType Kind;

    TUnboundView(const TCellInfo& C, const TCellRec* R)
        : Cell(C),
          r(R),
          Col(R ? nullptr : C.Column()),
          Kind(R ? static_cast<TCellType>(R->GetPacked(pf::CellType)) : Col->GetCellType()) {}
#define KELBOX_REC_OR_COLUMN(Type, Getter, FromRec, FromColumn) \
  Type Getter() const {                                         \
    if (r) return FromRec;                                      \
    return Col->FromColumn;                                     \
  }
#define KELBOX_TEXT_REC_OR_COLUMN(Type, Getter, FromRec, FromColumn) \
  const Type& Getter() const {                                       \
    if (r) return FromRec;                                           \
    return Col->FromColumn;                                          \
  }
#define KELBOX_REC_OR_CONST(Type, Getter, FromRec, Constant) \
  Type Getter() const {                                      \
    if (r) return FromRec;                                   \
    return Constant;                                         \
  }
    KELBOX_CELL_REC_OR_COLUMN(KELBOX_REC_OR_COLUMN)
    KELBOX_CELL_TEXT_REC_OR_COLUMN(KELBOX_TEXT_REC_OR_COLUMN)
    KELBOX_CELL_REC_OR_CONST(KELBOX_REC_OR_CONST)
#undef KELBOX_REC_OR_COLUMN
#undef KELBOX_TEXT_REC_OR_COLUMN
#undef KELBOX_REC_OR_CONST
    // The getters that also ask the binding, as they answer for an unbound
    // cell.
    TAlignment GetAlignment() const {
      if (r) return static_cast<TAlignment>(r->GetPacked(pf::Alignment));
      return Col->GetHorAlignment();
    }
    TCellType GetCellType() const { return Kind; }
    Boolean GetChecked() const { return r != nullptr && r->GetFlag(cfChecked); }
    Boolean GetIsNumber() const { return r != nullptr && r->GetPacked(pf::IsNumber) != 0; }
    const String& GetMask() const {
      if (r) return r->GetString(rsMask);
      return Col->FMask;
    }
    Integer GetItemIndex() const {
      // A choice cell with a list of its own finds its item in the list.
      if (CellKind(Kind).Choice != TCellChoice::None && Cell.PeekItems()) return Cell.GetItemIndex();
      return r ? r->FItemIndex : -1;
    }
    double GetIncrement() const { return r ? r->FIncrement : Col->FIncrement; }
    // What the record's computed fields read of the cell.
    const TCellRec* Rec() const { return r; }
    Integer GetRow() const { return Cell.GetRow(); }
    Integer GetCol() const { return Cell.GetCol(); }
    TMemoryStream* GetRichStream() const { return Cell.GetRichStream(); }
    Variant GetFormulaValue() const { return Cell.GetFormulaValue(); }
    String GetText() const { return Cell.GetText(); }
  };
  const TUnboundView mine(*this, Rec());
  if (Compact) {
    // What a new cell of this place holds before a record is read into it:
    // the column's values (its items, picture, font and rich text are this
    // cell's own, which the comparisons below leave out or rule out).
    const TUnboundView fresh(*this, nullptr);
    auto same = [&](auto Part) {
      // Kept per thread: the comparison runs for every cell a save writes.
      thread_local std::vector<uint8_t> a, b;
      a.clear();
      b.clear();
      {
        TRecordSink s(a);
        WriteAfterText<decltype(Part)::value>(s, mine, *this, *FOwner);
        s.Flush();
      }
      {
        TRecordSink s(b);
        WriteAfterText<decltype(Part)::value>(s, fresh, *this, *FOwner);
        s.Flush();
      }
      return a == b;
    };
    using TailPart = std::integral_constant<TRecordPart, TRecordPart::Tail>;
    using HeadPart = std::integral_constant<TRecordPart, TRecordPart::Head>;
    TMemoryStream* rich = GetRichStream();
    // A choice cell's record goes whole: reading its item index gives the
    // cell a list of its own (a copy of its column's when it has none), and
    // a cell with a list answers its item from the list whatever its record
    // holds.
    const bool listed = CellKind(mine.GetCellType()).Choice != TCellChoice::None;
    if ((rich == nullptr || rich->GetSize() == 0) && !listed && same(TailPart{})) {
      // The text alone: nothing of the cell's own beside it that a record
      // carries (a font, items, a picture with an area), and no automatic
      // height, which the whole record would apply once read.
      TKelStrings* items = ItemsIfAny();
      TGraphic* picture = GraphicIfAny() ? GraphicIfAny()->GetGraphic() : nullptr;
      const bool alone =
          FontIfAny() == nullptr && (items == nullptr || items->GetText().empty()) &&
          (picture == nullptr || picture->GetEmpty() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0);
      if (alone && !Text->empty() && !IsFormulaText(*Text) && !mine.GetAutoHeight() && same(HeadPart{})) {
        Sink.Flush();
        return;
      }
      // Cut after Transparent only with the signature of a record: readers
      // pass over the fields of a record-less one by their sizes.
      if (Rec() != nullptr) {
        WriteAfterText<TRecordPart::Head>(Sink, mine, *this, *FOwner);
        Sink.Flush();
        return;
      }
    }
  }
  WriteAfterText<TRecordPart::All>(Sink, mine, *this, *FOwner);
  Sink.Flush();
}

}  // namespace kelbox
