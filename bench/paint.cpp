// Painting one sheet two ways in one program: as a TKelGrid and as Qt's own
// QTableView over a plain QAbstractTableModel with a frame delegate. The
// sheet is 1,000,000 rows x 10 columns of 184 x 24 pixel cells in a
// 1920 x 1080 window: numbers shown with thousands separators, every tenth
// row bold, about one cell in seven coloured, a 1-pixel frame round every
// cell. The cases: a full repaint at the top, in the middle and on the last
// page, a one-line and a one-page scroll, the repaint of one changed cell.
// Each benchmark line gives both sides and their ratio as counters
// (grid_ms, qt_ms, grid_over_qt, per visible cell, memory); a summary table
// follows the lines.
//
// Where the pixels go. Both windows are shown on the offscreen platform,
// and a frame is timed until its pixels are in the window's backing store,
// the image the platform puts on the screen. Each case asks for its repaint
// as an application does (the grid: Invalidate, a scroll message or
// RefreshCell, then UpdateWindow; the view: update(), its scroll bar, or
// dataChanged from the model) and then has Qt deliver what it queued at
// once (FlushWidgetUpdates), so both end in the same kind of target.
// Rendering the view with QWidget::render into an image of its own was the
// other way; it was not taken because a render repaints the whole view for
// a scroll or a changed cell, where Qt on a real backing store moves the
// pixels and repaints only what was uncovered or changed, and each side
// should be measured with its real behaviour. For the grid a frame is its
// paint into its own backing image plus the copy of that image into the
// window; the paint alone is the counter grid_paint_ms, timed in frames
// apart so that no clock read falls inside a timed frame (see TSide).
//
// Content without ten million cell objects. The grid paints a position that
// has no cell object from its column (value type, digits, thousands
// separators, alignment) and asks two events as it paints: OnGetText for the
// text and OnGetCellData for what differs per cell (bold rows, back colour,
// frames). So no cell object is made: the content is a function of (row,
// column), as the model's is. The grid still keeps an empty slot per
// position and a record per row (grid_sheet_MB). The grid formats the
// numbers itself from plain digits; the model formats them with a QLocale,
// as a Qt application would.
//
// Times are CPU time of the process: the machine may be shared, and CPU
// time is the cost. Each iteration paints a short run of frames of the grid
// and then as many of the view, so that changing load falls on both alike
// (see TCase for why runs).
//
// Memory. The allocator of this program is wrapped (malloc, calloc,
// realloc, free; aligned allocations are not counted), so each side also
// reports what it asked the allocator for per visible cell and frame
// (*_alloc_B_per_cell, *_allocs_per_cell) and what stayed allocated
// (*_held_B_per_cell). What the first paint of a freshly built sheet keeps
// per visible cell is *_first_paint_held_B_per_cell: where paint caches
// show; what the grid's paint caches hold (remembered text sizes, laid-out
// text lines, the pixels of drawn lines and the shown forms of numbers) is
// grid_paint_cache_B_per_cell, the lines alone grid_text_runs_B_per_cell,
// the pixels alone grid_text_stamps_B_per_cell.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "grid/core/KelGrid.h"
#include "grid/core/KelGridNumberMemo.h"
#include "grid/core/KelGridTextMeasure.h"
#include "platform/graphics/TextRuns.h"
#include "platform/graphics/TextStamps.h"
#include "platform/rtl/Cores.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"

// ---- counting allocator

// A sanitizer brings its own allocator; the counters then stay at zero.
#if defined(__SANITIZE_ADDRESS__)
#define KELBOX_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define KELBOX_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef KELBOX_COUNT_ALLOCATIONS
#define KELBOX_COUNT_ALLOCATIONS 1
#endif

namespace {
// Usable bytes handed out and given back, and the number of allocations.
std::atomic<long long> gAllocBytes{0}, gAllocCount{0}, gFreedBytes{0};
[[maybe_unused]] void CountAlloc(void* p) {
  if (p == nullptr) return;
  gAllocBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  gAllocCount.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

#if KELBOX_COUNT_ALLOCATIONS
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  CountAlloc(p);
  return p;
}
void* calloc(size_t n, size_t size) {
  void* p = __libc_calloc(n, size);
  CountAlloc(p);
  return p;
}
void* realloc(void* old, size_t n) {
  const long long before = old ? static_cast<long long>(malloc_usable_size(old)) : 0;
  void* p = __libc_realloc(old, n);
  if (p) {
    gFreedBytes.fetch_add(before, std::memory_order_relaxed);
    CountAlloc(p);
  }
  return p;
}
void free(void* p) {
  if (p == nullptr) return;
  gFreedBytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  __libc_free(p);
}
}
#endif

