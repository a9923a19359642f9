// The grid stream's framing: the container around the plain image, the
// header, the grid block's fields and the limits every reader checks before
// it allocates. Shared by the writer (GridStreamWrite.cpp), the reader
// (GridStreamRead.cpp) and the container (GridStreamContainer.cpp,
// GridStreamPack.cpp).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "grid/cellmodel/RecordIO.h"
#include "grid/core/RowInfo.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Types.h"

namespace kelbox {

KELBOX_EXCEPTION(EGridStreamError, EReadError);
// Bytes that do not begin as a grid file does: some other sort of file.
KELBOX_EXCEPTION(ENotGridFile, EGridStreamError);
class TDecompressionStream;

namespace gridstream {

constexpr int32_t CurrentVersion = 15;
constexpr char GridTag[4] = {'K', 'G', 'R', 'D'};
constexpr char RowTag[4] = {'R', 'o', 'w', 'D'};
constexpr char PrintTag[4] = {'P', 'r', 'n', 'D'};
constexpr char OleTag[4] = {'O', 'l', 'e', 'D'};
constexpr char ChartTag[4] = {'C', 'h', 't', 'D'};
constexpr char CellTag[4] = {'C', 'e', 'l', 'l'};
constexpr char TextCellTag[4] = {'C', 'e', 'l', '_'};
constexpr char PlainTrailer[7] = {'D', 'e', 'c', 'r', 'y', 'p', 't'};
constexpr char PackedTrailer[7] = {'E', 'n', 'c', 'r', 'y', 'p', 't'};

// Limits of what a stream may claim. Rows cost a 64-byte record each and
// every position a slot of the cell list, whether or not the stream stores
// anything for them, so a few bytes could otherwise ask for gigabytes.
constexpr int64_t MaxRows = 1 << 22;       // 4,194,304 rows
constexpr int64_t MaxCols = 100;           // the grid's own limit
constexpr int64_t MaxPositions = 1 << 25;  // 33,554,432 cells
// The compressed container stores the plain image's length as an i32, so an
// image may hold up to 2 GiB less one byte; a plain stream is held to the
// same limit so that either form of a sheet reads back.
constexpr int64_t MaxPlainImage = INT32_MAX;
// Deflate cannot shrink data by more than about 1032:1; an announced size
// beyond that ratio is a lie.
constexpr int64_t MaxInflateRatio = 1032;

// Row payload sizes by version.
constexpr int32_t OldRowInfoSize = 16;
constexpr int32_t RowInfo11Size = 36;
constexpr int32_t RowInfo12Size = 56;
constexpr int32_t RowInfoSize = 64;

inline int32_t RowPayloadSize(int32_t Version) {
  if (Version <= 5) return OldRowInfoSize;
  if (Version <= 11) return RowInfo11Size;
  if (Version <= 14) return RowInfo12Size;
  return RowInfoSize;
}

// A font as the grid block stores it.
struct TFontFields {
  std::optional<String> Name;
  std::optional<int32_t> Size;
  std::optional<uint8_t> Charset;
  std::optional<int32_t> Color;
  // Bold, italic, underline (2: double), strike-out as stored; any other
  // non-zero byte sets its style.
  std::optional<uint8_t> Style[4];
};

// One stored row: its index and the payload widened to the current record
// (fields an older payload lacks are 0).
struct TStoredRow {
  int32_t Index = 0;
  TRowInfo Info;
};

// The grid block parsed in full, before the grid is touched. A field the
// stream does not hold (a shorter, older block) is empty and keeps the
// grid's value.
struct TGridBlock {
  int32_t Version = CurrentVersion;
  int32_t Rows = 0, Cols = 0;
  bool OldRows = false;  // version 4 and older: a record per row, in order
  std::vector<TStoredRow> RowRecords;
  bool OldColumns = false;                                    // below 5: 16-byte column information
  std::vector<std::unique_ptr<TMemoryStream>> ColumnRecords;  // each a whole column record
  struct TOldCol {
    int32_t Width = 0, CloneWidth = 0;
    bool Visible = true;
  };
  std::vector<TOldCol> OldColumnInfo;

