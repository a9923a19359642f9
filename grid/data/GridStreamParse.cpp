// Parsing of the plain grid image: the header, the grid block of every
// version and the framing of the chunks that follow. Everything is read
// and checked here, before the grid is touched; each error names the field
// and the offset in the plain image where it went wrong.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>

#include "grid/cellmodel/StoredEnums.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/data/GridStreamFormat.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox::gridstream {

namespace {

// Reads one region of the image. Need: the field must be there. Try: a
// shorter, older block may end before the field; once one field is
// missing every later one is missing too. A length that claims more bytes
// than follow is always damage.
class TCursor {
 public:
  TCursor(const uint8_t* Data, int64_t Size, int64_t Base, const char* Region)
      : FView(Data, Size), FBase(Base), FRegion(Region) {}

  int64_t Offset() { return FBase + FView.GetPosition(); }
  int64_t Remaining() { return FView.Remaining(); }
  TStream* Stream() { return &FView; }
  [[noreturn]] void Fail(const char* Field, const std::string& Problem) {
    throw EGridStreamError(std::string("Grid stream: ") + FRegion + ", " + Field + " at offset " +
                           std::to_string(Offset()) + ": " + Problem);
  }

  template <class T>
  T Need(const char* Field) {
    if (Remaining() < static_cast<int64_t>(sizeof(T))) Fail(Field, "the data is cut short");
    return FView.ReadValue<T>();
  }
  template <class T>
  std::optional<T> Try() {
    if (FEnded || Remaining() < static_cast<int64_t>(sizeof(T))) {
      FEnded = true;
      return std::nullopt;
    }
    return FView.ReadValue<T>();
  }
  std::optional<bool> TryBool() {
    if (std::optional<uint8_t> v = Try<uint8_t>()) return *v != 0;
    return std::nullopt;
  }
  std::optional<uint8_t> TryEnum(const char* Field, int Count) {
    std::optional<uint8_t> v = Try<uint8_t>();
    if (v && *v >= Count) Fail(Field, "the value " + std::to_string(*v) + " is out of range");
    return v;
  }
  int32_t NeedLength(const char* Field) { return NeedLength(Field, -1); }
  // Bound: the bytes the length may claim when they lie beyond this
  // region (-1: the rest of the region after the length).
  int32_t NeedLength(const char* Field, int64_t Bound) {
    int32_t n = Need<int32_t>(Field);
    CheckLength(Field, n, Bound < 0 ? Remaining() : Bound);
    return n;
  }
  void CheckLength(const char* Field, int64_t n) { CheckLength(Field, n, Remaining()); }
  void CheckLength(const char* Field, int64_t n, int64_t Bound) {
    if (n < 0) Fail(Field, "a negative length " + std::to_string(n));
    if (n > Bound)
      Fail(Field, "a length of " + std::to_string(n) + " with only " + std::to_string(Bound) + " bytes left");
  }
  std::optional<String> TryText(const char* Field, int32_t Version) {
    if (FEnded || Remaining() < 4) {
      FEnded = true;
      return std::nullopt;
    }
    const int64_t at = FView.GetPosition();
    int32_t n = FView.ReadValue<int32_t>();
    if (n > Remaining())
      Fail(Field, "a text of " + std::to_string(n) + " bytes with only " + std::to_string(Remaining()) + " bytes left");
    FView.SetPosition(at);
    // A negative length is the empty text; an odd one leaves its last byte.
    String s = LoadTextFromStream2(&FView, Version);
    if (n > 0) FView.SetPosition(at + 4 + n);
    return s;
  }
  void TryFont(TFontFields& F, int32_t Version) {
    F.Name = TryText("a font name", Version);
    F.Size = Try<int32_t>();
    F.Charset = Try<uint8_t>();
    F.Color = Try<int32_t>();
    for (auto& s : F.Style) s = Try<uint8_t>();
  }
  bool Ended() const { return FEnded; }

