// The header strips: construction and painting.
#include "grid/interaction/InnerPanel.h"

#include <algorithm>

#include "grid/cellmodel/CellDrawing.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/controls/Menus.h"
#include "platform/graphics/GDI.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Paint.h"

namespace kelbox {

namespace {

std::unique_ptr<TBitmap> ResourceBitmap(const char16_t* Name) {
  auto b = std::make_unique<TBitmap>();
  b->LoadFromResourceName(Name);
  return b;
}

// The overlap takes the larger Left and Top and the smaller Right and Bottom. Rectangles that do
// not meet give an inverted result: 10 to 50 against 60 to 90 yields Left 60 and Right 50. The
// caller therefore has to test the result with IsEmpty before using it.
TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
}

// The box round what a paint may touch, or none where the DC gives none.
// A strip lists its titles in order along it, so the titles wholly outside
// the box are passed over without asking the clip region about each: after
// a line scroll only one or two of some fifty titles are painted. Only a DC
// whose logical pixels are its device pixels gives a box without rounding.
struct TPaintBox {
  // GetClipBox is asked only in MM_TEXT. On ERROR or in another mode Known stays false and
  // MayReach says yes to every title, so a failure costs time but loses no painting. The box is
  // read once, here, and does not follow later changes of the clipping.
  explicit TPaintBox(HDC DC) { Known = GetMapMode(DC) == MM_TEXT && GetClipBox(DC, &Box) != ERROR; }
  // Whether a title in R (its lines on its right and bottom edges) may
  // reach into the box.
  Boolean MayReach(const TRect& R) const {
    if (!Known) return true;
    // Box.Right and Box.Bottom are exclusive, while a title still draws at its own Right and
    // Bottom. With Box.Left at 100, a title with Right 100 counts (101 > 100) because its border
    // line lies in the box; one with Right 99 does not.
    return R.Left < Box.Right && SaturatedSum(R.Right, 1) > Box.Left && R.Top < Box.Bottom &&
           SaturatedSum(R.Bottom, 1) > Box.Top;
  }
  TRect Box{};
  Boolean Known = false;
};

// Restores the canvas's clip region on every way out.
class TClipScope {
 public:
  // GetClipRgn copies into a region that must already exist, hence the empty one made first. It
  // returns 1 when the DC has a clip region, 0 when it has none and -1 on failure; only a positive
  // result makes FSaved meaningful.
  explicit TClipScope(TCanvas* Canvas) : FDC(Canvas->GetHandle()) {
    FSaved = CreateRectRgn(0, 0, 0, 0);
    FHad = GetClipRgn(FDC, FSaved);
  }
  ~TClipScope() {
    // A DC that had no clip region gets a null one, which lifts the clipping altogether.
    // SelectClipRgn works with a copy, so FSaved still belongs to this object and has to be
    // deleted here.
    SelectClipRgn(FDC, FHad > 0 ? FSaved : nullptr);
    DeleteObject(FSaved);
  }
  // IntersectClipRect can only shrink the clipping, so Paint calls this between two areas to get
  // back to the starting region. It may be called repeatedly, since FSaved is not used up.
  void Restore() { SelectClipRgn(FDC, FHad > 0 ? FSaved : nullptr); }
  HDC DC() const { return FDC; }

 private:
  HDC FDC;
  HRGN FSaved;
  int FHad;
};

}  // namespace

// The strip starts at zero size and is handed to the grid last, when its four button bitmaps are
// in place. FilterButtonRect and DrawColTitle use those bitmaps without a null test.
TInnerPanel::TInnerPanel(TCustomKelGrid* Grid, Integer Type) : TCustomControl(nullptr), FOwner(Grid), FType(Type) {
  FFilterUpBmp = ResourceBitmap(u"FilterUp");
  FFilterDownBmp = ResourceBitmap(u"FilterDown");
  FFilteredUpBmp = ResourceBitmap(u"FilteredUp");
  FFilteredDownBmp = ResourceBitmap(u"FilteredDown");
  SetBounds(0, 0, 0, 0);
  Grid->InsertOwnControl(this);
}

// Defined here and not in the header because the header only forward declares TPopupMenu, and
// destroying the unique_ptr to it needs the complete type.
TInnerPanel::~TInnerPanel() = default;

