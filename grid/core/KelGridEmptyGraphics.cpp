// The graphic part and the word-wrapped text of a cell that has no cell
// object: the look comes from the column, overridden by the attributes the
// host assigned in the grid's paint record for this paint; a cell bound to a
// dataset record may take its type, check state and radio item from the
// field.
#include <cstdlib>
#include <memory>

#include <QImage>  // completes the image list's inline members

#include "grid/cellmodel/CellBinding.h"
#include "grid/cellmodel/TextDraw.h"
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

// Each attribute is decided on its own: a value the host set in D wins, any other comes from the
// column, so a host that sets only the left margin keeps the column's alignment and stretch.
// Neither pointer is tested here; the caller returns early without a column and passes an empty
// record when the grid has none.
TGraphicLook ColumnLook(const TKelColumn* C, const TCellData* D) {
  TGraphicLook l;
  l.LMargin = D->TestSet(cdGraphicLMargin) ? D->GetGraphicLMargin() : C->GetGraphicLMargin();
  l.TMargin = D->TestSet(cdGraphicTMargin) ? D->GetGraphicTMargin() : C->GetGraphicTMargin();
  l.RMargin = D->TestSet(cdGraphicRMargin) ? D->GetGraphicRMargin() : C->GetGraphicRMargin();
  l.BMargin = D->TestSet(cdGraphicBMargin) ? D->GetGraphicBMargin() : C->GetGraphicBMargin();
  l.HorAlign = D->TestSet(cdGraphicHorAlign) ? D->GetGraphicHorAlign() : C->GetGraphicHorAlign();
  l.VerAlign = D->TestSet(cdGraphicVerAlign) ? D->GetGraphicVerAlign() : C->GetGraphicVerAlign();
  l.Stretch = D->TestSet(cdStretch) ? D->GetStretch() : C->GetStretch();
  l.StretchFine = D->TestSet(cdStretchFine) ? D->GetStretchFine() : C->GetStretchFine();
  l.Tile = D->TestSet(cdTileGraphic) ? D->GetTileGraphic() : C->GetTileGraphic();
  l.Transparent = D->TestSet(cdTransparent) ? D->GetTransparent() : C->GetTransparent();
  l.TransparentColor = D->TestSet(cdTransparentColor) ? D->GetTransparentColor() : C->GetTransparentColor();
  return l;
}

Boolean IsDateField(TFieldType T) { return T == ftDate || T == ftTime || T == ftDateTime; }
// The field types whose value can serve directly as a radio item index; with any other type the
// index stays -1.
Boolean IsWholeNumberField(TFieldType T) { return T == ftSmallint || T == ftInteger || T == ftWord; }

}  // namespace