 private:
  TBytesView FView;
  int64_t FBase;
  const char* FRegion;
  bool FEnded = false;
};

void CheckSize(TCursor& c, const char* Field, int32_t Rows, int32_t Cols) {
  if (Rows < 0 || Rows > MaxRows)
    c.Fail(Field, std::to_string(Rows) + " rows (at most " + std::to_string(MaxRows) + ")");
  if (Cols < 0 || Cols > MaxCols)
    c.Fail(Field, std::to_string(Cols) + " columns (at most " + std::to_string(MaxCols) + ")");
  if (int64_t{Rows} * Cols > MaxPositions)
    c.Fail(Field, std::to_string(Rows) + " x " + std::to_string(Cols) + " cells (at most " +
                      std::to_string(MaxPositions) + ")");
}

// A row payload widened to the current record; older payloads are leading
// parts of it.
TRowInfo ReadRowPayload(TCursor& c, int32_t Size) {
  if (c.Remaining() < Size) c.Fail("a row record", "the row record is cut short");
  uint8_t raw[RowInfoSize] = {};
  c.Stream()->ReadBuffer(raw, Size);
  // The Booleans are stored as bytes; any non-zero byte is true. The
  // automatic height is computed anew.
  raw[offsetof(TRowInfo, Visible)] = raw[offsetof(TRowInfo, Visible)] != 0;
  raw[offsetof(TRowInfo, Caled)] = 0;
  TRowInfo r;
  std::memcpy(&r, raw, RowInfoSize);
  return r;
}

void ReadOldRows(TCursor& c, TGridBlock& b) {
  if (c.Remaining() / OldRowInfoSize < b.Rows) c.Fail("the rows", "fewer row records than rows");
  b.RowRecords.reserve(static_cast<size_t>(b.Rows));
  for (int32_t i = 0; i < b.Rows; ++i) b.RowRecords.push_back({i, ReadRowPayload(c, OldRowInfoSize)});
}

void ReadOldColumns(TCursor& c, TGridBlock& b) {
  if (c.Remaining() / 16 < b.Cols) c.Fail("the columns", "fewer column records than columns");
  b.OldColumnInfo.resize(static_cast<size_t>(b.Cols));
  for (auto& col : b.OldColumnInfo) {
    col.Width = c.Need<int32_t>("a column width");
    c.Need<int32_t>("a column's total width");
    col.CloneWidth = c.Need<int32_t>("a column's hidden width");
    // Wider than any grid file holds, as the later column records refuse
    // it (a narrower negative one counts as 0).
    for (const int32_t width : {col.Width, col.CloneWidth})
      if (width > MaxStoredPixelSize)
        c.Fail("a column width",
               "a width of " + std::to_string(width) + " pixels (at most " + std::to_string(MaxStoredPixelSize) + ")");
    col.Visible = c.Need<uint8_t>("a column's visibility") != 0;
    c.Need<uint8_t>("padding");
    c.Need<uint16_t>("padding");
  }
}

void ReadGridBlock(TCursor& c, TGridBlock& b) {
  const int32_t v = b.Version;
  b.Rows = c.Need<int32_t>("the row count");
  b.Cols = c.Need<int32_t>("the column count");
  CheckSize(c, "the sheet size", b.Rows, b.Cols);
  if (v == 4) {
    b.OldRows = b.OldColumns = true;
    ReadOldRows(c, b);
    ReadOldColumns(c, b);
  } else {
    const int32_t payload = RowPayloadSize(v);
    for (;;) {
      if (c.Remaining() < 8) break;
      const int64_t at = c.Stream()->GetPosition();
      int32_t index = c.Stream()->ReadValue<int32_t>();
      char tag[4];
      c.Stream()->ReadBuffer(tag, 4);
      if (std::memcmp(tag, RowTag, 4) != 0) {
        c.Stream()->SetPosition(at);
        break;
      }
      TRowInfo r = ReadRowPayload(c, payload);
      // A row outside the sheet refers to nothing.
      if (index >= 0 && index < b.Rows) b.RowRecords.push_back({index, r});
    }
    b.ColumnRecords.reserve(static_cast<size_t>(b.Cols));
    for (int32_t i = 0; i < b.Cols; ++i) {
      const int32_t n = c.NeedLength("a column record's length");
      auto rec = std::make_unique<TMemoryStream>();
      rec->WriteValue<int32_t>(n);
      rec->CopyFrom(c.Stream(), n);
      rec->SetPosition(0);
      b.ColumnRecords.push_back(std::move(rec));
    }
  }

  b.GridType = c.TryEnum("the grid type", GridTypeCount);
  b.Color = c.Try<int32_t>();
  b.Ctl3D = c.TryBool();
  b.FixRowCount = c.Try<int32_t>();
  b.FixColCount = c.Try<int32_t>();
  for (auto& m : b.Margin) m = c.Try<int32_t>();
  b.BackColor = c.Try<int32_t>();
  b.LineColor = c.Try<int32_t>();
  b.BorderStyle = c.TryEnum("the border style", BorderStyleCount);
  for (auto& s : b.Space) s = c.Try<int32_t>();
  b.ShadowColor = c.Try<int32_t>();
  b.MovingOnRow = c.Try<int32_t>();
  b.MovingOnCol = c.Try<int32_t>();

  // Options: two bytes (options 0 to 15) before version 7, then a byte
  // count and the set.
  std::optional<uint32_t> options;
  if (v < 7) {
    if (std::optional<uint16_t> o = c.Try<uint16_t>()) options = *o;
  } else if (std::optional<int32_t> n = c.Try<int32_t>()) {
    c.CheckLength("the option set's size", *n);
    uint8_t bytes[4] = {};
    c.Stream()->ReadBuffer(bytes, std::min(*n, 4));
    if (*n > 4) c.Stream()->Seek(*n - 4, soCurrent);
    uint32_t bits = 0;
    std::memcpy(&bits, bytes, 4);
    options = bits;
  }
  if (options) {
    // Options newer than the stream's version are switched on.
    uint32_t bits = *options;
    auto on = [&](int Option) { bits |= 1u << Option; };
    if (v < 8) on(22);           // kgoAutoCalFormula
    if (v < 10) on(23), on(24);  // kgoAutoSelectRow, kgoAutoSelectCol
    if (v < 11) on(26);          // kgoShowHintSymbol
    if (v < 12) on(28);          // kgoShowSizeInfo
    if (v < 13) on(29);          // kgoAutoNextRowCol
    b.Options = bits;
  }

  b.ColumnTitles = c.TryText("the column titles", v);
  b.ColumnTitleAlign = c.TryEnum("the column title alignment", AlignmentCount);
  c.TryFont(b.ColumnTitleFont, v);
  b.SortBeginRow = c.Try<int32_t>();
  b.SortEndRow = c.Try<int32_t>();
  b.ShowHint = c.TryBool();
  c.TryFont(b.Font, v);
  b.FooterRows = c.Try<int32_t>();
  b.TitleRows = c.Try<int32_t>();
  b.SortCol = c.Try<int32_t>();
  if (b.SortCol) b.SortASC = c.TryBool();
  c.TryText("a reserved text", v);
  c.TryText("a reserved text", v);
  c.Try<uint8_t>();
  b.DefaultRowHeight = c.Try<int32_t>();
  b.DefaultColWidth = c.Try<int32_t>();
  b.RTFLineSpace = c.Try<double>();
  if (b.RTFLineSpace) {
    b.ShowGroupFooter = c.TryBool();
    b.ShowPagesLine = c.TryBool();
    b.AutoShowBlobField = c.TryBool();
    if (std::optional<int32_t> p = c.Try<int32_t>()) {
      if (*p > 0) {
        c.CheckLength("the background picture", *p);
        auto bytes = std::make_unique<TMemoryStream>();
        bytes->CopyFrom(c.Stream(), *p);
        bytes->SetPosition(0);
        b.BackGround = std::move(bytes);
      } else {
        b.BackGround = std::unique_ptr<TMemoryStream>();
      }
    }
  }
  c.TryText("a reserved text", v);
  c.TryText("a reserved text", v);
  c.Try<uint8_t>();
  b.ColumnUserDefined = c.TryBool();
  if (!b.ColumnUserDefined) b.ColumnUserDefined = true;  // a block without it: user defined
  b.IncludeHiddenData = c.TryBool();
  b.Grouped = c.TryBool();
  b.GroupHeaderRow = c.Try<int32_t>();
  b.GroupFooterRow = c.Try<int32_t>();
  b.CurrencySymbol = c.TryText("the currency symbol", v);
  b.CurrencyCellWidth = c.Try<int32_t>();
  b.CurrencyDigits = c.Try<int32_t>();
  b.DecimalSeparatorColor = c.Try<int32_t>();
  b.ThousandSeparatorColor = c.Try<int32_t>();
  b.TitleColor = c.Try<int32_t>();
  b.TitleHeight = c.Try<int32_t>();
  b.TitleWidth = c.Try<int32_t>();
  b.CurrencySeparatorColor = c.Try<int32_t>();
  b.TileBackGround = c.TryBool();
  b.FocusColor = c.Try<int32_t>();
  // The old default focus colour became the system highlight colour.
  if (b.FocusColor && v <= 13 && *b.FocusColor == 0xCAB2A9) b.FocusColor = static_cast<int32_t>(0xFF00000D);
  b.LockBackGround = c.TryBool();
  b.HorzTracking = c.TryBool();
  b.VertTracking = c.TryBool();
  b.MoveDirEnter = c.TryEnum("the direction of Enter", MoveDirectoryCount);
  b.TitleLineColor = c.Try<int32_t>();
  b.UnitType = c.TryEnum("the unit", UnitTypeCount);
  for (auto& m : b.PhyMargin) m = c.Try<double>();
}

}  // namespace

