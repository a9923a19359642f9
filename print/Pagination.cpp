// Cutting the linked grid into logical pages: at whole columns and rows
// where that wastes little paper, through them where it would waste much,
// with forced breaks, repeated title and footer rows and columns, and one
// pagination per record in record mode.
#include <algorithm>

#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/TextDraw.h"
#include "platform/rtl/Exceptions.h"
#include "print/KelPrint.h"
#include "print/PrintText.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// A page edge and whether the application asked for a break before it.
struct TRowEdge {
  // Bottom of the row in grid print pixels, measured from the top of the grid.
  Integer Edge;
  Boolean Break;
};

// Appends the remaining page-sized slices of an extent that reaches R past
// the last position, and the part-page left over.
void Slice(std::vector<Integer>& Positions, Integer R, Integer Avail) {
  // With the last position at 100, Avail 50 and R 120 it appends 150, 200 and 250. The last one
  // may lie past the extent; GetKelGridPages trims it when it builds the rectangles. Avail must be
  // positive or the loop would not end.
  Integer limit = Positions.back() + Avail;
  while (R >= Avail) {
    Positions.push_back(limit);
    R -= Avail;
    limit += Avail;
  }
  if (R > 0) Positions.push_back(limit);
}

}  // namespace

// Height of the text at the grid's print zoom, with 2 pixels added for each line; 0 without a grid
// or text. The Printing flag changes the font height used, which is why PageArea switches it while
// measuring.
Integer TKelPrint::GetTextHeight(const String& Text, TFont* Font) {
  if (!FKelGrid || Text.empty()) return 0;
  TBitmap bmp;
  TCanvas* canvas = bmp.GetCanvas();
  canvas->GetFont()->Assign(*Font);
  // Off the printer, text is measured at the screen's 96 pixels per inch.
  if (!Printing) canvas->GetFont()->SetHeight(-SaturateInt32(RoundHalfAway(Font->GetSize() * 96.0 / 72)));
  SetTextCharacterExtra(canvas->GetHandle(), 0);
  HFONT zoomed = CreateZoomFont(canvas, canvas->GetFont(), FKelGrid->GetPrintZoom());
  HGDIOBJ old = SelectObject(canvas->GetHandle(), zoomed);
  TKelStrings lines;
  ParseString(Text, u"\r\n", &lines);
  int64_t height = 0;
  for (int32_t i = 0; i < lines.GetCount(); ++i) height += CanvasTextHeight(canvas, lines.Get(i)) + 2;
  // GDI does not delete a font that is still selected into a device context, so the old one goes
  // back first.
  SelectObject(canvas->GetHandle(), old);
  DeleteObject(zoomed);
  return SaturateInt32(height);
}

Integer TKelPrint::GetTitleHeight() {
  if (FTitle->GetText().empty()) return 0;
  return GetTextHeight(FTitle->GetText(), FTitle->GetFont()) + 10;
}

Integer TKelPrint::GetPageHeaderHeight() {
  const TPageHeaderParams& h = *FPageHeader;
  if (h.GetLeftText().empty() && h.GetMiddleText().empty() && h.GetRightText().empty() && h.GetText().empty()) return 0;
  const Integer title = GetTextHeight(h.GetText(), h.GetFont());
  const Integer details = std::max({0, GetTextHeight(h.GetLeftText(), h.GetDetailFont()),
                                    GetTextHeight(h.GetMiddleText(), h.GetDetailFont()),
                                    GetTextHeight(h.GetRightText(), h.GetDetailFont())});
  // A heading of 30 over details of 20 takes 30 + 10 + 20 + 10 = 70. DrawPage moves the detail
  // texts down by the same heading height plus 10, so the two must change together.
  return (title > 0 ? title + 10 : 0) + details + 10;
}

namespace {
// The three texts stand side by side in one band, so the tallest decides. Extra is added only when
// at least one text is set; an unused band takes no room.
Integer ThreeTextHeight(TKelPrint& P, TFooterParams& F, Integer Extra) {
  if (F.GetLeftText().empty() && F.GetMiddleText().empty() && F.GetRightText().empty()) return 0;
  return std::max({0, P.GetTextHeight(F.GetLeftText(), F.GetFont()), P.GetTextHeight(F.GetMiddleText(), F.GetFont()),
                   P.GetTextHeight(F.GetRightText(), F.GetFont())}) +
         Extra;
}
}  // namespace

Integer TKelPrint::GetFooterHeight() { return ThreeTextHeight(*this, *FFooter, 20); }
Integer TKelPrint::GetSummayHeight() { return ThreeTextHeight(*this, *FSummary, 10); }
Integer TKelPrint::GetPageFooterHeight() { return ThreeTextHeight(*this, *FPageFooter, 10); }