namespace {

using namespace kelbox;

struct TAllocSnapshot {
  long long Bytes = gAllocBytes.load(), Count = gAllocCount.load(), Freed = gFreedBytes.load();
  long long InUse() const { return Bytes - Freed; }
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- the sheet

constexpr int kRows = 1000000, kCols = 10;
constexpr int kCellW = 184, kCellH = 24;
constexpr int kWinW = 1920, kWinH = 1080;
constexpr int kMiddleRow = kRows / 2;
// One face and size for both: the grid's default font ("MS Sans Serif",
// 8 points), which the layer's substitutions send to DejaVu Sans at 11
// pixels; the view is given that face by name.
constexpr int kFontPixels = 11;
const char* const kFontFace = "DejaVu Sans";
const char16_t* const kGridFace = u"MS Sans Serif";

// The changed-cell case changes one cell in each window (rows given by the
// case, for the grid and for the view) by one hundredth each time.
int gChangedRows[2] = {-1, -1};
constexpr int kChangedCol = 3;
long long gChangedBump = 0;

// The value of a position in hundredths, up to 9,999,999.99, spread by a
// hash so that neighbouring cells differ in length and digits.
long long Cents(int Row, int Col) {
  uint64_t x = static_cast<uint64_t>(Row) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(Col) * 0xC2B2AE3D27D4EB4Full;
  x ^= x >> 29;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  long long v = static_cast<long long>(x % 1000000000ull);
  if (Col == kChangedCol && (Row == gChangedRows[0] || Row == gChangedRows[1])) v += gChangedBump;
  return v;
}
bool Bold(int Row) { return Row % 10 == 0; }
bool Coloured(int Row, int Col) { return (Row * kCols + Col) % 7 == 0; }
constexpr int kTintR = 255, kTintG = 242, kTintB = 204;

// A value as a host hands it to the grid: plain digits and a decimal point.
void PlainNumber(long long CentsValue, String& Text) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%lld.%02lld", CentsValue / 100, CentsValue % 100);
  Text.assign(buf, buf + n);
}

QFont SheetFont() {
  QFont font(QString::fromLatin1(kFontFace));
  font.setPixelSize(kFontPixels);
  font.setKerning(false);  // as the grid's device context draws
  return font;
}

// Has Qt deliver what it queued now rather than at the next turn of the
// event loop: the update requests of the top-level windows, which paint
// the dirty widgets into the backing store and flush it. All posted events
// are sent: sending only the update requests leaves every delivered entry
// in Qt's queue, which then grows and is walked again on each call.
void FlushWidgetUpdates() { QCoreApplication::sendPostedEvents(); }
// The same for the grid's frames, which end only when what the delivery
// itself posted is delivered too: Qt keeps an event posted during a delivery
// for the next one, so a window update that a queued showing of the grid's
// drawing asks for would otherwise be delivered, and counted, in the view's
// frame. Where nothing was posted the second delivery finds nothing.
void FlushGridUpdates() {
  FlushWidgetUpdates();
  FlushWidgetUpdates();
}

// ---- the grid

class TGridSheet {
 public:
  TGridSheet(Integer Rows, Integer Width, Integer Height) {
    FForm.SetBounds(0, 0, Width + 40, Height + 80);
    G = new TKelGrid(&FForm);
    G->SetParent(&FForm);
    G->SetBorderStyle(bsNone);
    G->SetGridType(gtExcel);
    G->SetDefaultRowHeight(kCellH);
    G->SetDefaultColWidth(kCellW);
    G->SetCols(kCols);
    G->SetRows(Rows);
    for (Integer c = 0; c < kCols; ++c) {
      TKelColumn* column = G->Columns(c);
      column->SetValueType(vtFloat);
      column->SetDigits(2);
      column->SetThousandSeparators(true);
      column->SetAlignment(taRightJustify);
    }
    G->SetOnGetText([](TObject*, Integer Row, Integer Col, WideString& Text) { PlainNumber(Cents(Row, Col), Text); });
    G->SetOnGetCellData([](TObject*, Integer Row, Integer Col, TCellData* Data) {
      if (Bold(Row)) Data->SetFontBold(true);
      if (Coloured(Row, Col)) Data->SetBackColor(static_cast<TColor>(kTintR | (kTintG << 8) | (kTintB << 16)));
      Data->SetLeftFrame(true);
      Data->SetTopFrame(true);
      Data->SetRightFrame(true);
      Data->SetBottomFrame(true);
    });
    G->SetBounds(0, 0, Width, Height);
    FForm.Show();
    ProcessMessages();
    G->UpdateScrollRange();
    Handle = G->GetHandle();
  }

