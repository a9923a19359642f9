// How one field of the cell and column records is stored: each kind writes
// its value, and reads it back through a TRecordReader as a field that must
// be there (Need) or that an older, shorter record may lack (Try). The
// record layouts (CellStreamFormat.h, ColumnStream.cpp) name a kind for
// each field.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/TextBlocks.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Extended.h"

class QByteArray;

namespace kelbox {

class TPicture;

// What a field's reading may depend on besides its bytes.
struct TWireContext {
  Integer Version = 15;             // the grid stream's version (ANSI texts below 9)
  bool OldColumn = false;           // an "ACol" column record: its tag is a number
  const TFont* BaseFont = nullptr;  // what a font block starts from
};

namespace wire {

// A fixed-size value stored as T.
template <class T, class V = T>
struct Plain {
  using Value = V;
  template <class S>
  static void Write(S* s, V v) {
    s->template WriteValue<T>(static_cast<T>(v));
  }
  static V Need(TRecordReader& in, const char* f, const TWireContext&) { return static_cast<V>(in.Need<T>(f)); }
  static std::optional<V> Try(TRecordReader& in, const char*, const TWireContext&) {
    if (std::optional<T> v = in.Try<T>()) return static_cast<V>(*v);
    return std::nullopt;
  }
};

using U8 = Plain<uint8_t>;
using I16 = Plain<int16_t>;
using I32 = Plain<int32_t>;
using F64 = Plain<double>;

// One byte, 1 or 0; any non-zero byte reads as true.
struct Bool {
  using Value = bool;
  template <class S>
  static void Write(S* s, bool v) {
    s->template WriteValue<uint8_t>(v ? 1 : 0);
  }
  static bool Need(TRecordReader& in, const char* f, const TWireContext&) { return in.Need<uint8_t>(f) != 0; }
  static std::optional<bool> Try(TRecordReader& in, const char*, const TWireContext&) {
    if (std::optional<uint8_t> v = in.Try<uint8_t>()) return *v != 0;
    return std::nullopt;
  }
};

// A 16-bit value widened to 32 bits; read back as the low 16 bits.
template <class V>
struct Low16 {
  using Value = V;
  template <class S>
  static void Write(S* s, V v) {
    s->template WriteValue<int32_t>(static_cast<uint16_t>(v));
  }
  static V Need(TRecordReader& in, const char* f, const TWireContext&) {
    return static_cast<V>(in.Need<int32_t>(f) & 0xFFFF);
  }
  static std::optional<V> Try(TRecordReader& in, const char*, const TWireContext&) {
    if (std::optional<int32_t> v = in.Try<int32_t>()) return static_cast<V>(*v & 0xFFFF);
    return std::nullopt;
  }
};
using Margin = Low16<uint16_t>;
using Cursor32 = Low16<int16_t>;

// An enumeration of Count values in Width bytes (the low one holds the
// ordinal); an ordinal out of range is damage. With Mask the ordinal is
// written cut to 7 bits.
template <int Count, int Width = 1, bool Mask = false>
struct Enum {
  using Value = uint8_t;
  template <class S>
  static void Write(S* s, int v) {
    if constexpr (Width == 1) s->template WriteValue<uint8_t>(static_cast<uint8_t>(v));
    else s->template WriteValue<int32_t>(Mask ? (v & 0x7F) : v);
  }
  static uint8_t Need(TRecordReader& in, const char* f, const TWireContext&) { return in.NeedEnum(f, Count, Width); }
  static std::optional<uint8_t> Try(TRecordReader& in, const char* f, const TWireContext&) {
    return in.TryEnum(f, Count, Width);
  }
};
template <int Count>
using Enum32 = Enum<Count, 4>;
template <int Count>
using MaskedEnum32 = Enum<Count, 4, true>;

// An 80-bit extended float.
struct Ext {
  using Value = double;
  template <class S>
  static void Write(S* s, double v) {
    uint8_t bytes[10];
    DoubleToExtended(v, bytes);
    s->WriteBuffer(bytes, 10);
  }
  static double Need(TRecordReader& in, const char* f, const TWireContext&) { return in.NeedExtended(f); }
  static std::optional<double> Try(TRecordReader& in, const char*, const TWireContext&) { return in.TryExtended(); }
};

// A text block.
struct Txt {
  using Value = String;
  template <class S>
  static void Write(S* s, const String& v) {
    const int32_t n = static_cast<int32_t>(v.size() * 2);
    s->template WriteValue<int32_t>(n);
    if (n > 0) s->WriteBuffer(v.data(), n);
  }
  static String Need(TRecordReader& in, const char* f, const TWireContext& x) { return in.NeedText(f, x.Version); }
  static std::optional<String> Try(TRecordReader& in, const char* f, const TWireContext& x) {
    return in.TryText(f, x.Version);
  }
};

// A length-prefixed byte block (nullptr when empty): the bytes of a memory
// stream, which is left at position 0.
struct Block {
  using Value = std::unique_ptr<TMemoryStream>;
  template <class S>
  static void Write(S* s, TMemoryStream* m) {
    if (m == nullptr) {
      s->template WriteValue<int32_t>(0);
      return;
    }
    m->SetPosition(0);
    s->template WriteValue<int32_t>(static_cast<int32_t>(m->GetSize()));
    if (m->GetSize() > 0) s->WriteBuffer(m->Memory(), m->GetSize());
  }
  static Value Need(TRecordReader& in, const char* f, const TWireContext&) { return in.NeedBlock(f); }
  static std::optional<Value> Try(TRecordReader& in, const char* f, const TWireContext&) { return in.TryBlock(f); }
};

// A picture in its own file format, as a byte block; bytes too few for any
// picture raise as the record is read.
struct Picture : Block {
  static Value Need(TRecordReader& in, const char* f, const TWireContext& x) {
    Value v = Block::Need(in, f, x);
    CheckPictureBytes(v.get());
    return v;
  }
  static std::optional<Value> Try(TRecordReader& in, const char* f, const TWireContext& x) {
    std::optional<Value> v = Block::Try(in, f, x);
    if (v) CheckPictureBytes(v->get());
    return v;
  }
  template <class S>
  static void Write(S* s, TPicture* p) {
    if constexpr (std::is_convertible_v<S*, TStream*>) {
      WritePictureBlock(s, p);
    } else if (p == nullptr) {
      s->template WriteValue<int32_t>(0);
    } else {
      TMemoryStream image;
      WritePictureBlock(&image, p);
      s->WriteBuffer(image.Memory(), image.GetSize());
    }
  }
};

// A pixel size; one that no grid can hold is damage.
struct PixelSize : I32 {
  static int32_t Need(TRecordReader& in, const char* f, const TWireContext& x) {
    const int32_t v = I32::Need(in, f, x);
    if (!StoredPixelSizeOk(v)) in.Fail(f, "a width out of range");
    return v;
  }
};

// A column's tag: a text, or in an "ACol" record a number.
struct TagText : Txt {
  static std::optional<String> Try(TRecordReader& in, const char* f, const TWireContext& x);
};

// A font block, read over a copy of the context's base font.
struct FontBlock {
  using Value = std::unique_ptr<TFont>;
  static void Write(TStream* s, TFont* v);
  static Value Need(TRecordReader& in, const char* f, const TWireContext& x);
};

}  // namespace wire

// A record written straight into bytes, where the writers would take a
// stream: a record of a hundred fields costs no call through a stream per
// field. The fields gather in a small buffer that goes to Out in one piece
// when it fills and at Flush, which the writer calls once it is done. Out
// is a byte vector or, for bytes handed on to Qt whole, a byte array.
class TRecordSink {
 public:
  explicit TRecordSink(std::vector<uint8_t>& Out) : FOut(&Out), FAppend(&AppendToVector) {}
  explicit TRecordSink(QByteArray& Out) : FOut(&Out), FAppend(&AppendToArray) {}
  TRecordSink(const TRecordSink&) = delete;
  TRecordSink& operator=(const TRecordSink&) = delete;
  template <class T>
  void WriteValue(T v) {
    if (FUsed + sizeof v > sizeof FBuffer) Flush();
    std::memcpy(FBuffer + FUsed, &v, sizeof v);
    FUsed += sizeof v;
  }
  void WriteBuffer(const void* Data, int64_t N) {
    if (N <= 0) return;
    const auto* p = static_cast<const uint8_t*>(Data);
    if (FUsed + static_cast<size_t>(N) <= sizeof FBuffer) {
      std::memcpy(FBuffer + FUsed, p, static_cast<size_t>(N));
      FUsed += static_cast<size_t>(N);
      return;
    }
    Flush();
    FAppend(FOut, p, static_cast<size_t>(N));
  }
  void Flush() {
    FAppend(FOut, FBuffer, FUsed);
    FUsed = 0;
  }
  // For a writer that fills the buffer through a position it keeps itself
  // (TFieldRun): where the free room begins and ends, and where the writer
  // stopped (At, between the two).
  uint8_t* Free() { return FBuffer + FUsed; }
  uint8_t* Limit() { return FBuffer + sizeof FBuffer; }
  void Commit(uint8_t* At) { FUsed = static_cast<size_t>(At - FBuffer); }