// GetKelGridPages and BuildRepeatLists use these counts to index rows and columns from both ends,
// so a count above the grid's size would reach outside it. The members themselves are lowered.
void TKelPrint::ClampRepeats() {
  if (!FKelGrid) return;
  const Integer rows = FKelGrid->GetRows(), cols = FKelGrid->GetCols();
  FTitleRows = std::min(FTitleRows, rows);
  FFooterRows = std::min(FFooterRows, rows);
  FTitleColumns = std::min(FTitleColumns, cols);
  FFooterColumns = std::min(FFooterColumns, cols);
}

// The room for one logical page, in unscaled grid pixels with its origin at 0,0. Margins or bands
// larger than the paper give a size below 1, which GetKelGridPages refuses with an exception.
TRect TKelPrint::PageArea(Boolean TitleAtZoom) {
  if (FPageColumns < 1) FPageColumns = 1;
  const TPageMargins& m = *FPageMargins;
  // Page columns share the width left by the margins and the 5 mm gaps between them. With 4800
  // printer pixels, margins of 400 and a gap of 118, two columns get (4800 - 400 - 118) / 2 = 2141
  // each.
  const int64_t width = (int64_t{PrinterWidth()} - MmToPrinterPixelX(m.GetLeft() + m.GetRight()) -
                         int64_t{MmToPrinterPixelX(5)} * (FPageColumns - 1)) /
                        FPageColumns;
  int64_t height = int64_t{PrinterHeight()} - MmToPrinterPixelY(m.GetTop() + m.GetBottom());
  // Bands are measured at the screen's resolution, as the page shows them.
  const Boolean printing = Printing;
  // GetTextHeight reads this flag, so it is cleared for the measuring and then put back.
  Printing = false;
  int64_t bands =
      int64_t{GetTitleHeight()} + GetPageHeaderHeight() + GetFooterHeight() + GetSummayHeight() + GetPageFooterHeight();
  Printing = printing;
  if (FKelGrid && FKelGrid->GetGridType() == gtGrid)
    bands += TitleAtZoom ? FKelGrid->GetPrintTitleHeight() : FKelGrid->GetTitleHeight();
  // The bands are in screen pixels and the height in printer pixels, so they are scaled up before
  // the subtraction; the return then divides the whole by the scale.
  height -= RoundHalfAway(ScalY() * static_cast<double>(bands));
  return TRect{0, 0, SaturateInt32(RoundHalfAway(static_cast<double>(width) / ScalX())),
               SaturateInt32(RoundHalfAway(static_cast<double>(height) / ScalY()))};
}