  TKelGrid* G = nullptr;  // the form owns it
  HWND Handle = nullptr;

  void FullRepaint() {
    G->Invalidate();
    UpdateWindow(Handle);
    FlushGridUpdates();
  }
  // One vertical scroll request as its scroll bar sends it.
  void Scroll(WORD Code) {
    SendMessage(Handle, WM_VSCROLL, MAKEWPARAM(Code, 0), 0);
    UpdateWindow(Handle);
    FlushGridUpdates();
  }
  void Top() { Scroll(SB_TOP); }
  void Middle() {
    G->ShowCell(kMiddleRow, 0);
    UpdateWindow(Handle);
    FlushGridUpdates();
  }
  void LastPage() { Scroll(SB_BOTTOM); }

  // The rows and columns any part of which is in the window. The sheet
  // starts below and right of the room the grid keeps for its header
  // strips.
  void VisibleRows(int& First, int& Last) const {
    Integer row = -1, col = -1;
    G->RealCellFromPoint(Point(G->GetLSpace() + 1, G->GetTSpace()), row, col);
    First = row;
    const Integer bottom = std::min<Integer>(G->GetClientHeight(), G->GetTSpace() + G->GetGridHeight()) - 1;
    G->RealCellFromPoint(Point(G->GetLSpace() + 1, bottom), row, col);
    Last = row;
  }
  int VisibleCols() const {
    Integer row = -1, col = -1;
    const Integer right = std::min<Integer>(G->GetClientWidth(), G->GetLSpace() + G->GetGridWidth()) - 1;
    G->RealCellFromPoint(Point(right, G->GetTSpace() + 1), row, col);
    return col + 1;
  }
  int VisibleCells() const {
    int first = 0, last = 0;
    VisibleRows(first, last);
    return (last - first + 1) * VisibleCols();
  }

 private:
  TForm FForm{nullptr};
};

// ---- the table view

class TSheetModel : public QAbstractTableModel {
 public:
  explicit TSheetModel(int Rows) : FRows(Rows) {
    FBold = SheetFont();
    FBold.setBold(true);
  }
  int rowCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : FRows; }
  int columnCount(const QModelIndex& Parent = {}) const override { return Parent.isValid() ? 0 : kCols; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    const int row = Index.row(), col = Index.column();
    switch (Role) {
      case Qt::DisplayRole: return FLocale.toString(static_cast<double>(Cents(row, col)) / 100.0, 'f', 2);
      case Qt::FontRole: return Bold(row) ? QVariant(FBold) : QVariant();
      case Qt::BackgroundRole: return Coloured(row, col) ? QVariant(FTint) : QVariant();
      case Qt::TextAlignmentRole: return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
      default: return {};
    }
  }
  void Changed(int Row, int Col) {
    const QModelIndex i = index(Row, Col);
    Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
  }

 private:
  int FRows;
  // Groups thousands with commas, as the grid shows them.
  QLocale FLocale{QLocale::English, QLocale::UnitedStates};
  QFont FBold;
  QBrush FTint{QColor(kTintR, kTintG, kTintB)};
};

// The default item painting, then a 1-pixel rectangle round the cell.
class TFrameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    QStyledItemDelegate::paint(Painter, Option, Index);
    Painter->save();
    Painter->setPen(QPen(Qt::black, 0));
    Painter->setBrush(Qt::NoBrush);
    Painter->drawRect(Option.rect.adjusted(0, 0, -1, -1));
    Painter->restore();
  }
};