 private:
  static void AppendToVector(void* Out, const uint8_t* P, size_t N);
  static void AppendToArray(void* Out, const uint8_t* P, size_t N);
  void* FOut;
  void (*FAppend)(void*, const uint8_t*, size_t);
  uint8_t FBuffer[1024];
  size_t FUsed = 0;
};

// A run of fields written into a sink through a position held here rather
// than in the sink: a local run's position stays in a register, where the
// sink's own is read and written back in memory for each of a record's
// hundred fields, one after the other. Done hands the position back; the
// sink is not used directly while the run lasts. FAt stays inside the
// sink's buffer, at most at FLimit, its end.
class TFieldRun {
 public:
  explicit TFieldRun(TRecordSink& Sink) : FSink(Sink), FAt(Sink.Free()), FLimit(Sink.Limit()) {}
  TFieldRun(const TFieldRun&) = delete;
  TFieldRun& operator=(const TFieldRun&) = delete;
  template <class T>
  void WriteValue(T v) {
    if (static_cast<size_t>(FLimit - FAt) < sizeof v) FAt = Spill(FSink, FAt);
    std::memcpy(FAt, &v, sizeof v);
    FAt += sizeof v;
  }
  void WriteBuffer(const void* Data, int64_t N) {
    if (N <= 0) return;
    if (FLimit - FAt < N) {
      FAt = PassOn(FSink, FAt, Data, N);
      return;
    }
    std::memcpy(FAt, Data, static_cast<size_t>(N));
    FAt += N;
  }
  void Done() { FSink.Commit(FAt); }