// The answer depends on the clip region in force on the canvas at the time of the call, so within
// Paint it changes with each IntersectClipRect and Restore.
Boolean TInnerPanel::Visible(const TRect& R) {
  // The title's border lines lie on its right and bottom edges.
  const TRect withLines{R.Left, R.Top, SaturatedSum(R.Right, 1), SaturatedSum(R.Bottom, 1)};
  return RectVisible(GetCanvas()->GetHandle(), &withLines) != 0;
}

// DrawTitle only asks whether this is above 0, which moves the caption to the bottom and leaves
// room for the number DrawSmallText writes at the top.
Integer TInnerPanel::GetTextTopOff() const { return FOwner->FOptions.Contains(kgoShowColIndex) ? 4 : 0; }

// Returns null when the column has no sort mark. The test for a negative ACol matters because a
// negative SortCol means that nothing is sorted, and the two would otherwise match.
TBitmap* TInnerPanel::GetSortBmp(Integer ACol) const {
  TCustomKelGrid& g = *FOwner;
  if (!g.FOptions.Contains(kgoSorting) || g.FRanges.SortCol() != ACol || ACol < 0) return nullptr;
  return g.FRanges.SortASC() ? g.FRenderCaches.SortUpBmp().get() : g.FRenderCaches.SortDownBmp().get();
}

// Which 1 judges ARow for the row titles and 2 judges ACol for the column titles; the other
// coordinate is ignored, so callers pass 0 for it. A title is bold when it lies beside the focused
// cell, including the whole span of a merged one, or within the multiple selection.
Boolean TInnerPanel::BoldText(Integer ARow, Integer ACol, Integer Which) const {
  const TCustomKelGrid& g = *FOwner;
  if (g.FGridType != gtExcel && g.FGridType != gtGrid) return false;
  if (g.FView.Row() < 0 || g.FView.Col() < 0 || g.ErrorRowCol(g.FView.Row(), g.FView.Col())) return false;
  if ((Which == 1 && g.FLeftPanel == nullptr) || (Which == 2 && g.FTopPanel == nullptr)) return false;
  Integer r1 = g.FView.Row(), c1 = g.FView.Col(), rows = 1, cols = 1;
  // Cells are keyed row by row: in a grid of 10 columns, row 2 and column 3 give key 23. Without
  // an entry the focus counts as a single cell.
  if (TCellInfo* cell = g.FSheet.CellList()->Get(g.FView.Row() * g.GetCols() + g.FView.Col())) {
    // A cell that is not drawn itself points to the origin of its merged block. The origin's
    // position and span replace it, so all titles along the block turn bold wherever the focus
    // sits in it. If no origin is found, the cell's own values are kept.
    if (!cell->GetNeedDraw() && !g.ErrorRowCol(cell->GetMergeRow(), cell->GetMergeCol()))
      if (TCellInfo* origin = g.FSheet.CellList()->Get(cell->GetMergeRow() * g.GetCols() + cell->GetMergeCol()))
        cell = origin;
    r1 = cell->GetRow();
    c1 = cell->GetCol();
    rows = std::max<Integer>(cell->GetRows(), 1);
    cols = std::max<Integer>(cell->GetCols(), 1);
  }
  const Boolean selected = g.FView.MultiSelBegin().Row != -1 && g.FView.MultiSelBegin().Col != -1 &&
                           g.FView.MultiSelEnd().Row != -1 && g.FView.MultiSelEnd().Col != -1;
  if (Which == 1) {
    // Subtracting after the first comparison avoids the overflow that r1 + rows could have. With
    // r1 = 4 and rows = 3, rows 4, 5 and 6 are bold.
    if (ARow >= r1 && ARow - r1 < rows) return true;
    // The selection's begin may lie after its end, so the bounds are put in order first.
    return selected && ARow >= std::min(g.FView.MultiSelBegin().Row, g.FView.MultiSelEnd().Row) &&
           ARow <= std::max(g.FView.MultiSelBegin().Row, g.FView.MultiSelEnd().Row);
  }
  if (ACol >= c1 && ACol - c1 < cols) return true;
  return selected && ACol >= std::min(g.FView.MultiSelBegin().Col, g.FView.MultiSelEnd().Col) &&
         ACol <= std::max(g.FView.MultiSelBegin().Col, g.FView.MultiSelEnd().Col);
}