  std::optional<uint8_t> GridType;
  std::optional<int32_t> Color;
  std::optional<bool> Ctl3D;
  std::optional<int32_t> FixRowCount, FixColCount;
  std::optional<int32_t> Margin[4];  // left, top, right, bottom
  std::optional<int32_t> BackColor, LineColor;
  std::optional<uint8_t> BorderStyle;
  std::optional<int32_t> Space[4];  // left, top, right, bottom
  std::optional<int32_t> ShadowColor;
  std::optional<int32_t> MovingOnRow, MovingOnCol;
  std::optional<uint32_t> Options;  // after the upgrade rules of the version
  std::optional<String> ColumnTitles;
  std::optional<uint8_t> ColumnTitleAlign;
  TFontFields ColumnTitleFont;
  std::optional<int32_t> SortBeginRow, SortEndRow;
  std::optional<bool> ShowHint;
  TFontFields Font;
  std::optional<int32_t> FooterRows, TitleRows;
  std::optional<int32_t> SortCol;
  std::optional<bool> SortASC;
  std::optional<int32_t> DefaultRowHeight, DefaultColWidth;
  std::optional<double> RTFLineSpace;
  std::optional<bool> ShowGroupFooter, ShowPagesLine, AutoShowBlobField;
  std::optional<std::unique_ptr<TMemoryStream>> BackGround;  // nullptr: no picture
  std::optional<bool> ColumnUserDefined, IncludeHiddenData, Grouped;
  std::optional<int32_t> GroupHeaderRow, GroupFooterRow;
  std::optional<String> CurrencySymbol;
  std::optional<int32_t> CurrencyCellWidth, CurrencyDigits;
  std::optional<int32_t> DecimalSeparatorColor, ThousandSeparatorColor, TitleColor;
  std::optional<int32_t> TitleHeight, TitleWidth;
  std::optional<int32_t> CurrencySeparatorColor;
  std::optional<bool> TileBackGround;
  std::optional<int32_t> FocusColor;
  std::optional<bool> LockBackGround, HorzTracking, VertTracking;
  std::optional<uint8_t> MoveDirEnter;
  std::optional<int32_t> TitleLineColor;
  std::optional<uint8_t> UnitType;
  std::optional<double> PhyMargin[4];  // left, right, top, bottom (the stored order)
};

// One chunk after the grid block: its index and its bytes.
struct TChunk {
  int32_t Index = 0;
  const uint8_t* Data = nullptr;
  int32_t Size = 0;
  int64_t Offset = 0;  // of the bytes in the plain image
  bool HasTag(const char (&Tag)[4]) const {
    return Size >= 4 && Data[0] == Tag[0] && Data[1] == Tag[1] && Data[2] == Tag[2] && Data[3] == Tag[3];
  }
};

class TImageReader;

// The grid stream being read: its plain image, handed out in order a window
// at a time, and what has been parsed of it.
struct TGridImage {
  std::unique_ptr<TImageReader> Reader;
  TGridBlock Block;
  int64_t Used = 0;  // bytes of the plain image that belong to the grid stream, trailer included
  TGridImage();
  ~TGridImage();
};

class TInflater;

// The plain image of a grid stream read in order. A compressed image is
// inflated as it is read, so that neither the whole compressed nor the
// whole plain image is ever held beside the sheet being built; only a
// window of it (and a chunk larger than the window) is. A large compressed
// image is inflated on a thread of its own a few blocks ahead of the
// reader, which takes each block over as its window. A plain stream is
// read straight from its stream.
class TImageReader {
 public:
  // Reads the container's front at Stream's position; raises before
  // anything is allocated beyond what the stream can hold.
  explicit TImageReader(TStream* Stream);
  ~TImageReader();
  TImageReader(const TImageReader&) = delete;
  TImageReader& operator=(const TImageReader&) = delete;

