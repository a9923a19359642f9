// Copy, cut and paste of cells through the system clipboard. A copy places
// the tab-separated text (which replaces what the clipboard held), the CSV
// text and the cell block followed by a flag byte (1 after a cut).
//
// A cut block carries no identity of its grid, so the grid that cut keeps
// the number of that cut among this process's copies and cuts and a digest
// of the bytes it placed. Only a paste back into that grid, while no other
// copy or cut happened and the clipboard still holds those bytes, clears
// the source cells; every other paste of a cut block acts as a copy and
// never clears cells of the pasting grid.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/ClipboardRoutines.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/CellBlock.h"
#include "grid/data/ClipboardText.h"
#include "grid/data/FormulaCode.h"
#include "platform/controls/Clipboard.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Counts the copies and cuts of every grid of the process.
uint64_t g_ClipSerial = 0;

size_t Digest(const uint8_t* Data, size_t Size) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(Data), Size));
}

// The source rectangle of a block ("Cells" and four 32-bit integers);
// false when the header is not there.
bool BlockRect(const std::vector<uint8_t>& Block, TCellArea& R) {
  if (Block.size() < 21 || std::memcmp(Block.data(), "Cells", 5) != 0) return false;
  int32_t v[4];
  std::memcpy(v, Block.data() + 5, 16);
  R = TCellArea{v[0], v[1], v[2], v[3]};
  return true;
}

// Which entries of a block carry a cell record (the loaders skip the
// others); empty when the block does not hold all its entries.
std::vector<bool> BlockRecords(const std::vector<uint8_t>& Block, const TCellArea& R) {
  const int64_t rows = int64_t{R.Row2} - R.Row1 + 1, cols = int64_t{R.Col2} - R.Col1 + 1;
  if (rows < 1 || cols < 1 || Block.size() < 21) return {};
  const int64_t most = static_cast<int64_t>((Block.size() - 21) / 4);
  if (rows > most || cols > most / rows) return {};
  std::vector<bool> has;
  has.reserve(static_cast<size_t>(rows * cols));
  size_t at = 21;
  for (int64_t i = 0; i < rows * cols; ++i) {
    if (Block.size() - at < 4) return {};
    int32_t size;
    std::memcpy(&size, Block.data() + at, 4);
    at += 4;
    if (size > 0 && static_cast<uint64_t>(size) > Block.size() - at) return {};
    if (size > 0) at += static_cast<size_t>(size);
    has.push_back(size > 0);
  }
  return has;
}

// A cell of a pasted block: where it lands and where it stood.
struct TPastedCell {
  Integer Row, Col, FromRow, FromCol;
};

