// Cell blocks: "Cells", the source rectangle (Row1, Col1, Row2, Col2) and
// one entry per cell (an i32 size and one cell record). A block is applied
// entry by entry as it is read: one cut short or damaged raises, and the
// cells before the damage keep what they took; nothing after the last entry
// is read. Files and the clipboard hold the same form.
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
constexpr int64_t HeaderSize = 21;
[[noreturn]] void Damaged(const std::string& What) { throw EReadError("Cell block: " + What); }

// The records are read in the current version whatever a grid stream read
// before left behind.
struct TCurrentVersion {
  Integer Old = GridStreamVersion;
  TCurrentVersion() { GridStreamVersion = gridstream::CurrentVersion; }
  ~TCurrentVersion() { GridStreamVersion = Old; }
};

// Reads a block after its tag entry by entry, as the cells take it: a
// block cut short leaves the cells before the cut as they were read. Every
// size is held against the bytes that remain before anything is allocated
// for it.
class TBlockReader {
 public:
  explicit TBlockReader(TStream* Stream) : FStream(Stream) {}

  // Reads the rectangle; false when fewer than 16 bytes of it remain or it
  // holds no cell (its rows then have no entry to read, however many it
  // names).
  bool Rectangle() {
    if (Remaining() < 16) return false;
    int32_t r[4];
    FStream->ReadBuffer(r, 16);
    // An empty rectangle (a last row or column before the first) has no
    // entries.
    Rows = std::max<int64_t>(int64_t{r[2]} - r[0] + 1, 0);
    Cols = std::max<int64_t>(int64_t{r[3]} - r[1] + 1, 0);
    return Rows > 0 && Cols > 0;
  }

  // Reads the next entry: true with its record in M when it has one.
  bool Next(TMemoryStream& M) {
    const int64_t i = FIndex++;
    if (Remaining() < 4) Damaged("entry " + std::to_string(i) + " is cut short");
    int32_t size;
    FStream->ReadBuffer(&size, 4);
    if (size <= 0) return false;
    if (size > Remaining())
      Damaged("entry " + std::to_string(i) + " announces " + std::to_string(size) + " bytes, only " +
              std::to_string(Remaining()) + " follow");
    M.SetSize(size);
    FStream->ReadBuffer(M.Memory(), size);
    M.SetPosition(0);
    return true;
  }

  // The index of the entry read last.
  int64_t Last() const { return FIndex - 1; }

  int64_t Rows = 0, Cols = 0;

 private:
  int64_t Remaining() const { return FStream->GetSize() - FStream->GetPosition(); }

  TStream* FStream;
  int64_t FIndex = 0;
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
bool ReadTag(TStream* Stream) {
  if (Stream->GetSize() == 0 || Stream->GetSize() - Stream->GetPosition() < 5) return false;
  char tag[5];
  Stream->ReadBuffer(tag, 5);
  return std::memcmp(tag, BlockTag, 5) == 0;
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

// Replaces Out by the header of a block of Cells entries, with room for
// the usual entry up front: a block grown by doubling would be copied and
// its fresh pages touched again at every step (pages reserved but never
// written cost nothing).
template <class TBytes>
TBytes& StartBlock(TBytes& Out, Integer Row, Integer Col, Integer RowLen, Integer ColLen) {
  Out.clear();
  const int64_t cells = int64_t{RowLen} * ColLen;
  Out.reserve(static_cast<size_t>(HeaderSize + std::min<int64_t>(cells, int64_t{1} << 22) * 512));
  AdviseHugePages(Bytes(Out), Capacity(Out));
  uint8_t head[HeaderSize];
  const int32_t rect[4] = {Row, Col, static_cast<int32_t>(int64_t{Row} + RowLen - 1),
                           static_cast<int32_t>(int64_t{Col} + ColLen - 1)};
  std::memcpy(head, BlockTag, 5);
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
  AddEntry(FOut, Cell, Text);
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
  if (!ReadTag(Stream)) return;
  TCurrentVersion version;
  TBlockReader b(Stream);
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
  if (!ReadTag(Stream)) return;
  TCurrentVersion version;
  TBlockReader b(Stream);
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
