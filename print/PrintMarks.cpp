// The non-text content of a printed cell: its check box, its radio group or
// its picture (its own or its column's, a bound picture field's, or an
// image of the grid's image list), laid out in grid print pixels and drawn
// at the device's scale. The screen's picture road places and stretches
// the picture; here it is handed the graphic area and the picture's size
// already taken to the device.
#include <QImage>  // completes the image list's inline members

#include <algorithm>
#include <memory>
#include <vector>

#include "content/metafile/MetafileEn.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGridGraphics.h"
#include "grid/core/KelGridGraphicsRoad.h"
#include "grid/core/KelGridPaintUtil.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Picture.h"
#include "print/KelPrint.h"
#include "print/PrintDraw.h"
#include "print/ScaledDrawing.h"

namespace kelbox {

namespace {

// A rectangle already moved by the origin, taken to the device corner by
// corner.
TRect MarksToDevice(const TRect& R, Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY) {
  const auto x = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleX) + DestLeft); };
  const auto y = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleY) + DestTop); };
  return TRect{x(R.Left), y(R.Top), x(R.Right), y(R.Bottom)};
}

// Where a Size-long box starts in [Low, High): centring truncates toward
// zero and is not clamped, so a box larger than the room sticks out on
// both sides.
Integer MarkStart(Integer Low, Integer High, Integer Size, bool Far, bool Centre) {
  if (Far) return High - Size;
  if (Centre) return Low + (High - Low - Size) / 2;
  return Low;
}

}  // namespace

Boolean TKelPrint::DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                               Integer DestTop, double ScaleX, double ScaleY) {
  if (!FKelGrid || !Canvas || !Cell) return false;
  TKelColumn* column = FKelGrid->Columns(Cell->GetCol());
  TCellMarks marks;
  marks.Type = Cell->GetCellType();
  marks.Checked = Cell->GetChecked();
  marks.ItemIndex = Cell->GetItemIndex();
  marks.Items = Cell->ItemsIfAny() ? Cell->ItemsIfAny() : column ? column->GetItems() : nullptr;
  marks.Font = Cell->FontIfAny() ? Cell->FontIfAny() : FKelGrid->GetFont();
  marks.Picture = Cell->GraphicIfAny() ? Cell->GraphicIfAny() : column ? column->GetGraphic() : nullptr;
  marks.ImageIndex = Cell->GetImageIndex();
  marks.NeedsColor = true;
  return DrawCellMarks(Canvas, Cell->GetRow(), Cell->GetCol(), Cell->GetPrintRect(), marks, SrcLeft, SrcTop, DestLeft,
                       DestTop, ScaleX, ScaleY);
}

TCellType TKelPrint::DrawEmptyCellGraphic(TCanvas* Canvas, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop,
                                          Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY,
                                          Boolean& Found) {
  Found = false;
  if (!FKelGrid || FKelGrid->ErrorRowCol(Row, Col)) return ctEdit;
  TKelColumn* column = FKelGrid->Columns(Col);
  TCellMarks marks;
  marks.Type = FKelGrid->GetDefaultCellType(Row, Col);
  if (!Canvas || !column) return marks.Type;
  if (marks.Type == ctCheckBox) marks.Checked = FKelGrid->GetCellChecked(Row, Col);
  if (marks.Type == ctRadioButton) marks.ItemIndex = FKelGrid->GetCellItemIndex(Row, Col);
  marks.Items = column->GetItems();
  marks.Font = FKelGrid->GetFont();
  marks.Picture = column->GetGraphic();
  marks.ImageIndex = column->GetImageIndex();
  marks.SkipUnreadableField = true;
  Found = DrawCellMarks(Canvas, Row, Col, FKelGrid->GetCellPrintRect(Row, Col), marks, SrcLeft, SrcTop, DestLeft,
                        DestTop, ScaleX, ScaleY);
  return marks.Type;
}