// Finds the page edges along each axis, then appends one rectangle for each crossing to List. Sets
// HorzPages and VertPages and returns HorzPages, or 0 when cancelled or when nothing takes room.
// Repeated rows or columns that leave no room for the body throw.
Integer TKelPrint::GetKelGridPages(std::vector<TRect>& List, const TRect& Rect) {
  if (!FKelGrid) return 0;
  TCustomKelGrid& g = *FKelGrid;
  const Integer pageW = Rect.Right - Rect.Left, pageH = Rect.Bottom - Rect.Top;
  if (pageW < 1 || pageH < 1) throw Exception(SPrintableAreaSmall);
  const Integer T = GetTitleHeight();
  Integer innerW = g.GetInnerPrintWidth(), innerH = g.GetInnerPrintHeight();
  // Capped at the grid's own size, so a grid smaller than the paper gets a page no larger than
  // itself.
  Integer availW = std::min(pageW, innerW), availH = std::min(pageH, innerH);
  const Integer rows = g.GetRows(), cols = g.GetCols();

  Integer titleH = 0, footerH = 0, titleW = 0, footerW = 0;
  if (FTitleRows >= 1) {
    titleH = g.GetCellPrintRect(FTitleRows - 1, 0).Bottom;
    // This check and those below keep the available size positive once the repeats are taken off,
    // which the slicing loops need in order to end.
    if (titleH >= availH) throw Exception(u"The total row height specified by the \"TitleRows\" property is too High");
  }
  Integer bodyRows = rows;
  if (FFooterRows >= 1) {
    footerH = g.GetCellPrintRect(rows - 1, 0).Bottom - g.GetCellPrintRect(rows - FFooterRows, 0).Top;
    if (footerH >= availH)
      throw Exception(u"The total row height specified by the \"FooterRows\" property is too High");
    if (footerH + titleH >= availH)
      throw Exception(u"The total row height specified by the \"TitleRows\" and \"FooterRows\" property is too High");
    bodyRows = rows - FFooterRows;
  }
  // Footer rows stand on every page, so their height goes at once. Title rows are already part of
  // the first page's body and are taken off only from the second page on, in recomputeV.
  availH -= footerH;
  if (FTitleColumns >= 1) {
    titleW = g.GetCellPrintRect(0, FTitleColumns - 1).Right;
    if (titleW >= availW)
      throw Exception(u"The total column width specified by the \"TitleColumns\" property is too long");
  }
  Integer bodyCols = cols;
  if (FFooterColumns >= 1) {
    footerW = g.GetCellPrintRect(0, cols - 1).Right - g.GetCellPrintRect(0, cols - FFooterColumns).Left;
    if (footerW >= availW)
      throw Exception(u"The total column width specified by the \"FooterColumns\" property is too long");
    if (footerW + titleW >= availW)
      throw Exception(
          u"The total column width specified by the \"TitleColumns\" and \"FooterColumns\" property is too long");
    bodyCols = cols - FFooterColumns;
  }
  availW -= footerW;
  // Nothing of the grid takes room (no rows or columns, or all hidden):
  // there is nothing to print.
  if (availW <= 0 || availH <= 0) {
    HorzPages = VertPages = 0;
    return 0;
  }

  // Column and row edges; a hidden column or row adds none.
  std::vector<Integer> colEdges;
  colEdges.reserve(static_cast<size_t>(std::max(bodyCols, 0)));
  for (Integer c = 0; c < bodyCols; ++c) {
    if (Terminated) return Cancelled(), 0;
    const Integer e = g.GetCellPrintRect(0, c).Right;
    if (c > 0 && !colEdges.empty() && e == colEdges.back()) continue;
    colEdges.push_back(e);
  }
  std::vector<TRowEdge> rowEdges;
  rowEdges.reserve(static_cast<size_t>(std::max(bodyRows, 0)));
  const TGetPageBreakEvent& onBreak = g.GetOnGetPageBreak();
  for (Integer r = 0; r < bodyRows; ++r) {
    if (Terminated) return Cancelled(), 0;
    const Integer b = g.GetCellPrintRect(r, 0).Bottom;
    Boolean brk = false;
    if (r > 0 && onBreak) onBreak(&g, r, brk);
    if (r > 0 && !rowEdges.empty() && b == rowEdges.back().Edge) {
      if (brk) rowEdges.back().Break = true;
      continue;
    }
    rowEdges.push_back({b, brk});
  }

  // Horizontal breaks.
  std::vector<Integer> h{0};
  Integer limit = availW;
  // Called after each new edge. Once the first page is closed, the title columns repeat on the
  // pages that follow and their width is taken off, a single time: with 1000 available and titles
  // of 200, the limits run 1000, 1800, 2600.
  auto recomputeH = [&] {
    if (FTitleColumns > 0 && h.size() == 2) availW -= titleW;
    limit = h.back() + availW;
  };
  for (size_t i = 0; i < colEdges.size();) {
    if (Terminated) return Cancelled(), 0;
    const Integer e = colEdges[i];
    const bool lastEdge = i + 1 == colEdges.size();
    if (e == limit) {
      h.push_back(limit);
      recomputeH();
      ++i;
      continue;
    }
    if (e < limit) {
      if (lastEdge) {
        // This edge may lie past the last column and is trimmed to the grid's width below. The
        // test avoids an empty page when the columns end exactly at the previous edge.
        if (e > h.back()) h.push_back(h.back() + availW);
        break;
      }
      ++i;
      continue;
    }
    // The page ends after the last whole column unless that wastes too
    // much paper, or unless it would end where it began (a column wider
    // than the page): then it cuts through at the limit.
    const bool cut = i == 0 || limit - colEdges[i - 1] > FHorzSpaceToBreak || colEdges[i - 1] <= h.back();
    h.push_back(cut ? limit : colEdges[i - 1]);
    recomputeH();
    if (lastEdge) {
      Slice(h, e - h.back(), availW);
      break;
    }
    // The limit is now the new page's. A column that still reaches past it is looked at again and
    // cut further.
    if (e <= limit) ++i;
  }

  // Vertical breaks.
  std::vector<Integer> v{0};
  limit = availH;
  // Index of the last row whose start has been settled, so that a break asked for before it does
  // not end a second page there.
  size_t consumed = 0;
  // Title rows come off once, as with columns. After FPageColumns strips the height T of the
  // report title is given back: with one page across, those strips fill the first sheet, the only
  // one with that title. From 700 with title rows of 40 and T of 30, later pages get 690.
  auto recomputeV = [&] {
    if (FTitleRows > 0 && v.size() == 2) availH -= titleH;
    if (v.size() == static_cast<size_t>(FPageColumns) + 1) availH += T;
    limit = v.back() + availH;
  };
  for (size_t i = 0; i < rowEdges.size();) {
    if (Terminated) return Cancelled(), 0;
    const Integer e = rowEdges[i].Edge;
    const bool lastEdge = i + 1 == rowEdges.size();
    if (rowEdges[i].Break && i != consumed && i > 0) {
      // A break asked for ends the page above this row, once; a page of
      // no height is not made.
      if (rowEdges[i - 1].Edge > v.back()) {
        v.push_back(rowEdges[i - 1].Edge);
        recomputeV();
      }
      consumed = i;
      if (lastEdge) {
        Slice(v, e - v.back(), availH);
        break;
      }
    } else if (e == limit) {
      v.push_back(limit);
      recomputeV();
      // The page ended exactly below this row, so the next row already starts a page and a break
      // asked for there is met.
      consumed = i + 1;
    } else if (e < limit) {
      if (lastEdge) {
        if (e > v.back()) v.push_back(v.back() + availH);
        break;
      }
    } else {
      // The same choice as for columns, measured against FVertSpaceToBreak.
      const bool cut = i == 0 || limit - rowEdges[i - 1].Edge > FVertSpaceToBreak || rowEdges[i - 1].Edge <= v.back();
      v.push_back(cut ? limit : rowEdges[i - 1].Edge);
      recomputeV();
      consumed = i;
      // A row taller than a page is cut into page-high slices.
      Integer R = e - v.back();
      while (R >= availH) {
        v.push_back(limit);
        R -= availH;
        limit += availH;
      }
      if (lastEdge) {
        if (R > 0) v.push_back(limit);
        break;
      }
    }
    // Only a forced break can leave its row unfinished: if the row also reaches past the new
    // page's limit, it comes round again to be cut, and consumed stops the break from repeating.
    if (!(e > limit && !lastEdge)) ++i;
  }

  // Footer rows and columns are drawn from their own lists, so the body pages must stop short of
  // them.
  innerW -= footerW;
  innerH -= footerH;
  VertPages = static_cast<Integer>(v.size()) - 1;
  HorzPages = static_cast<Integer>(h.size()) - 1;
  List.reserve(List.size() + static_cast<size_t>(VertPages) * static_cast<size_t>(std::max(HorzPages, 0)));
  // Pages are stored row by row, left to right, so page k lies at row k / HorzPages and column k %
  // HorzPages. PageBox and BuildRepeatLists depend on this order.
  for (Integer y = 0; y < VertPages; ++y)
    for (Integer x = 0; x < HorzPages; ++x) {
      if (Terminated) return Cancelled(), 0;
      List.push_back(TRect{h[x], v[y], std::min(h[x + 1], innerW), std::min(v[y + 1], innerH)});
    }
  return HorzPages;
}

