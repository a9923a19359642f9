// Automatic row heights: a cell (or column) that asks for it makes its row
// as high as its display text needs when word-wrapped into the cell's width
// (or stacked, for vertical text). The row never gets lower than the grid's
// default row height.
#include <algorithm>
#include <optional>

#include "grid/cellmodel/TextDraw.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridRich.h"
#include "grid/core/KelGridTextMeasure.h"
#include "grid/core/SidewaysChars.h"
#include "grid/core/UpdateBatch.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// The tallest text an automatic row height makes room for, in pixels.
constexpr Integer MaxAutoRowHeight = 32767;

// The attributes that decide a cell's text height.
struct TextAttrs {
  Integer LMargin = 0, TMargin = 0, RMargin = 0, BMargin = 0;
  TAlignment Alignment = taLeftJustify;
  Boolean VerticalText = false, ShrinkToFit = false;
  Integer FontAngle = 0, VerticalTextSpace = 0;
};

void ApplyFontOverrides(TFont* Font, const TCellData* cd) {
  if (cd->TestSet(cdFontSize)) Font->SetSize(cd->GetFontSize());
  TFontStyles style = Font->GetStyle();
  const auto setStyle = [&style](TFontStyle S, Boolean On) {
    if (On) style.Include(S);
    else style.Exclude(S);
  };
  if (cd->TestSet(cdFontBold)) setStyle(fsBold, cd->GetFontBold());
  if (cd->TestSet(cdFontItalic)) setStyle(fsItalic, cd->GetFontItalic());
  if (cd->TestSet(cdFontStrikethrough)) setStyle(fsStrikeOut, cd->GetFontStrikethrough());
  if (cd->TestSet(cdFontUnderline)) setStyle(fsUnderline, cd->GetFontUnderline());
  Font->SetStyle(style);
  if (cd->TestSet(cdFontCharset)) Font->SetCharset(cd->GetFontCharset());
  if (cd->TestSet(cdFontName)) Font->SetName(AnsiToString(cd->GetFontName()));
  if (cd->TestSet(cdFontColor)) Font->SetColor(cd->GetFontColor());
}

// Takes part in the row's automatic height.
bool Participates(TCustomKelGrid& g, Integer Row, Integer Col) {
  if (TCellInfo* cell = g.GetCellList()->Get(Row * g.GetCols() + Col))
    return cell->GetNeedDraw() && cell->GetAutoHeight();
  const TKelColumn* column = g.Columns(Col);
  return column && column->GetAutoHeight();
}

}  // namespace

// A quiet batch and the re-measuring mode around a run over many rows; the
// row totals and the grid height are brought up to date at the end, also
// when an exception passes.
class TCustomKelGrid::AutoHeightRun {
 public:
  explicit AutoHeightRun(TCustomKelGrid& G)
      : FGrid(G),
        FBatch(G, TBatchEnd::Quiet),
        FMeasuring(std::in_place, G.FCounters, TUpdateCounters::gkAutoHeightUpdating) {}
  ~AutoHeightRun() {
    FBatch.Close();
    FMeasuring.reset();
    FGrid.CalTotalWH(1, 0);
    FGrid.FGridHeight = FGrid.GetGridHeight();
  }
  AutoHeightRun(const AutoHeightRun&) = delete;
  AutoHeightRun& operator=(const AutoHeightRun&) = delete;

 private:
  TCustomKelGrid& FGrid;
  TUpdateBatch FBatch;
  // Lowered before the totals are brought up to date.
  std::optional<TUpdateCounters::TGuard> FMeasuring;
};

TCanvas* TCustomKelGrid::MeasureCanvas() {
  if (!FRenderCaches.MeasureBmp()) {
    FRenderCaches.MeasureBmp() = std::make_unique<TBitmap>();
    FRenderCaches.MeasureBmp()->SetWidth(1);
    FRenderCaches.MeasureBmp()->SetHeight(1);
  }
  return FRenderCaches.MeasureBmp()->GetCanvas();
}

