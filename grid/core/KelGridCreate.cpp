// Construction and destruction of the grid: what a new grid holds, the order
// in which it creates its owned objects and the order in which it frees them.

#include <utility>

#include "grid/cellmodel/Bits.h"
#include "grid/cellmodel/CellDrawing.h"
#include "grid/cellmodel/GridUnit.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/GridCursors.h"
#include "grid/core/KelGrid.h"
#include "grid/core/HintPanel.h"
#include "grid/interaction/InnerPanel.h"
#include "grid/core/KelGridRich.h"
#include "grid/core/KelGridStructureUtil.h"
#include "platform/controls/Application.h"
#include "platform/controls/Clipboard.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/windows/Metrics.h"

namespace kelbox {

Word RegisterGridClipboardFormat(const String& Name) {
  // One number per name for the whole process, from $C000 on.
  return static_cast<Word>(RegisterClipboardFormat(Name));
}

TCustomKelGrid::TCustomKelGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  // The plain defaults are the fields' own initialisers; what follows needs
  // the grid itself, the platform or another member first.
  if (GridList != nullptr) GridList->Add(this);
  // The in-cell buttons are as wide as a scroll bar.
  FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
  // The header strips stay for the grid's life; a gtInvoice grid keeps them
  // at size 0.
  FLeftPanel = std::make_unique<TInnerPanel>(this, 1);
  FTopPanel = std::make_unique<TInnerPanel>(this, 0);
  GetFont()->SetName(u"Tahoma");
  FRenderCaches.SortDownBmp() = std::make_unique<TBitmap>();
  FRenderCaches.SortDownBmp()->LoadFromResourceName(u"SortDown");
  FRenderCaches.SortUpBmp() = std::make_unique<TBitmap>();
  FRenderCaches.SortUpBmp()->LoadFromResourceName(u"SortUp");
  FRenderCaches.TitleBack() = std::make_unique<TBitmap>();
  // A header cell is painted by the cell model's routine, which reaches the
  // title background of the grid it is given through this hook.
  if (!TitleBackgroundPainter)
    TitleBackgroundPainter = [](TObject* Grid, TObject* Control, TCanvas* Canvas, const TRect& Rect) {
      auto* grid = dynamic_cast<TCustomKelGrid*>(Grid);
      return grid != nullptr && grid->PaintTitleBackground(dynamic_cast<TControl*>(Control), Canvas, Rect);
    };
  // The image list tells the grid of its changes and of its end.
  FImageChangeLink = std::make_unique<TChangeLink>();
  FImageChangeLink->SetOnChange([this](TObject* Sender) { ImageListChange(Sender); });
  FImageChangeLink->SetOnFree([this](TObject* Sender) {
    if (Sender != static_cast<TObject*>(FImages)) return;
    FImages = nullptr;
    if (!FPhase.Destroying()) Invalidate();
  });
  FRenderCaches.HookScrollPictures([this](TObject* Sender) { Scroll16BitmapChange(Sender); },
                                   [this](TObject* Sender) { Scroll18BitmapChange(Sender); });
  // The red, green and blue bytes of the stored focus colour, unresolved
  // (a system colour's index bytes, as the tint expects them).
  FColours.FocusR = static_cast<Byte>(FColours.Focus & 0xFF);
  FColours.FocusG = static_cast<Byte>((FColours.Focus >> 8) & 0xFF);
  FColours.FocusB = static_cast<Byte>((FColours.Focus >> 16) & 0xFF);
  // One rich-text renderer in each pool; both grow as nested users need
  // them.
  GetRichEdt(FRenderCaches.DrawRichList().get(), TRenderCaches::DrawPoolSize)->SetInUsing(false);
  GetRichEdt(FRenderCaches.TempRichList().get(), TRenderCaches::MeasurePoolSize)->SetInUsing(false);
  // This platform's controls are new-style: no csFramed.
  SetControlStyle(csAcceptsControls | csCaptureMouse | csOpaque | csDoubleClicks | csReplicatable);
  SetTabStop(true);
  // One cross cursor for the whole process; the screen shows it for
  // crCross from the first grid on.
  FCopyCursor = GridCopyCursor();
  FCursorHandle = GridCrossCursor();
  if (Screen != nullptr) Screen->SetCursors(crCross, FCursorHandle);
  SetShowHint(true);
  SetColor(0xFFFFFF);
  // A new grid is a sheet of 4 x 4 cells at the default sizes, in a window
  // that shows all of it with its margins, spaces and shadow.
  FSheet.ResetRows(4, NewRowRecord(*this, FDefaultRowHeight));
  CalTotalWH(1, 0);
  BuildColumns(*this, 4);
  const Integer shadow = GetShadowWidth();
  SetBounds(GetLeft(), GetTop(),
            GetCols() * FDefaultColWidth + 4 + FMargins.Left() + FMargins.Right() + shadow + FMargins.LeftSpace() +
                FMargins.RightSpace(),
            GetRows() * FDefaultRowHeight + 20 + FMargins.Top() + FMargins.Bottom() + shadow + FMargins.TopSpace() +
                FMargins.BottomSpace());
  FGridWidth = GetColsW(GetCols() - 1) + FMargins.Left() + FMargins.Right() + shadow;
  FGridHeight = FSheet.RowRecords().back().TotalHeight + FMargins.Top() + FMargins.Bottom() + shadow;
  UpdateTitlePanelSize();
  ClipFormat = RegisterGridClipboardFormat(u"KelGridFormat");
  CF_CSV = RegisterGridClipboardFormat(u"CSV");
  // The window exists from now on (hidden until the grid has a parent).
  try {
    EnsureWindow();
  } catch (...) {
    // No destructor runs for a half-made grid: leave no trace in the list.
    if (GridList != nullptr) GridList->Remove(this);
    throw;
  }
}

