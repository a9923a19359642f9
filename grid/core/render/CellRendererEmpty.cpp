// Painting a position that has no cell object. Such a cell takes its whole
// look from its column; the host may override any attribute per cell and
// per paint through OnGetCellData. This is the common road of painting, so
// it allocates nothing on it: the overrides go into the grid's one scratch
// attribute record, and what the steps read is resolved from it once.
#include "grid/core/RowKinds.h"
#include "grid/core/CellKinds.h"
#include "grid/cellmodel/CellBarcode.h"
#include "grid/cellmodel/CellDrawing.h"
#include "grid/cellmodel/TextDraw.h"
#include "grid/core/KelGrid.h"
#include "grid/core/KelGridPaintUtil.h"
#include "grid/core/render/CellRenderer.h"
#include "grid/core/TextLines.h"
#include "grid/core/render/ScaleScope.h"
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
  // Each style is changed on its own and the others are kept: over an italic grid font an assigned
  // bold of true gives bold italic, while false over a bold grid font takes the bold away.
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
  // Both values are worked out by the caller before the bit is tested, so the getters passed here
  // run whether or not the attribute is assigned and must stay cheap and free of effects.
  return Data->TestSet(Bit) ? RecordValue : ColumnValue;
}

}  // namespace

// Row indexes the row list without a check, so a caller must have ruled out positions outside the
// sheet, as DrawEmptyCell does, and Data must already hold the host's answers. The order counts: a
// field may replace the column's cell type, and the button width is then taken from the type that
// results.
TCellAttributes TCellRenderer::ResolveEmptyCell(Integer Row, Integer Col, TKelColumn* Column, TCellData* Data) const {
  TCustomKelGrid& g = FGrid;
  TCellAttributes a;
  // Colour precedence: OnGetCellData, then OnDrawCellColor (ordinary rows
  // only), then the column.
  a.BackColor = Column->GetBackColor();
  if (g.FOnDrawCellColor && RowKindTraits(g.GetRowHeights()[Row]).Data) g.FOnDrawCellColor(&g, Row, Col, a.BackColor);
  if (Data->TestSet(cdBackColor)) a.BackColor = Data->GetBackColor();
  a.BrushStyle = Pick(Data, cdBrushStyle, Data->GetBrushStyle(), Column->GetBrushStyle());
  a.BiasColor = Pick(Data, cdBiasColor, Data->GetBiasColor(), TColor{clBlack});

  // A bound record cell takes its editing look from its field.
  a.CellType = Column->GetCellType();
  a.HyperLink = CellKind(a.CellType).Link;
  if (g.IsBodyDBCell(Row, Col)) {
    TField* field = Column->GetField();
    const TFieldType kind = field ? field->GetDataType() : ftUnknown;
    // Differing checked and unchecked values turn a field of another type into a check box too,
    // for example a text field with "Y" and "N". CheckBoxField then keeps EmptyCellText from
    // fetching the field's value as text.
    if (kind == ftBoolean || Column->GetValueChecked() != Column->GetValueUnChecked()) {
      a.CellType = ctCheckBox;
      a.CheckBoxField = true;
    } else if (kind == ftDate || kind == ftTime || kind == ftDateTime) {
      a.CellType = ctDate;
    }
  }
  const TCellType type = a.CellType;
  const Boolean buttonType = CellKind(type).Button != TCellButton::None;
  // Zero unless buttons are always shown and the resolved type has one; the text rectangle loses
  // this width on its right. With a width of 16 and a right margin of 2, a cell from 0 to 80 ends
  // its text at 62.
  a.ButtonWidth = g.FOptions.Contains(kgoAlwaysShowButton) && buttonType ? g.FButtonWidth : 0;
  // Any assigned value raises the face.
  a.Ctl3D = Data->TestSet(cdCtl3D);
  if (Screen() && g.FOptions.Contains(kgoShowHintSymbol))
    a.HasHint = !(Data->TestSet(cdHint) ? Data->GetHint() : Column->GetHint()).empty();

  a.ValueType = Column->GetValueType();
  a.TextLMargin = Pick(Data, cdTextLMargin, Data->GetTextLMargin(), Column->GetTextLMargin());
  a.TextTMargin = Pick(Data, cdTextTMargin, Data->GetTextTMargin(), Column->GetTextTMargin());
  a.TextRMargin = Pick(Data, cdTextRMargin, Data->GetTextRMargin(), Column->GetTextRMargin());
  a.TextBMargin = Pick(Data, cdTextBMargin, Data->GetTextBMargin(), Column->GetTextBMargin());
  a.WordWrap = Pick(Data, cdWordWrap, Data->GetWordWrap(), Column->GetWordWrap());
  a.AutoHeight = Column->GetAutoHeight();
  a.VerticalText = Pick(Data, cdVerticalText, Data->GetVerticalText(), Column->GetVerticalText());
  a.ShrinkToFit = Pick(Data, cdShrinkToFit, Data->GetShrinkToFit(), Column->GetShrinkToFit());
  a.ShowCurrencyLine = Pick(Data, cdShowCurrencyLine, Data->GetShowCurrencyLine(), Column->GetShowCurrencyLine());
  a.FontAngle = Pick(Data, cdFontAngle, Data->GetFontAngle(), Column->GetFontAngle());
  a.PasswordChar = Column->GetPasswordChar();
  return a;
}