// The selection has to run from row 0 to the last row, which is 0 to 19 in a grid of 20 rows. A
// column selected only in part does not get the selected look.
Boolean TInnerPanel::WholeColSelected(Integer ACol) const {
  const TCustomKelGrid& g = *FOwner;
  return g.FOptions.Contains(kgoAutoSelectCol) && ACol >= g.FView.MultiSelBegin().Col &&
         ACol <= g.FView.MultiSelEnd().Col && g.FView.MultiSelBegin().Row == 0 &&
         g.FView.MultiSelEnd().Row == g.GetRows() - 1;
}

Boolean TInnerPanel::WholeRowSelected(Integer ARow) const {
  const TCustomKelGrid& g = *FOwner;
  return g.FOptions.Contains(kgoAutoSelectRow) && ARow >= g.FView.MultiSelBegin().Row &&
         ARow <= g.FView.MultiSelEnd().Row && g.FView.MultiSelBegin().Col == 0 &&
         g.FView.MultiSelEnd().Col == g.GetCols() - 1;
}

// The strip and the grid share their x coordinates, so the horizontal extent of the cell in row 0
// is taken over as it is. Left moves by one pixel to clear the border line of the title before it.
TRect TInnerPanel::TopCellRect(Integer ACol) const {
  const TRect r = FOwner->GetCellRect(0, ACol);
  return TRect{SaturatedSum(r.Left, 1), 0, r.Right, FOwner->FTitleHeight};
}

TRect TInnerPanel::LeftCellRect(Integer ARow) const {
  const TRect r = FOwner->GetCellRect(ARow, 0);
  const Integer h = FOwner->FTitleHeight;
  // The left strip begins below the column titles, so grid y coordinates drop by the title height.
  // With a height of 20, a cell from 60 to 80 gets a title from 41 to 60.
  return TRect{0, SaturatedSum(r.Top, 1, -h), FOwner->FTitleWidth, SaturatedSum(r.Bottom, -h)};
}

TRect TInnerPanel::FilterButtonRect(Integer ACol) const {
  // The button is pressed where DrawTitleCell draws it, which depends on
  // whether the column shows a sort mark.
  const TBitmap* sort = GetSortBmp(ACol);
  const TPoint at = TitleFilterGlyphOrigin(TopCellRect(ACol), sort != nullptr && !sort->GetEmpty());
  // The size comes from FFilterDownBmp whichever of the four bitmaps is showing, so the pressable
  // area fits only while all four share one size.
  return TRect{at.X, at.Y, at.X + FFilterDownBmp->GetWidth(), at.Y + FFilterDownBmp->GetHeight()};
}

void TInnerPanel::DrawTitle(const TRect& R, Boolean Selected, TBitmap* Filter, TColor Color, TBitmap* Sort, TFont* Font,
                            TAlignment Alignment, Boolean Bold, Integer TopOff, const String& Caption) {
  // The bold look of the focused row and column comes from a copy of the
  // font, so the title's own font keeps its style.
  TFont shown;
  shown.Assign(Font != nullptr ? *Font : *FOwner->GetFont());
  if (Bold) shown.SetStyle(shown.GetStyle() + TFontStyles{fsBold});
  // Letters moved down by the column number above them sit on the bottom.
  // The sort mark takes the corner; the filter button goes where
  // FilterButtonRect finds it.
  DrawTitleCell(FOwner, this, GetCanvas(), static_cast<TColor>(-1), FOwner->FCtl3D, Selected, Sort, Color, Filter,
                &shown, Alignment, FOwner->FColours.TitleLine, TopOff > 0, Caption, R);
}

// ACol must be a valid column, as the entry from the column list is used without a null test.
// DrawTopCell and DrawLastCol see to that before they call.
void TInnerPanel::DrawColTitle(Integer ACol, const TRect& R) {
  TCustomKelGrid& g = *FOwner;
  auto* column = static_cast<TKelColumn*>(g.FSheet.ColumnList()->Get(ACol));
  TKelColumnTitle* title = column->GetTitle();
  TBitmap* filter = nullptr;
  if (g.FOptions.Contains(kgoShowFilter)) {
    const Boolean filtered = column->GetFilterType() != ftAll;
    // The button looks pressed only between the press that sets FDownFilter and the release that
    // clears it, and only in the column of that press.
    const Boolean down = FDownFilter && FilterDownCol == ACol;
    filter = filtered ? (down ? FFilteredDownBmp.get() : FFilteredUpBmp.get())
                      : (down ? FFilterDownBmp.get() : FFilterUpBmp.get());
  }
  const Boolean excel = g.FGridType == gtExcel;
  DrawTitle(R, WholeColSelected(ACol), filter, title->GetColor(), GetSortBmp(ACol), title->GetFont(),
            excel ? taCenter : title->GetAlignment(), BoldText(0, ACol, 2), excel ? GetTextTopOff() : 0,
            excel ? ColToColText(ACol) : title->GetCaption());
  // The number goes on after the title, which would otherwise paint over it.
  if (excel) DrawSmallText(R, ACol);
}

