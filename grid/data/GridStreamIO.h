// The grid's stream code: a friend of the grid, its cells and columns, so
// that a load can build the sheet in a staging grid and hand it over whole.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/data/GridStreamFormat.h"

namespace kelbox {

struct TGridStreamIO {
  // Copies every setting the grid block carries from one grid to another.
  static void CopySettings(const TCustomKelGrid& From, TCustomKelGrid& To);
  // Applies the parsed block to a grid that has the sheet's size.
  static void ApplyBlock(TCustomKelGrid& g, const gridstream::TGridBlock& b);
  // Puts the first position in view on the first lines past the frozen
  // ones, as the view's invariant asks of every step of a load (merged
  // cells are set up before the sheet is laid out).
  static void ViewPastFrozen(TCustomKelGrid& g);
  // Builds the whole sheet of Image in Staging (which has the target's
  // settings), reading its chunks as the image is read; raises on damage.
  static void BuildSheet(TCustomKelGrid& Staging, gridstream::TGridImage& Image, TCustomKelGrid& Target);
  // Swaps the sheets of two grids (cells, columns, rows, names, kept
  // chunks) and points each cell and column at its new grid.
  static void SwapSheets(TCustomKelGrid& A, TCustomKelGrid& B);
  // G takes over the sheet and the settings Staging has read (Staging keeps
  // G's old sheet): the editor closes, the view goes back to the origin
  // and the layout follows the new sheet. Raises, changing nothing, while G
  // is evaluating a formula.
  static void TakeOverSheet(TCustomKelGrid& G, TCustomKelGrid& Staging);
  // G's content becomes what Staging has read, as opening a file makes it:
  // the sheet and settings taken over, and the embedded objects and charts
  // placed over G's cells replaced by the ones Staging kept (none for a
  // sheet that came with none).
  static void TakeOverContent(TCustomKelGrid& G, TCustomKelGrid& Staging);
  // The print settings records Staging read at Version: a linked print
  // component takes them (raising, and changing nothing, when one is
  // damaged) and they are no longer kept; without one they are kept,
  // rewritten at the current version when they are older.
  static void TakePrintSettings(TCustomKelGrid& Staging, int32_t Version, IGridPrintControl* Control);
  // The grid block of G.
  static void WriteBlock(TCustomKelGrid& g, TStream* B, bool SaveData);
  // The record a cell shares with others (its column's alike), or nil when
  // it has none or one of its own.
  static TSharedCellRec* SharedRecordOf(const TCellInfo& Cell);
  // Makes the cell at (Row, Col) of a sheet a load builds from nothing, as
  // the text setter leaves a new cell given Text there: the text stored and
  // Record shared (the record such a cell of the column gets, which
  // SharedRecordOf answered for one). Text is no formula and not empty,
  // and no editor, bound data or event can be on the sheet. A cell there
  // already that has a record of no number and nothing else (no text, no
  // side block, no side texts) takes the text as the setter gives it.
  // False, and nothing done, for any other cell there. Defined with the
  // workbook import, its user.
  static bool NewTextCell(TCustomKelGrid& G, Integer Row, Integer Col, std::u16string_view Text,
                          TSharedCellRec* Record);
  // Makes Cell, which has no side block, hold Record (shared with others)
  // in place of its shared record or of none. Defined with the workbook
  // import, its user.
  static void ShareCellRecord(TCellInfo& Cell, TSharedCellRec* Record);
  // Whether the save's threads may write G's cells: reading them then calls
  // out to nothing (no text handler, no open editor, no data link, no
  // progress handler that could change the sheet meanwhile, no subclass
  // that answers where cells are bound).
  static bool CellsWritableOffThread(const TCustomKelGrid& G);
  // A cell whose writing reads more than its own record and the grid's
  // layout (a picture, rich text): it is written on the saving thread.
  static bool CellWrittenOnSavingThread(const TCellInfo& Cell);
  // Appends to Out, as chunks, the changed cells of positions [From, To)
  // (each chunk numbered by its position less Shift), for a grid of which
  // CellsWritableOffThread holds; a cell CellWrittenOnSavingThread holds for
  // is only listed in Deferred, with the offset in Out where its chunk
  // belongs, in order.
  static void WriteCellRun(TCustomKelGrid& G, int64_t From, int64_t To, int64_t Shift, std::vector<uint8_t>& Out,
                           std::vector<std::pair<size_t, int64_t>>& Deferred);
  // Marks the grid as reading records from a stream for its life, also when
  // the reading raises.
  struct TStreamLoad {
    TCustomKelGrid& g;
    explicit TStreamLoad(TCustomKelGrid& G) : g(G) { g.FPhase.BeginStreamLoad(); }
    ~TStreamLoad() { g.FPhase.EndStreamLoad(); }
    TStreamLoad(const TStreamLoad&) = delete;
    TStreamLoad& operator=(const TStreamLoad&) = delete;
  };
};

}  // namespace kelbox