TCustomKelGrid::~TCustomKelGrid() {
  // From here on cells and columns that go tell the grid nothing (no merge,
  // formula or repaint upkeep).
  FPhase.BeginDestroying();
  FRenderCaches.ReleaseCellData();
  FRenderCaches.SortDownBmp().reset();
  FRenderCaches.SortUpBmp().reset();
  FRenderCaches.TitleBack().reset();
  if (FColumnTitleFont) FColumnTitleFont->SetOnChange(nullptr);
  FColumnTitleFont.reset();
  // The pictures and the image list say nothing more to a grid that goes.
  if (FBackGround) FBackGround->SetOnChange(nullptr);
  FRenderCaches.UnhookScrollPictures();
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  FImages = nullptr;
  FImageChangeLink.reset();
  // The cursors are process-wide and stay (the screen's crCross entry keeps
  // pointing at a live cursor).
  // Floated objects go before the window that parents them; user controls
  // only lose their holders (their owner frees them).
  ClearOleObject();
  ClearUserControl();
  ClearChart();
  FOleObjectList.reset();
  FControlList.reset();
  FChartList.reset();
  ClearItem();
  // The rich-text renderers the cells painted with go after the cells.
  ClearRichList(FRenderCaches.DrawRichList().get());
  ClearRichList(FRenderCaches.TempRichList().get());
  FRenderCaches.DrawRichList().reset();
  FRenderCaches.TempRichList().reset();
  FEditors.FreeRichBefore();
  FAutoHeightRows.reset();
  // Columns take their names out of the name tables as they go, so the
  // sheet empties while the tables are there.
  FSheet.Reset();
  // The strips and the hint panel before the lists they read.
  FLeftPanel.reset();
  FTopPanel.reset();
  FPrintRowHeights.clear();
  FPrintColWidths.clear();
  if (THintPanel* panel = FHints.TakePanel()) {
    panel->RemoveFreeNotification(this);
    delete panel;
  }
  if (GridList != nullptr) GridList->Remove(this);
  ClearCustomOldCellStream();
  // The freed cells' blocks this thread keeps go back to their pools, so
  // that a large sheet's memory returns to the system with the grid.
  ReleaseCachedSmallBlocks();
}

}  // namespace kelbox