void TInnerPanel::DrawRowTitle(Integer ARow, const TRect& R, const String& Caption) {
  DrawTitle(R, WholeRowSelected(ARow), nullptr, FOwner->FColours.Title, nullptr, FOwner->GetFont(), taCenter,
            BoldText(ARow, 0, 1), 0, Caption);
}

// Column titles do not depend on the vertical position, so nothing is drawn during a vertical
// scroll; DrawLeftCell does the same for horizontal scrolling.
void TInnerPanel::DrawTopCell(Integer ACol) {
  TCustomKelGrid& g = *FOwner;
  if (FType != 0 || g.View().VScrolling() || ACol < 0 || ACol >= g.GetCols()) return;
  const TRect r = TopCellRect(ACol);
  const TRect shown = Intersect(r, TRect{0, 0, g.GetClientWidth(), g.GetClientHeight()});
  // Titles outside the part being painted are left alone.
  if (shown.IsEmpty() || !Visible(shown)) return;
  // The full rectangle is passed on and not the visible part, so that the caption and marks keep
  // their places in a title that is partly out of view.
  DrawColTitle(ACol, r);
}

void TInnerPanel::DrawLeftCell(Integer ARow) {
  TCustomKelGrid& g = *FOwner;
  if (FType != 1 || g.View().HScrolling() || ARow < 0 || ARow >= g.GetRows()) return;
  const TRect r = LeftCellRect(ARow);
  if (r.IsEmpty() || !Visible(r)) return;
  DrawRowTitle(ARow, r, IntToStr(ARow + 1));
}

// The canvas font is shared by everything drawn on the strip, so it is copied first and put back
// at the end. The brush is left clear, which is why FillBackground sets its own style. Column
// numbers count from 1.
void TInnerPanel::DrawSmallText(const TRect& R, Integer ACol) {
  if (!FOwner->FOptions.Contains(kgoShowColIndex)) return;
  TCanvas* c = GetCanvas();
  TFont saved;
  saved.Assign(*c->GetFont());
  c->GetFont()->SetName(u"Small Fonts");
  c->GetFont()->SetSize(6);
  // With a solid brush, TextOut would fill a box behind the number and cover part of the title.
  c->GetBrush()->SetStyle(bsClear);
  c->TextOut(R.Left + 2, R.Top, IntToStr(ACol + 1));
  c->GetFont()->Assign(saved);
}

// An empty R is normal: it comes up when the titles already reach the end of the strip. When
// PaintTitleBackground returns true the area counts as painted and the plain fill is left out.
void TInnerPanel::FillBackground(const TRect& R) {
  if (R.IsEmpty()) return;
  TCustomKelGrid& g = *FOwner;
  TCanvas* c = GetCanvas();
  if (g.PaintTitleBackground(this, c, R)) return;
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(g.FColours.Back);
  c->FillRect(R);
}

void TInnerPanel::DrawLastCol(Boolean ExcelStyle) {
  TCustomKelGrid& g = *FOwner;
  if (FType != 0 || g.GetCols() <= 0) return;
  const Integer width = GetClientWidth(), height = GetClientHeight();
  const Integer last = g.GetCols() - 1;
  const TRect r = TopCellRect(last);
  (void)ExcelStyle;  // the grid type gives the lettered captions
  if (r.Right > 0 && r.Left < width && !r.IsEmpty()) DrawColTitle(last, r);
  // The rest of the strip begins after the last title, but never inside the corner. With a title
  // width of 40, a Right of 300 fills from 301, while a last column scrolled off to -20 gives edge
  // 40 and fills from 41.
  const Integer edge = std::max<Integer>(r.Right, g.FTitleWidth);
  FillBackground(TRect{SaturatedSum(edge, 1), 0, width, height});
  TCanvas* c = GetCanvas();
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  c->GetPen()->SetColor(g.FColours.TitleLine);
  c->MoveTo(edge, 0);
  c->LineTo(edge, height);
}