Boolean TCellRenderer::DrawEmptyCell(Integer ARow, Integer ACol, Integer OffX, Integer OffY, Boolean ASelected,
                                     Boolean OnlyDrawText) {
  TCustomKelGrid& g = FGrid;
  TCanvas* canvas = FCanvas;
  if (canvas == nullptr || g.ErrorRowCol(ARow, ACol)) return false;
  TScaleScope scale(*this);
  // Init clears what the previous cell assigned before the host fills the record for this one.
  // EmptyCellText and EmptyCellBarCode fetch the same record again for font, alignment and bar
  // code values, so it has to stay this cell's until the text is drawn.
  TCellData* data = g.FRenderCaches.CellData();
  data->Init();
  if (g.FOnGetCellData) g.FOnGetCellData(&g, ARow, ACol, data);

  TKelColumn* column = g.Columns(ACol);
  const TRowInfo& rowInfo = g.GetRowHeights()[ARow];
  const Boolean ownCanvas = Screen();
  const Boolean focusCell = ownCanvas && ARow == g.FView.Row() && ACol == g.FView.Col();
  const Boolean selected = ASelected || focusCell;
  // clientRect stays where the grid has the cell, for the button and currency painting; rect is
  // where this canvas gets it. Another canvas also drops the grid's margins: a cell at left 130
  // with OffX 30 and a left margin of 10 starts at 100 on the grid's canvas and at 90 elsewhere.
  const TRect clientRect = g.GetCellRect(ARow, ACol);
  const TRect rect =
      ownCanvas ? paint::Offset(clientRect, -int64_t{OffX}, -int64_t{OffY})
                : paint::Offset(clientRect, -int64_t{OffX} - g.FMargins.Left(), -int64_t{OffY} - g.FMargins.Top());
  const TRect fillRect{rect.Left + 1, rect.Top + 1, rect.Right, rect.Bottom};

  TPen* pen = canvas->GetPen();
  TBrush* brush = canvas->GetBrush();
  pen->SetMode(pmCopy);
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  brush->SetStyle(bsSolid);

  const TCellAttributes attrs = ResolveEmptyCell(ARow, ACol, column, data);
  TColor backColor = attrs.BackColor;
  if (!OnlyDrawText) {
    pen->SetColor(g.FColours.Line);
    brush->SetColor(backColor);
  } else {
    pen->SetColor(clBlack);
    brush->SetColor(clWhite);
  }
  // The colour before any tint. paintBackground puts it back when done, and the raised face is
  // drawn with it.
  const TColor savedBrushColor = brush->GetColor();
  TCellType cellType = attrs.CellType;

  // Tint governs the plain fill alone; the picture and the hatch go by selected themselves, so
  // they can show the focus cell as selected when the caller passes false. backColor follows the
  // colour filled and drawFrame hands it on, so a frame has to be drawn after the background.
  auto paintBackground = [&](Boolean Tint) {
    TBrushStyle style = attrs.BrushStyle;
    if (style == bsClear) style = bsSolid;
    TGraphic* picture = g.BackGroundGraphic();
    if (picture && picture->GetWidth() != 0 && picture->GetHeight() != 0) {
      if (!Intersect(fillRect, g.GetClientRect()).IsEmpty())
        g.CopyBackGround(canvas, fillRect, fillRect, !OnlyDrawText && selected && ownCanvas);
    } else if (style != bsSolid) {
      // The hatch is drawn in the diagonal-line colour over the back colour.
      brush->SetStyle(bsSolid);
      canvas->FillRect(fillRect);
      backColor = brush->GetColor();
      brush->SetStyle(style);
      brush->SetColor(g.BrushColor(attrs.BiasColor, selected && ownCanvas));
      pen->SetStyle(psClear);
      canvas->Rectangle(fillRect);
      pen->SetStyle(psSolid);
    } else {
      brush->SetColor(g.BrushColor(brush->GetColor(), Tint));
      canvas->FillRect(fillRect);
      backColor = brush->GetColor();
    }
    brush->SetColor(savedBrushColor);
  };
  const Boolean withBackground = !(OnlyDrawText && !ownCanvas);

  // Grid lines of grouped rows: only where a group starts or ends.
  Boolean topLine = true, bottomLine = true;
  const Boolean groupedRange = column->GetColGrouped() && g.FGroupHeaderRow <= ARow && ARow <= g.FGroupFooterRow;
  if (groupedRange) {
    const Integer grouped = rowInfo.GroupedCol - 1;
    const TRowKindTraits& kind = RowKindTraits(rowInfo);
    if (!LevelSpanCovers(kind.TopLine, ACol, grouped)) topLine = false;
    // Reserved, when above zero, is one more than the column from which the bottom line is kept
    // whatever the group says: with 3, columns 2 and up keep it, while columns 0 and 1 go by the
    // row kind's span.
    if (!(rowInfo.Reserved > 0 && rowInfo.Reserved - 1 <= ACol)) {
      if (!LevelSpanCovers(kind.BottomLine, ACol, grouped, !g.Expanded(ARow))) bottomLine = false;
    }
  }
  auto drawFrame = [&] {
    g.RectangleEmptyCell(canvas, rect, ARow, ACol, bottomLine, topLine, OffX, OffY, false, OnlyDrawText, selected,
                         focusCell, backColor);
  };
  auto drawHint = [&] {
    if (attrs.HasHint) DrawHintSymbol(canvas, rect);
  };
  auto drawButton = [&] {
    if (FCellButtons) g.PaintCellButtons(canvas, clientRect, ARow, ACol, cellType);
  };

  // Owner drawing: the host paints inside the cell, clipped to it.
  if (g.FOnDrawCell) {
    // With a handler installed the focus cell's ground is tinted as well; without one its plain
    // fill stays untinted.
    if (withBackground) paintBackground(selected && ownCanvas);
    TPen savedPen;
    savedPen.Assign(*pen);
    ApplyCellFont(canvas, g.GetFont(), data);
    Boolean handled = false;
    {
      paint::TSavedClip clip(canvas->GetHandle());
      IntersectClipRect(canvas->GetHandle(), rect.Left, rect.Top, rect.Right, rect.Bottom);
      try {
        g.FOnDrawCell(&g, ARow, ACol, canvas, rect, handled);
      } catch (...) {
        pen->Assign(savedPen);
        throw;
      }
    }
    pen->Assign(savedPen);
    // A handled cell gets neither graphic nor text. Otherwise the normal painting goes on over
    // whatever the handler drew, without filling the background again.
    if (handled) {
      if (!attrs.Ctl3D) drawFrame();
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
  if (attrs.Ctl3D) {
    TRect face = rect;
    if (g.PrecedingRow3D(ARow, ACol)) face.Top += 1;
    if (g.PrecedingCol3D(ARow, ACol)) face.Left += 1;
    DrawButtonFace(canvas, face, brush->GetColor());
    cellType = g.DrawEmptyCellGraphic(canvas, ARow, ACol, rect, graphicDBCell, drawRect, attrs.ButtonWidth);
  } else {
    cellType = g.DrawEmptyCellGraphic(canvas, ARow, ACol, rect, graphicDBCell, drawRect, attrs.ButtonWidth);
    drawFrame();
  }
  drawHint();

  Boolean result = false;
  if (CellKind(cellType).Mark != TCellMark::Radio && !graphicDBCell) {
    // True where text is withheld: a blank row kind in the grouped columns, or a column outside
    // the row's text span. EmptyCellText then neither reads the value nor asks OnGetText, and the
    // text counts as empty. Rich content in such a place is not drawn either, because this is
    // tested first.
    const Boolean groupRow = (groupedRange && RowKindTraits(rowInfo).BlankInGroupedColumns) ||
                             !LevelSpanCovers(RowKindTraits(rowInfo).Text, ACol, rowInfo.GroupedCol - 1);
    if (groupRow || !CellKind(cellType).RichText) {
      result = EmptyCellText(ARow, ACol, OffX, OffY, groupRow, attrs, rect, clientRect);
    } else {
      // Rich content (a bound BLOB; a position without a cell has none of
      // its own) is drawn by a renderer of the painting pool.
      const TRect textRect{rect.Left + attrs.TextLMargin, rect.Top + attrs.TextTMargin,
                           rect.Right - attrs.TextRMargin - attrs.ButtonWidth, rect.Bottom - attrs.TextBMargin};
      canvas->GetBrush()->SetStyle(bsClear);
      g.DrawRichText(canvas, ARow, ACol, textRect, attrs.AutoHeight || attrs.WordWrap);
    }
  }
  drawButton();
  return result;
}

// Works in order: fetch, format, font, then one of the layouts (wrapped, bar code, vertical, or
// the common one with its currency, angled and multi-line forms). True can come only from the
// wrapped layout; the other roads return false.
Boolean TCellRenderer::EmptyCellText(Integer ARow, Integer ACol, Integer OffX, Integer OffY, Boolean GroupRow,
                                     const TCellAttributes& A, const TRect& Rect, const TRect& ClientRect) {
  TCustomKelGrid& g = FGrid;
  TCanvas* canvas = FCanvas;
  TCellData* data = g.FRenderCaches.CellData();
  TKelColumn* column = g.Columns(ACol);
  // One line of text is clipped to its rectangle, a pixel wider on either
  // side. A cell painted again only for the sliver of its edge lines after
  // a scroll does not reach that rectangle: nothing of its text would show,
  // so the text is neither fetched nor formatted nor measured.
  if (Screen() && !A.CurrencyGrid() && !A.WrappedText() && A.ValueType != vtBarCode && !A.VerticalText &&
      !A.ShrinkToFit && A.FontAngle % 360 == 0) {
    // For a cell from 100 to 180 with side margins of 2 and a button of 16, the text spans 102 to
    // 162 and this test 101 to 163, the same widening the output gets below. A narrower test could
    // drop a cell whose edge pixel is due.
    const TRect clip{Rect.Left + A.TextLMargin - 1, Rect.Top + A.TextTMargin,
                     Rect.Right - A.TextRMargin - A.ButtonWidth + 1, Rect.Bottom - A.TextBMargin};
    HDC dc = canvas->GetHandle();
    if (dc && !RectVisible(dc, &clip)) return false;
  }
  WideString text;
  if (!GroupRow) {
    if (!A.CheckBoxField) text = g.GetCellText(ARow, ACol);
    if (g.OnGetText) g.OnGetText(&g, ARow, ACol, text);
  }
  const TValueType valueType = A.ValueType;
  const Boolean currencyGrid = A.CurrencyGrid();

  auto textRectOf = [&] {
    return TRect{Rect.Left + A.TextLMargin, Rect.Top + A.TextTMargin, Rect.Right - A.TextRMargin - A.ButtonWidth,
                 Rect.Bottom - A.TextBMargin};
  };
  TAlignment horz = g.GetCellAlignment(ARow, ACol);
  TVerAlignment vert = column->GetVerAlignment();
  Integer space = column->GetVerticalTextSpace();
  // The host's alignment event is asked only for a cell whose text is laid
  // out here; what the record assigned wins over it.
  auto resolveAlignment = [&] {
    if (g.FOnGetAlignment) g.FOnGetAlignment(&g, ARow, ACol, horz, vert);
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
    const TRect pos = g.GetTextRect(canvas, text, textRect, horz, vert, 0);
    textRect.Left -= 1;
    textRect.Right += 1;
    g.DrawCurrenyCell(canvas, ClientRect, textRect, pos.Top, g.FCurrency.DecimalSeparatorColor,
                      g.FCurrency.ThousandSeparatorColor, g.FCurrency.Symbol, text, 0, 0,
                      valueType == vtChineseCurrency);
    return false;
  }
  if (!currencyGrid) {
    // Each step works on what the one before left, so the password step comes last and meets the
    // separators and the symbol too: 1250 can become 1,250 and then $1,250 before it gets there. A
    // currency grid skips all three and formats its digits further down.
    g.AddEmptyCellThousandSept(ARow, ACol, column, text, nullptr);
    if (valueType == vtCurrency && !A.ShowCurrencyLine && !text.empty()) text = g.FCurrency.Symbol + text;
    if (A.PasswordChar != 0) g.AddEmptyCellPassWord(column, text);
  }
  canvas->GetBrush()->SetStyle(bsClear);
  ApplyCellFont(canvas, g.GetFont(), data);
  // Set after ApplyCellFont, so a link is blue whatever colour the record assigned.
  if (A.HyperLink) canvas->GetFont()->SetColor(TColor{0xFF0000});
  Integer angle = A.FontAngle;

  if (A.WrappedText())
    return g.DrawEmptyCellAutoText(canvas, ARow, ACol, column, text, Rect, g.GetCellAlignment(ARow, ACol),
                                   A.ButtonWidth, OffX, OffY);

  TRect textRect = textRectOf();
  if (textRect.Width() - 1 <= 0 || textRect.Height() - 1 <= 0) return false;
  resolveAlignment();
  // The bar code gets the cell's rectangle, not the text's, because it applies the graphic margins
  // itself.
  if (valueType == vtBarCode) {
    EmptyCellBarCode(column, text, Rect);
    return false;
  }
  // Shrinking wins over vertical text: with both set the cell falls through to the horizontal
  // layout below.
  if (A.VerticalText && !A.ShrinkToFit) {
    text = NumberTextToFit(canvas, valueType, text, TNumberBox{textRect.Width(), textRect.Height(), 0, true, space},
                           A.CellType);
    g.DrawVerticalText(space, canvas, textRect, text, horz, vert);
    return false;
  }
  double value = 0;
  if (currencyGrid) {
    // Text that is not a number counts as 0. The star takes the digit count from the currency
    // settings: with 2 digits, 12.5 becomes 12.50. Both the text and the number go on to
    // DrawCurrenyCell.
    value = StrToFloatDef(text, 0);
    text = Format(u"%.*f", {g.FCurrency.Digits, value});
  }
  if (A.ShrinkToFit) {
    ShrinkFontToFit(canvas, text, textRect);
    // Shrunk text is laid out level, so a font angle is dropped here.
    angle = 0;
  }
  if (!currencyGrid)
    text = A.ShrinkToFit ? NumberTextToFit(canvas, valueType, text, textRect.Width(), A.CellType)
                         : NumberTextToFit(canvas, valueType, text,
                                           TNumberBox{textRect.Width(), textRect.Height(), angle}, A.CellType);
  // The position is measured in the true text rectangle; only afterwards is the rectangle widened
  // by a pixel on either side for the output, so the widening does not shift the text.
  const TRect pos = g.GetTextRect(canvas, text, textRect, horz, vert, angle);
  textRect.Left -= 1;
  textRect.Right += 1;
  if (currencyGrid) {
    g.DrawCurrenyCell(canvas, ClientRect, textRect, pos.Top, g.FCurrency.DecimalSeparatorColor,
                      g.FCurrency.ThousandSeparatorColor, g.FCurrency.Symbol, text, value, A.PasswordChar,
                      valueType == vtChineseCurrency);
  } else if (angle % 360 != 0) {
    // Measured first, so the canvas's own font is selected before the
    // angled one replaces it for the one output.
    const Integer w = CanvasTextWidth(canvas, text), h = CanvasTextHeight(canvas, text);
    Integer dx = 0, dy = 0;
    RotatedTextOrigin(w, h, angle, dx, dy);
    HDC dc = canvas->GetHandle();
    HFONT angled = CreateAngleFont(canvas->GetFont(), angle);
    // The angled font is selected straight into the device context, past the canvas. The old one
    // must be back before DeleteObject, since GDI does not delete a font that is still selected,
    // and the exception path keeps the same order.
    HGDIOBJ old = SelectObject(dc, angled);
    try {
      CanvasTextRect(canvas, textRect, pos.Left + dx, pos.Top + dy, text);
    } catch (...) {
      SelectObject(dc, old);
      DeleteObject(angled);
      throw;
    }
    SelectObject(dc, old);
    DeleteObject(angled);
  } else if (!HasLineBreak(text)) {
    CanvasTextRect(canvas, textRect, pos.Left, pos.Top, text);
  } else {
    // The first line starts at pos.Top, measured for the whole text, so the lines only run
    // downward from there, each aligned across on its own. Left + 1 and Right - 1 undo the
    // widening for the layout, while the output still goes to the wider rectangle.
    ForEachTextLine(
        text, textRect.Left + 1, pos.Top, textRect.Right - 1, textRect.Bottom,
        [&](const String& Line, const TRect& Room) { return g.GetTextRect(canvas, Line, Room, horz, vtaTop, 0); },
        [&](const String& Line, const TRect& Box) { CanvasTextRect(canvas, textRect, Box.Left, Box.Top, Line); });
  }
  return false;
}

void TCellRenderer::EmptyCellBarCode(TKelColumn* Column, const WideString& Text, const TRect& Rect) {
  TCanvas* canvas = FCanvas;
  TCellData* data = FGrid.FRenderCaches.CellData();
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
  // Left and top keep two more pixels than the margins, right and bottom none. A 120 by 40 cell at
  // the origin with margins of 1 leaves 3,3 to 119,39, which is 116 by 36.
  const TRect area{Rect.Left + Pick(data, cdGraphicLMargin, data->GetGraphicLMargin(), Column->GetGraphicLMargin()) + 2,
                   Rect.Top + Pick(data, cdGraphicTMargin, data->GetGraphicTMargin(), Column->GetGraphicTMargin()) + 2,
                   Rect.Right - Pick(data, cdGraphicRMargin, data->GetGraphicRMargin(), Column->GetGraphicRMargin()),
                   Rect.Bottom - Pick(data, cdGraphicBMargin, data->GetGraphicBMargin(), Column->GetGraphicBMargin())};
  const Integer angle = static_cast<Integer>(info.Angle);
  // The bars' height runs down the cell at 0 and 180 degrees and across it at other angles: in
  // that area 36 at 0 and 116 at 90.
  info.Height = angle == 0 || angle == 180 ? area.Height() : area.Width();
  TBitmap bitmap;
  try {
    DrawBarCode(&bitmap, nullptr, info);
  } catch (const Exception&) {
    // A text the symbology cannot encode shows no bars; painting goes on.
    return;
  }
  // The bitmap is placed at the area's corner without being fitted to it, so what reaches past the
  // area is cut off rather than spilling into the next cell.
  paint::TSavedClip clip(canvas->GetHandle());
  IntersectClipRect(canvas->GetHandle(), area.Left, area.Top, area.Right, area.Bottom);
  canvas->Draw(area.Left, area.Top, &bitmap);
}

}  // namespace kelbox