void ParseGridHead(TGridImage& Image) {
  TImageReader& in = *Image.Reader;
  int64_t got = 0;
  const uint8_t* data = in.Peek(12, got);
  TCursor head(data, std::min<int64_t>(got, 12), 0, "header");
  TGridBlock& b = Image.Block;
  b.Version = head.Need<int32_t>("the version");
  char tag[4];
  if (head.Remaining() < 4) head.Fail("the tag", "the data is cut short");
  head.Stream()->ReadBuffer(tag, 4);
  if (std::memcmp(tag, GridTag, 4) != 0) throw ENotGridFile(u"Not a grid file.");
  if (b.Version < 1 || b.Version > CurrentVersion)
    head.Fail("the version", "version " + std::to_string(b.Version) + " is not one this reader knows");
  in.SetVersion(b.Version);

  if (b.Version < 4) {
    // No grid block: the sizes and one old record per row and column.
    in.Skip(8);
    data = in.Peek(8, got);
    TCursor sizes(data, std::min<int64_t>(got, 8), 8, "header");
    b.Rows = sizes.Need<int32_t>("the row count");
    b.Cols = sizes.Need<int32_t>("the column count");
    CheckSize(sizes, "the sheet size", b.Rows, b.Cols);
    in.Skip(8);
    // The records are held against what the image holds before they are
    // read.
    const int64_t want = std::min<int64_t>((int64_t{b.Rows} + b.Cols) * 16, in.Left());
    data = in.Peek(want, got);
    TCursor c(data, want, 16, "header");
    b.OldRows = b.OldColumns = true;
    ReadOldRows(c, b);
    ReadOldColumns(c, b);
    in.Skip(c.Offset() - 16);
    return;
  }
  const int32_t n = head.NeedLength("the grid block's length", in.Left() - 12);
  in.Skip(12);
  data = in.Peek(n, got);
  TCursor block(data, n, 12, "grid block");
  ReadGridBlock(block, b);
  in.Skip(n);
}