// Each entry is a page rectangle with one axis replaced by the repeated rows or columns. Row lists
// have one entry for each page across, column lists one for each page down. PageList and the page
// counts must be current.
void TKelPrint::BuildRepeatLists() {
  TCustomKelGrid& g = *FKelGrid;
  const Integer rows = g.GetRows(), cols = g.GetCols();
  const size_t across = static_cast<size_t>(std::max(HorzPages, 0));
  if (FTitleRows > 0) {
    ClearTitleList();
    const Integer height = g.GetCellPrintRect(FTitleRows - 1, 0).Bottom - g.GetCellPrintRect(0, 0).Top;
    for (size_t i = 0; i < across && i < PageList.size(); ++i) {
      TRect r = PageList[i];
      r.Bottom = r.Top + height;
      TitleList.push_back(r);
    }
  }
  if (FFooterRows > 0) {
    ClearFooterList();
    const Integer top = g.GetCellPrintRect(rows - FFooterRows, 0).Top;
    const Integer height = g.GetCellPrintRect(rows - 1, 0).Bottom - top;
    // The last row of pages serves here, but only its left and right edges are kept.
    const size_t first = PageList.size() >= across ? PageList.size() - across : 0;
    for (size_t i = first; i < PageList.size(); ++i) {
      TRect r = PageList[i];
      r.Top = top;
      r.Bottom = top + height;
      FooterList.push_back(r);
    }
  }
  if (FTitleColumns > 0) {
    ClearTitleColumnList();
    const Integer width = g.GetCellPrintRect(0, FTitleColumns - 1).Right - g.GetCellPrintRect(0, 0).Left;
    for (Integer strip = 1; strip <= VertPages; ++strip) {
      // The first page of each row of pages: with 3 across, entries 0, 3, 6. The footer columns
      // below use the last ones, 2, 5, 8.
      const size_t at = across * static_cast<size_t>(strip - 1);
      if (at >= PageList.size()) break;
      TRect r = PageList[at];
      r.Right = r.Left + width;
      TitleColumnList.push_back(r);
    }
  }
  if (FFooterColumns > 0) {
    ClearFooterColumnList();
    const Integer left = g.GetCellPrintRect(0, cols - FFooterColumns).Left;
    const Integer width = g.GetCellPrintRect(0, cols - 1).Right - left;
    // Without the test on across, the unsigned index below would wrap round from zero.
    for (Integer strip = 1; strip <= VertPages && across > 0; ++strip) {
      const size_t at = across * static_cast<size_t>(strip) - 1;
      if (at >= PageList.size()) break;
      TRect r = PageList[at];
      r.Left = left;
      r.Right = left + width;
      FooterColumnList.push_back(r);
    }
  }
}

