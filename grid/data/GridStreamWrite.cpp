// Writing the grid stream: the plain image (the grid block, the kept print
// chunk, the changed cells, the kept OLE and chart chunks) goes in order to
// an image writer, which keeps it or deflates it as it comes, and is then
// written at the target's position, plain or compressed.
#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <typeinfo>

#include "grid/cellmodel/CellAttributes.h"
#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/CellKinds.h"
#include "grid/core/RowKinds.h"
#include "grid/data/GridStreamIO.h"
#include "grid/data/GridStreamChart.h"
#include "grid/data/GridStreamOle.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/graphics/Picture.h"

namespace kelbox {

using namespace gridstream;

namespace {

void I32(TStream* s, int32_t v) { s->WriteValue<int32_t>(v); }
void U8(TStream* s, uint8_t v) { s->WriteValue<uint8_t>(v); }
void F64(TStream* s, double v) { s->WriteValue<double>(v); }

// A column takes any width its setter is given, but the column record's
// reader refuses a width beyond what a grid file holds: such a sheet is
// refused before a byte is written, naming the column, rather than saved
// into a file that cannot be opened again.
void CheckColumnWidths(TCustomKelGrid& g) {
  for (Integer i = 0; i < g.GetCols(); ++i) {
    const TKelColumn* col = g.Columns(i);
    for (const Integer width : {col->GetWidth(), col->GetCloneWidth()})
      if (!StoredPixelSizeOk(width))
        throw EWriteError("Grid stream: column " + std::to_string(i) + " has a width of " + std::to_string(width) +
                          " pixels, beyond the 0 to " + std::to_string(MaxStoredPixelSize) +
                          " pixels a grid file holds; make it narrower");
  }
}

void WriteFont(TStream* s, TFont* f) {
  SaveTextToStream(s, f->GetName());
  I32(s, f->GetSize());
  U8(s, f->GetCharset());
  I32(s, static_cast<int32_t>(f->GetColor()));
  const TFontStyles st = f->GetStyle();
  U8(s, st.Contains(fsBold) ? 1 : 0);
  U8(s, st.Contains(fsItalic) ? 1 : 0);
  U8(s, UnderlineByte(st));  // 2: two lines, still "underlined" to older readers
  U8(s, st.Contains(fsStrikeOut) ? 1 : 0);
}

void WriteReserved(TStream* s) {
  I32(s, 0);
  I32(s, 0);
  U8(s, 0);
}

void WriteChunk(TStream* s, int32_t Index, const uint8_t* Data, int64_t Size) {
  I32(s, Index);
  I32(s, static_cast<int32_t>(Size));
  s->WriteBuffer(Data, Size);
}

// Positions a save thread writes at a time: enough that handing a run over
// costs nothing beside writing it, few enough that the runs in flight stay
// a few megabytes whatever the sheet.
constexpr int64_t CellRunPositions = 2048;

// A run of positions whose changed cells a save thread writes as chunks.
// The image deflates the bytes where they are, holding a share of them
// until it has: a run is written again only once its share is the only one.
struct TCellRun final : TSaveTask {
  TCustomKelGrid* Grid = nullptr;
  int64_t From = 0, To = 0, Shift = 0;
  std::shared_ptr<std::vector<uint8_t>> Bytes = std::make_shared<std::vector<uint8_t>>();
  std::vector<std::pair<size_t, int64_t>> Deferred;
  void Run() override {
    // A run's bytes are some hundred per cell; set aside at once, they are
    // neither copied as they grow nor touched twice.
    if (Bytes->capacity() == 0) Bytes->reserve(static_cast<size_t>(To - From) * 512);
    Bytes->clear();
    Deferred.clear();
    TGridStreamIO::WriteCellRun(*Grid, From, To, Shift, *Bytes, Deferred);
  }
};

}  // namespace

bool TGridStreamIO::CellsWritableOffThread(const TCustomKelGrid& g) {
  // A subclass may bind cells through its own answers, which may read
  // anything; only the grid's own classes are known to read nothing more.
  if (typeid(g) != typeid(TKelGrid) && typeid(g) != typeid(TCustomKelGrid)) return false;
  return !g.OnGetText && !g.FEditors.EditorMode() && !g.FOnSaveProgress && !g.MasterDataSetActive() &&
         !g.DataLinkActive();
}

bool TGridStreamIO::CellWrittenOnSavingThread(const TCellInfo& Cell) {
  return Cell.GraphicIfAny() != nullptr || Cell.GetRichStream() != nullptr || CellKind(Cell.GetCellType()).RichText;
}

void TGridStreamIO::WriteCellRun(TCustomKelGrid& g, int64_t From, int64_t To, int64_t Shift, std::vector<uint8_t>& Out,
                                 std::vector<std::pair<size_t, int64_t>>& Deferred) {
  const int64_t C = g.GetCols();
  // Without a cell a position is written only for a bound cell or a text
  // handler, which CellsWritableOffThread rules out: runs of them are passed
  // over in one scan.
  TObjList& list = *g.FSheet.CellList();
  if (To > list.GetCount()) list.Get(static_cast<Integer>(To - 1));  // raises as a read past the list does
  void* const* slots = list.GetList();
  for (int64_t i = From; i < To; ++i) {
    while (i < To && slots[i] == nullptr) ++i;
    if (i == To) break;
    auto* cell = static_cast<TCellInfo*>(slots[i]);
    if (CellWrittenOnSavingThread(*cell)) {
      Deferred.emplace_back(Out.size(), i);
      continue;
    }
    if (!g.CellChanged(cell, static_cast<Integer>(i / C), static_cast<Integer>(i % C))) continue;
    // The chunk's index and size, the size set once the record is written.
    const size_t at = Out.size();
    Out.resize(at + 8);
    const int32_t index = static_cast<int32_t>(i - Shift);
    std::memcpy(Out.data() + at, &index, 4);
    cell->SaveGridFileRecord(Out);
    const int32_t size = static_cast<int32_t>(Out.size() - at - 8);
    std::memcpy(Out.data() + at + 4, &size, 4);
  }
}

void TGridStreamIO::WriteBlock(TCustomKelGrid& g, TStream* s, bool SaveData) {
  const Integer R = g.GetRows(), T = g.FTitleRows, F = g.FFooterRows;
  I32(s, SaveData ? R : T + F);
  I32(s, g.GetCols());
  const std::span<const TRowInfo> rows = g.FSheet.RowRecords();
  auto writeRow = [&](Integer i, Integer stored) {
    const TRowInfo& r = rows[static_cast<size_t>(i)];
    if (g.FUnitType == utPixel && r.Height == g.FDefaultRowHeight && RowKindTraits(r).Data) return;
    TRowInfo copy = r;
    copy.DBRecNo = 0;
    I32(s, stored);
    s->WriteBuffer(RowTag, 4);
    s->WriteBuffer(&copy, sizeof copy);
  };
  for (Integer i = 0; i < T; ++i) writeRow(i, i);
  if (SaveData)
    for (Integer i = T; i < R - F; ++i) writeRow(i, i);
  for (Integer i = R - F; i < R; ++i) writeRow(i, SaveData ? i : i - R + F + T);
  for (Integer i = 0; i < g.GetCols(); ++i) g.Columns(i)->SaveToStream(s);

  U8(s, g.FGridType);
  I32(s, static_cast<int32_t>(g.GetColor()));
  U8(s, g.FCtl3D);
  I32(s, g.FView.FixRowCount());
  I32(s, g.FView.FixColCount());
  for (Integer m : {g.FMargins.Left(), g.FMargins.Top(), g.FMargins.Right(), g.FMargins.Bottom()}) I32(s, m);
  I32(s, static_cast<int32_t>(g.FColours.Back));
  I32(s, static_cast<int32_t>(g.FColours.Line));
  U8(s, g.FBorderStyle);
  for (Integer m : {g.FMargins.LeftSpace(), g.FMargins.TopSpace(), g.FMargins.RightSpace(), g.FMargins.BottomSpace()})
    I32(s, m);
  I32(s, static_cast<int32_t>(g.FColours.Shadow));
  I32(s, g.FMovingOnRow);
  I32(s, g.FMovingOnCol);
  I32(s, 4);
  s->WriteValue<uint32_t>(g.FOptions.Bits());
  SaveTextToStream(s, g.GetColumnTitles()->GetText());
  U8(s, g.FColumnTitleAlign);
  WriteFont(s, g.FColumnTitleFont.get());
  I32(s, g.FRanges.SortBeginRow());
  I32(s, g.FRanges.SortEndRow());
  U8(s, g.GetShowHint());
  WriteFont(s, g.GetFont());
  I32(s, g.FFooterRows);
  I32(s, g.FTitleRows);
  I32(s, g.FRanges.SortCol());
  U8(s, g.FRanges.SortASC());
  WriteReserved(s);
  I32(s, g.FDefaultRowHeight);
  I32(s, g.FDefaultColWidth);
  F64(s, g.FRTFLineSpace);
  U8(s, g.FShowGroupFooter);
  U8(s, g.FShowPagesLine);
  U8(s, g.FAutoShowBlobField);
  WritePictureBlock(s, g.FBackGround.get());
  WriteReserved(s);
  U8(s, g.FColumnUserDefined);
  U8(s, g.FIncludeHiddenData);
  U8(s, g.FRanges.Grouped());
  I32(s, g.FGroupHeaderRow);
  I32(s, g.FGroupFooterRow);
  SaveTextToStream(s, g.FCurrency.Symbol);
  I32(s, g.FCurrency.CellWidth);
  I32(s, g.FCurrency.Digits);
  I32(s, static_cast<int32_t>(g.FCurrency.DecimalSeparatorColor));
  I32(s, static_cast<int32_t>(g.FCurrency.ThousandSeparatorColor));
  I32(s, static_cast<int32_t>(g.FColours.Title));
  I32(s, g.FTitleHeight);
  I32(s, g.FTitleWidth);
  I32(s, static_cast<int32_t>(g.FCurrency.SeparatorColor));
  U8(s, g.FTileBackGround);
  I32(s, static_cast<int32_t>(g.FColours.Focus));
  U8(s, g.FLockBackGround);
  U8(s, g.FView.HorzTracking());
  U8(s, g.FView.VertTracking());
  U8(s, g.FMoveDirEnter);
  I32(s, static_cast<int32_t>(g.FColours.TitleLine));
  U8(s, g.FUnitType);
  for (double m : {g.FMargins.PhyLeft(), g.FMargins.PhyRight(), g.FMargins.PhyTop(), g.FMargins.PhyBottom()}) F64(s, m);
}

Boolean TCustomKelGrid::CellChanged(TCellInfo* Cell, Integer ARow, Integer ACol) {
  if (Cell == nullptr) return MasterDBField(ARow, ACol) != nullptr || IsBodyDBCell(ARow, ACol) || bool(OnGetText);
  if (Cell->FontIfAny()) return true;
  // A text makes a cell worth its chunk whatever its format: a cell of a
  // column whose defaults match a blank cell's would otherwise lose it.
  std::u16string_view text;
  if (Cell->StoredTextIfPlain(text) ? !text.empty() : !Cell->GetText().empty()) return true;
  if (TKelStrings* items = Cell->ItemsIfAny(); items && items->GetCount() > 0) return true;
  if (TPicture* pic = Cell->GraphicIfAny())
    if (TGraphic* gr = pic->GetGraphic(); gr && (gr->GetWidth() != 0 || gr->GetHeight() != 0)) return true;
  if (TCellAttributes::DiffersFromBlank(*Cell, GetColor())) return true;
  // The copy's blank-cell test leaves these two out; a file must not.
  return Cell->GetFontAngle() != 0 || Cell->GetTrimZero();
}

void TCustomKelGrid::SaveCellToStream(Integer ARow, Integer ACol, TStream* Stream, Boolean ShownText) {
  if (TCellInfo* c = ErrorRowCol(ARow, ACol) ? nullptr : FSheet.CellList()->Get(ARow * GetCols() + ACol)) {
    c->SaveToStream(Stream, ShownText);
    return;
  }
  // A position without a cell object is written as a blank cell of its
  // place would write itself, its text coming from the grid's text road:
  // the bound text as the program's text handler shows it (a position
  // with a handler is written for that text).
  TCellInfo blank(this, ARow, ACol);
  WideString text = GetCellText(ARow, ACol);
  if (ShownText && OnGetText) OnGetText(this, ARow, ACol, text);
  blank.FText = text;
  // The text has been through the handler once already.
  blank.SaveToStream(Stream, false);
}

void TCustomKelGrid::SaveToStream(TStream* Stream, Boolean Compress, Boolean SaveData) {
  // The values stored are current, and the cell writers (on other threads
  // too) find nothing left to recompute.
  FFormulas.BringUpToDate();
  // Title and footer rows are brought into the sheet; the corrections stay.
  FTitleRows = std::clamp(FTitleRows, 0, GetRows());
  FFooterRows = std::clamp(FFooterRows, 0, GetRows());
  if (FTitleRows + FFooterRows > GetRows()) FFooterRows = GetRows() - FTitleRows;
  // The grid takes more rows than a grid file's reader does: such a sheet
  // is refused here, before a byte is written, rather than saved into a
  // file that cannot be opened again.
  CheckSheetSize(SaveData ? GetRows() : FTitleRows + FFooterRows, GetCols());
  CheckColumnWidths(*this);

  TImageWriter image(Compress, Stream);
  image.WriteValue<int32_t>(CurrentVersion);
  image.WriteBuffer(GridTag, 4);
  TMemoryStream b;
  TGridStreamIO::WriteBlock(*this, &b, SaveData);
  image.WriteValue<int32_t>(static_cast<int32_t>(b.GetSize()));
  image.WriteBuffer(b.Memory(), b.GetSize());
  if (FPrintControl) {
    TMemoryStream settings;
    FPrintControl->SaveToStream(&settings);
    WriteChunk(&image, 0, settings.Memory(), settings.GetSize());
  } else {
    for (const TKeptChunk& k : FKeptPrint) WriteChunk(&image, k.Index, k.Bytes.data(), k.Bytes.size());
  }

  // Cells in three runs: title rows, the body (with SaveData), footer rows.
  const int64_t K = int64_t{GetRows()} * GetCols(), C = GetCols();
  const int64_t T = FTitleRows * C, F = FFooterRows * C;
  const int64_t step = std::max<int64_t>(K / 100, 1);
  // The last position is reported once at the end, whichever runs are
  // skipped, so a progress bar always fills.
  int64_t reported = -1;
  auto progress = [&](int64_t i) {
    if (!FOnSaveProgress || i <= reported) return;
    reported = i;
    FOnSaveProgress(this, static_cast<Integer>(K - 1), static_cast<Integer>(i));
  };
  // A cell's record, written into one buffer kept for the whole save.
  std::vector<uint8_t> record;
  // Without a text handler, a bound dataset or a progress handler a
  // position without a cell writes nothing: a run of them is passed over in
  // one scan of the cell list, so a sheet of a few cells in millions of
  // positions saves in the time its cells take.
  void* const* slots = FSheet.CellList()->GetList();
  const bool scannable = slots != nullptr && FSheet.CellList()->GetCount() >= K;
  const bool skipBlanks = scannable && !OnGetText && !FOnSaveProgress && !DataLinkActive();
  auto visit = [&](int64_t from, int64_t to, int64_t shift) {
    for (int64_t i = from; i < to; ++i) {
      if (skipBlanks) {
        while (i < to && slots[i] == nullptr) ++i;
        if (i == to) break;
      }
      if (i % step == 0 && i < K - 1) progress(i);
      TCellInfo* cell = FSheet.CellList()->Get(static_cast<Integer>(i));
      const Integer row = static_cast<Integer>(i / C), col = static_cast<Integer>(i % C);
      if (!CellChanged(cell, row, col)) continue;
      if (cell) {
        record.clear();
        cell->SaveGridFileRecord(record);
        WriteChunk(&image, static_cast<int32_t>(i - shift), record.data(), static_cast<int64_t>(record.size()));
        continue;
      }
      SaveCellToStream(row, col, &b);
      WriteChunk(&image, static_cast<int32_t>(i - shift), b.Memory(), b.GetSize());
    }
  };
  // The same runs written by the save's threads, put into the image in
  // order; a cell that must be written here is written when its run's turn
  // comes.
  std::deque<std::unique_ptr<TCellRun>> runs;
  std::vector<std::unique_ptr<TCellRun>> spare;
  struct TWithdraw {
    TImageWriter& Image;
    std::deque<std::unique_ptr<TCellRun>>& Runs;
    ~TWithdraw() {
      for (const auto& r : Runs) Image.Withdraw(*r);
    }
  } withdraw{image, runs};
  auto put = [&](const TCellRun& r, size_t From, size_t Count) { image.WriteShared(r.Bytes, From, Count); };
  auto takeRun = [&] {
    TCellRun& r = *runs.front();
    image.Wait(r);
    size_t done = 0;
    for (const auto& [at, i] : r.Deferred) {
      put(r, done, at - done);
      done = at;
      TCellInfo* cell = FSheet.CellList()->Get(static_cast<Integer>(i));
      if (!CellChanged(cell, static_cast<Integer>(i / C), static_cast<Integer>(i % C))) continue;
      record.clear();
      cell->SaveGridFileRecord(record);
      WriteChunk(&image, static_cast<int32_t>(i - r.Shift), record.data(), static_cast<int64_t>(record.size()));
    }
    put(r, done, r.Bytes->size() - done);
    spare.push_back(std::move(runs.front()));
    runs.pop_front();
  };
  // Two runs per thread keep every thread fed (a run is written in a small
  // part of the time a block takes to deflate); each run more is a
  // megabyte of fresh pages the save faults in.
  const size_t depth = 2 * static_cast<size_t>(SaveThreads());
  auto hand = [&](int64_t from, int64_t to, int64_t shift) {
    for (int64_t at = from; at < to; at += CellRunPositions) {
      // A run starts at a cell: positions without one write nothing here
      // (CellsWritableOffThread), and a sheet of millions of them is not
      // handed over run by run.
      if (scannable)
        while (at < to && slots[at] == nullptr) ++at;
      if (at >= to) break;
      while (runs.size() >= depth) takeRun();
      std::unique_ptr<TCellRun> r;
      auto free = std::find_if(spare.begin(), spare.end(), [](const auto& s) { return s->Bytes.use_count() == 1; });
      if (free == spare.end()) {
        r = std::make_unique<TCellRun>();
      } else {
        r = std::move(*free);
        spare.erase(free);
      }
      r->Grid = this;
      r->From = at;
      r->To = std::min(to, at + CellRunPositions);
      r->Shift = shift;
      runs.push_back(std::move(r));
      image.Submit(*runs.back());
    }
  };
  const bool threaded = image.Threaded() && TGridStreamIO::CellsWritableOffThread(*this);
  auto run = [&](int64_t from, int64_t to, int64_t shift) {
    if (threaded) hand(from, to, shift);
    else visit(from, to, shift);
  };
  run(0, T, 0);
  if (SaveData) run(T, K - F, 0);
  run(K - F, K, SaveData ? 0 : K - F - T);
  while (!runs.empty()) takeRun();
  if (K > 0) progress(K - 1);
  for (Integer i = 0; i < GetOleObjectCount(); ++i) {
    // A container that holds no object has nothing to keep; it must not
    // make the whole sheet unsavable.
    if (GetOleObject(i)->GetState() == osEmpty) continue;
    const std::vector<uint8_t> chunk = OleChunkOf(*GetOleObject(i));
    WriteChunk(&image, i, chunk.data(), static_cast<int64_t>(chunk.size()));
  }
  for (const TKeptChunk& k : FKeptOle) WriteChunk(&image, k.Index, k.Bytes.data(), k.Bytes.size());
  for (Integer i = 0; i < GetKelChartCount(); ++i) {
    const std::vector<uint8_t> chunk = ChartChunkOf(*this, i);
    if (!chunk.empty()) WriteChunk(&image, i, chunk.data(), static_cast<int64_t>(chunk.size()));
  }

  image.Commit(Stream);
  // The stream ends with the trailer: what an earlier, longer content left
  // behind it goes.
  Stream->SetSize(Stream->GetPosition());
}

}  // namespace kelbox