// Settles the cell's type first, then draws a check box, a radio group or a picture, and returns
// that type whether or not anything was drawn. DrawRect is written only on the roads that draw, so
// a caller has to initialise it. Its first two values are offsets from Rect's corner and, for the
// check box and radio roads, the last two are a width and a height, not edges.
TCellType TCustomKelGrid::DrawEmptyCellGraphic(TCanvas* Canvas, Integer ARow, Integer ACol, const TRect& Rect,
                                               Boolean& GraphicDBCell, TRect& DrawRect, Integer ButtonWidth) {
  GraphicDBCell = false;
  TKelColumn* column = ErrorRowCol(ARow, ACol) ? nullptr : Columns(ACol);
  if (column == nullptr) return ctEdit;
  TCellType type = column->GetCellType();
  // Stands in for a missing paint record, so the look can be merged without null tests.
  static const TCellData kNone;
  const TCellData* data = FRenderCaches.CellData() ? FRenderCaches.CellData() : &kNone;
  const TGraphicLook look = ColumnLook(column, data);
  const TRect g = cellgraphics::GraphicArea(Rect, look, ButtonWidth);
  Boolean checked = false;
  Integer itemIndex = -1;

  // The type a bound field imposes, and its check state or radio item in
  // the record shown in this row.
  TField* field = IsBodyDBCell(ARow, ACol) ? column->GetField() : nullptr;
  if (field != nullptr) {
    const TFieldType ft = field->GetDataType();
    // Differing checked and unchecked texts make a check box of a bound column whatever its field
    // type.
    const Boolean twoTexts = column->GetValueChecked() != column->GetValueUnChecked();
    if (ft == ftBoolean || twoTexts) {
      type = ctCheckBox;
      const Integer no = GetDBNo(ARow, ACol);
      // Without a record in this row the box is still drawn, unchecked.
      if (no != -1) {
        // Has to stay a named object: the field is read for this row's record while it lives.
        TRecordMove move(this, no);
        // A Boolean field is read as such even if the column has two texts. Otherwise the match is
        // exact: with "Y" as the checked value, "Y" gives a tick and every other text, "y"
        // included, gives none.
        checked = ft != ftBoolean && twoTexts ? GetFieldText(field) == column->GetValueChecked()
                                              : field->GetAsBoolean();
      }
    } else if (IsDateField(ft)) {
      type = ctDate;
    }
    // Tests the type as the field may just have changed it, not the column's own.
    if (CellKind(type).Choice == TCellChoice::Index && IsWholeNumberField(ft)) {
      TRecordMove move(this, GetDBNo(ARow, ACol));
      itemIndex = field->GetAsInteger();
    }
  }

  // A null canvas serves to ask for the type alone; the field has been read by now, but nothing is
  // drawn.
  if (Canvas == nullptr) return type;
  if (CellKind(type).Mark == TCellMark::CheckBox) {
    const TPoint p = cellgraphics::PlaceBox(g, 11, 11, look.HorAlign, look.VerAlign);
    // With Rect.Left at 100 and the box placed at 104, the left value is 4; the glyph call below
    // takes canvas coordinates and real edges instead.
    DrawRect = TRect{p.X - Rect.Left, p.Y - Rect.Top, 11, 11};
    DrawCheckBoxGlyph(Canvas->GetHandle(), TRect{p.X, p.Y, p.X + 11, p.Y + 11}, checked ? cbChecked : cbUnchecked,
                      true, true, false, false);
    return type;
  }

  if (CellKind(type).Mark == TCellMark::Radio) {
    TKelStrings* items = column->GetItems();
    if (items == nullptr || items->GetCount() == 0) return type;
    paint::TSavedClip keep(Canvas->GetHandle());
    IntersectClipRect(Canvas->GetHandle(), g.Left, g.Top, g.Right, g.Bottom);
    TFont* font = Canvas->GetFont();
    // The grid's font goes in first, since assigning it later would wipe out the host's overrides.
    font->Assign(*GetFont());
    cellgraphics::ApplyFontOverrides(font, data);
    const Integer used = DrawRadioButton(Canvas, g, items, itemIndex);
    DrawRect = TRect{g.Left - Rect.Left, g.Top - Rect.Top, used, g.Height()};
    return type;
  }

  // The picture road. Choosing the source (reading a picture field
  // included) must not break the paint: any failure there draws nothing.
  TGraphic* graphic = nullptr;
  Integer pw = 0, ph = 0;
  // These two own what graphic may point to, so they are declared outside the try block and live
  // until the picture is drawn.
  std::unique_ptr<TGraphic> blob;
  std::unique_ptr<TBitmap> image;
  try {
    TPicture* picture = column->GetGraphic();
    // Sources are tried in order: the column's own picture, the record's picture field, the image
    // list. One with no width or height counts as absent and lets the next be tried.
    const Boolean ownCounts = picture != nullptr && picture->GetGraphic() != nullptr && picture->GetWidth() != 0 &&
                              picture->GetHeight() != 0;
    if (ownCounts) {
      graphic = picture->GetGraphic();
      pw = picture->GetWidth();
      ph = picture->GetHeight();
    } else {
      if (FAutoShowBlobField) {
        blob = GetDBCellGraphic(ARow, ACol);
        if (blob && blob->GetWidth() != 0 && blob->GetHeight() != 0) {
          graphic = blob.get();
          pw = blob->GetWidth();
          ph = blob->GetHeight();
          GraphicDBCell = true;
        }
      }
      const Integer index = column->GetImageIndex();
      if (graphic == nullptr && FImages != nullptr && index >= 0 && index < FImages->GetCount()) {
        // The image keeps its own size: it goes at the top left of a bitmap
        // of the size the picture is drawn at, the rest of which shows the
        // bitmap's brush.
        const cellgraphics::TPictureSize target =
            cellgraphics::PictureTarget(FImages->GetWidth(), FImages->GetHeight(), g, look);
        if (target.W > 0 && target.H > 0) {
          image = std::make_unique<TBitmap>();
          image->SetSize(target.W, target.H);
          TCanvas* c = image->GetCanvas();
          c->FillRect(TRect{0, 0, target.W, target.H});
          FImages->Draw(c, 0, 0, index);
          graphic = image.get();
          // The size of the prepared bitmap, not of the image in the list.
          pw = target.W;
          ph = target.H;
        }
      }
    }
  } catch (...) {
    // The flag may already be set when a later step fails.
    GraphicDBCell = false;
    return type;
  }
  if (graphic == nullptr || pw == 0 || ph == 0) return type;
  cellgraphics::DrawPicture(this, Canvas, graphic, pw, ph, Rect, g, look, DrawRect);
  return type;
}

