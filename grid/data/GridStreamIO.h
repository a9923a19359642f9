// The grid's stream code: a friend of the grid, its cells and columns, so
// that a load can build the sheet aside and hand it over whole.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/GridStreamFormat.h"

namespace kelbox {

struct TGridContent;

struct TGridStreamIO {
  // The settings the grid block carries, from a grid into a content's and
  // from a content's into a grid (in the order the grid's setters expect).
  static void KeepSettings(const TCustomKelGrid& From, TGridContent& To);
  static void GiveSettings(const TGridContent& From, TCustomKelGrid& To);
  // Applies the parsed block to a grid that has the sheet's size.
  static void ApplyBlock(TCustomKelGrid& g, const gridstream::TGridBlock& b);
  // The pixel widths of the columns whose records stored a physical width,
  // worked out from it.
  static void FollowPhysicalWidths(TCustomKelGrid& g, const std::vector<bool>& StoredPhysical);
  // Puts the first position in view on the first lines past the frozen
  // ones, as the view's invariant asks of every step of a load (merged
  // cells are set up before the sheet is laid out).
  static void ViewPastFrozen(TCustomKelGrid& g);
  // Sizes the sheet a load builds in G (empty until then) to Rows x Cols
  // of default rows and columns, as a new grid makes them; false, with the
  // sheet as it was, for a size a grid cannot hold.
  static bool SizeSheet(TCustomKelGrid& G, Integer Rows, Integer Cols);
  // Builds the whole sheet of Image in G (during a TStaging), reading its
  // chunks as the image is read; raises on damage.
  static void BuildSheet(TCustomKelGrid& G, gridstream::TGridImage& Image);
  // Column Col of the sheet G builds (during a TStaging) made W pixels
  // wide, or hidden, as the column's setters leave the sheet; the layout,
  // scroll bars and placed objects follow when the grid takes the sheet.
  static void SetColumnWidth(TCustomKelGrid& G, Integer Col, Integer W);
  static void HideColumn(TCustomKelGrid& G, Integer Col);

  // The update batch a sheet is built in during a TStaging. It is quiet,
  // as the grid's window, scroll bars, placed objects and editor are not
  // the sheet's, and its end does for the sheet what a batch's end does
  // (its formulas, cross flags and totals). Declared before the build's
  // TStreamLoad, so that it ends after it; a build that raises gets no
  // closing steps (its sheet goes).
  class TStagedBatch {
   public:
    explicit TStagedBatch(TCustomKelGrid& G);
    ~TStagedBatch() noexcept(false);
    TStagedBatch(const TStagedBatch&) = delete;
    TStagedBatch& operator=(const TStagedBatch&) = delete;

   private:
    TCustomKelGrid& FGrid;
    TUpdateBatch FBatch;
    int FUncaught;
  };
  // Exchanges what G holds of its content (sheet, formula book, extent,
  // kept chunks) with Content; the settings stay.
  static void ExchangeContent(TCustomKelGrid& G, TGridContent& Content);
  // Frees the cells, columns and formulas Content holds, telling its grid
  // nothing about them (they are not its sheet's).
  static void FreeContent(TGridContent& Content) noexcept;
  // G takes over the sheet and the settings Loaded holds (Loaded keeps G's
  // old sheet): the editor closes, the view goes back to the origin and
  // the layout follows the new sheet. Raises, changing nothing, while G is
  // evaluating a formula.
  static void TakeOverSheet(TCustomKelGrid& G, TGridContent& Loaded);
  // G's content becomes what Loaded holds, as opening a file makes it: the
  // sheet and settings taken over, and the embedded objects and charts
  // placed over G's cells replaced by the ones Loaded kept (none for a
  // sheet that came with none).
  static void TakeOverContent(TCustomKelGrid& G, TGridContent& Loaded);
  // The print settings records Kept read at Version (those of a content
  // the grid is about to take): a linked print component takes them
  // (raising, and changing nothing, when one is damaged) and they are no
  // longer kept; without one they are kept, rewritten at the current
  // version when they are older. The component changes the grid it is
  // linked to (its print zoom), so this runs once the grid has its own
  // content back, not during a TStaging.
  static void TakePrintSettings(std::vector<TCustomKelGrid::TKeptChunk>& Kept, int32_t Version,
                                IGridPrintControl* Control);

  // A file's content is built in the grid's own place while the grid's
  // content (sheet, formulas, extent, kept chunks, settings and view) waits
  // aside: cells and columns are built for their grid, reading its settings
  // and sheet, and a grid made only to stage them would be a second
  // control with its own window, timers and evaluator. The build starts as
  // on a new grid given this one's settings: an empty sheet, a view of no
  // current cell and no selection, the default border style. The grid's
  // editor, placed objects, handlers and scroll bars are not touched.
  // Finish hands the built content over and gives the grid back its own;
  // a staging that ends unfinished (the build raised) gives it back and
  // drops what was built, so the grid is as it was.
  class TStaging {
   public:
    explicit TStaging(TCustomKelGrid& G);
    ~TStaging();
    TStaging(const TStaging&) = delete;
    TStaging& operator=(const TStaging&) = delete;
    // Loaded (empty) takes the built content with the settings the build
    // gave the grid; the grid has its own content, settings and view back.
    void Finish(TGridContent& Loaded);

   private:
    // What the grid's view held, kept field by field.
    struct TViewState {
      Integer LeftOff = 0, TopOff = 0;
      TRowCol LeftTop, RightBottom, FixLeftTop, FixRightBottom;
      Integer FixRowCount = 0, FixColCount = 0;
      Integer Row = -1, Col = -1, SaveIndex = -1, FocusIndex = -1;
      TRowCol MultiSelBegin, MultiSelEnd;
      TCellArea OldSelectionArea;
      Integer PrintZoom = 100;
    };
    static void SaveView(const TKelView& From, TViewState& To);
    static void LoadView(const TViewState& From, TKelView& To);
    void GiveBack(TGridContent& Built);

    TCustomKelGrid& FGrid;
    std::unique_ptr<TGridContent> FOwn;
    TViewState FView;
    Integer FScrollH = 0, FScrollV = 0;
    Boolean FNeedReCalHeight = false;
    bool FDone = false;
  };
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