Boolean TKelPrint::DrawCellMarks(TCanvas* Canvas, Integer Row, Integer Col, TRect P, const TCellMarks& Marks,
                                 Integer SrcLeft, Integer SrcTop, Integer DestLeft, Integer DestTop, double ScaleX,
                                 double ScaleY) {
  // A hidden row or column has an empty rectangle: nothing of it prints.
  if (P.IsEmpty()) return false;
  TPrintCellData* data = FCellData.get();
  P = TRect{P.Left - SrcLeft, P.Top - SrcTop, P.Right - SrcLeft, P.Bottom - SrcTop};
  const TRect area{P.Left + ZoomValue(CellGraphicLMargin(Row, Col, data)),
                   P.Top + ZoomValue(CellGraphicTMargin(Row, Col, data)),
                   P.Right - ZoomValue(CellGraphicRMargin(Row, Col, data)),
                   P.Bottom - ZoomValue(CellGraphicBMargin(Row, Col, data))};
  const TAlignment horAlign = CellGraphicHorAlign(Row, Col, data);
  const TVerAlignment verAlign = CellGraphicVerAlign(Row, Col, data);
  const auto toDevice = [&](const TRect& R) { return MarksToDevice(R, DestLeft, DestTop, ScaleX, ScaleY); };

  if (Marks.Type == ctCheckBox) {
    const Integer s = ZoomValue(11);
    const Integer left = MarkStart(area.Left, area.Right, s, horAlign == taRightJustify, horAlign == taCenter);
    const Integer top = MarkStart(area.Top, area.Bottom, s, verAlign == vtaBottom, verAlign == vtaCenter);
    // Drawn in print pixels: its frame and tick as bold as on the screen.
    TScaledDrawing scaled(Canvas->GetHandle(), TPoint{DestLeft, DestTop}, ScaleX, ScaleY);
    DrawCheckBox(Canvas->GetHandle(), TRect{left, top, left + s, top + s}, Marks.Checked ? 1 : 0, true, true, false,
                 false);
    return false;
  }
  if (Marks.Type == ctRadioButton) {
    if (!Marks.Items || Marks.Items->GetCount() == 0) return false;
    const TRect r = toDevice(area);
    paint::TSavedClip keep(Canvas->GetHandle());
    IntersectClipRect(Canvas->GetHandle(), r.Left, r.Top, r.Right, r.Bottom);
    AssignFont(Canvas, Marks.Font, data);
    DrawRadioButton(Canvas, r, Marks.Items, Marks.ItemIndex, ScaleX, ScaleY);
    return false;
  }

  if (Marks.NeedsColor && !FColorPrinter) return false;
  // The source: the picture, else a bound picture field's, else an image of
  // the image list.
  TGraphic* graphic = nullptr;
  Integer w = 0, h = 0;
  Boolean fromField = false;
  std::unique_ptr<TGraphic> field;
  std::unique_ptr<TBitmap> image;
  if (Marks.Picture && Marks.Picture->GetGraphic() && Marks.Picture->GetWidth() != 0 &&
      Marks.Picture->GetHeight() != 0) {
    graphic = Marks.Picture->GetGraphic();
    w = Marks.Picture->GetWidth();
    h = Marks.Picture->GetHeight();
  } else {
    if (FKelGrid->GetAutoShowBlobField()) {
      try {
        field = FKelGrid->GetDBCellGraphic(Row, Col);
      } catch (const std::exception&) {
        if (!Marks.SkipUnreadableField) throw;
        return false;
      }
      if (field && field->GetWidth() != 0 && field->GetHeight() != 0) {
        graphic = field.get();
        w = field->GetWidth();
        h = field->GetHeight();
        fromField = true;
      }
    }
    if (!graphic) {
      image = cellgraphics::ImageListBitmap(FKelGrid->GetImages(), Marks.ImageIndex);
      if (image) {
        graphic = image.get();
        w = image->GetWidth();
        h = image->GetHeight();
      }
    }
  }
  if (!graphic || w <= 0 || h <= 0) return fromField;
  const Integer zw = ZoomValue(w), zh = ZoomValue(h);
  const Integer availW = area.Right - area.Left, availH = area.Bottom - area.Top;
  // Margins wider than the cell, or a picture zoomed below a pixel, leave
  // nothing to draw (and nothing to divide by).
  if (zw <= 0 || zh <= 0 || availW <= 0 || availH <= 0) return fromField;

  cellgraphics::TGraphicLook look;
  look.HorAlign = horAlign;
  look.VerAlign = verAlign;
  look.Stretch = CellStretch(Row, Col, data);
  look.StretchFine = CellStretchFine(Row, Col, data);
  std::unique_ptr<TBitmap> clear;
  if (CellTransparent(Row, Col, data)) {
    if (auto* bmp = dynamic_cast<TBitmap*>(graphic)) {
      // A copy takes the transparency: the cell's own picture stays as it is.
      clear = std::make_unique<TBitmap>();
      clear->Assign(bmp);
      clear->SetTransparentColor(CellTransparentColor(Row, Col, data));
      clear->SetTransparent(true);
      graphic = clear.get();
    }
  }

  if (CellTileGraphic(Row, Col, data)) {
    // Tiles of the picture's zoomed size, or of its stretched size.
    Integer tileW = zw, tileH = zh;
    if (look.Stretch) {
      tileW = availW;
      tileH = availH;
      if (look.StretchFine) {
        if (static_cast<int64_t>(zw) * availH <= static_cast<int64_t>(zh) * availW)
          tileW = static_cast<Integer>(static_cast<int64_t>(zw) * availH / zh);
        else tileH = static_cast<Integer>(static_cast<int64_t>(zh) * availW / zw);
      }
    }
    if (dynamic_cast<TMetafileEn*>(graphic))
      TileGraphicMetafile(Canvas, graphic, area, DestLeft, DestTop, ScaleX, ScaleY, tileW, tileH);
    else TileGraphicBitmap(Canvas, graphic, area, DestLeft, DestTop, ScaleX, ScaleY, tileW, tileH);
    return fromField;
  }
  const Integer sw = SaturateInt32(RoundHalfAway(zw * ScaleX)), sh = SaturateInt32(RoundHalfAway(zh * ScaleY));
  TRect placed;
  cellgraphics::DrawPicture(FKelGrid, Canvas, graphic, sw, sh, toDevice(P), toDevice(area), look, placed);
  return fromField;
}