// Returns true when it changed the row's height instead of drawing; the text is then still
// unpainted. Otherwise it draws, clipped to the text margins, and returns false.
Boolean TCustomKelGrid::DrawEmptyCellAutoText(TCanvas* Canvas, Integer ARow, Integer ACol, TKelColumn* Column,
                                              const WideString& Text, const TRect& Rect, TAlignment Alignment,
                                              Integer ButtonWidth, Integer, Integer) {
  if (Canvas == nullptr || Column == nullptr) return false;
  static const TCellData kNone;
  const TCellData* d = FRenderCaches.CellData() ? FRenderCaches.CellData() : &kNone;
  const Integer lm = d->TestSet(cdTextLMargin) ? d->GetTextLMargin() : Column->GetTextLMargin();
  const Integer tm = d->TestSet(cdTextTMargin) ? d->GetTextTMargin() : Column->GetTextTMargin();
  const Integer rm = d->TestSet(cdTextRMargin) ? d->GetTextRMargin() : Column->GetTextRMargin();
  const Integer bm = d->TestSet(cdTextBMargin) ? d->GetTextBMargin() : Column->GetTextBMargin();
  const TRect t{Rect.Left + lm, Rect.Top + tm, Rect.Right - rm - ButtonWidth, Rect.Bottom - bm};
  // A number is never broken into lines.
  const WideString text =
      NumberTextToFit(Canvas, Column->GetValueType(), Text, TNumberBox{t.Width(), t.Height()}, Column->GetCellType());

  TAlignment hor = Alignment;
  TVerAlignment ver = Column->GetVerAlignment();
  if (FOnGetAlignment) FOnGetAlignment(this, ARow, ACol, hor, ver);
  // Applied last, so the paint record beats both the event's answer and the column.
  if (d->TestSet(cdHorAlignment)) hor = d->GetHorAlignment();
  if (d->TestSet(cdVerAlignment)) ver = d->GetVerAlignment();
  const UINT align = hor == taRightJustify ? DT_RIGHT : hor == taCenter ? DT_CENTER : DT_LEFT;

  Canvas->RequiredState(csHandleValid | csFontValid | csBrushValid);
  HDC dc = Canvas->GetHandle();
  const Integer count = static_cast<Integer>(text.size());
  // Measuring overwrites the rectangle it is given, so it works on a copy and t stays the text
  // area.
  TRect measured = t;
  KelDrawText(dc, text.c_str(), count, measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
  const Integer textH = measured.Height();

  // Only the column that decides the row's height changes it, and only
  // when the text needs more than 2 pixels more or less.
  if (Canvas == GetCanvas() && !text.empty() && Column->GetAutoHeight() && GetRowHeight(ARow) > 0 &&
      std::abs(textH - t.Height()) > 2 && GetMaxRowAutoHeightIndex(ARow) == ACol) {
    const Integer height = GetRowAutoHeight(ARow, ACol, text);
    // An unchanged height falls through to drawing; returning true for it would leave the text
    // undrawn.
    if (height != GetRowHeight(ARow)) {
      SetRowHeight(ARow, height);
      return true;
    }
  }

  // For an area from 10 to 30 and a text 12 high, bottom alignment starts at 18 and centring at
  // 14. A centred text 40 high starts at 0, above the area, and the clipping cuts off both ends.
  TRect place = t;
  if (ver == vtaBottom) place.Top = t.Bottom - textH;
  else if (ver == vtaCenter) place.Top = t.Top + (t.Height() - textH) / 2;
  // Taken before the clip region is narrowed, so that what it keeps is the caller's clipping.
  paint::TSavedClip keep(dc);
  IntersectClipRect(dc, t.Left, t.Top, t.Right, t.Bottom);
  KelDrawText(dc, text.c_str(), count, place, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL | align);
  return false;
}

}  // namespace kelbox
