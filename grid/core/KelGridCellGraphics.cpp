// The graphic part of a cell object: its check box, its radio items, or its
// picture (the cell's, the column's, a bound picture field's or an image of
// the grid's image list).
#include <algorithm>
#include <memory>

#include <QImage>  // completes the image list's inline members

#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridGraphics.h"
#include "grid/core/KelGridGraphicsRoad.h"
#include "grid/core/KelGridPaintUtil.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Picture.h"

namespace kelbox {

using cellgraphics::TGraphicLook;

namespace {

// The cell's picture settings with the attribute record's overrides.
TGraphicLook CellLook(const TCellInfo* Cell, const TCellData* D) {
  // Each setting is resolved on its own, so a record may override just one of them: with only the
  // cdStretch bit set, the margins, alignment and colours still come from the cell. D is read
  // without a null check, so the caller must pass a record.
  TGraphicLook l;
  l.LMargin = D->TestSet(cdGraphicLMargin) ? D->GetGraphicLMargin() : Cell->GetGraphicLMargin();
  l.TMargin = D->TestSet(cdGraphicTMargin) ? D->GetGraphicTMargin() : Cell->GetGraphicTMargin();
  l.RMargin = D->TestSet(cdGraphicRMargin) ? D->GetGraphicRMargin() : Cell->GetGraphicRMargin();
  l.BMargin = D->TestSet(cdGraphicBMargin) ? D->GetGraphicBMargin() : Cell->GetGraphicBMargin();
  l.HorAlign = D->TestSet(cdGraphicHorAlign) ? D->GetGraphicHorAlign() : Cell->GetGraphicHorAlignment();
  l.VerAlign = D->TestSet(cdGraphicVerAlign) ? D->GetGraphicVerAlign() : Cell->GetGraphicVerAlignment();
  l.Stretch = D->TestSet(cdStretch) ? D->GetStretch() : Cell->GetStretch();
  l.StretchFine = D->TestSet(cdStretchFine) ? D->GetStretchFine() : Cell->GetStretchFine();
  l.Tile = D->TestSet(cdTileGraphic) ? D->GetTileGraphic() : Cell->GetTileGraphic();
  l.Transparent = D->TestSet(cdTransparent) ? D->GetTransparent() : Cell->GetTransparent();
  l.TransparentColor = D->TestSet(cdTransparentColor) ? D->GetTransparentColor() : Cell->GetTransparentColor();
  return l;
}

// Counts below 1 are taken as 1, so a cell always holds its own position. A cell at row 2, column
// 1 with 2 rows and 3 columns holds rows 2 to 3 and columns 1 to 3.
Boolean SpanHolds(const TCellInfo* Cell, Integer Row, Integer Col) {
  const Integer rows = std::max(Cell->GetRows(), 1), cols = std::max(Cell->GetCols(), 1);
  return Row >= Cell->GetRow() && Row < Cell->GetRow() + rows && Col >= Cell->GetCol() &&
         Col < Cell->GetCol() + cols;
}

}  // namespace

// Draws one kind of graphic, chosen by the cell's type, and returns true only when the picture
// came from a bound field. DrawRect receives the left and top relative to ARect, then a width and
// height rather than a right and bottom. The early exits leave it untouched.
Boolean TCustomKelGrid::DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, const TRect& ARect, TRect& DrawRect,
                                    Integer btnWidth, Integer, Integer) {
  if (Canvas == nullptr || Cell == nullptr || ARect.IsEmpty()) return false;
  // Stands in when there is no attribute record, so the code below can test bits without a null
  // check.
  static const TCellData kNone;
  const TCellData* data = FRenderCaches.CellData() ? FRenderCaches.CellData() : &kNone;
  const TGraphicLook look = CellLook(Cell, data);
  const TRect r = cellgraphics::GraphicArea(ARect, look, btnWidth);
  const Integer h = r.Height();
  const TCellType type = Cell->GetCellType();

  if (CellKind(type).Mark == TCellMark::CheckBox) {
    const TPoint p = cellgraphics::PlaceBox(r, 11, 11, look.HorAlign, look.VerAlign);
    // With ARect starting at (100, 40) and the box placed at (105, 43), this gives {5, 3, 11, 11}.
    DrawRect = TRect{p.X - ARect.Left, p.Y - ARect.Top, 11, 11};
    DrawCheckGlyph(Canvas->GetHandle(), TRect{p.X, p.Y, p.X + 11, p.Y + 11},
                   Cell->GetChecked() ? cbChecked : cbUnchecked, true, true, false, false);
    return false;
  }

  TKelColumn* column = Columns(Cell->GetCol());
  if (CellKind(type).Mark == TCellMark::Radio) {
    // A list of the cell's own wins even when it is empty: the column's items are then not tried
    // and nothing is drawn.
    TKelStrings* items = Cell->ItemsIfAny() ? Cell->ItemsIfAny() : column ? column->GetItems() : nullptr;
    if (items == nullptr || items->GetCount() == 0) return false;
    paint::TSavedClip keep(Canvas->GetHandle());
    // Items that do not fit are cut at the area's edge instead of running into neighbouring cells.
    IntersectClipRect(Canvas->GetHandle(), r.Left, r.Top, r.Right, r.Bottom);
    TFont* font = Canvas->GetFont();
    // The order matters: Assign replaces the whole font, the record's overrides go on top, and the
    // white of the current cell comes last so that it beats an overriding colour.
    font->Assign(Cell->FontIfAny() ? *Cell->FontIfAny() : *GetFont());
    cellgraphics::ApplyFontOverrides(font, data);
    // The current cell shows its items in white on the focus colour.
    if (SpanHolds(Cell, FView.Row(), FView.Col()) && FView.MultiSelBegin().Row == -1 && IsSelectionActive())
      font->SetColor(static_cast<TColor>(0xFFFFFF));
    const Integer used = DrawRadioButton(Canvas, r, items, Cell->GetItemIndex());
    DrawRect = TRect{r.Left - ARect.Left, r.Top - ARect.Top, used, h};
    return false;
  }

  // The picture: the cell's (the column's when the cell has none), else a
  // bound picture field's, else an image of the image list.
  TPicture* picture = Cell->GraphicIfAny() ? Cell->GraphicIfAny() : column ? column->GetGraphic() : nullptr;
  TGraphic* graphic = nullptr;
  Integer sw = 0, sh = 0;
  // These two own a picture made for this call, while graphic only borrows it. They must stay in
  // scope until DrawPicture has returned.
  std::unique_ptr<TGraphic> blob;
  std::unique_ptr<TBitmap> image;
  Boolean fromField = false;
  // A picture object of width 0 counts as no picture, and the search goes on to the field and the
  // image list.
  if (picture != nullptr && picture->GetGraphic() != nullptr && picture->GetWidth() != 0) {
    graphic = picture->GetGraphic();
    sw = picture->GetWidth();
    sh = picture->GetHeight();
  } else {
    if (FAutoShowBlobField) {
      blob = GetDBCellGraphic(Cell->GetRow(), Cell->GetCol());
      if (blob && blob->GetWidth() != 0 && blob->GetHeight() != 0) {
        graphic = blob.get();
        sw = blob->GetWidth();
        sh = blob->GetHeight();
        fromField = true;
      }
    }
    if (graphic == nullptr) {
      image = cellgraphics::ImageListBitmap(FImages, Cell->GetImageIndex());
      if (image) {
        graphic = image.get();
        sw = image->GetWidth();
        sh = image->GetHeight();
      }
    }
  }
  // fromField is still false here, as it is set only together with a graphic that has a size.
  if (graphic == nullptr || sw == 0 || sh == 0) return fromField;
  cellgraphics::DrawPicture(this, Canvas, graphic, sw, sh, ARect, r, look, DrawRect);
  return fromField;
}

void TCustomKelGrid::SetImages(TCustomImageList* Value) {
  // The link follows the list, so that a change repaints and the list's end
  // clears it here.
  if (FImages) FImages->UnRegisterChanges(FImageChangeLink.get());
  // The old list is unregistered before this assignment because afterwards it could no longer be
  // reached. Setting null just detaches the grid.
  FImages = Value;
  if (FImages) FImages->RegisterChanges(FImageChangeLink.get());
  Invalidate();
}

// The null test matters when the grid has no list: a null Sender would otherwise equal FImages and
// cause a repaint.
void TCustomKelGrid::ImageListChange(TObject* Sender) {
  if (Sender != nullptr && Sender == static_cast<TObject*>(FImages)) Invalidate();
}

}  // namespace kelbox
