// Painting a cell that has no cell object. Such a cell takes its whole look
// from its column; the host may override any attribute per cell and per
// paint through OnGetCellData. This is the common road of painting, so it
// allocates nothing on it: the overrides go into the grid's one scratch
// attribute record.
#include "grid/cellmodel/CellBarcode.h"
#include "grid/cellmodel/CellDrawing.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridPaintUtil.h"
#include "grid/core/RowKinds.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

using paint::Intersect;

namespace {

// The canvas font: the grid's font with the assigned font attributes of the
// attribute record on top.
void ApplyCellFont(TCanvas* Canvas, TFont* GridFont, TCellData* Data) {
  const Boolean overridden = Data->TestSet(cdFontSize) || Data->TestSet(cdFontBold) || Data->TestSet(cdFontItalic) ||
                             Data->TestSet(cdFontStrikethrough) || Data->TestSet(cdFontUnderline) ||
                             Data->TestSet(cdFontCharset) || Data->TestSet(cdFontName) || Data->TestSet(cdFontColor);
  if (!overridden) {
    Canvas->GetFont()->Assign(*GridFont);
    return;
  }
  // The cell's font is put together apart and assigned in one step: the
  // canvas keeps its drawing font while the cells' fonts stay the same.
  TFont cellFont;
  TFont* font = &cellFont;
  font->Assign(*GridFont);
  auto setStyle = [font](TFontStyle Style, Boolean On) {
    TFontStyles styles = font->GetStyle();
    if (On) styles.Include(Style);
    else styles.Exclude(Style);
    font->SetStyle(styles);
  };
  if (Data->TestSet(cdFontSize)) font->SetSize(Data->GetFontSize());
  if (Data->TestSet(cdFontBold)) setStyle(fsBold, Data->GetFontBold());
  if (Data->TestSet(cdFontItalic)) setStyle(fsItalic, Data->GetFontItalic());
  if (Data->TestSet(cdFontStrikethrough)) setStyle(fsStrikeOut, Data->GetFontStrikethrough());
  if (Data->TestSet(cdFontUnderline)) setStyle(fsUnderline, Data->GetFontUnderline());
  if (Data->TestSet(cdFontCharset)) font->SetCharset(static_cast<TFontCharset>(Data->GetFontCharset()));
  if (Data->TestSet(cdFontName)) font->SetName(AnsiToString(Data->GetFontName()));
  if (Data->TestSet(cdFontColor)) font->SetColor(Data->GetFontColor());
  Canvas->GetFont()->Assign(cellFont);
}

// Value of an attribute: the record's when assigned, else the column's.
template <class T>
T Pick(TCellData* Data, uint8_t Bit, T RecordValue, T ColumnValue) {
  return Data->TestSet(Bit) ? RecordValue : ColumnValue;
}

}  // namespace