Integer TCustomKelGrid::GetRowAutoHeight(Integer ARow, Integer ACol, const WideString& Text) {
  if (ErrorRowCol(ARow, ACol)) return FDefaultRowHeight;
  TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  TKelColumn* column = Columns(ACol);
  TRect r = cell ? cell->GetRect() : GetCellRect(ARow, ACol);
  if (r.Right - r.Left <= 0 || r.Bottom - r.Top <= 0) return FDefaultRowHeight;

  if ((cell && CellKind(cell->GetCellType()).RichText) || (column && CellKind(column->GetCellType()).RichText)) {
    // Rich content is measured by a rich-text renderer of the cell's width.
    // Measured at the width it is drawn at: the text rectangle inside the
    // cell's margins (at the cell's whole width the last line could be cut).
    const Integer margins = cell     ? cell->GetTextLMargin() + cell->GetTextRMargin()
                            : column ? column->GetTextLMargin() + column->GetTextRMargin()
                                     : 0;
    TRichLease rich(GetRichEdt(FRenderCaches.TempRichList().get(), TRenderCaches::MeasurePoolSize));
    rich->SetBounds(rich->GetLeft(), rich->GetTop(), std::max(1, r.Right - r.Left - margins), rich->GetHeight());
    AssignToRich(ARow, ACol, rich.Get());
    return std::max(GetRTFHeight(rich.Get()), FDefaultRowHeight);
  }

  TextAttrs a;
  TCellType cellType = ctEdit;
  TCanvas* canvas = MeasureCanvas();
  if (cell) {
    a = {cell->GetTextLMargin(), cell->GetTextTMargin(), cell->GetTextRMargin(), cell->GetTextBMargin(),
         cell->GetAlignment(), cell->GetVerticalText(), cell->GetShrinkToFit(), cell->GetFontAngle(),
         cell->GetVerticalTextSpace()};
    cellType = cell->GetCellType();
    canvas->SetFont(cell->PeekFont() ? *cell->FontIfAny() : *GetFont());
  } else if (column) {
    a = {column->GetTextLMargin(), column->GetTextTMargin(), column->GetTextRMargin(), column->GetTextBMargin(),
         column->GetHorAlignment(), column->GetVerticalText(), column->GetShrinkToFit(), column->GetFontAngle(),
         column->GetVerticalTextSpace()};
    cellType = column->GetCellType();
    canvas->SetFont(*GetFont());
  } else {
    canvas->SetFont(*GetFont());
  }
  const Integer button =
      FOptions.Contains(kgoAlwaysShowButton) && CellKind(cellType).Button != TCellButton::None ? FButtonWidth : 0;
  a.RMargin += button;

  if (FOnGetCellData) {
    TCellData* cd = FRenderCaches.TempCellData();
    cd->Init();
    FOnGetCellData(this, ARow, ACol, cd);
    ApplyFontOverrides(canvas->GetFont(), cd);
    if (cd->TestSet(cdTextLMargin)) a.LMargin = cd->GetTextLMargin();
    if (cd->TestSet(cdTextTMargin)) a.TMargin = cd->GetTextTMargin();
    if (cd->TestSet(cdTextRMargin)) a.RMargin = cd->GetTextRMargin() + button;
    if (cd->TestSet(cdTextBMargin)) a.BMargin = cd->GetTextBMargin();
    if (cd->TestSet(cdHorAlignment)) a.Alignment = cd->GetHorAlignment();
    if (cd->TestSet(cdVerticalText)) a.VerticalText = cd->GetVerticalText();
    if (cd->TestSet(cdShrinkToFit)) a.ShrinkToFit = cd->GetShrinkToFit();
    if (cd->TestSet(cdFontAngle)) a.FontAngle = cd->GetFontAngle();
    if (cd->TestSet(cdVerticalTextSpace)) a.VerticalTextSpace = cd->GetVerticalTextSpace();
  }

  Integer h = a.TMargin + a.BMargin;
  if (!a.VerticalText || a.ShrinkToFit) {
    r.Left += a.LMargin;
    r.Right -= a.RMargin;
    if (a.FontAngle % 360 == 0) {
      UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
      if (a.Alignment == taRightJustify) format |= DT_RIGHT;
      else if (a.Alignment == taCenter) format |= DT_CENTER;
      else format |= DT_LEFT;
      if (r.Right <= r.Left) r.Right = r.Left + 2;
      canvas->RequiredState(csHandleValid | csFontValid);
      // Every line counts here, but no row grows past MaxAutoRowHeight: a
      // longer text is laid out only until its lines pass that height, so
      // setting a text of millions of characters costs what one tallest row
      // shows.
      const HDC dc = canvas->GetHandle();
      const size_t shown =
          paint::WrappedLength(dc, Text.c_str(), Text.size(), r.Right - r.Left, format, MaxAutoRowHeight);
      if (shown < Text.size()) {
        h += MaxAutoRowHeight;
      } else {
        KelDrawText(dc, Text.c_str(), static_cast<Integer>(shown), r, format);
        h += std::min(r.Bottom - r.Top, MaxAutoRowHeight);
      }
    } else {
      Integer w = CanvasTextWidth(canvas, Text), th = CanvasTextHeight(canvas, Text), x = 0, y = 0;
      RotatedTextExtent(w, th, a.FontAngle, x, y);
      h += th;
    }
    // The first row of a merged block supplies only what the rows below it
    // do not.
    if (cell && cell->GetRows() > 1) {
      const Integer last = std::min(ARow + cell->GetRows() - 1, GetRows() - 1);
      for (Integer row = ARow + 1; row <= last; ++row) h -= FSheet.RowRecords()[static_cast<size_t>(row)].Height;
    }
    if (h < 0) h = FDefaultRowHeight;
  } else {
    for (Char ch : Text) {
      const String s(1, ch);
      if (IsSidewaysChar(ch)) {
        Integer w = CanvasTextWidth(canvas, s), th = CanvasTextHeight(canvas, s), x = 0, y = 0;
        RotatedTextExtent(w, th, 270, x, y);
        h += th + a.VerticalTextSpace;
      } else if (ch == u' ') {
        h += a.VerticalTextSpace + 1;
      } else {
        h += CanvasTextHeight(canvas, s) + a.VerticalTextSpace;
      }
    }
    h -= a.VerticalTextSpace;
  }
  return std::max(h, FDefaultRowHeight);
}