void TInnerPanel::DrawLastRow() {
  TCustomKelGrid& g = *FOwner;
  if (FType != 1 || g.GetRows() <= 0) return;
  const Integer width = GetClientWidth(), height = GetClientHeight();
  const Integer last = g.GetRows() - 1;
  const TRect r = LeftCellRect(last);
  if (r.Bottom > 0 && r.Top < height && !r.IsEmpty()) DrawRowTitle(last, r, IntToStr(g.GetRows()));
  // The left strip has no corner, so the lower bound is 0 here and not a title size.
  const Integer edge = std::max<Integer>(r.Bottom, 0);
  FillBackground(TRect{0, SaturatedSum(edge, 1), width, height});
}

void TInnerPanel::DrawLeftTopCorner() {
  TCustomKelGrid& g = *FOwner;
  if (FType != 0) return;
  // The corner looks selected only when the selection covers the whole sheet, from cell 0, 0 to
  // the last row and column.
  const Boolean all = g.GetRows() > 0 && g.GetCols() > 0 && g.FView.MultiSelBegin().Row == 0 &&
                      g.FView.MultiSelBegin().Col == 0 && g.FView.MultiSelEnd().Row == g.GetRows() - 1 &&
                      g.FView.MultiSelEnd().Col == g.GetCols() - 1;
  const TRect r{0, 0, g.FTitleWidth, g.FTitleHeight};
  DrawTitle(r, all, nullptr, g.FColours.Title, nullptr, g.GetFont(), taCenter, false, 0, String());
  TCanvas* c = GetCanvas();
  c->GetPen()->SetMode(pmCopy);
  c->GetPen()->SetColor(clWhite);
  c->GetPen()->SetWidth(1);
  c->MoveTo(r.Left, r.Bottom);
  c->LineTo(r.Right, r.Bottom);
}

// Draws the left and top edges in one stroke and the right and bottom edges in a second, over the
// title already there. In the focused column or row the first stroke is thin and black, otherwise
// it is two pixels wide and grey.
void TInnerPanel::DrawPressedLook(const TRect& R, Boolean Repaint) {
  TCanvas* c = GetCanvas();
  TPen* pen = c->GetPen();
  pen->SetMode(pmCopy);
  pen->SetStyle(psSolid);
  const Boolean focused = FType == 0 ? FDownCol == FOwner->FView.Col() : FDownRow == FOwner->FView.Row();
  pen->SetWidth(focused ? 1 : 2);
  pen->SetColor(focused ? clBlack : static_cast<TColor>(0x808080));
  c->MoveTo(R.Left, R.Bottom);
  c->LineTo(R.Left, R.Top);
  c->LineTo(R.Right, R.Top);
  pen->SetWidth(1);
  pen->SetColor(Repaint ? static_cast<TColor>(0xFFFFFF) : clBtnHighlight);
  c->MoveTo(R.Right, R.Top);
  c->LineTo(R.Right, R.Bottom);
  // LineTo leaves out its end point, so the stroke runs one pixel further to include the corner at
  // R.Left.
  c->LineTo(R.Left - 1, R.Bottom);
}

void TInnerPanel::DrawTopButtonDown() {
  // A wholly selected column already has its selected look from DrawColTitle, so no pressed edges
  // are added.
  if (FType != 0 || !FDowned || FDownCol < 0 || FDownCol >= FOwner->GetCols() || WholeColSelected(FDownCol)) return;
  DrawPressedLook(TopCellRect(FDownCol), true);
}

void TInnerPanel::DrawLeftButtonDown() {
  if (FType != 1 || !FDowned || FDownRow < 0 || FDownRow >= FOwner->GetRows() || WholeRowSelected(FDownRow)) return;
  DrawPressedLook(LeftCellRect(FDownRow), true);
}