// Where the loaders put each cell of a block pasted at (Row0, Col0): only
// the entries with a record, on cells that are not read-only; a full paste
// steps over hidden rows and columns as the block loader does. Counts the
// entries with a record in Records and those that find no place in the
// sheet in LeftOut.
std::vector<TPastedCell> PastedCells(TCustomKelGrid& G, const std::vector<uint8_t>& Block, const TCellArea& Src,
                                     Integer Row0, Integer Col0, Boolean OnlyCopyText, size_t& Records,
                                     size_t& LeftOut) {
  const Integer gridRows = G.GetRows(), gridCols = G.GetCols();
  std::vector<TPastedCell> cells;
  const std::vector<bool> records = BlockRecords(Block, Src);
  if (records.empty()) return cells;
  const int64_t rows = int64_t{Src.Row2} - Src.Row1 + 1, cols = int64_t{Src.Col2} - Src.Col1 + 1;
  auto shown = [](bool Visible, Integer Size) { return Visible && Size > 0; };
  int64_t destRow = Row0;
  bool rowsStopped = false;
  size_t entry = 0;
  for (int64_t i = 0; i < rows; ++i, ++destRow) {
    if (!OnlyCopyText && !rowsStopped && destRow < gridRows) {
      destRow = G.GetNextVisibleRow(static_cast<Integer>(destRow));
      const Integer row = static_cast<Integer>(destRow);
      if (!shown(G.GetRowVisible(row), G.GetRowHeight(row))) rowsStopped = true;
    }
    int64_t destCol = Col0;
    bool colsStopped = rowsStopped;
    for (int64_t j = 0; j < cols; ++j, ++destCol, ++entry) {
      if (!OnlyCopyText && !colsStopped && destCol < gridCols && destRow < gridRows) {
        destCol = G.GetNextVisibleCol(static_cast<Integer>(destCol));
        const Integer col = static_cast<Integer>(destCol);
        if (!shown(G.GetColVisible(col), G.GetColWidth(col))) colsStopped = true;
      }
      if (!records[entry]) continue;
      ++Records;
      if (colsStopped || destRow >= gridRows || destCol >= gridCols) {
        ++LeftOut;
        continue;
      }
      const Integer row = static_cast<Integer>(destRow), col = static_cast<Integer>(destCol);
      if (G.InternalCellReadOnly(row, col)) continue;
      cells.push_back(TPastedCell{row, col, static_cast<Integer>(Src.Row1 + i), static_cast<Integer>(Src.Col1 + j)});
    }
  }
  return cells;
}

// The clipboard opened once and emptied, given forms as they are, and
// closed on every way out.
class TClipboardBatch {
 public:
  TClipboardBatch() : FOpen(OpenClipboard(nullptr) != 0) {
    if (FOpen) EmptyClipboard();
  }
  ~TClipboardBatch() {
    if (FOpen) CloseClipboard();
  }
  TClipboardBatch(const TClipboardBatch&) = delete;
  TClipboardBatch& operator=(const TClipboardBatch&) = delete;
  void PutText(UINT Format, QString Text) {
    if (FOpen && Format != 0) SetClipboardText(Format, std::move(Text));
  }
  void PutBytes(UINT Format, QByteArray Bytes) {
    if (FOpen && Format != 0) SetClipboardBytes(Format, std::move(Bytes));
  }

 private:
  bool FOpen;
};

// Keeps the read-only cells open to a block only while it is pasted.
struct TPasteReadOnlyScope {
  Boolean& Flag;
  explicit TPasteReadOnlyScope(Boolean& F) : Flag(F) { Flag = false; }
  ~TPasteReadOnlyScope() { Flag = true; }
};

}  // namespace

void TCustomKelGrid::CopyToClipBoard() { PlaceSelection(false); }

void TCustomKelGrid::CutToClipBoard() { PlaceSelection(true); }

