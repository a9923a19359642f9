// Cell blocks: "Cells", the source rectangle (Row1, Col1, Row2, Col2) and
// one entry per cell (an i32 size and one cell record). A block is applied
// entry by entry as it is read: one cut short or damaged raises, and the
// cells before the damage keep what they took; nothing after the last entry
// is read.
//
// The clipboard's blocks are tagged "Cell+" instead: there an entry of
// negative size -N holds only the first N bytes of its record (signature
// and text), and the rest of the record is that of the last whole record
// before it. A block of a million cells that differ only in their texts
// then takes a few megabytes instead of hundreds (a record is some 340
// bytes), which is what a copy costs. Files keep the plain form, which
// older readers know; readers that do not know "Cell+" find no block.
#include "grid/data/CellBlock.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/GridStreamFormat.h"
#include "grid/data/GridStreamIO.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/LargeBuffers.h"

namespace kelbox {

namespace {

constexpr char BlockTag[5] = {'C', 'e', 'l', 'l', 's'};
constexpr char SharedTag[5] = {'C', 'e', 'l', 'l', '+'};
constexpr int64_t HeaderSize = 21;
// A record's signature and the size of its text.
constexpr int32_t RecordHead = 8;

// The size of the head of the record at P (signature and text) when it has
// one within Size bytes, else -1.
int64_t HeadSize(const uint8_t* P, int64_t Size) {
  if (Size < RecordHead) return -1;
  int32_t text;
  std::memcpy(&text, P + 4, 4);
  if (text < 0 || text > Size - RecordHead) return -1;
  return RecordHead + int64_t{text};
}

[[noreturn]] void Damaged(const std::string& What) { throw EReadError("Cell block: " + What); }

// The records are read in the current version whatever a grid stream read
// before left behind.
struct TCurrentVersion {
  Integer Old = GridStreamVersion;
  TCurrentVersion() { GridStreamVersion = gridstream::CurrentVersion; }
  ~TCurrentVersion() { GridStreamVersion = Old; }
};

// Reads a block after its tag (Shared: "Cell+") entry by entry, as the
// cells take it: a block cut short leaves the cells before the cut as they
// were read. Every size is held against the bytes that remain before
// anything is allocated for it.
class TBlockReader {
 public:
  TBlockReader(TStream* Stream, bool Shared) : FStream(Stream), FShared(Shared) {}

  // Reads the rectangle; false when fewer than 16 bytes of it remain.
  bool Rectangle() {
    if (Remaining() < 16) return false;
    int32_t r[4];
    FStream->ReadBuffer(r, 16);
    // An empty rectangle (a last row or column before the first) has no
    // entries.
    Rows = std::max<int64_t>(int64_t{r[2]} - r[0] + 1, 0);
    Cols = std::max<int64_t>(int64_t{r[3]} - r[1] + 1, 0);
    return true;
  }

  // Reads the next entry: true with its record in M when it has one.
  bool Next(TMemoryStream& M) {
    const int64_t i = FIndex++;
    if (Remaining() < 4) Damaged("entry " + std::to_string(i) + " is cut short");
    int32_t size;
    FStream->ReadBuffer(&size, 4);
    const bool head = FShared && size < 0;
    if (!head && size <= 0) return false;
    const int64_t n = head ? -int64_t{size} : size;
    if (n > Remaining())
      Damaged("entry " + std::to_string(i) + " announces " + std::to_string(n) + " bytes, only " +
              std::to_string(Remaining()) + " follow");
    FRecord.resize(static_cast<size_t>(n));
    FStream->ReadBuffer(FRecord.data(), n);
    const int64_t headSize = HeadSize(FRecord.data(), n);
    M.SetSize(0);
    M.WriteBuffer(FRecord.data(), n);
    if (!head) {
      // The rest of this whole record after its head, which the shared
      // entries after it end with.
      FHasRest = headSize >= 0;
      if (FHasRest) FRest.assign(FRecord.begin() + headSize, FRecord.end());
    } else {
      if (headSize != n) Damaged("entry " + std::to_string(i) + " is not the start of a record");
      if (!FHasRest) Damaged("entry " + std::to_string(i) + " shares the rest of no whole record");
      if (!FRest.empty()) M.WriteBuffer(FRest.data(), static_cast<int64_t>(FRest.size()));
    }
    M.SetPosition(0);
    return true;
  }

