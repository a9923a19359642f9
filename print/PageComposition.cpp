// One sheet of the report: its logical pages side by side with their
// repeated title and footer rows and columns, the blank filler rows of the
// last sheet, and the five text bands with their page macros.
#include <algorithm>
#include <memory>

#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/TextDraw.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Streams.h"
#include "print/KelPrint.h"
#include "print/SavedClip.h"

namespace kelbox {

// The numbers a band text's macros expand to.
struct TKelPrint::TSheetText {
  Integer Sheet;       // over the whole report
  Integer OwnerPage;   // within its record
  Integer OwnerCount;  // the record's sheets
};

// Logical page k with its repeated rows and columns.
struct TKelPrint::TPageBox {
  TRect P;                                          // grid print pixels, grown by the repeats
  Integer Width = 0;                                // of its area on the canvas, footer columns included
  Integer Height = 0;                               // the same, footer rows included
  Boolean TitleRows = false, TitleColumns = false;  // repeated on this page
  size_t Strip = 0;                                 // horizontal strip, 0-based (index into TitleList, FooterList)
  size_t Row = 0;                                   // vertical strip (index into TitleColumnList, FooterColumnList)
};

namespace {

Integer RndPage(double Value) { return static_cast<Integer>(RoundHalfAway(Value)); }

UINT AlignFlags(TAlignment Align) {
  switch (Align) {
    case taRightJustify: return DT_RIGHT;
    case taCenter: return DT_CENTER;
    default: return DT_LEFT;
  }
}

}  // namespace

void TKelPrint::SetScale(double AScaleX, double AScaleY) {
  ScaleX = AScaleX > 0 ? AScaleX : 1.0;
  ScaleY = AScaleY > 0 ? AScaleY : 1.0;
}

String TKelPrint::ReplaceText(const String& Text, Integer PageNo, Integer OwnerPageNo, Integer OwnerPageCount) {
  if (Text.empty()) return Text;
  String result = ReplaceStr(Text, u"[PAGE#]", IntToStr(PageNo));
  // Counting the sheets may paginate: only done when the text asks for it.
  if (result.find(u"[TOTALPAGES]") != String::npos)
    result = ReplaceStr(result, u"[TOTALPAGES]", IntToStr(GetPageCount()));
  result = ReplaceStr(result, u"[OWNERPAGE#]", IntToStr(OwnerPageNo));
  return ReplaceStr(result, u"[OWNERTOTALPAGES]", IntToStr(OwnerPageCount));
}

void TKelPrint::FillBand(TCanvas* Canvas, TColor Color, const TRect& R) {
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(Color);
  if (FColorPrinter) Canvas->FillRect(R);
  // The text goes over the band without a background of its own, so that
  // black-and-white printing leaves the paper white.
  Canvas->GetBrush()->SetStyle(bsClear);
}

void TKelPrint::DrawBandText(TCanvas* Canvas, const TSheetText& Sheet, TFont* Font, String Text, const TRect& R,
                             UINT Flags, TBandType Band) {
  if (Text.empty()) return;
  AssignFont(Canvas, Font, nullptr);
  if (OnPrintText) OnPrintText(this, Sheet.Sheet, Text);
  Text = ReplaceText(Text, Sheet.Sheet, Sheet.OwnerPage, Sheet.OwnerCount);
  Boolean handled = false;
  if (OnDrawTextBand) OnDrawTextBand(this, Band, Canvas, Text, R, handled);
  if (handled || Text.empty()) return;
  TRect r = R;
  KelDrawText(Canvas->GetHandle(), Text.c_str(), static_cast<Integer>(Text.size()), r, Flags);
}

TKelPrint::TPageBox TKelPrint::PageBox(size_t k, Integer FooterRowsH, Integer FooterColsW) const {
  TPageBox box;
  const size_t across = static_cast<size_t>(std::max(HorzPages, 1));
  box.Row = k / across;
  box.Strip = k % across;
  box.P = PageList[k];
  // Pages below the first row of pages repeat the title rows above their
  // own; pages right of the first column of pages the title columns.
  box.TitleRows = FTitleRows > 0 && k >= across && box.Strip < TitleList.size();
  box.TitleColumns = FTitleColumns > 0 && box.Strip > 0 && box.Row < TitleColumnList.size();
  if (box.TitleRows) box.P.Bottom += TitleList[box.Strip].Bottom - TitleList[box.Strip].Top;
  if (box.TitleColumns) box.P.Right += TitleColumnList[box.Row].Right - TitleColumnList[box.Row].Left;
  box.Width = RndPage((box.P.Right - box.P.Left) * ScaleX) + FooterColsW;
  box.Height = RndPage((box.P.Bottom - box.P.Top) * ScaleY) + FooterRowsH;
  return box;
}

void TKelPrint::PrepareBackground() {
  const TPicture* picture = FKelGrid->PeekBackGround();
  TGraphic* graphic = picture ? picture->GetGraphic() : nullptr;
  if (!graphic || graphic->GetEmpty() || graphic->GetWidth() <= 0 || graphic->GetHeight() <= 0) {
    FBackBmp->SetWidth(0);
    return;
  }
  const Integer zoom = FKelGrid->GetPrintZoom();
  const Integer w = static_cast<Integer>(static_cast<int64_t>(graphic->GetWidth()) * zoom / 100);
  const Integer h = static_cast<Integer>(static_cast<int64_t>(graphic->GetHeight()) * zoom / 100);
  if (w <= 0 || h <= 0 || w > MaxGraphicSide || static_cast<int64_t>(w) * h > MaxGraphicPixels) {
    FBackBmp->SetWidth(0);
    return;
  }
  FBackBmp->SetSize(w, h);
  if (zoom == 100) {
    FBackBmp->GetCanvas()->Draw(0, 0, graphic);
  } else {
    FBackBmp->GetCanvas()->StretchDraw(TRect{0, 0, w, h}, graphic);
  }
  // A small tile is laid side by side into a block of whole copies of
  // itself: it tiles to the same picture with a few draws per cell instead
  // of one for each of its copies.
  constexpr Integer kMinTileSide = 128;
  if (FKelGrid->GetTileBackGround() && (w < kMinTileSide || h < kMinTileSide)) {
    const Integer across = (kMinTileSide + w - 1) / w, down = (kMinTileSide + h - 1) / h;
    TBitmap tile;
    tile.Assign(FBackBmp.get());
    FBackBmp->SetSize(w * across, h * down);
    for (Integer i = 0; i < down; ++i)
      for (Integer j = 0; j < across; ++j) FBackBmp->GetCanvas()->Draw(j * w, i * h, &tile);
  }
}

void TKelPrint::DrawFillerRows(TCanvas* Canvas, const TRect& Dest, const TRect& P, size_t k, Integer Rows) {
  TCustomKelGrid* linked = FKelGrid;
  const Integer zoom = linked->GetPrintZoom();
  // The rows are laid out at the print zoom already, so the hidden grid
  // prints at 100 per cent.
  auto filler = std::make_unique<TKelGrid>(nullptr);
  filler->SetDefaultRowHeight(RndPage(static_cast<double>(linked->GetDefaultRowHeight()) * zoom / 100));
  filler->SetCols(linked->GetCols());
  filler->SetRows(Rows);
  for (Integer c = 0; c < linked->GetCols(); ++c)
    filler->SetColWidth(c, RndPage(static_cast<double>(linked->GetColWidth(c)) * zoom / 100));
  const Integer lastBody = linked->GetRows() - 1 - std::max(FFooterRows, 0);
  if (lastBody >= 0) {
    // Every filler row takes the last body row's formatting (frames,
    // fonts) and none of its content. Saving a block makes cell objects
    // for all of it, so only the cells the row has are saved, one by one:
    // printing leaves the grid as it was.
    TMemoryStream stream;
    for (Integer c = 0; c < linked->GetCols(); ++c) {
      if (!linked->PeekCell(lastBody, c)) continue;
      linked->SaveCellsToStream(lastBody, c, 1, 1, &stream);
      for (Integer r = 0; r < Rows; ++r) {
        stream.SetPosition(0);
        filler->LoadCellsFromStream(&stream, r, c, false, false);
      }
    }
    for (Integer r = 0; r < Rows; ++r)
      for (Integer c = 0; c < filler->GetCols(); ++c) {
        TCellInfo* cell = filler->Cells(r, c);
        cell->SetBackColor(static_cast<TColor>(0xFFFFFF));
        cell->SetText(u"");
        cell->SetCellType(ctEdit);
      }
  }
  const Integer height = filler->GetCellPrintRect(Rows - 1, 0).Bottom;
  struct TRestoreGrid {
    TKelPrint* Print;
    TCustomKelGrid* Grid;
    ~TRestoreGrid() { Print->FKelGrid = Grid; }
  } restore{this, linked};
  FKelGrid = filler.get();
  CopyRect(Canvas, Dest, TRect{P.Left, 0, P.Right, height}, static_cast<Integer>(k), true);
}

void TKelPrint::DrawPage(Integer PageNo, TCanvas* Canvas, const TRect& Rect) {
  if (PageNo <= 0 || !FKelGrid || !Canvas) return;
  const Integer total = GetPageCount();
  if (total < PageNo) return;
  Integer page = PageNo, pages = total;
  InitRecord(page, pages);
  if (FPageColumns < 1) FPageColumns = 1;
  const size_t columns = static_cast<size_t>(FPageColumns);
  const size_t first = static_cast<size_t>(page - 1) * columns;
  if (!FKelGrid || first >= PageList.size()) return;
  const TSheetText sheet{PageNo, page, pages};
  if (OnBeforePrintPage) OnBeforePrintPage(this, PageNo, GetPageCount());

  TCustomKelGrid& g = *FKelGrid;
  const Boolean onPrinter = Canvas == Printer()->GetCanvas();
  const Integer gap = onPrinter ? MmToPrinterPixelX(5) : RndPage(MmToScreenPixelX(5) * ScaleX);
  const Integer pageH = Rect.Bottom - Rect.Top;
  const Integer footerRowsH =
      FFooterRows > 0 && !FooterList.empty() ? RndPage((FooterList[0].Bottom - FooterList[0].Top) * ScaleY) : 0;
  const Integer footerColsW = FFooterColumns > 0 && !FooterColumnList.empty()
                                  ? RndPage((FooterColumnList[0].Right - FooterColumnList[0].Left) * ScaleX)
                                  : 0;
  // Bands and column titles are measured in screen pixels and scaled like
  // the grid, on any canvas.
  auto scaled = [&](Integer V) { return RndPage(V * ScaleY); };
  const Integer colTitleH = g.GetGridType() == gtGrid ? scaled(g.GetPrintTitleHeight()) : 0;
  // The report title belongs to the first row of pages.
  const Integer titleH = page <= HorzPages ? scaled(GetTitleHeight()) : 0;
  const Integer pageHeaderH = scaled(GetPageHeaderHeight()), footerH = scaled(GetFooterHeight()),
                summaryH = scaled(GetSummayHeight()), pageFooterH = scaled(GetPageFooterHeight());
  const Integer bands = titleH + pageHeaderH + colTitleH + footerH + summaryH + pageFooterH;

  // The extent of a sheet's pages side by side, footer columns included.
  auto extent = [&](size_t From, Integer& W, Integer& H) {
    W = 0;
    H = 0;
    for (size_t k = From; k < From + columns && k < PageList.size(); ++k) {
      const TPageBox box = PageBox(k, footerRowsH, footerColsW);
      W += (k > From ? gap : 0) + box.Width;
      H = std::max(H, box.Height);
    }
  };
  Integer W, H, W1, H1;
  extent(first, W, H);
  extent(0, W1, H1);
  H1 += bands;

  // Filler rows fill the last sheet's page down to whole rows.
  const Boolean lastSheet = first + columns >= PageList.size();
  const Integer rowH = RndPage(static_cast<double>(g.GetDefaultRowHeight()) * g.GetPrintZoom() / 100);
  const Integer rowCanvasH = RndPage(rowH * ScaleY);
  auto fillerRows = [&](Integer Height) -> Integer {
    if (!FAutoFillPageFooter || !lastSheet || rowCanvasH <= 0) return 0;
    const Integer room = pageH - (Height + bands);
    return rowCanvasH < room ? room / rowCanvasH : 0;
  };
  auto fillerHeight = [&](Integer Rows) { return Rows > 0 ? RndPage(Rows * rowH * ScaleY) : 0; };
  const Integer sheetFree = fillerHeight(fillerRows(H));

  Integer top = Rect.Top;
  if (FVertAutoCenter && VertPages == 1 && pageH > H1 + sheetFree) top = Rect.Top + (pageH - H1 - sheetFree) / 2;
  const Integer gridTop = top + titleH + pageHeaderH + colTitleH;
  TRect A{Rect.Left, gridTop, Rect.Left + W, gridTop + H + sheetFree};
  TRect B{Rect.Left, gridTop, Rect.Left + W1, gridTop + H1};
  if (FHorzAutoCenter && HorzPages == 1) {
    if (A.Right < Rect.Right) {
      const Integer dx = (Rect.Right - Rect.Left - W) / 2;
      A.Left += dx;
      A.Right += dx;
    }
    if (B.Right < Rect.Right) {
      const Integer dx = (Rect.Right - Rect.Left - W1) / 2;
      B.Left += dx;
      B.Right += dx;
    }
  }

  // The cell painters find the background before the first body is drawn.
  PrepareBackground();

  if (titleH > 0 && page == 1) {
    const TRect r{B.Left, top, B.Right, top + titleH};
    FillBand(Canvas, FTitle->GetColor(), r);
    DrawBandText(Canvas, sheet, FTitle->GetFont(), FTitle->GetText(), r, AlignFlags(FTitle->GetAlign()), btReportTitle);
  }
  if (pageHeaderH > 0) {
    TRect r{B.Left, top + titleH, B.Right, top + titleH + pageHeaderH};
    const TPageHeaderParams& ph = *FPageHeader;
    FillBand(Canvas, ph.GetColor(), r);
    if (!ph.GetText().empty()) {
      DrawBandText(Canvas, sheet, ph.GetFont(), ph.GetText(), r, AlignFlags(ph.GetAlign()), btPageHeader);
      r.Top += scaled(GetTextHeight(ph.GetText(), ph.GetFont()) + 10);
    }
    DrawBandText(Canvas, sheet, ph.GetDetailFont(), ph.GetLeftText(), r, DT_LEFT, btPageHeaderLeft);
    DrawBandText(Canvas, sheet, ph.GetDetailFont(), ph.GetMiddleText(), r, DT_CENTER, btPageHeaderMiddle);
    DrawBandText(Canvas, sheet, ph.GetDetailFont(), ph.GetRightText(), r, DT_RIGHT, btPageHeaderRight);
  }

  const Integer d = Delta(ScaleX);
  const Integer titlesTop = top + titleH + pageHeaderH;
  Integer X = A.Left, bottom = A.Bottom;
  for (size_t k = first; k < first + columns && k < PageList.size(); ++k) {
    const TPageBox box = PageBox(k, footerRowsH, footerColsW);
    const TRect& P = box.P;
    const TRect area{X, A.Top, X + box.Width, A.Top + box.Height};
    const Integer titleRowsH =
        box.TitleRows ? RndPage((TitleList[box.Strip].Bottom - TitleList[box.Strip].Top) * ScaleY) : 0;
    const Integer titleColsW =
        box.TitleColumns ? RndPage((TitleColumnList[box.Row].Right - TitleColumnList[box.Row].Left) * ScaleX) : 0;
    const TRect body{area.Left + titleColsW, area.Top + titleRowsH, area.Right - footerColsW,
                     area.Bottom - footerRowsH};
    const Integer rows = fillerRows(box.Height);
    const Integer pageFree = fillerHeight(rows);
    const Integer pageIndex = static_cast<Integer>(k);

    CopyRect(Canvas, body, P, pageIndex, pageFree == 0);
    if (rows > 0) DrawFillerRows(Canvas, TRect{body.Left, body.Bottom, body.Right, body.Bottom + pageFree}, P, k, rows);

    if (colTitleH > 0) {
      // Each part of the page shows the titles of its own columns.
      auto titles = [&](Integer Left, Integer Right, Integer GridLeft) {
        if (Right <= Left) return;
        TSavedClip saved(Canvas->GetHandle());
        IntersectClipRect(Canvas->GetHandle(), Left, titlesTop, Right + d, titlesTop + colTitleH + d);
        DrawColumnTitles(Canvas, TRect{Left, titlesTop, Right, titlesTop + colTitleH}, GridLeft);
      };
      if (box.TitleColumns) titles(area.Left, body.Left, TitleColumnList[box.Row].Left);
      titles(body.Left, body.Right, PageList[k].Left);
      if (footerColsW > 0 && box.Row < FooterColumnList.size())
        titles(body.Right, area.Right, FooterColumnList[box.Row].Left);
    }

    {
      TSavedClip saved(Canvas->GetHandle());
      IntersectClipRect(Canvas->GetHandle(), area.Left - d, area.Top - d, area.Right + d + 1,
                        area.Bottom + pageFree + d);
      const Integer titleW = TitleColumnList.empty() ? 0 : TitleColumnList[0].Right - TitleColumnList[0].Left;
      if (box.TitleColumns && box.TitleRows) {
        TRect src = TitleList[0];
        src.Right = src.Left + titleW;
        CopyRect(Canvas, TRect{area.Left, area.Top, body.Left, area.Top + titleRowsH}, src, 0, true);
      }
      if (box.TitleRows)
        CopyRect(Canvas, TRect{body.Left, area.Top, body.Right, area.Top + titleRowsH}, TitleList[box.Strip], pageIndex,
                 true);
      if (box.TitleColumns)
        CopyRect(Canvas, TRect{area.Left, body.Top, body.Left, body.Bottom}, TitleColumnList[box.Row], pageIndex, true);
      const Integer footTop = body.Bottom + pageFree, footBottom = footTop + footerRowsH;
      const Boolean footerRows = footerRowsH > 0 && box.Strip < FooterList.size();
      if (footerRows) {
        CopyRect(Canvas, TRect{body.Left, footTop, body.Right, footBottom}, FooterList[box.Strip], pageIndex, true);
        if (box.TitleColumns) {
          TRect src = FooterList[0];
          src.Right = src.Left + titleW;
          CopyRect(Canvas, TRect{area.Left, footTop, body.Left, footBottom}, src, 0, true);
        }
      }
      if (footerColsW > 0 && box.Row < FooterColumnList.size()) {
        const TRect& fc = FooterColumnList[box.Row];
        CopyRect(Canvas, TRect{body.Right, body.Top, area.Right, body.Bottom}, fc, pageIndex, true);
        // The corners on the right show the footer columns' own cells of
        // the title rows and of the footer rows.
        if (box.TitleRows)
          CopyRect(Canvas, TRect{body.Right, area.Top, area.Right, area.Top + titleRowsH},
                   TRect{fc.Left, TitleList[0].Top, fc.Right, TitleList[0].Bottom}, HorzPages - 1, true);
        if (footerRows)
          CopyRect(Canvas, TRect{body.Right, footTop, area.Right, footBottom},
                   TRect{fc.Left, FooterList[0].Top, fc.Right, FooterList[0].Bottom},
                   static_cast<Integer>(PageList.size()) - 1, true);
      }
    }
    bottom = std::max(bottom, area.Bottom + pageFree);
    X = area.Right + gap;
  }

  if (footerH > 0) {
    const Integer gap10 = RndPage(10 * ScaleY);
    const TRect r{B.Left, bottom + gap10, B.Right, bottom + gap10 + footerH};
    FillBand(Canvas, FFooter->GetColor(), r);
    DrawBandText(Canvas, sheet, FFooter->GetFont(), FFooter->GetLeftText(), r, DT_VCENTER, btFooterLeft);
    DrawBandText(Canvas, sheet, FFooter->GetFont(), FFooter->GetMiddleText(), r, DT_VCENTER | DT_CENTER,
                 btFooterMiddle);
    DrawBandText(Canvas, sheet, FFooter->GetFont(), FFooter->GetRightText(), r, DT_VCENTER | DT_RIGHT, btFooterRight);
  }
  if (summaryH > 0) {
    const TRect r{B.Left, Rect.Bottom - pageFooterH - summaryH, B.Right, Rect.Bottom - pageFooterH};
    FillBand(Canvas, FSummary->GetColor(), r);
    DrawBandText(Canvas, sheet, FSummary->GetFont(), FSummary->GetLeftText(), r, DT_LEFT, btSummaryLeft);
    DrawBandText(Canvas, sheet, FSummary->GetFont(), FSummary->GetMiddleText(), r, DT_CENTER, btSummaryMiddle);
    DrawBandText(Canvas, sheet, FSummary->GetFont(), FSummary->GetRightText(), r, DT_RIGHT, btSummaryRight);
  }
  if (pageFooterH > 0) {
    const TRect r{B.Left, Rect.Bottom - pageFooterH + 1, B.Right, Rect.Bottom};
    FillBand(Canvas, FPageFooter->GetColor(), r);
    DrawBandText(Canvas, sheet, FPageFooter->GetFont(), FPageFooter->GetLeftText(), r, DT_LEFT, btPageFooterLeft);
    DrawBandText(Canvas, sheet, FPageFooter->GetFont(), FPageFooter->GetMiddleText(), r, DT_CENTER, btPageFooterMiddle);
    DrawBandText(Canvas, sheet, FPageFooter->GetFont(), FPageFooter->GetRightText(), r, DT_RIGHT, btPageFooterRight);
  }
  if (OnAfterPrintPage) OnAfterPrintPage(this, PageNo, GetPageCount());
}

}  // namespace kelbox