namespace {

// The header of the chunk at At: Avail bytes of it are at hand (up to
// 8), Left are what the image holds from there on. Either a chunk's index
// and size, its size checked against the image, or the end of the chunks
// with the bytes the stream took (Used); raises for damage.
struct TChunkHead {
  bool End = false;
  int32_t Index = 0;
  int32_t Size = 0;
  int64_t Used = 0;
};

TChunkHead ReadChunkHead(const uint8_t* At, int64_t Avail, int64_t Left, int64_t Offset, bool Packed,
                         bool TrailerNeeded) {
  // A sheet is a million chunks: the usual one (a whole header that is no
  // trailer, a length that the image holds) is taken without a cursor; the
  // rest, the end and every kind of damage, go the checked way below.
  if (Avail >= 8 && (Packed || std::memcmp(At, PlainTrailer, 7) != 0)) {
    int32_t index = 0, size = 0;
    std::memcpy(&index, At, 4);
    std::memcpy(&size, At + 4, 4);
    if (size >= 0 && size <= Left - 8) return {false, index, size, 0};
  }
  TCursor c(At, std::min<int64_t>(Avail, 8), Offset, "chunks");
  if (!Packed && Avail >= 7 && std::memcmp(At, PlainTrailer, 7) == 0) return {true, 0, 0, Offset + 7};
  if (Avail < 8) {
    if (Packed && Avail == 0) return {true, 0, 0, Offset};
    if (Avail > 0 && !Packed && std::memcmp(At, PlainTrailer, static_cast<size_t>(Avail)) == 0)
      c.Fail("the trailer", "the trailer is cut short");
    if (Packed) c.Fail("a chunk header", "the data is cut short");
    if (TrailerNeeded) c.Fail("the trailer", "the trailer \"Decrypt\" is missing");
    // An older stream ends with its last chunk.
    return {true, 0, 0, Offset};
  }
  const int32_t index = c.Need<int32_t>("a chunk's index");
  return {false, index, c.NeedLength("a chunk's size", Left - 8), 0};
}

bool TrailerNeeded(const TGridImage& Image) { return !Image.Reader->Packed() && Image.Block.Version >= CurrentVersion; }

}  // namespace