 private:
  // Out of line and given what they need, so that the run's own position
  // never leaves the writer: the sink takes what was written up to At (and
  // Data), and the position it answers is where the run goes on.
  static uint8_t* Spill(TRecordSink& Sink, uint8_t* At);
  static uint8_t* PassOn(TRecordSink& Sink, uint8_t* At, const void* Data, int64_t N);
  TRecordSink& FSink;
  uint8_t* FAt;
  uint8_t* const FLimit;
};

// The stores of a field's value into a setter's parameter type.
template <class Obj, class T, class V>
void CallSetter(Obj& o, void (Obj::*Set)(T), const V& v) {
  (o.*Set)(static_cast<std::decay_t<T>>(v));
}

// How a layout row is read and applied: NEED fields must be there; a
// missing STOP field ends the applying; a missing SKIP field is passed over;
// an ALWAYS field is applied as an optional value, there or not; a missing
// TAIL field is applied as its empty value; a LAST field is applied only
// when it is there. (A short
// read uses up the record, so every later field is missing too.)
#define KELBOX_WIRE_READ_NEED(Wire, Label) Wire::Need(in, Label, ctx)
#define KELBOX_WIRE_READ_STOP(Wire, Label) Wire::Try(in, Label, ctx)
#define KELBOX_WIRE_READ_SKIP(Wire, Label) Wire::Try(in, Label, ctx)
#define KELBOX_WIRE_READ_ALWAYS(Wire, Label) Wire::Try(in, Label, ctx)
#define KELBOX_WIRE_READ_TAIL(Wire, Label) Wire::Try(in, Label, ctx)
#define KELBOX_WIRE_READ_LAST(Wire, Label) Wire::Try(in, Label, ctx)
#define KELBOX_WIRE_APPLY_NEED(Field, Stmt) \
  {                                         \
    auto& v = *(Field);                     \
    Stmt;                                   \
  }
#define KELBOX_WIRE_APPLY_STOP(Field, Stmt) \
  if (!(Field)) return false;               \
  KELBOX_WIRE_APPLY_NEED(Field, Stmt)
#define KELBOX_WIRE_APPLY_SKIP(Field, Stmt) \
  if (Field) KELBOX_WIRE_APPLY_NEED(Field, Stmt)
#define KELBOX_WIRE_APPLY_LAST(Field, Stmt) KELBOX_WIRE_APPLY_SKIP(Field, Stmt)
#define KELBOX_WIRE_APPLY_ALWAYS(Field, Stmt) \
  {                                           \
    auto& v = (Field);                        \
    Stmt;                                     \
  }
#define KELBOX_WIRE_APPLY_TAIL(Field, Stmt)                                                \
  {                                                                                        \
    const auto v = (Field).value_or(typename std::decay_t<decltype(Field)>::value_type{}); \
    Stmt;                                                                                  \
  }

}  // namespace kelbox