  bool Packed() const { return FPacked; }
  // The plain image's length: for a plain stream, the bytes to its end.
  int64_t Size() const { return FSize; }
  // Offset in the plain image of the next byte handed out.
  int64_t Offset() const { return FOffset; }
  int64_t Left() const { return FSize - FOffset; }
  // The next bytes, at least N of them when the image holds that many
  // (else all that is left); Got tells how many. Valid until the next Peek.
  // Inline: a sheet is read in a million small pieces, nearly all of them
  // in the window already.
  const uint8_t* Peek(int64_t N, int64_t& Got) {
    if (static_cast<int64_t>(FEnd - FAt) < N) Fill(N);
    Got = static_cast<int64_t>(FEnd - FAt);
    return FWindow.data() + FAt;
  }
  // Passes over N bytes that a Peek has handed out.
  void Skip(int64_t N) {
    FAt += static_cast<size_t>(N);
    FOffset += N;
  }
  // Ends the reading once the grid stream's bytes (Used of them) have been
  // taken: a compressed image must have been read whole, its checksum and
  // trailer are checked, and the stream is left after the trailer; a plain
  // stream is left after the Used bytes.
  void Finish(int64_t Used);
  // After a failure: whether the zlib image is damaged, reading it to its
  // end; raises the zlib error if so (a broken body is reported as that,
  // whatever its garbage made the parser find first).
  void CheckBody();
  // The image's version, which decides whether a trailer is required.
  void SetVersion(int32_t Version) { FVersion = Version; }

 private:
  void Fill(int64_t Wanted);
  TStream* FStream;
  int64_t FStart;
  bool FPacked = false;
  int64_t FSize = 0;
  int64_t FOffset = 0;   // of FWindow[FAt]
  int64_t FFetched = 0;  // bytes of the image moved into the window so far
  std::vector<uint8_t> FWindow;
  size_t FAt = 0, FEnd = 0;  // the unread bytes of the window
  void FillAhead(int64_t Need);
  std::unique_ptr<TDecompressionStream> FInflate;
  std::unique_ptr<TInflater> FAhead;  // the inflating thread, for a large image
  uint32_t FAdler = 1;                // of what was inflated here, without FAhead
  int32_t FVersion = 0;
};

// Whether a load uses helper threads: 0, the default, inflates a large
// compressed image on a thread of its own and has helpers make a large
// sheet's memory ready, where the process may run on more than one
// processor; 1 does all of it on the reading thread.
// Process-wide; the sheet read is the same either way.
void SetLoadThreads(int Count);
// The threads that read a large compressed image under the setting (the
// reading and inflating ones, or the reading one alone), the memory helpers
// not counted.
int LoadThreads();

// Parses the header and the grid block; raises EGridStreamError naming
// what is wrong and at which offset.
void ParseGridHead(TGridImage& Image);
// The next chunk; false at the end of the image (Image.Used is then set).
// Raises EGridStreamError on damage.
bool NextChunk(TGridImage& Image, TChunk& Chunk);
// Hands every chunk still to come to Check, in order, without taking them:
// the chunks are read as NextChunk reads them, raising where it would for
// damage, and NextChunk then finds them again. The rest of the image is
// brought into memory whole for it.
void CheckChunksAhead(TGridImage& Image, const std::function<void(const TChunk&)>& Check);
class TImagePacker;
class TPackPool;

// Plain bytes of a block where they lie: Holder keeps them there.
struct TPlainPiece {
  std::shared_ptr<const void> Holder;
  const uint8_t* Data = nullptr;
  size_t Count = 0;
};
struct TCopyRoom;

// Work a save hands to its threads: a block to deflate, a run of cells to
// write. Run is called once, on a save thread or on the saving thread; what
// it raises is raised again on the saving thread when it waits for it.
class TSaveTask {
 public:
  virtual ~TSaveTask() = default;
  virtual void Run() = 0;