bool NextChunk(TGridImage& Image, TChunk& Chunk) {
  TImageReader& in = *Image.Reader;
  int64_t avail = 0;
  const uint8_t* at = in.Peek(8, avail);
  avail = std::min(avail, in.Left());
  const TChunkHead head = ReadChunkHead(at, avail, in.Left(), in.Offset(), in.Packed(), TrailerNeeded(Image));
  if (head.End) {
    Image.Used = head.Used;
    return false;
  }
  Chunk.Index = head.Index;
  Chunk.Size = head.Size;
  in.Skip(8);
  Chunk.Offset = in.Offset();
  int64_t got = 0;
  Chunk.Data = in.Peek(head.Size, got);
  in.Skip(head.Size);
  return true;
}

void CheckChunksAhead(TGridImage& Image, const std::function<void(const TChunk&)>& Check) {
  TImageReader& in = *Image.Reader;
  int64_t got = 0;
  const uint8_t* data = in.Peek(in.Left(), got);
  const int64_t size = std::min(got, in.Left());
  const bool trailer = TrailerNeeded(Image);
  for (int64_t at = 0;;) {
    const int64_t left = size - at;
    const TChunkHead head =
        ReadChunkHead(data + at, std::min<int64_t>(left, 8), left, in.Offset() + at, in.Packed(), trailer);
    if (head.End) return;
    TChunk chunk;
    chunk.Index = head.Index;
    chunk.Size = head.Size;
    chunk.Offset = in.Offset() + at + 8;
    chunk.Data = data + at + 8;
    Check(chunk);
    at += 8 + head.Size;
  }
}

}  // namespace kelbox::gridstream