  // The index of the entry read last.
  int64_t Last() const { return FIndex - 1; }

  int64_t Rows = 0, Cols = 0;

 private:
  int64_t Remaining() const { return FStream->GetSize() - FStream->GetPosition(); }

  TStream* FStream;
  bool FShared;
  int64_t FIndex = 0;
  std::vector<uint8_t> FRecord, FRest;
  bool FHasRest = false;
};

// Applies the record in M to Cell, naming the entry when it is damaged
// (the record is parsed whole before the cell takes any of it).
template <class TApply>
void ApplyRecord(const TBlockReader& Reader, TApply Apply) {
  try {
    Apply();
  } catch (const Exception& e) {
    Damaged("the record of entry " + std::to_string(Reader.Last()) + " is damaged: " + e.what());
  }
}

// Reads the tag; false when the stream holds no block (nothing happens).
// Shared tells a block whose entries may share the rest of a record.
bool ReadTag(TStream* Stream, bool& Shared) {
  if (Stream->GetSize() == 0 || Stream->GetSize() - Stream->GetPosition() < 5) return false;
  char tag[5];
  Stream->ReadBuffer(tag, 5);
  Shared = std::memcmp(tag, SharedTag, 5) == 0;
  return Shared || std::memcmp(tag, BlockTag, 5) == 0;
}

}  // namespace

namespace {

void Append(std::vector<uint8_t>& Out, const uint8_t* P, size_t N) { Out.insert(Out.end(), P, P + N); }
void Append(QByteArray& Out, const uint8_t* P, size_t N) {
  Out.append(reinterpret_cast<const char*>(P), static_cast<qsizetype>(N));
}
void SetSize(std::vector<uint8_t>& Out, size_t N) { Out.resize(N); }
void SetSize(QByteArray& Out, size_t N) { Out.resize(static_cast<qsizetype>(N)); }
uint8_t* Bytes(std::vector<uint8_t>& Out) { return Out.data(); }
uint8_t* Bytes(QByteArray& Out) { return reinterpret_cast<uint8_t*>(Out.data()); }
const uint8_t* End(const std::vector<uint8_t>& Out) { return Out.data() + Out.size(); }
const uint8_t* End(const QByteArray& Out) { return reinterpret_cast<const uint8_t*>(Out.constData()) + Out.size(); }
size_t Capacity(const std::vector<uint8_t>& Out) { return Out.capacity(); }
size_t Capacity(const QByteArray& Out) { return static_cast<size_t>(Out.capacity()); }

// The clipboard's block (a byte array) shares the rest of records; a
// file's (a vector) keeps every record whole.
template <class TBytes>
constexpr bool Shares = std::is_same_v<TBytes, QByteArray>;

// Replaces Out by the header of a block of Cells entries, with room for
// the usual entry up front: a block grown by doubling would be copied and
// its fresh pages touched again at every step (pages reserved but never
// written cost nothing).
template <class TBytes>
TBytes& StartBlock(TBytes& Out, Integer Row, Integer Col, Integer RowLen, Integer ColLen) {
  Out.clear();
  const int64_t cells = int64_t{RowLen} * ColLen;
  // An entry that shares the rest of a record holds its text and 12 bytes.
  const int64_t perCell = Shares<TBytes> ? 32 : 512;
  Out.reserve(static_cast<size_t>(HeaderSize + std::min<int64_t>(cells, int64_t{1} << 22) * perCell));
  AdviseHugePages(Bytes(Out), Capacity(Out));
  uint8_t head[HeaderSize];
  const int32_t rect[4] = {Row, Col, static_cast<int32_t>(int64_t{Row} + RowLen - 1),
                           static_cast<int32_t>(int64_t{Col} + ColLen - 1)};
  std::memcpy(head, Shares<TBytes> ? SharedTag : BlockTag, 5);
  std::memcpy(head + 5, rect, 16);
  Append(Out, head, HeaderSize);
  return Out;
}

// Appends the entry of Cell: its size, then its record written in place.
template <class TBytes>
void AddEntry(TBytes& Out, TCellInfo& Cell, const String* Text) {
  const size_t at = static_cast<size_t>(Out.size());
  SetSize(Out, at + 4);
  if constexpr (std::is_same_v<TBytes, QByteArray>) {
    if (Text) Cell.SaveToBytes(Out, *Text);
    else Cell.SaveToBytes(Out);
  } else {
    Cell.SaveToBytes(Out);
  }
  const int32_t size = static_cast<int32_t>(static_cast<size_t>(Out.size()) - at - 4);
  std::memcpy(Bytes(Out) + at, &size, 4);
}

template <class TBytes>
bool WriteCellBlock(TCustomKelGrid& g, Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen,
                    TBytes& Out) {
  Out.clear();
  if (RowLen < 1 || ColLen < 1) return false;
  const int64_t lastRow = int64_t{SourceRow} + RowLen - 1, lastCol = int64_t{SourceCol} + ColLen - 1;
  if (g.ErrorRowCol(SourceRow, SourceCol) || lastRow >= g.GetRows() || lastCol >= g.GetCols()) return false;
  StartBlock(Out, SourceRow, SourceCol, RowLen, ColLen);
  TPageProvider pages(Bytes(Out), Capacity(Out));
  for (Integer r = SourceRow; r <= lastRow; ++r)
    for (Integer c = SourceCol; c <= lastCol; ++c) {
      // Saving leaves every cell of the block with a cell object.
      AddEntry(Out, *g.Cells(r, c), nullptr);
      pages.Reached(End(Out));
    }
  return true;
}

}  // namespace

bool CellBlockBytes(TCustomKelGrid& g, Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen,
                    std::vector<uint8_t>& Out) {
  return WriteCellBlock(g, SourceRow, SourceCol, RowLen, ColLen, Out);
}

TCellBlockWriter::TCellBlockWriter(QByteArray& Out, Integer Row, Integer Col, Integer RowLen, Integer ColLen)
    : FOut(StartBlock(Out, Row, Col, RowLen, ColLen)), FPages(Bytes(Out), Capacity(Out)) {}

void TCellBlockWriter::Add(TCellInfo& Cell, const String* Text) {
  const qsizetype at = FOut.size();
  AddEntry(FOut, Cell, Text);
  // A record that ends as the last whole one does keeps only its head; the
  // next entry is then written over the rest, which stays in the cache.
  uint8_t* entry = Bytes(FOut) + at;
  const int64_t size = FOut.size() - at - 4, head = HeadSize(entry + 4, size);
  if (head < 0) {
    FRestAt = -1;
  } else if (FRestAt >= 0 && size - head == FRestSize &&
             std::memcmp(Bytes(FOut) + FRestAt, entry + 4 + head, static_cast<size_t>(FRestSize)) == 0) {
    const auto shortSize = static_cast<int32_t>(-head);
    std::memcpy(entry, &shortSize, 4);
    FOut.resize(at + 4 + head);
  } else {
    FRestAt = at + 4 + head;
    FRestSize = size - head;
  }
  FPages.Reached(End(FOut));
}

void TCustomKelGrid::SaveCellsToStream(Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen,
                                       TStream* Stream) {
  std::vector<uint8_t> bytes;
  if (!CellBlockBytes(*this, SourceRow, SourceCol, RowLen, ColLen, bytes)) return;
  Stream->SetSize(0);
  Stream->SetPosition(0);
  if (static_cast<int64_t>(bytes.size()) > HeaderSize)
    Stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  Stream->SetPosition(0);
}

void TCustomKelGrid::SaveSelectionToStream(TStream* Stream) {
  if (FView.MultiSelBegin().Row != -1 && FView.MultiSelBegin().Col != -1 && FView.MultiSelEnd().Row != -1 &&
      FView.MultiSelEnd().Col != -1) {
    SaveCellsToStream(FView.MultiSelBegin().Row, FView.MultiSelBegin().Col,
                      FView.MultiSelEnd().Row - FView.MultiSelBegin().Row + 1,
                      FView.MultiSelEnd().Col - FView.MultiSelBegin().Col + 1, Stream);
    return;
  }
  if (FEditors.EditorMode()) {
    // The editor holds the text being typed: it goes out as plain text.
    if (TCellInfo* cell = GetSelCell()) Clipboard()->SetAsText(cell->GetText());
    return;
  }
  SaveCellsToStream(FView.Row(), FView.Col(), 1, 1, Stream);
}

void TCustomKelGrid::LoadCellsFromStream(TStream* Stream, Integer DestRow, Integer DestCol, Boolean WithSize,
                                         Boolean IgnoreHidden) {
  if (DestRow < 0 || DestRow >= GetRows() || DestCol < 0 || DestCol >= GetCols() || Stream->GetSize() == 0) return;
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  bool shared = false;
  if (!ReadTag(Stream, shared)) return;
  TCurrentVersion version;
  TBlockReader b(Stream, shared);
  {
    TUpdateBatch batch(*this);
    TGridStreamIO::TStreamLoad loading(*this);
    // A rectangle cut short applies nothing.
    if (!b.Rectangle()) return;
    TMemoryStream m;
    int64_t destRow = DestRow;
    bool rowsStopped = false;
    for (int64_t i = 0; i < b.Rows; ++i, ++destRow) {
      if (IgnoreHidden && !rowsStopped && destRow < GetRows()) {
        destRow = GetNextVisibleRow(static_cast<Integer>(destRow));
        const Integer row = static_cast<Integer>(destRow);
        if (!GetRowVisible(row) || GetRowHeight(row) <= 0) rowsStopped = true;
      }
      int64_t destCol = DestCol;
      bool colsStopped = rowsStopped;
      for (int64_t j = 0; j < b.Cols; ++j, ++destCol) {
        if (IgnoreHidden && !colsStopped && destCol < GetCols() && destRow < GetRows()) {
          destCol = GetNextVisibleCol(static_cast<Integer>(destCol));
          const Integer col = static_cast<Integer>(destCol);
          if (!GetColVisible(col) || GetColWidth(col) <= 0) colsStopped = true;
        }
        // Every entry is read, also one that is dropped, so the entries
        // after it stay aligned.
        if (!b.Next(m) || colsStopped || destRow >= GetRows() || destCol >= GetCols()) continue;
        const Integer row = static_cast<Integer>(destRow), col = static_cast<Integer>(destCol);
        if (!FPasteReadOnly && InternalCellReadOnly(row, col)) continue;
        ApplyRecord(b, [&] { Cells(row, col)->LoadFromStream(&m, WithSize); });
      }
    }
  }
  if (FShowPagesLine) GetPages();
}

void TCustomKelGrid::LoadCellsFromStream_OnlyText(TStream* Stream, Integer DestRow, Integer DestCol) {
  if (DestRow < 0 || DestRow >= GetRows() || DestCol < 0 || DestCol >= GetCols() || Stream->GetSize() == 0) return;
  if (FEditors.EditorMode()) HideEditor();
  bool shared = false;
  if (!ReadTag(Stream, shared)) return;
  TCurrentVersion version;
  TBlockReader b(Stream, shared);
  {
    TUpdateBatch batch(*this);
    TGridStreamIO::TStreamLoad loading(*this);
    if (!b.Rectangle()) return;
    TMemoryStream m;
    for (int64_t i = 0; i < b.Rows; ++i)
      for (int64_t j = 0; j < b.Cols; ++j) {
        const bool record = b.Next(m);
        const int64_t row = DestRow + i, col = DestCol + j;
        if (row >= GetRows() || col >= GetCols()) continue;
        const Integer r = static_cast<Integer>(row), c = static_cast<Integer>(col);
        if (!FPasteReadOnly && InternalCellReadOnly(r, c)) continue;
        TCellInfo* cell = Cells(r, c);
        if (record) ApplyRecord(b, [&] { cell->CopyTextFromStream(&m); });
      }
  }
  if (FShowPagesLine) GetPages();
}

void TCustomKelGrid::SaveCellsToFile(Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen,
                                     const WideString& FileName) {
  AtomicSaveToFile(FileName, [&](TStream& file) { SaveCellsToStream(SourceRow, SourceCol, RowLen, ColLen, &file); });
}

void TCustomKelGrid::SaveSelectionToFile(const WideString& FileName) {
  AtomicSaveToFile(FileName, [this](TStream& file) { SaveSelectionToStream(&file); });
}

void TCustomKelGrid::LoadCellsFromFile(const WideString& FileName, Integer DestRow, Integer DestCol, Boolean WithSize) {
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  LoadCellsFromStream(&file, DestRow, DestCol, WithSize, false);
}

void TCustomKelGrid::CopyStructure(Integer SourceRow, Integer SourceCol, Integer RowLen, Integer ColLen,
                                   Integer DestRow, Integer DestCol, Boolean IncludeText) {
  if (RowLen <= 0 || ColLen <= 0) return;
  auto inside = [&](int64_t r, int64_t c) { return r >= 0 && c >= 0 && r < GetRows() && c < GetCols(); };
  if (!inside(SourceRow, SourceCol) || !inside(int64_t{SourceRow} + RowLen - 1, int64_t{SourceCol} + ColLen - 1) ||
      !inside(DestRow, DestCol) || !inside(int64_t{DestRow} + RowLen - 1, int64_t{DestCol} + ColLen - 1))
    return;
  HideCustomCopyPanel();
  if (FEditors.EditorMode()) HideEditor();
  // The whole source is taken first, so an overlapping destination reads
  // the source as it was.
  std::vector<std::vector<uint8_t>> records;
  records.reserve(static_cast<size_t>(RowLen) * static_cast<size_t>(ColLen));
  TMemoryStream m;
  for (Integer r = 0; r < RowLen; ++r)
    for (Integer c = 0; c < ColLen; ++c) {
      TCellInfo* cell = Cells(SourceRow + r, SourceCol + c);
      cell->SaveToStream(&m);
      records.emplace_back(m.Memory(), m.Memory() + m.GetSize());
      // A name moves with the copy rather than being duplicated.
      cell->SetName(u"");
    }
  TCurrentVersion version;
  {
    TUpdateBatch outer(*this, TBatchEnd::Quiet);
    TUpdateBatch batch(*this);
    size_t i = 0;
    for (Integer r = 0; r < RowLen; ++r)
      for (Integer c = 0; c < ColLen; ++c, ++i) {
        TCellInfo* cell = Cells(DestRow + r, DestCol + c);
        m.SetSize(0);
        m.WriteBuffer(records[i].data(), static_cast<int64_t>(records[i].size()));
        m.SetPosition(0);
        cell->LoadFromStream(&m, true);
        if (!IncludeText) cell->SetText(u"");
      }
  }
  if (FCounters.UpdateCount() == 0 && GetVisible()) {
    const TRect a = GetCellRect(DestRow, DestCol), z = GetCellRect(DestRow + RowLen - 1, DestCol + ColLen - 1);
    InternalUpdate(Rect(a.Left - 3, a.Top - 3, z.Right + 3, z.Bottom + 3), false);
  }
}

}  // namespace kelbox