void TCustomKelGrid::PlaceSelection(Boolean Cut) {
  TCellArea a{};
  if (FView.MultiSelBegin().Row != -1 && FView.MultiSelBegin().Col != -1 && FView.MultiSelEnd().Row != -1 &&
      FView.MultiSelEnd().Col != -1) {
    a = TCellArea{std::min(FView.MultiSelBegin().Row, FView.MultiSelEnd().Row),
                  std::min(FView.MultiSelBegin().Col, FView.MultiSelEnd().Col),
                  std::max(FView.MultiSelBegin().Row, FView.MultiSelEnd().Row),
                  std::max(FView.MultiSelBegin().Col, FView.MultiSelEnd().Col)};
    // A stale selection reaching past the sheet is cut to it.
    a.Row1 = std::max(a.Row1, 0);
    a.Col1 = std::max(a.Col1, 0);
    a.Row2 = std::min(a.Row2, GetRows() - 1);
    a.Col2 = std::min(a.Col2, GetCols() - 1);
    if (a.Row1 > a.Row2 || a.Col1 > a.Col2) return;
  } else if (FEditors.EditorMode()) {
    EditorClipboardAction(ecaCopy);
    return;
  } else {
    if (ErrorRowCol(FView.Row(), FView.Col())) return;
    TCellInfo* cell = Cells(FView.Row(), FView.Col());
    Integer row = FView.Row(), col = FView.Col();
    if (cell && !cell->GetNeedDraw() && !ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol())) {
      row = cell->GetMergeRow();
      col = cell->GetMergeCol();
    }
    a = TCellArea{row, col, row, col};
  }

  // Each form is built once, in the memory the clipboard keeps, in one
  // pass that takes each cell and its text once for all of them.
  const size_t cells = static_cast<size_t>(a.Row2 - a.Row1 + 1) * static_cast<size_t>(a.Col2 - a.Col1 + 1);
  TBlockTextWriter texts(cells);
  QByteArray block;
  {
    TCellBlockWriter records(block, a.Row1, a.Col1, a.Row2 - a.Row1 + 1, a.Col2 - a.Col1 + 1);
    const Integer cols = GetCols();
    for (Integer r = a.Row1; r <= a.Row2; ++r) {
      for (Integer c = a.Col1; c <= a.Col2; ++c) {
        TCellInfo* cell = GetCellList()->Get(r * cols + c);
        WideString text = cell ? cell->GetText() : GetCellText(r, c);
        if (OnGetText) {
          // The handler changes the text of the text forms only, and may
          // change the cell itself: the record reads the cell afresh.
          OnGetText(this, r, c, text);
          texts.Field(text, c == a.Col1);
          records.Add(*Cells(r, c));
        } else {
          texts.Field(text, c == a.Col1);
          // Saving leaves every cell of the block with a cell object.
          records.Add(cell ? *cell : *Cells(r, c), cell ? &text : nullptr);
        }
      }
      texts.EndLine();
    }
  }
  ++g_ClipSerial;
  FCutSerial = 0;
  const bool hasBlock = !block.isEmpty();
  if (hasBlock) block.append(static_cast<char>(Cut ? 1 : 0));
  if (hasBlock && Cut) {
    FCutSerial = g_ClipSerial;
    FCutDigest = Digest(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()));
  }
  // The three forms replace whatever the clipboard held, in one opening of
  // it: each opening would carry the forms already there into the next (a
  // copy of a large block is hundreds of megabytes).
  {
    TClipboardBatch clip;
    clip.PutText(CF_UNICODETEXT, texts.TakeTab());
    clip.PutText(CF_CSV, texts.TakeCsv());
    if (hasBlock) clip.PutBytes(ClipFormat, std::move(block));
  }
}

void TCustomKelGrid::PasteFromClipBoard(Boolean OnlyCopyText) {
  if (ErrorRowCol(FView.Row(), FView.Col()) || !FOptions.Contains(kgoEditing)) return;
  // The record rows of a dataset that cannot be changed take nothing, from
  // the key or from a menu.
  if (DataLinkActive() && DataSetRecordCount() && InDBBody(FView.Row(), FView.Col()) &&
      !GetDataLink()->GetDataSet()->GetCanModify())
    return;
  HideCustomCopyPanel();
  if (IsClipboardFormatAvailable(ClipFormat)) {
    PasteBlock(OnlyCopyText);
  } else if (FEditors.EditorMode()) {
    EditorClipboardAction(ecaPaste);
  } else if (IsClipboardFormatAvailable(CF_CSV)) {
    PasteTabularText(GetClipboardText());
  } else {
    const WideString text = GetClipboardText();
    if (IsTabularText(text)) PasteTabularText(text);
    else PastePlainText();
  }
}