 private:
  friend class TPackPool;
  bool FDone = false;  // guarded by the pool's lock while the task is in it
  bool FAwaited = false;  // a thread waits for it: its end wakes that thread
  std::exception_ptr FError;
};

// A compressed image is deflated in blocks of this many plain bytes, each
// primed with the 32 KiB before it and ended on a byte boundary, so that
// blocks deflate on separate threads and still join into one ordinary zlib
// stream. The size is fixed: the bytes saved never depend on the threads.
constexpr size_t PackBlockSize = 1 << 20;

// Raises EWriteError naming the limit when an image of Size bytes is more
// than a grid stream can store (MaxPlainImage, or a smaller Limit).
void CheckImageSize(int64_t Size, int64_t Limit = MaxPlainImage);
// Raises EWriteError naming the limit when a sheet of Rows rows and Cols
// columns is larger than a grid stream's reader takes (MaxRows,
// MaxPositions): a file it would refuse is never written.
void CheckSheetSize(int64_t Rows, int64_t Cols);

// The threads that write a sheet's cells and deflate its image (runs of
// cells and blocks beyond the first go to them while the saving thread puts
// the image together in order). 0, the default, takes one per processor
// the saving thread may run on, up to eight; 1 does everything on the saving thread. Process-wide; the bytes
// saved are the same whatever it is.
void SetSaveThreads(int Count);
// The threads a save of a multi-block image uses under the setting.
int SaveThreads();

// The plain image of a grid stream as it is written, in order. Plain, it is
// kept whole in memory; compressed, it is deflated as it comes, a block at
// a time, so only a few blocks of it are ever held. The compressed bytes go
// straight into the target when it is a memory or regular file stream
// standing at its end (the length in front is patched at the end), else
// they are held until Commit. A save that raises before Commit leaves the
// target as it was: what went in is cut off again. Write-only; it seeks
// nowhere but to where it stands.
class TImageWriter final : public TStream {
 public:
  // Target: where Commit will write (nullptr: not known yet, the
  // compressed bytes are held). Limit: the most plain bytes accepted.
  explicit TImageWriter(bool Compress, TStream* Target = nullptr, int64_t Limit = MaxPlainImage);
  // Stops and waits for the deflating threads, also when the save failed,
  // and takes back from the target what an unfinished save put there.
  ~TImageWriter() override;
  TImageWriter(const TImageWriter&) = delete;
  TImageWriter& operator=(const TImageWriter&) = delete;

  int32_t Read(void* Buffer, int32_t Count) override;
  // Raises EWriteError when the image grows beyond the limit (before the
  // bytes that would pass it are taken), and what the deflating raised.
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Like Write for Count bytes of *Bytes from Offset on, but the compressed
  // road deflates them where they are instead of copying them: the writer
  // keeps a share of Bytes until they are deflated, so the caller must not
  // change them while its share is not the only one (use_count() > 1).
  void WriteShared(const std::shared_ptr<const std::vector<uint8_t>>& Bytes, size_t Offset, size_t Count);
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  using TStream::Seek;

  // Writes the container at Stream's position (Stream is the target given,
  // if one was): the image and "Decrypt", or the image's length, its zlib
  // image and "Encrypt".
  void Commit(TStream* Stream);

  // Whether the save has threads besides the saving one (SaveThreads() > 1).
  bool Threaded() const { return FThreads > 1; }
  // Hands Task to the save's threads; it must not go away before Wait (or
  // Withdraw) has returned for it. Without threads it runs here and now,
  // raising what it raises.
  void Submit(TSaveTask& Task);
  // Waits until Task has run (running it here when no thread has taken it
  // yet) and raises what it raised.
  void Wait(TSaveTask& Task);
  // For a save given up: waits for Task if a thread runs it, drops it if
  // none has taken it yet; raises nothing.
  void Withdraw(TSaveTask& Task) noexcept;

 private:
  void Emit(const uint8_t* Data, size_t Count);
  void Pack();
  void NewCopyRoom();
  TPackPool& Pool();
  const int FThreads;
  bool FCompress;
  TStream* FTarget;  // written as the image is deflated; nullptr: FHeld
  int64_t FLimit;
  int64_t FStart = 0;  // the target's position at the start
  bool FTouched = false, FCommitted = false;
  int64_t FSize = 0;
  TMemoryStream FPlain;                   // the plain road's image
  TMemoryStream FHeld;                    // the compressed image while no target takes it
  // The compressed road's block being filled: FFill bytes in the pieces
  // of FBlock, which point into shared bytes or into FCopies.
  std::vector<TPlainPiece> FBlock;
  size_t FFill = 0;
  // Room the bytes given to Write are copied into; one is in use until
  // every block with a piece of it is deflated and handed on. FCopy: the
  // one filled now.
  std::vector<std::shared_ptr<TCopyRoom>> FCopies;
  std::shared_ptr<TCopyRoom> FCopy;
  std::unique_ptr<TImagePacker> FPacker;  // the compressed road's deflating
  std::unique_ptr<TPackPool> FPool;       // last: its threads end before the rest goes
};

}  // namespace gridstream
}  // namespace kelbox