void TKelPrint::DrawRadioButton(TCanvas* Canvas, const TRect& R, TKelStrings* Items, Integer ItemIndex, double ScaleX,
                                double ScaleY) {
  if (!Canvas || !Items || Items->GetCount() == 0) return;
  const auto sx = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleX * FPrintZoom / 100)); };
  const auto sy = [&](Integer V) { return SaturateInt32(RoundHalfAway(V * ScaleY * FPrintZoom / 100)); };
  const Integer count = Items->GetCount();
  const Integer th = CanvasTextHeight(Canvas, u"Wg");
  const Integer lift = (th - sy(11)) / 2;  // centres the circle on the caption
  std::vector<Integer> widths(static_cast<size_t>(count));
  int64_t total = sx(-6);
  for (Integer i = 0; i < count; ++i) {
    widths[static_cast<size_t>(i)] = CanvasTextWidth(Canvas, Items->Get(i));
    total += sx(18) + widths[static_cast<size_t>(i)];
  }
  const auto item = [&](Integer i, Integer X, Integer Y) {
    {
      // The circle at its screen size, enlarged with its outline.
      TScaledDrawing scaled(Canvas->GetHandle(), TPoint{X, Y + lift}, ScaleX * FPrintZoom / 100,
                            ScaleY * FPrintZoom / 100);
      TRect circle{0, 0, 12, 12};
      DrawFrameControl(Canvas->GetHandle(), &circle, DFC_BUTTON,
                       DFCS_BUTTONRADIO | (i == ItemIndex ? DFCS_CHECKED : 0u));
    }
    Canvas->GetBrush()->SetStyle(bsClear);
    CanvasTextOut(Canvas, X + sx(12) + sx(3), Y, Items->Get(i));
  };
  if (R.Right - R.Left >= total) {
    Integer x = R.Left;
    for (Integer i = 0; i < count; ++i) {
      item(i, x, R.Top);
      x += sx(12) + sx(3) + widths[static_cast<size_t>(i)] + sx(3);
    }
    return;
  }
  // In columns: down while the next caption fits, then a new column right
  // of the widest caption of the one finished.
  Integer x = R.Left, y = R.Top, widest = 0;
  for (Integer i = 0; i < count; ++i) {
    item(i, x, y);
    widest = std::max(widest, widths[static_cast<size_t>(i)]);
    if (y + th + sy(3) - lift + th < R.Bottom) {
      y += th + sy(3);
    } else {
      y = R.Top;
      x += sx(18) + widest;
      widest = 0;
    }
  }
}

}  // namespace kelbox