Boolean TCustomKelGrid::DrawEmptyCell(TCanvas* ACanvas, Integer ARow, Integer ACol, Integer OffX, Integer OffY,
                                      Boolean ASelected, Boolean OnlyDrawText) {
  if (ACanvas == nullptr || ErrorRowCol(ARow, ACol)) return false;
  TCellData* data = FCellData.get();
  data->Init();
  if (FOnGetCellData) FOnGetCellData(this, ARow, ACol, data);

  TKelColumn* column = Columns(ACol);
  const TRowInfo& rowInfo = FSheet.RowRecords()[ARow];
  const Boolean ownCanvas = ACanvas == GetCanvas();
  const Boolean focusCell = ownCanvas && ARow == FRow && ACol == FCol;
  const Boolean selected = ASelected || focusCell;
  const TRect clientRect = GetCellRect(ARow, ACol);
  const TRect rect = ownCanvas ? paint::Offset(clientRect, -int64_t{OffX}, -int64_t{OffY})
                               : paint::Offset(clientRect, -int64_t{OffX} - FLeftMargin, -int64_t{OffY} - FTopMargin);
  const TRect fillRect{rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom};

  TPen* pen = ACanvas->GetPen();
  TBrush* brush = ACanvas->GetBrush();
  pen->SetMode(pmCopy);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  brush->SetStyle(bsSolid);

  // Colour precedence: OnGetCellData, then OnDrawCellColor (ordinary rows
  // only), then the column.
  TColor backColor = column->GetBackColor();
  if (FOnDrawCellColor && RowKindTraits(rowInfo).Data) FOnDrawCellColor(this, ARow, ACol, backColor);
  if (data->TestSet(cdBackColor)) backColor = data->GetBackColor();
  if (!OnlyDrawText) {
    pen->SetColor(FLineColor);
    brush->SetColor(backColor);
  } else {
    pen->SetColor(clBlack);
    brush->SetColor(clWhite);
  }
  const TColor savedBrushColor = brush->GetColor();

  // A bound record cell takes its editing look from its field.
  TCellType cellType = column->GetCellType();
  const Boolean bodyDBCell = IsBodyDBCell(ARow, ACol);
  Boolean dbCheckBox = false;
  if (bodyDBCell) {
    TField* field = column->GetField();
    const TFieldType kind = field ? field->GetDataType() : ftUnknown;
    if (kind == ftBoolean || column->GetValueChecked() != column->GetValueUnChecked()) {
      cellType = ctCheckBox;
      dbCheckBox = true;
    } else if (kind == ftDate || kind == ftTime || kind == ftDateTime) {
      cellType = ctDate;
    }
  }
  const Boolean buttonType = CellKind(cellType).Button != TCellButton::None;
  const Integer buttonWidth = FOptions.Contains(kgoAlwaysShowButton) && buttonType ? FButtonWidth : 0;

  auto paintBackground = [&](Boolean Tint) {
    TBrushStyle style = Pick(data, cdBrushStyle, data->GetBrushStyle(), column->GetBrushStyle());
    if (style == bsClear) style = bsSolid;
    TGraphic* picture = BackGroundGraphic();
    if (picture && picture->GetWidth() != 0 && picture->GetHeight() != 0) {
      if (!Intersect(fillRect, GetClientRect()).IsEmpty())
        CopyBackGround(ACanvas, fillRect, !OnlyDrawText && selected && ownCanvas);
    } else if (style != bsSolid) {
      // The hatch is drawn in the diagonal-line colour over the back colour.
      brush->SetStyle(bsSolid);
      ACanvas->FillRect(fillRect);
      backColor = brush->GetColor();
      brush->SetStyle(style);
      brush->SetColor(BrushColor(Pick(data, cdBiasColor, data->GetBiasColor(), TColor{clBlack}), selected && ownCanvas));
      pen->SetStyle(psClear);
      ACanvas->Rectangle(fillRect);
      pen->SetStyle(psSolid);
    } else {
      brush->SetColor(BrushColor(brush->GetColor(), Tint));
      ACanvas->FillRect(fillRect);
      backColor = brush->GetColor();
    }
    brush->SetColor(savedBrushColor);
  };
  const Boolean withBackground = !(OnlyDrawText && !ownCanvas);

  // Grid lines of grouped rows: only where a group starts or ends.
  Boolean topLine = true, bottomLine = true;
  const Boolean groupedRange = column->FColGrouped && FGroupHeaderRow <= ARow && ARow <= FGroupFooterRow;
  if (groupedRange) {
    const Integer grouped = rowInfo.GroupedCol - 1;
    const TRowKindTraits& kind = RowKindTraits(rowInfo);
    if (!LevelSpanCovers(kind.TopLine, ACol, grouped)) topLine = false;
    if (!(rowInfo.Reserved > 0 && rowInfo.Reserved - 1 <= ACol)) {
      if (!LevelSpanCovers(kind.BottomLine, ACol, grouped, !Expanded(ARow))) bottomLine = false;
    }
  }
  auto drawFrame = [&] {
    RectangleEmptyCell(ACanvas, rect, ARow, ACol, bottomLine, topLine, OffX, OffY, false, OnlyDrawText, selected,
                       focusCell, backColor);
  };
  auto drawHint = [&] {
    if (!ownCanvas || !FOptions.Contains(kgoShowHintSymbol)) return;
    const WideString& hint = data->TestSet(cdHint) ? data->GetHint() : column->GetHint();
    if (!hint.empty()) DrawHintSymbol(ACanvas, rect);
  };
  auto drawButton = [&] { PaintCellButtons(ACanvas, clientRect, ARow, ACol, cellType); };

  // Owner drawing: the host paints inside the cell, clipped to it.
  if (FOnDrawCell) {
    if (withBackground) paintBackground(selected && ownCanvas);
    TPen savedPen;
    savedPen.Assign(*pen);
    ApplyCellFont(ACanvas, GetFont(), data);
    Boolean handled = false;
    {
      paint::TSavedClip clip(ACanvas->GetHandle());
      IntersectClipRect(ACanvas->GetHandle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
      try {
        FOnDrawCell(this, ARow, ACol, ACanvas, rect, handled);
      } catch (...) {
        pen->Assign(savedPen);
        throw;
      }
    }
    pen->Assign(savedPen);
    if (handled) {
      if (!data->TestSet(cdCtl3D)) drawFrame();
      drawHint();
      drawButton();
      return false;
    }
  } else if (withBackground) {
    paintBackground(selected && ownCanvas && !focusCell);
  }

  // Raised face (whatever the assigned Ctl3D value) or graphic and frame.
  Boolean graphicDBCell = false;
  TRect drawRect{};
  if (data->TestSet(cdCtl3D)) {
    TRect face = rect;
    if (PrecedingRow3D(ARow, ACol)) face.Top += 1;
    if (PrecedingCol3D(ARow, ACol)) face.Left += 1;
    DrawButtonFace(ACanvas, face, brush->GetColor());
    cellType = DrawEmptyCellGraphic(ACanvas, ARow, ACol, rect, graphicDBCell, drawRect, buttonWidth);
  } else {
    cellType = DrawEmptyCellGraphic(ACanvas, ARow, ACol, rect, graphicDBCell, drawRect, buttonWidth);
    drawFrame();
  }
  drawHint();

  Boolean result = false;
  if (cellType != ctRadioButton && !graphicDBCell) {
    const Boolean groupRow = (groupedRange && RowKindTraits(rowInfo).BlankInGroupedColumns) ||
                             !LevelSpanCovers(RowKindTraits(rowInfo).Text, ACol, rowInfo.GroupedCol - 1);
    if (groupRow || cellType != ctRichEdit) {
      result = DrawEmptyCellText(ACanvas, ARow, ACol, OffX, OffY, groupRow, dbCheckBox, rect, clientRect, buttonWidth);
    } else if (TKelColumn* column = Columns(ACol)) {
      // Rich content (a bound BLOB; a position without a cell has none of
      // its own) is drawn by a renderer of the painting pool.
      TCellData* data = FCellData.get();
      const TRect textRect{
          rect.Left + Pick(data, cdTextLMargin, data->GetTextLMargin(), column->GetTextLMargin()),
          rect.Top + Pick(data, cdTextTMargin, data->GetTextTMargin(), column->GetTextTMargin()),
          rect.Right - Pick(data, cdTextRMargin, data->GetTextRMargin(), column->GetTextRMargin()) - buttonWidth,
          rect.Bottom - Pick(data, cdTextBMargin, data->GetTextBMargin(), column->GetTextBMargin())};
      ACanvas->GetBrush()->SetStyle(bsClear);
      DrawRichText(ACanvas, ARow, ACol, textRect,
                   column->GetAutoHeight() || Pick(data, cdWordWrap, data->GetWordWrap(), column->GetWordWrap()));
    }
  }
  drawButton();
  return result;
}

Boolean TCustomKelGrid::DrawEmptyCellText(TCanvas* ACanvas, Integer ARow, Integer ACol, Integer OffX, Integer OffY,
                                          Boolean GroupRow, Boolean DBCheckBox, const TRect& Rect,
                                          const TRect& ClientRect, Integer ButtonWidth) {
  TCellData* data = FCellData.get();
  TKelColumn* column = Columns(ACol);
  WideString text;
  if (!GroupRow) {
    if (!DBCheckBox) text = GetCellText(ARow, ACol);
    if (OnGetText) OnGetText(this, ARow, ACol, text);
  }
  const TValueType valueType = column->GetValueType();
  const Boolean currencyLine = Pick(data, cdShowCurrencyLine, data->GetShowCurrencyLine(), column->GetShowCurrencyLine());
  const Boolean currencyGrid = (valueType == vtCurrency && currencyLine) || valueType == vtChineseCurrency;

  auto textRectOf = [&] {
    return TRect{Rect.Left + Pick(data, cdTextLMargin, data->GetTextLMargin(), column->GetTextLMargin()),
                 Rect.Top + Pick(data, cdTextTMargin, data->GetTextTMargin(), column->GetTextTMargin()),
                 Rect.Right - Pick(data, cdTextRMargin, data->GetTextRMargin(), column->GetTextRMargin()) - ButtonWidth,
                 Rect.Bottom - Pick(data, cdTextBMargin, data->GetTextBMargin(), column->GetTextBMargin())};
  };
  TAlignment horz = GetCellAlignment(ARow, ACol);
  TVerAlignment vert = column->GetVerAlignment();
  Integer space = column->GetVerticalTextSpace();
  auto resolveAlignment = [&] {
    if (FOnGetAlignment) FOnGetAlignment(this, ARow, ACol, horz, vert);
    if (data->TestSet(cdHorAlignment)) horz = data->GetHorAlignment();
    if (data->TestSet(cdVerAlignment)) vert = data->GetVerAlignment();
    if (data->TestSet(cdVerticalTextSpace)) space = data->GetVerticalTextSpace();
  };

  if (text.empty()) {
    // An empty currency cell still shows its digit grid.
    if (!currencyGrid) return false;
    TRect textRect = textRectOf();
    if (textRect.Width() - 1 <= 0 || textRect.Height() - 1 <= 0) return false;
    resolveAlignment();
    const TRect pos = GetTextRect(ACanvas, text, textRect, horz, vert, 0);
    textRect.Left -= 1;
    textRect.Right += 1;
    DrawCurrenyCell(ACanvas, ClientRect, textRect, pos.Top, FDecimalSeparatorColor, FThousandSeparatorColor,
                    FCurrencySymbol, text, 0, 0, valueType == vtChineseCurrency);
    return false;
  }
  if (!currencyGrid) {
    AddEmptyCellThousandSept(ARow, ACol, column, text, nullptr);
    if (valueType == vtCurrency && !currencyLine && !text.empty()) text = FCurrencySymbol + text;
    if (column->GetPasswordChar() != 0) AddEmptyCellPassWord(column, text);
  }
  ACanvas->GetBrush()->SetStyle(bsClear);
  ApplyCellFont(ACanvas, GetFont(), data);
  const Boolean vertical = Pick(data, cdVerticalText, data->GetVerticalText(), column->GetVerticalText());
  const Boolean shrink = Pick(data, cdShrinkToFit, data->GetShrinkToFit(), column->GetShrinkToFit());
  const Boolean wrap = Pick(data, cdWordWrap, data->GetWordWrap(), column->GetWordWrap());
  if (CellKind(column->GetCellType()).Link) ACanvas->GetFont()->SetColor(TColor{0xFF0000});
  Integer angle = Pick(data, cdFontAngle, data->GetFontAngle(), column->GetFontAngle());

  if (!shrink && angle % 360 == 0 && !currencyGrid && valueType != vtBarCode &&
      (wrap || (column->GetAutoHeight() && !vertical)))
    return DrawEmptyCellAutoText(ACanvas, ARow, ACol, column, text, Rect, GetCellAlignment(ARow, ACol), ButtonWidth,
                                 OffX, OffY);

  TRect textRect = textRectOf();
  if (textRect.Width() - 1 <= 0 || textRect.Height() - 1 <= 0) return false;
  resolveAlignment();
  if (valueType == vtBarCode) {
    DrawEmptyCellBarCode(ACanvas, column, text, Rect);
    return false;
  }
  if (vertical && !shrink) {
    DrawVerticalText(space, ACanvas, textRect, text, horz, vert);
    return false;
  }
  double value = 0;
  if (currencyGrid) {
    value = StrToFloatDef(text, 0);
    text = Format(u"%.*f", {FCurrencyDigits, value});
  }
  if (shrink) {
    ShrinkFontToFit(ACanvas, text, textRect);
    angle = 0;
  }
  const TRect pos = GetTextRect(ACanvas, text, textRect, horz, vert, angle);
  textRect.Left -= 1;
  textRect.Right += 1;
  if (currencyGrid) {
    DrawCurrenyCell(ACanvas, ClientRect, textRect, pos.Top, FDecimalSeparatorColor, FThousandSeparatorColor,
                    FCurrencySymbol, text, value, column->GetPasswordChar(), valueType == vtChineseCurrency);
  } else if (angle % 360 != 0) {
    // Measured first, so the canvas's own font is selected before the
    // angled one replaces it for the one output.
    const Integer w = CanvasTextWidth(ACanvas, text), h = CanvasTextHeight(ACanvas, text);
    Integer dx = 0, dy = 0;
    RotatedTextOrigin(w, h, angle, dx, dy);
    HDC dc = ACanvas->GetHandle();
    HFONT angled = CreateAngleFont(ACanvas->GetFont(), angle);
    HGDIOBJ old = SelectObject(dc, angled);
    try {
      CanvasTextRect(ACanvas, textRect, pos.Left + dx, pos.Top + dy, text);
    } catch (...) {
      SelectObject(dc, old);
      DeleteObject(angled);
      throw;
    }
    SelectObject(dc, old);
    DeleteObject(angled);
  } else {
    CanvasTextRect(ACanvas, textRect, pos.Left, pos.Top, text);
  }
  return false;
}

void TCustomKelGrid::DrawEmptyCellBarCode(TCanvas* ACanvas, TKelColumn* Column, const WideString& Text,
                                          const TRect& Rect) {
  TCellData* data = FCellData.get();
  TBarCodeInfo info;
  info.Text = Text;
  info.Modul = Pick(data, cdBarCode_Modul, data->GetBarCode_Modul(), Column->GetBarCode_Modul());
  info.Ratio = Pick(data, cdBarCode_Ratio, data->GetBarCode_Ratio(), Column->GetBarCode_Ratio());
  info.Typ = Pick(data, cdBarCode_Typ, data->GetBarCode_Typ(), Column->GetBarCode_Typ());
  info.Checksum = Pick(data, cdBarCode_Checksum, data->GetBarCode_Checksum(), Column->GetBarCode_Checksum());
  info.CheckSumMethod =
      Pick(data, cdBarCode_CheckSumMethod, data->GetBarCode_CheckSumMethod(), Column->GetBarCode_CheckSumMethod());
  info.Angle = Pick(data, cdBarCode_Angle, data->GetBarCode_Angle(), Column->GetBarCode_Angle());
  info.Color = Pick(data, cdBarCode_Color, data->GetBarCode_Color(), Column->GetBarCode_Color());
  info.ColorBar = Pick(data, cdBarCode_ColorBar, data->GetBarCode_ColorBar(), Column->GetBarCode_ColorBar());
  info.ShowText = Pick(data, cdBarCode_ShowText, data->GetBarCode_ShowText(), Column->GetBarCode_ShowText());
  const TRect area{Rect.Left + Pick(data, cdGraphicLMargin, data->GetGraphicLMargin(), Column->GetGraphicLMargin()) + 2,
                   Rect.Top + Pick(data, cdGraphicTMargin, data->GetGraphicTMargin(), Column->GetGraphicTMargin()) + 2,
                   Rect.Right - Pick(data, cdGraphicRMargin, data->GetGraphicRMargin(), Column->GetGraphicRMargin()),
                   Rect.Bottom - Pick(data, cdGraphicBMargin, data->GetGraphicBMargin(), Column->GetGraphicBMargin())};
  const Integer angle = static_cast<Integer>(info.Angle);
  info.Height = angle == 0 || angle == 180 ? area.Height() : area.Width();
  TBitmap bitmap;
  try {
    DrawBarCode(&bitmap, nullptr, info);
  } catch (const Exception&) {
    // A text the symbology cannot encode shows no bars; painting goes on.
    return;
  }
  paint::TSavedClip clip(ACanvas->GetHandle());
  IntersectClipRect(ACanvas->GetHandle(), area.Left, area.Top, area.Right, area.Bottom);
  ACanvas->Draw(area.Left, area.Top, &bitmap);
}

}  // namespace kelbox
