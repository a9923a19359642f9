// The sheet as a picture: the block of cells that meets an area, found by
// binary search for its first row and column, painted through the same cell
// painters as the window, then the controls placed over the cells; and
// whole-sheet picture files in the raster and metafile kinds.
#include <algorithm>
#include <utility>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

#include "content/gif/GIFImage.h"
#include "content/metafile/MetafileEn.h"
#include "grid/core/GridLimits.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Jpeg.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

bool Meets(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TRect Moved(const TRect& R, int64_t Dx, int64_t Dy) {
  auto clamp = [](int64_t V) { return static_cast<Integer>(std::clamp<int64_t>(V, INT32_MIN, INT32_MAX)); };
  return TRect{clamp(R.Left + Dx), clamp(R.Top + Dy), clamp(R.Right + Dx), clamp(R.Bottom + Dy)};
}

// The first index whose span [Lo, Hi) of the moved edge holds 0: the search
// of the first row or column in view. A span that ends exactly at 0 lies
// wholly before the area, so the next index starts it.
template <typename Span>
Integer FirstInView(Integer Count, Span SpanOf) {
  Integer lo = 0, hi = Count - 1;
  while (lo <= hi) {
    const Integer mid = lo + (hi - lo) / 2;
    const auto [top, bottom] = SpanOf(mid);
    if (top <= 0 && bottom > 0) return mid;
    if (top <= 0 && bottom == 0) return std::min(mid + 1, Count - 1);
    if (bottom < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return 0;
}

enum class TPictureKind { None, Bitmap, Jpeg, Png, Gif, Emf, Wmf };

TPictureKind KindOf(const String& FileName) {
  const String ext = LowerCase(ExtractFileExt(FileName));
  if (ext == u".bmp") return TPictureKind::Bitmap;
  if (ext == u".jpg" || ext == u".jpeg") return TPictureKind::Jpeg;
  if (ext == u".png") return TPictureKind::Png;
  if (ext == u".gif") return TPictureKind::Gif;
  if (ext == u".emf") return TPictureKind::Emf;
  if (ext == u".wmf") return TPictureKind::Wmf;
  return TPictureKind::None;
}

}  // namespace

TCellArea TCustomKelGrid::CalPrintViewRegion(Integer AWidth, Integer AHeight, Integer X, Integer Y) const {
  TCellArea area{0, 0, GetRows() - 1, GetCols() - 1};
  if (GetRows() <= 0 || GetCols() <= 0) return area;
  area.Row1 = FirstInView(GetRows(), [&](Integer Row) {
    const TRect r = Moved(GetCellRect(Row, 0), -int64_t{X}, -int64_t{Y});
    return std::pair{r.Top, r.Bottom};
  });
  area.Col1 = FirstInView(GetCols(), [&](Integer Col) {
    const TRect r = Moved(GetCellRect(0, Col), -int64_t{X}, -int64_t{Y});
    return std::pair{r.Left, r.Right};
  });
  area.Row1 = std::min(area.Row1, GetRows() - 1);
  area.Col1 = std::min(area.Col1, GetCols() - 1);
  for (Integer row = area.Row1; row < GetRows(); ++row) {
    const TRect r = Moved(GetCellRect(row, 0), -int64_t{X}, -int64_t{Y});
    if (r.Top < AHeight && r.Bottom >= AHeight) {
      area.Row2 = row;
      break;
    }
  }
  for (Integer col = area.Col1; col < GetCols(); ++col) {
    const TRect r = Moved(GetCellRect(0, col), -int64_t{X}, -int64_t{Y});
    if (r.Left < AWidth && r.Right >= AWidth) {
      area.Col2 = col;
      break;
    }
  }
  return area;
}

void TCustomKelGrid::DrawPrn(TCanvas* ACanvas, Integer AWidth, Integer AHeight, Integer Offx, Integer Offy,
                             Boolean OnlyDrawText) {
  if (ACanvas == nullptr) return;
  // The window keeps its old image while a batch is open.
  if (FCounters.UpdateCount() > 0 && ACanvas == GetCanvas()) return;
  const Integer x = SaturatedSum(Offx, FView.LeftOff()), y = SaturatedSum(Offy, FView.TopOff());
  ACanvas->GetPen()->SetMode(pmCopy);
  const TRect view{0, 0, AWidth, AHeight};
  const int64_t dx = -int64_t{x} - FMargins.Left(), dy = -int64_t{y} - FMargins.Top();
  if (GetRows() > 0 && GetCols() > 0 && FSheet.CellList()->GetCount() > 0) {
    const TCellArea area =
        CalPrintViewRegion(AWidth, AHeight, SaturatedSum(FMargins.Left(), x), SaturatedSum(FMargins.Top(), y));
    for (Integer row = area.Row1; row <= area.Row2; ++row) {
      for (Integer col = area.Col1; col <= area.Col2; ++col) {
        TCellInfo* cell = FSheet.CellList()->Get(row * GetCols() + col);
        if (cell && !cell->GetNeedDraw()) {
          // A covered cell paints its whole block from the origin: once, for
          // the block's first cell inside the area.
          if (col > cell->GetMergeCol() && col - 1 >= area.Col1) continue;
          if (row > cell->GetMergeRow() && row - 1 >= area.Row1) continue;
        }
        const TRect r = Moved(cell ? cell->GetRect() : GetCellRect(row, col), dx, dy);
        if (!Meets(r, view)) continue;
        ACanvas->GetBrush()->SetStyle(bsSolid);
        ACanvas->GetPen()->SetColor(FColours.Line);
        ACanvas->GetPen()->SetWidth(1);
        if (cell) DrawCell(ACanvas, cell, x, y, OnlyDrawText, false);
        else DrawEmptyCell(ACanvas, row, col, x, y, false, OnlyDrawText);
      }
    }
  }
  DrawPlacedControls(ACanvas, AWidth, AHeight, x, y);
}

void TCustomKelGrid::SaveToImageFile(const String& FileName) {
  const TPictureKind kind = KindOf(FileName);
  if (kind == TPictureKind::None) return;
  const Integer width = GetInnerWidth(), height = GetInnerHeight();
  // The picture is complete before the file is touched, so a failure while
  // drawing leaves an existing file alone.
  if (kind == TPictureKind::Emf || kind == TPictureKind::Wmf) {
    TMetafileEn metafile;
    metafile.SetWidth(width + 1);
    metafile.SetHeight(height + 1);
    {
      TMetafileCanvasEn canvas(&metafile, nullptr);
      DrawPrn(&canvas, width, height, 0, 0, false);
    }
    metafile.SetEnhanced(kind == TPictureKind::Emf);
    AtomicSaveToFile(FileName, [&](TStream& S) { metafile.SaveToStream(&S); });
    return;
  }
  TBitmap bitmap;
  bitmap.SetPixelFormat(pf24bit);
  bitmap.SetSize(width + 1, height + 1);
  TCanvas* canvas = bitmap.GetCanvas();
  // What no cell paints (the pixel row and column past the last cells'
  // lines) is white rather than the black of a new bitmap.
  canvas->GetBrush()->SetColor(clWhite);
  canvas->GetBrush()->SetStyle(bsSolid);
  canvas->FillRect(TRect{0, 0, width + 1, height + 1});
  DrawPrn(canvas, width, height, 0, 0, false);
  switch (kind) {
    case TPictureKind::Bitmap: AtomicSaveToFile(FileName, [&](TStream& S) { bitmap.SaveToStream(&S); }); break;
    case TPictureKind::Jpeg: {
      TJPEGImage jpeg;
      jpeg.Assign(&bitmap);
      AtomicSaveToFile(FileName, [&](TStream& S) { jpeg.SaveToStream(&S); });
      break;
    }
    case TPictureKind::Gif: {
      TGIFImage gif;
      gif.Assign(&bitmap);
      AtomicSaveToFile(FileName, [&](TStream& S) { gif.SaveToStream(&S); });
      break;
    }
    case TPictureKind::Png: {
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, "png");
      if (!writer.write(bitmap.GetImage()))
        throw EWriteError(u"Cannot make the PNG picture: " + writer.errorString().toStdU16String());
      AtomicSaveToFile(FileName, [&](TStream& S) { S.WriteBuffer(bytes.constData(), bytes.size()); });
      break;
    }
    default: break;
  }
}

}  // namespace kelbox