Integer TKelPrint::GetPageCount() {
  if (FPageColumns < 1) FPageColumns = 1;
  if (!First) return FPageCount;
  // Cleared before the work starts, so an event handler that asks for the count during pagination
  // gets the running FPageCount instead of starting another pagination.
  First = false;
  try {
    return Paginate();
  } catch (...) {
    // A pagination that failed is no pagination: the next count tries
    // again instead of answering the pages of an earlier one.
    First = true;
    throw;
  }
}

// In record mode OnPrintRecord is called for each record in turn and the grid is paginated after
// each call. Only the sheet numbers of all records are kept; PageList and the repeat lists end up
// describing the last record, and InitRecord rebuilds them for others.
Integer TKelPrint::Paginate() {
  SettingPrinter();
  ClampRepeats();
  Integer total = 0;
  FPageCount = 0;
  Integer records = 1;
  PageRecordInfo.clear();
  // No record counts as current, so the next InitRecord that finds its sheet lays the record out
  // afresh.
  FCurrRecordIndex = -1;
  const bool recordMode = OnGetRecordCount && OnPrintRecord;
  if (recordMode) OnGetRecordCount(this, records);
  for (Integer r = 0; r < records; ++r) {
    if (recordMode) OnPrintRecord(this, r);
    const TRect area = PageArea(true);
    ClearPages();
    GetKelGridPages(PageList, area);
    if (Terminated) {
      Cancelled();
      return total;
    }
    const Integer pages = static_cast<Integer>(PageList.size());
    // Rounds up: 5 pages in 2 page columns take 3 sheets. A new record thus starts on a new sheet.
    const Integer sheets = (pages + FPageColumns - 1) / FPageColumns;
    total += sheets;
    FPageCount = total;
    // With a total of 8 after a record of 3 sheets, sheets 6, 7 and 8 are entered as 1, 2 and 3 of
    // 3.
    for (Integer p = total - sheets + 1; p <= total; ++p) PageRecordInfo[p] = {r, p - total + sheets, sheets};
  }
  if (FKelGrid) BuildRepeatLists();
  return total;
}

// Turns a sheet number of the whole report into one within its record, and the count likewise.
// Outside record mode, or for a sheet not in the table, both stay as they are.
void TKelPrint::InitRecord(Integer& PageNo, Integer& PageCount) {
  if (!(OnGetRecordCount && OnPrintRecord)) return;
  const auto found = PageRecordInfo.find(PageNo);
  if (found == PageRecordInfo.end()) return;
  const TPageRecordEntry entry = found->second;
  PageNo = entry.PageInRecord;
  PageCount = entry.RecordPageCount;
  // Sheets of the record already laid out need no new event or pagination.
  if (entry.RecordIndex == FCurrRecordIndex) return;
  FCurrRecordIndex = entry.RecordIndex;
  OnPrintRecord(this, entry.RecordIndex);
  const TRect area = PageArea(true);
  ClearPages();
  GetKelGridPages(PageList, area);
  // The handler may have changed the linked grid, so it is tested again here.
  if (FKelGrid && !Terminated) BuildRepeatLists();
}

// Lays the grid out as it stands into the caller's list, without the record events or the sheet
// table. HorzPages and VertPages are still overwritten, and column titles count at their unzoomed
// height.
Integer TKelPrint::PagesRect(std::vector<TRect>& List) {
  if (FPageColumns < 1) FPageColumns = 1;
  List.clear();
  ClampRepeats();
  SettingPrinter();
  return GetKelGridPages(List, PageArea(false));
}

}  // namespace kelbox