void TCustomKelGrid::PasteBlock(Boolean OnlyCopyText) {
  if (FEditors.EditorMode()) HideEditor();
  TPasteReadOnlyScope readOnly(FPasteReadOnly);
  std::vector<uint8_t> bytes;
  {
    TMemoryStream s;
    LoadFromClipBoard(&s, ClipFormat);
    if (s.GetSize() == 0) return;
    const auto* p = static_cast<const uint8_t*>(s.Memory());
    bytes.assign(p, p + s.GetSize());
  }
  const uint8_t flag = bytes.back();
  const bool mine =
      flag == 1 && FCutSerial != 0 && FCutSerial == g_ClipSerial && FCutDigest == Digest(bytes.data(), bytes.size());
  bytes.pop_back();
  TCellArea src{};
  const bool header = BlockRect(bytes, src);
  const Integer row0 = FView.Row(), col0 = FView.Col();
  bool consumed = false;
  size_t pasted = 0, leftOut = 0;
  {
    TUpdateBatch batch(*this);
    // The source is cleared before the block lands, so that a destination
    // overlapping it still receives the cut content.
    if (mine && header && src.Row1 >= 0 && src.Row1 < GetRows() && src.Row2 >= 0 && src.Row2 < GetRows() &&
        src.Col1 >= 0 && src.Col1 < GetCols() && src.Col2 >= 0 && src.Col2 < GetCols()) {
      for (Integer r = std::min(src.Row1, src.Row2); r <= std::max(src.Row1, src.Row2); ++r)
        for (Integer c = std::min(src.Col1, src.Col2); c <= std::max(src.Col1, src.Col2); ++c) ResetCutCell(r, c);
      consumed = true;
    }
    // Where each cell of the block will land (the loaders' own walk), taken
    // before the block changes which cells are read-only.
    std::vector<TPastedCell> landed;
    if (header) landed = PastedCells(*this, bytes, src, row0, col0, OnlyCopyText, pasted, leftOut);
    TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
    if (OnlyCopyText) LoadCellsFromStream_OnlyText(&s, row0, col0);
    else LoadCellsFromStream(&s, row0, col0, true, true);
    // A pasted formula reads the cells around its new place as it read those
    // around its old one, and is registered there.
    for (const TPastedCell& p : landed) {
      TCellInfo* cell = FSheet.CellList()->Get(p.Row * GetCols() + p.Col);
      if (!cell || cell->FText.View().substr(0, 1) != u"=") continue;
      if (CellKind(cell->GetCellType()).RichText) continue;  // plain form of rich content
      const String text = cell->FText.Get();
      if (!IsFormulaText(text)) continue;
      const String moved = u"=" + RewriteFormulaOffset(text.substr(1), p.Row - p.FromRow, p.Col - p.FromCol);
      if (moved != text) cell->FText.Set(moved);
      AddFormulaCellList(p.Row, p.Col, moved);
    }
  }
  if (header) {
    // A damaged block may name any corners: its far corner is held to the
    // sheet before it becomes a cell index.
    const auto corner = [](Integer At, Integer From, Integer To, Integer Count) {
      return static_cast<Integer>(std::clamp<int64_t>(int64_t{At} + To - From, 0, std::max(Count - 1, 0)));
    };
    SelectPastedCells(row0, col0, corner(row0, src.Row1, src.Row2, GetRows()),
                      corner(col0, src.Col1, src.Col2, GetCols()));
  }
  if (consumed) {
    // A cut block is pasted once.
    Clipboard()->Clear();
    FCutSerial = 0;
  }
  TellLeftOut(pasted, leftOut);
}

void TCustomKelGrid::TellLeftOut(size_t Pasted, size_t LeftOut) {
  // The sheet does not grow for a paste: what found no place is said, so
  // that a paste that lost data never looks complete.
  if (LeftOut == 0) return;
  MessageBox(Format(SPasteLeftOut, {static_cast<int64_t>(Pasted), static_cast<int64_t>(LeftOut)}), SErrorCaption,
             MB_ICONINFORMATION);
}