Boolean TCustomKelGrid::CalAutoHeight_Row(Integer ARow) {
  if (ErrorRow(ARow) || ARow >= static_cast<Integer>(FSheet.RowRecords().size())) return false;
  Boolean changed = false;
  if (FSheet.RowRecords()[static_cast<size_t>(ARow)].Height != 0 &&
      !FSheet.RowRecords()[static_cast<size_t>(ARow)].Caled) {
    Integer best = 0;
    bool any = false;
    for (Integer col = 0; col < GetCols(); ++col) {
      if (!Participates(*this, ARow, col)) continue;
      best = std::max(best, GetRowAutoHeight(ARow, col, CellDisplayText(ARow, col)));
      any = true;
    }
    if (any && best != FSheet.RowRecords()[static_cast<size_t>(ARow)].Height) {
      SetRowHeight(ARow, best);
      changed = true;
    }
  }
  FSheet.RowRecords()[static_cast<size_t>(ARow)].Caled = true;
  return changed;
}

Boolean TCustomKelGrid::CalAutoHeight_Col(Integer ACol) {
  if (ErrorCol(ACol)) return false;
  Boolean changed = false;
  AutoHeightRun run(*this);
  for (Integer row = 0; row < GetRows() && row < static_cast<Integer>(FSheet.RowRecords().size()); ++row) {
    // A hidden row stays hidden.
    if (FSheet.RowRecords()[static_cast<size_t>(row)].Height == 0 || !Participates(*this, row, ACol)) continue;
    const Integer h = GetRowAutoHeight(row, ACol, CellDisplayText(row, ACol));
    if (h != FSheet.RowRecords()[static_cast<size_t>(row)].Height) {
      SetRowHeight(row, h);
      changed = true;
    }
  }
  return changed;
}

void TCustomKelGrid::CalAutoHeight() {
  TUpdateBatch batch(*this);
  {
    AutoHeightRun run(*this);
    for (Integer row = 0; row < GetRows() && row < static_cast<Integer>(FSheet.RowRecords().size()); ++row) {
      if (FSheet.RowRecords()[static_cast<size_t>(row)].Height == 0) continue;
      Integer best = 0;
      bool any = false;
      for (Integer col = 0; col < GetCols(); ++col) {
        if (!Participates(*this, row, col)) continue;
        best = std::max(best, GetRowAutoHeight(row, col, CellDisplayText(row, col)));
        any = true;
      }
      if (any && best != FSheet.RowRecords()[static_cast<size_t>(row)].Height) SetRowHeight(row, best);
    }
  }
}

Integer TCustomKelGrid::GetMaxRowAutoHeightIndex(Integer ARow) {
  if (ErrorRow(ARow)) return -1;
  Integer index = -1, best = 0;
  for (Integer col = 0; col < GetCols(); ++col) {
    TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + col);
    bool measured;
    if (cell && cell->GetNeedDraw()) {
      cell->CheckNil();
      measured = true;
    } else {
      const TKelColumn* column = Columns(col);
      measured = column && column->GetAutoHeight();
    }
    if (!measured) continue;
    const Integer h = GetRowAutoHeight(ARow, col, CellDisplayText(ARow, col));
    if (index < 0 || h > best) {
      index = col;
      best = h;
    }
  }
  return index;
}

}  // namespace kelbox