// Both branches follow one order: fixed titles within their own clip area, then the scrolled
// titles within the rest, then the last title with the background after it, and finally the
// pressed look with the clipping restored.
void TInnerPanel::Paint() {
  TCustomKelGrid& g = *FOwner;
  if (g.FGridType != gtExcel && g.FGridType != gtGrid) return;
  TCanvas* c = GetCanvas();
  const Integer width = GetClientWidth(), height = GetClientHeight();
  if (g.GetRows() <= 0 || g.GetCols() <= 0) {
    FillBackground(TRect{0, 0, width, height});
    return;
  }
  TClipScope clip(c);
  HDC dc = clip.DC();
  if (FType == 0) {
    // The corner has to come before the clipping below, which shuts out its area.
    DrawLeftTopCorner();
    // Scrolled titles start after the fixed ones: with 2 fixed columns, a LeftTop column of 5
    // starts at 5 and one of 0 starts at 2.
    Integer first = std::max(g.FView.LeftTop().Col, g.FView.FixColCount());
    if (g.FView.FixColCount() > 0 && g.CheckFixColCount()) {
      const Integer right = g.GetCellRect(0, g.FView.FixColCount() - 1).Right;
      IntersectClipRect(dc, 0, 0, SaturatedSum(right, 1), SaturatedSum(g.FTitleHeight, 1));
      for (Integer col = 0; col <= g.FView.FixRightBottom().Col && col < g.GetCols(); ++col) DrawTopCell(col);
      // Without this the next intersection would be taken with the fixed area and leave nothing to
      // paint in.
      clip.Restore();
      IntersectClipRect(dc, SaturatedSum(right, 1), 0, width, height);
    } else {
      first = std::max<Integer>(g.FView.LeftTop().Col, 0);
      IntersectClipRect(dc, SaturatedSum(g.FTitleWidth, 1), 0, width, height);
    }
    const Integer last = std::min(g.FView.RightBottom().Col + 1, g.GetCols() - 1);
    // Made only now because it reads the clip region once, and that has to be the one for the
    // scrolled titles.
    const TPaintBox box(dc);
    for (Integer col = first; col <= last; ++col)
      if (box.MayReach(TopCellRect(col))) DrawTopCell(col);
    DrawLastCol(g.FGridType == gtExcel);
    clip.Restore();
    // Drawn after the restore, so that the edges also show on a fixed title, which the clipping
    // for the scrolled ones would cut off.
    if (FDowned) DrawTopButtonDown();
  } else {
    Integer first = std::max(g.FView.LeftTop().Row, g.FView.FixRowCount());
    if (g.FView.FixRowCount() > 0 && g.CheckFixRowCount()) {
      // GetCellRect answers in grid coordinates, so the title height comes off to give the strip's
      // own.
      const Integer bottom = SaturatedSum(g.GetCellRect(g.FView.FixRowCount() - 1, 0).Bottom, -g.FTitleHeight);
      IntersectClipRect(dc, 0, 0, SaturatedSum(g.FTitleWidth, 1), SaturatedSum(bottom, 1));
      for (Integer row = 0; row <= g.FView.FixRightBottom().Row && row < g.GetRows(); ++row) DrawLeftCell(row);
      clip.Restore();
      IntersectClipRect(dc, 0, SaturatedSum(bottom, 1), width, height);
    } else {
      first = std::max<Integer>(g.FView.LeftTop().Row, 0);
    }
    // Stops at the last row but one, because DrawLastRow paints the last title itself.
    const Integer last = std::min(g.FView.RightBottom().Row + 1, g.GetRows() - 2);
    const TPaintBox box(dc);
    for (Integer row = first; row <= last; ++row)
      if (box.MayReach(LeftCellRect(row))) DrawLeftCell(row);
    DrawLastRow();
    clip.Restore();
    if (FDowned) DrawLeftButtonDown();
  }
}

// Only records the sort and invalidates titles; it does not reorder any rows. The record is made
// even on the left strip or before the window exists, and GetSortBmp reads it at the next paint.
void TInnerPanel::SortCol(Integer ACol, Boolean ASC) {
  TCustomKelGrid& g = *FOwner;
  if (ACol < 0 || ACol >= g.GetCols()) return;
  // The marks are repainted with the strip: a sort called from code runs
  // outside any painting, where the strip has nothing to draw on.
  const Integer old = g.FRanges.SortCol();
  g.FRanges.SortCol() = ACol;
  g.FRanges.SortASC() = ASC;
  if (FType != 0 || !HandleAllocated()) return;
  // The old column loses its mark and the new one gains it. The old index may be negative or past
  // the present columns, so each is checked. When only the direction turns, both are the same
  // title.
  for (const Integer col : {old, ACol}) {
    if (col < 0 || col >= g.GetCols()) continue;
    const TRect r = TopCellRect(col);
    InvalidateRect(GetHandle(), &r, false);
  }
}

}  // namespace kelbox