class TViewSheet {
 public:
  TViewSheet(int Rows, int Width, int Height) : Model(Rows) {
    View.setFont(SheetFont());
    View.setModel(&Model);
    View.setItemDelegate(&Delegate);
    // The delegate draws every cell's lines, as the grid's frames take the
    // place of its grid lines; the view's own grid would add a second line
    // beside each frame.
    View.setShowGrid(false);
    for (QHeaderView* h : {View.horizontalHeader(), View.verticalHeader()}) {
      h->setMinimumSectionSize(1);
      h->setSectionResizeMode(QHeaderView::Fixed);
    }
    View.horizontalHeader()->setDefaultSectionSize(kCellW);
    View.verticalHeader()->setDefaultSectionSize(kCellH);
    View.resize(Width, Height);
    View.show();
    QCoreApplication::processEvents();
    FlushWidgetUpdates();
  }

  TSheetModel Model;
  TFrameDelegate Delegate;
  QTableView View;

  // The whole window. The view's own update() covers only what its
  // children leave uncovered, so each of them is asked too.
  void FullRepaint() {
    View.update();
    for (QWidget* w : View.findChildren<QWidget*>()) w->update();
    FlushWidgetUpdates();
  }
  // The cells alone: the viewport without the headers and scroll bars.
  void CellAreaRepaint() {
    View.viewport()->update();
    FlushWidgetUpdates();
  }
  void Scroll(QAbstractSlider::SliderAction Action) {
    View.verticalScrollBar()->triggerAction(Action);
    FlushWidgetUpdates();
  }
  void Top() {
    View.scrollToTop();
    FlushWidgetUpdates();
  }
  void Middle() {
    View.scrollTo(Model.index(kMiddleRow, 0), QAbstractItemView::PositionAtTop);
    FlushWidgetUpdates();
  }
  void LastPage() {
    View.scrollToBottom();
    FlushWidgetUpdates();
  }

  void VisibleRows(int& First, int& Last) const {
    First = View.rowAt(0);
    Last = View.rowAt(View.viewport()->height() - 1);
    if (Last < 0) Last = Model.rowCount() - 1;
  }
  int VisibleCols() const {
    const int last = View.columnAt(View.viewport()->width() - 1);
    return last < 0 ? kCols : last + 1;
  }
  int VisibleCells() const {
    int first = 0, last = 0;
    VisibleRows(first, last);
    return (last - first + 1) * VisibleCols();
  }
};

// ---- both sheets, built once

struct TSheets {
  std::unique_ptr<TGridSheet> Grid;
  std::unique_ptr<TViewSheet> View;
  // Megabytes the building of each sheet kept, and bytes per visible cell
  // the first full paint kept.
  double GridSheetMB = 0, ViewSheetMB = 0;
  double GridFirstHeld = 0, ViewFirstHeld = 0;
  std::string GridFace, ViewFace;
};
TSheets* gSheets = nullptr;