void TCustomKelGrid::ResetCutCell(Integer ARow, Integer ACol) {
  const Integer index = ARow * GetCols() + ACol;
  TCellInfo* cell = FSheet.CellList()->Get(index);
  if (cell == nullptr) return;
  if (!cell->GetNeedDraw()) {
    // Hidden under a span: the span's origin decides; the cell itself only
    // loses its text, so that a span reaching out of the block stays whole.
    cell->SetText(String());
    return;
  }
  if (cell->GetRows() > 1) cell->SetRows(1);
  if (cell->GetCols() > 1) cell->SetCols(1);
  // A cell without its object shows its column's defaults.
  DeleteItem2(index);
}

void TCustomKelGrid::PasteTabularText(const WideString& Text) {
  const TTabularText lines = ParseTabularText(Text);
  if (lines.empty()) return;
  auto hidden = [&](Integer r, Integer c) {
    const TCellInfo* cell = FSheet.CellList()->Get(r * GetCols() + c);
    return cell != nullptr && !cell->GetNeedDraw();
  };
  auto rowShown = [&](Integer r) { return GetRowVisible(r) && GetRowHeight(r) > 0; };
  auto colShown = [&](Integer c) { return GetColVisible(c) && GetColWidth(c) > 0; };
  const Integer row0 = FView.Row(), col0 = FView.Col();
  size_t pasted = 0, leftOut = 0;
  for (const std::vector<String>& line : lines) pasted += line.size();
  {
    TUpdateBatch batch(*this);
    Integer row = row0;
    size_t placedLines = 0;
    for (const std::vector<String>& line : lines) {
      if (row >= GetRows()) break;
      const bool oneField = line.size() == 1;
      Integer r = row;
      while (r < GetRows() && (!rowShown(r) || (oneField && hidden(r, col0)))) ++r;
      if (r >= GetRows()) r = row;
      if (!rowShown(r)) break;
      row = r;
      Integer col = col0;
      for (size_t f = 0; f < line.size(); ++f) {
        Integer c = col;
        while (c < GetCols() && (!colShown(c) || (lines.size() == 1 && hidden(row, c)))) ++c;
        if (c >= GetCols()) c = col;
        if (col >= GetCols() || !colShown(c)) {
          leftOut += line.size() - f;
          break;
        }
        col = c;
        if (!InternalCellReadOnly(row, col)) Cells(row, col)->SetText(line[f]);
        ++col;
      }
      ++row;
      ++placedLines;
    }
    // The lines that found no row.
    for (size_t i = placedLines; i < lines.size(); ++i) leftOut += lines[i].size();
  }
  const Integer lastFields = static_cast<Integer>(lines.back().size());
  SelectPastedCells(row0, col0, row0 + static_cast<Integer>(lines.size()) - 1, col0 + std::max(lastFields, 1) - 1);
  TellLeftOut(pasted, leftOut);
}

void TCustomKelGrid::PastePlainText() {
  if (InternalCellReadOnly(FView.Row(), FView.Col())) return;
  const bool text = IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT);
  TCellInfo* cell = GetSelCell();
  if (cell == nullptr) return;
  if (CellKind(cell->GetCellType()).RichText) {
    // A rich cell takes what a rich editor makes of the clipboard, so rich
    // text keeps its formatting; with nothing to paste it keeps its own.
    if (text || IsClipboardFormatAvailable(RegisterClipboardFormat(u"Rich Text Format"))) cell->PasteFromClipboard();
    return;
  }
  if (text) cell->SetText(GetClipboardText());
}

void TCustomKelGrid::SelectPastedCells(Integer Row1, Integer Col1, Integer Row2, Integer Col2) {
  if (GetRows() <= 0 || GetCols() <= 0) return;
  // The pasted block becomes the selection as the user's own would: the
  // keys grow it from its first cell and a row-selecting grid takes whole
  // rows. A block reaching past the sheet is selected up to its edge.
  SelectCells(std::clamp(Row1, 0, GetRows() - 1), std::clamp(Col1, 0, GetCols() - 1),
              std::clamp(Row2, 0, GetRows() - 1), std::clamp(Col2, 0, GetCols() - 1));
}

}  // namespace kelbox