// Counts the paint events a widget gets.
class TPaintCounter : public QObject {
 public:
  int Count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// The figures mean something only if a repaint reaches the windows within
// the timed work; says so when it does not.
void WarnWhenNothingPaints(TSheets& s) {
  TPaintCounter grid, view;
  QWidget* gridWidget = GetWindowWidget(s.Grid->Handle);
  if (gridWidget) gridWidget->installEventFilter(&grid);
  s.View->View.viewport()->installEventFilter(&view);
  s.Grid->FullRepaint();
  s.View->FullRepaint();
  if (gridWidget) gridWidget->removeEventFilter(&grid);
  s.View->View.viewport()->removeEventFilter(&view);
  if (grid.Count == 0 || view.Count == 0)
    std::fprintf(stderr, "warning: a full repaint did not reach the window (grid %d, view %d paint events)\n",
                 grid.Count, view.Count);
}

TSheets& Sheets() {
  if (gSheets) return *gSheets;
  {
    // A small sheet painted both ways first loads the fonts, glyphs and
    // styles, so that the first paint of the big sheets keeps only what
    // is theirs.
    TGridSheet grid(20, 600, 300);
    grid.FullRepaint();
    TViewSheet view(20, 600, 300);
    view.FullRepaint();
  }
  gSheets = new TSheets;
  TSheets& s = *gSheets;
  const TAllocSnapshot a;
  s.Grid = std::make_unique<TGridSheet>(kRows, kWinW, kWinH);
  const TAllocSnapshot b;
  s.Grid->FullRepaint();
  const TAllocSnapshot c;
  s.View = std::make_unique<TViewSheet>(kRows, kWinW, kWinH);
  const TAllocSnapshot d;
  s.View->FullRepaint();
  const TAllocSnapshot e;
  s.GridSheetMB = static_cast<double>(b.InUse() - a.InUse()) / 1e6;
  s.GridFirstHeld = static_cast<double>(c.InUse() - b.InUse()) / s.Grid->VisibleCells();
  s.ViewSheetMB = static_cast<double>(d.InUse() - c.InUse()) / 1e6;
  s.ViewFirstHeld = static_cast<double>(e.InUse() - d.InUse()) / s.View->VisibleCells();
  s.ViewFace = QFontInfo(SheetFont()).family().toStdString();
  s.GridFace = QFontInfo(QFont(QString::fromUtf16(kGridFace))).family().toStdString();
  WarnWhenNothingPaints(s);
  return s;
}

// ---- measuring

// Each case runs both sides in one loop, a run of kRun frames of the grid
// and then as many of the view in every iteration, each frame timed on its
// own: on a shared machine the load then falls on both alike, and the ratio
// holds when the absolute times move. The benchmark's own Time and CPU
// columns are the frames of an iteration together; the counters carry each
// side, per frame.
//
// Why runs and not single frames in turn: a window's frames follow each
// other while a user scrolls or types in it. Taking turns frame by frame
// put the other window's pixels (an image and a backing store of 8 MB each)
// through the caches before every frame, a state one window's own frames
// are not in, and it doubled the cost of moving a scrolled window's pixels
// on both sides. The case "one-line scroll, in turn" keeps that way beside
// the others, so the two can be compared.
constexpr int kRun = 8;  // a multiple of four: see the frames in PaintCase
enum TCase { csTop, csMiddle, csLastPage, csCellArea, csLine, csPage, csOneCell, csLineEach, csCount };
const char* const kCaseNames[csCount] = {
    "full repaint, top", "full repaint, middle", "full repaint, last page", "Qt cell area alone, top",
    "one-line scroll",   "one-page scroll",      "one changed cell",        "one-line scroll, in turn"};
const char* const kBenchNames[csCount] = {"Paint/full_repaint/top",       "Paint/full_repaint/middle",
                                          "Paint/full_repaint/last_page", "Paint/full_repaint/top_qt_cell_area",
                                          "Paint/scroll/one_line",        "Paint/scroll/one_page",
                                          "Paint/one_changed_cell",       "Paint/scroll/one_line_in_turn"};

// What one side spent over a run: CPU seconds (and for the grid those of its
// own paint), what it asked the allocator for and what stayed allocated.
//
// Reading the process's CPU clock is a system call that costs more than a
// microsecond here, a twentieth of a one-cell frame. A frame is therefore
// timed by the two reads around it and nothing inside it: the grid's paint
// alone is timed in frames of its own (SplitFrame), whose whole is not
// counted, so that the grid's frames carry no more clock reads than the
// view's.
struct TSide {
  double Seconds = 0, PaintSeconds = 0;
  long long AllocBytes = 0, AllocCount = 0, Held = 0;
  long long TimedFrames = 0, PaintFrames = 0;
  int Cells = 0;
  // The frame being run times the paint inside it instead of the whole.
  bool SplitFrame = false;

  // Runs Work as one frame of this side.
  template <class TWork>
  void Frame(TWork Work) {
    const TAllocSnapshot a;
    if (SplitFrame) {
      Work();
    } else {
      const double t0 = CpuSeconds();
      Work();
      Seconds += CpuSeconds() - t0;
      ++TimedFrames;
    }
    const TAllocSnapshot b;
    AllocBytes += b.Bytes - a.Bytes;
    AllocCount += b.Count - a.Count;
    Held += b.InUse() - a.InUse();
  }
  // Times a part of a frame as the grid's own paint (in a split frame only).
  template <class TWork>
  void Paint(TWork Work) {
    if (!SplitFrame) {
      Work();
      return;
    }
    const double t0 = CpuSeconds();
    Work();
    PaintSeconds += CpuSeconds() - t0;
    ++PaintFrames;
  }
};

// The mean figures of one case per frame, over every run of the case in
// this program (repetitions included).
struct TResult {
  double GridMs = 0, GridPaintMs = 0, ViewMs = 0;
  int GridCells = 0, ViewCells = 0;
  double GridAlloc = 0, ViewAlloc = 0;  // bytes per visible cell
};
struct TTotal {
  TSide Grid, View;
  long long Frames = 0;
};
TTotal gTotals[csCount];
double gCacheBytesPerCell = -1;

// Times are means over the frames timed; allocations over all frames.
double PerFrame(double Value, long long Frames) { return Value / static_cast<double>(std::max<long long>(Frames, 1)); }

TResult Mean(const TSide& Grid, const TSide& View, long long Frames) {
  const double n = static_cast<double>(std::max<long long>(Frames, 1));
  TResult r;
  r.GridMs = PerFrame(Grid.Seconds * 1e3, Grid.TimedFrames);
  r.GridPaintMs = PerFrame(Grid.PaintSeconds * 1e3, Grid.PaintFrames);
  r.ViewMs = PerFrame(View.Seconds * 1e3, View.TimedFrames);
  r.GridCells = Grid.Cells;
  r.ViewCells = View.Cells;
  r.GridAlloc = static_cast<double>(Grid.AllocBytes) / n / Grid.Cells;
  r.ViewAlloc = static_cast<double>(View.AllocBytes) / n / View.Cells;
  return r;
}

void SetCounters(benchmark::State& state, const TSide& Grid, const TSide& View, long long Frames) {
  const double n = static_cast<double>(std::max<long long>(Frames, 1));
  const TResult r = Mean(Grid, View, Frames);
  auto& c = state.counters;
  c["grid_ms"] = r.GridMs;
  c["qt_ms"] = r.ViewMs;
  c["grid_over_qt"] = r.GridMs / r.ViewMs;
  c["grid_paint_ms"] = r.GridPaintMs;
  c["grid_cells"] = Grid.Cells;
  c["qt_cells"] = View.Cells;
  c["grid_us_per_cell"] = r.GridMs * 1e3 / Grid.Cells;
  c["qt_us_per_cell"] = r.ViewMs * 1e3 / View.Cells;
  c["grid_alloc_B_per_cell"] = r.GridAlloc;
  c["qt_alloc_B_per_cell"] = r.ViewAlloc;
  c["grid_allocs_per_cell"] = static_cast<double>(Grid.AllocCount) / n / Grid.Cells;
  c["qt_allocs_per_cell"] = static_cast<double>(View.AllocCount) / n / View.Cells;
  c["grid_held_B_per_cell"] = static_cast<double>(Grid.Held) / n / Grid.Cells;
  c["qt_held_B_per_cell"] = static_cast<double>(View.Held) / n / View.Cells;
}

void Add(TSide& Total, const TSide& Run) {
  Total.Seconds += Run.Seconds;
  Total.PaintSeconds += Run.PaintSeconds;
  Total.AllocBytes += Run.AllocBytes;
  Total.AllocCount += Run.AllocCount;
  Total.Held += Run.Held;
  Total.TimedFrames += Run.TimedFrames;
  Total.PaintFrames += Run.PaintFrames;
  Total.Cells = Run.Cells;
}

void PaintCase(benchmark::State& state, TCase Case) {
  TSheets& s = Sheets();
  TGridSheet& g = *s.Grid;
  TViewSheet& v = *s.View;
  switch (Case) {
    case csTop:
    case csCellArea:
      g.Top();
      v.Top();
      break;
    case csLastPage:
      g.LastPage();
      v.LastPage();
      break;
    default:
      g.Middle();
      v.Middle();
      break;
  }
  TSide grid, view;
  grid.Cells = g.VisibleCells();
  view.Cells = v.VisibleCells();
  // The changed cell: one visible cell on each side, changed together.
  int gridFirst = 0, viewFirst = 0, last = 0;
  g.VisibleRows(gridFirst, last);
  v.VisibleRows(viewFirst, last);
  gChangedRows[0] = gridFirst + 10;
  gChangedRows[1] = viewFirst + 10;
  if (Case == csOneCell) grid.Cells = view.Cells = 1;

  // Frames go in fours on each side: down and up timed whole, then down and
  // up with the grid's paint timed, so that both directions count alike in
  // each.
  const auto gridFrame = [&](long long k) {
    grid.SplitFrame = (k / 2) % 2 == 1;
    const bool down = k % 2 == 0;
    switch (Case) {
      case csLine:
      case csLineEach:
      case csPage: {
        const WORD code = Case == csPage ? (down ? SB_PAGEDOWN : SB_PAGEUP) : (down ? SB_LINEDOWN : SB_LINEUP);
        grid.Frame([&] {
          grid.Paint([&] {
            SendMessage(g.Handle, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
            UpdateWindow(g.Handle);
          });
          FlushGridUpdates();
        });
        break;
      }
      case csOneCell:
        // The grid repaints the cell at once on its canvas, as its cell
        // setters do, and its canvas shows the cell in the window's backing
        // store before RefreshCell returns (so for this case grid_paint_ms
        // holds the copy into the window too).
        ++gChangedBump;
        grid.Frame([&] {
          grid.Paint([&] { g.G->RefreshCell(gChangedRows[0], kChangedCol); });
          FlushGridUpdates();
        });
        break;
      default:
        grid.Frame([&] {
          grid.Paint([&] {
            g.G->Invalidate();
            UpdateWindow(g.Handle);
          });
          FlushGridUpdates();
        });
        break;
    }
  };
  const auto viewFrame = [&](long long k) {
    const bool down = k % 2 == 0;
    switch (Case) {
      case csLine:
      case csLineEach:
      case csPage:
        view.Frame([&] {
          v.Scroll(Case == csPage
                       ? (down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub)
                       : (down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub));
        });
        break;
      case csOneCell:
        // The view hears of the change from its model.
        ++gChangedBump;
        view.Frame([&] {
          v.Model.Changed(gChangedRows[1], kChangedCol);
          FlushWidgetUpdates();
        });
        break;
      default:
        view.Frame([&] {
          if (Case == csCellArea) v.CellAreaRepaint();
          else v.FullRepaint();
        });
        break;
    }
  };
  const int run = Case == csLineEach ? 1 : kRun;
  long long i = 0;
  for (auto _ : state) {
    for (int j = 0; j < run; ++j) gridFrame(i + j);
    for (int j = 0; j < run; ++j) viewFrame(i + j);
    i += run;
  }
  SetCounters(state, grid, view, i);
  Add(gTotals[Case].Grid, grid);
  Add(gTotals[Case].View, view);
  gTotals[Case].Frames += i;
  if (Case == csTop) {
    state.counters["grid_first_paint_held_B_per_cell"] = s.GridFirstHeld;
    state.counters["qt_first_paint_held_B_per_cell"] = s.ViewFirstHeld;
    state.counters["grid_sheet_MB"] = s.GridSheetMB;
    // What the grid's paint caches hold after the repaints, per visible cell.
    // Text sizes, laid-out text lines, their pixels and the shown forms of
    // numbers.
    gCacheBytesPerCell =
        static_cast<double>(paint::TextMeasureBytes() + TextRunBytes() + TextStampBytes() + paint::NumberTextBytes()) /
        grid.Cells;
    state.counters["grid_text_runs_B_per_cell"] = static_cast<double>(TextRunBytes()) / grid.Cells;
    state.counters["grid_text_stamps_B_per_cell"] = static_cast<double>(TextStampBytes()) / grid.Cells;
    state.counters["grid_paint_cache_B_per_cell"] = gCacheBytesPerCell;
    state.counters["qt_sheet_MB"] = s.ViewSheetMB;
  }
}

// ---- the summary

void PrintSummary() {
  TResult results[csCount];
  bool measured[csCount] = {};
  bool any = false;
  for (int c = 0; c < csCount; ++c) {
    measured[c] = gTotals[c].Frames > 0;
    if (measured[c]) results[c] = Mean(gTotals[c].Grid, gTotals[c].View, gTotals[c].Frames);
    any = any || measured[c];
  }
  if (!any) return;
  std::printf("\nPaint summary: %d x %d cells of %d x %d px in a %d x %d window; CPU time per frame; %d cores\n", kRows,
              kCols, kCellW, kCellH, kWinW, kWinH, kelbox::UsableCores());
  if (gSheets)
    std::printf("font: grid \"%s\", view \"%s\", %d px; kept by building the sheet: grid %.1f MB, view %.1f MB\n",
                gSheets->GridFace.c_str(), gSheets->ViewFace.c_str(), kFontPixels, gSheets->GridSheetMB,
                gSheets->ViewSheetMB);
  std::printf("%-24s %9s %9s %8s %6s %6s %10s %10s %9s %11s\n", "case", "grid ms", "Qt ms", "grid/Qt", "cells", "(Qt)",
              "grid us/c", "Qt us/c", "per cell", "grid paint");
  for (int c = 0; c < csCount; ++c) {
    if (!measured[c]) continue;
    const TResult& r = results[c];
    std::printf("%-24s %9.3f %9.3f %8.2f %6d %6d %10.2f %10.2f %9.2f %8.3f ms\n", kCaseNames[c], r.GridMs, r.ViewMs,
                r.GridMs / r.ViewMs, r.GridCells, r.ViewCells, r.GridMs * 1e3 / r.GridCells,
                r.ViewMs * 1e3 / r.ViewCells, (r.GridMs / r.GridCells) / (r.ViewMs / r.ViewCells), r.GridPaintMs);
  }
  std::printf(
      "(per cell: grid/Qt per visible cell; grid paint: the grid's paint into its own image, without the\n"
      " copy into the window; \"Qt cell area alone\" repaints the view's viewport only, beside the grid's\n"
      " full repaint; a ratio between two cases compares runs made at different moments and moves with the\n"
      " machine's load, where the two sides of one case do not)\n");
  if (measured[csTop] && measured[csLastPage])
    std::printf("grid: last page / top %.2f (Qt's %.2f; goal <= 1.05)\n",
                results[csLastPage].GridMs / results[csTop].GridMs, results[csLastPage].ViewMs / results[csTop].ViewMs);
  if (measured[csLine] && measured[csMiddle])
    std::printf("grid: one-line scroll / full repaint in the middle %.2f (Qt's %.2f; goal <= 0.2)\n",
                results[csLine].GridMs / results[csMiddle].GridMs, results[csLine].ViewMs / results[csMiddle].ViewMs);
  if (measured[csLineEach] && measured[csMiddle])
    std::printf("grid: the same with the two windows' frames in turn %.2f (Qt's %.2f)\n",
                results[csLineEach].GridMs / results[csMiddle].GridMs,
                results[csLineEach].ViewMs / results[csMiddle].ViewMs);
  if (measured[csOneCell])
    std::printf("grid: one changed cell %.3f ms, its paint %.3f ms (goal < 0.1)\n", results[csOneCell].GridMs,
                results[csOneCell].GridPaintMs);
  if (measured[csTop]) {
    const TResult& r = results[csTop];
    std::printf("grid: full repaint at the top / Qt's %.2f (goal <= 0.3)\n", r.GridMs / r.ViewMs);
    std::printf("allocated per visible cell by a full repaint at the top: grid %.0f B, Qt %.0f B\n", r.GridAlloc,
                r.ViewAlloc);
  }
  if (gSheets)
    std::printf("kept per visible cell by the first paint of the sheet: grid %.1f B, Qt %.1f B\n",
                gSheets->GridFirstHeld, gSheets->ViewFirstHeld);
  if (gCacheBytesPerCell >= 0)
    std::printf("held by the grid's paint caches per visible cell after the repaints at the top: %.0f B\n",
                gCacheBytesPerCell);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int c = 0; c < csCount; ++c)
    benchmark::RegisterBenchmark(kBenchNames[c], PaintCase, static_cast<TCase>(c))
        ->Unit(c == csOneCell ? benchmark::kMicrosecond : benchmark::kMillisecond)
        ->MinTime(2.0)
        ->MeasureProcessCPUTime();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  // The windows go before the application.
  delete gSheets;
  return 0;
}
