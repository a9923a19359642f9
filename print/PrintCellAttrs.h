// The cell attributes printing asks for, one line each: the name of the
// print component's Cell<Name> function, the assigned bit of TCellData, the
// getter of TCellData, of TCellInfo, and what a cell without an object
// takes: its column's getter (COLUMN) or a fixed value (FIXED).
#pragma once

// Expands to one COLUMN or FIXED call per attribute, so the code that uses the list passes in two
// five-argument macros and gets the same treatment for each entry from a single table. Nothing
// separates the entries, so those macros must supply their own semicolons, commas or braces. The
// fifth argument is a bare getter name in COLUMN but a finished value in FIXED, as with TopLine's
// true or TopFrameWidth's 1, which is why two macros are needed. The getter names can't be derived
// from the first argument: HorAlignment pairs GetHorAlignment with GetAlignment. Names such as
// psSolid are looked up only where the list is expanded.
#define KELBOX_PRINT_CELL_ATTRIBUTES(COLUMN, FIXED)                                                                \
  COLUMN(HorAlignment, cdHorAlignment, GetHorAlignment, GetAlignment, GetHorAlignment)                             \
  COLUMN(VerAlignment, cdVerAlignment, GetVerAlignment, GetVerAlignment, GetVerAlignment)                          \
  COLUMN(BackColor, cdBackColor, GetBackColor, GetBackColor, GetBackColor)                                         \
  COLUMN(WordWrap, cdWordWrap, GetWordWrap, GetWordWrap, GetWordWrap)                                              \
  COLUMN(BiasColor, cdBiasColor, GetBiasColor, GetBiasColor, GetBiasColor)                                         \
  FIXED(TopLine, cdTopLine, GetTopLine, GetTopLine, true)                                                          \
  FIXED(LeftLine, cdLeftLine, GetLeftLine, GetLeftLine, true)                                                      \
  FIXED(RightLine, cdRightLine, GetRightLine, GetRightLine, true)                                                  \
  FIXED(BottomLine, cdBottomLine, GetBottomLine, GetBottomLine, true)                                              \
  COLUMN(Digits, cdDigits, GetDigits, GetDigits, GetDigits)                                                        \
  COLUMN(ThousandSeparators, cdThousandSeparators, GetThousandSeparators, GetThousandSeparators,                   \
         GetThousandSeparators)                                                                                    \
  FIXED(LeftFrame, cdLeftFrame, GetLeftFrame, GetLeftFrame, false)                                                 \
  FIXED(TopFrame, cdTopFrame, GetTopFrame, GetTopFrame, false)                                                     \
  FIXED(RightFrame, cdRightFrame, GetRightFrame, GetRightFrame, false)                                             \
  FIXED(BottomFrame, cdBottomFrame, GetBottomFrame, GetBottomFrame, false)                                         \
  COLUMN(TileGraphic, cdTileGraphic, GetTileGraphic, GetTileGraphic, GetTileGraphic)                               \
  COLUMN(Stretch, cdStretch, GetStretch, GetStretch, GetStretch)                                                   \
  COLUMN(StretchFine, cdStretchFine, GetStretchFine, GetStretchFine, GetStretchFine)                               \
  COLUMN(VerticalText, cdVerticalText, GetVerticalText, GetVerticalText, GetVerticalText)                          \
  FIXED(LeftFrameWidth, cdLeftFrameWidth, GetLeftFrameWidth, GetLeftFrameWidth, 1)                                 \
  FIXED(TopFrameWidth, cdTopFrameWidth, GetTopFrameWidth, GetTopFrameWidth, 1)                                     \
  FIXED(RightFrameWidth, cdRightFrameWidth, GetRightFrameWidth, GetRightFrameWidth, 1)                             \
  FIXED(BottomFrameWidth, cdBottomFrameWidth, GetBottomFrameWidth, GetBottomFrameWidth, 1)                         \
  FIXED(LeftFrameColor, cdLeftFrameColor, GetLeftFrameColor, GetLeftFrameColor, 0)                                 \
  FIXED(TopFrameColor, cdTopFrameColor, GetTopFrameColor, GetTopFrameColor, 0)                                     \
  FIXED(RightFrameColor, cdRightFrameColor, GetRightFrameColor, GetRightFrameColor, 0)                             \
  FIXED(BottomFrameColor, cdBottomFrameColor, GetBottomFrameColor, GetBottomFrameColor, 0)                         \
  FIXED(LeftFrameStyle, cdLeftFrameStyle, GetLeftFrameStyle, GetLeftFrameStyle, psSolid)                           \
  FIXED(TopFrameStyle, cdTopFrameStyle, GetTopFrameStyle, GetTopFrameStyle, psSolid)                               \
  FIXED(RightFrameStyle, cdRightFrameStyle, GetRightFrameStyle, GetRightFrameStyle, psSolid)                       \
  FIXED(BottomFrameStyle, cdBottomFrameStyle, GetBottomFrameStyle, GetBottomFrameStyle, psSolid)                   \
  COLUMN(BiasDirection, cdBiasDirection, GetBiasDirection, GetBiasDirection, GetBiasDirection)                     \
  COLUMN(BiasWidth, cdBiasWidth, GetBiasWidth, GetBiasWidth, GetBiasWidth)                                         \
  COLUMN(BiasStyle, cdBiasStyle, GetBiasStyle, GetBiasStyle, GetBiasStyle)                                         \
  COLUMN(TransparentColor, cdTransparentColor, GetTransparentColor, GetTransparentColor, GetTransparentColor)      \
  COLUMN(Transparent, cdTransparent, GetTransparent, GetTransparent, GetTransparent)                               \
  COLUMN(TextLMargin, cdTextLMargin, GetTextLMargin, GetTextLMargin, GetTextLMargin)                               \
  COLUMN(TextTMargin, cdTextTMargin, GetTextTMargin, GetTextTMargin, GetTextTMargin)                               \
  COLUMN(TextRMargin, cdTextRMargin, GetTextRMargin, GetTextRMargin, GetTextRMargin)                               \
  COLUMN(TextBMargin, cdTextBMargin, GetTextBMargin, GetTextBMargin, GetTextBMargin)                               \
  COLUMN(GraphicHorAlign, cdGraphicHorAlign, GetGraphicHorAlign, GetGraphicHorAlignment, GetGraphicHorAlign)       \
  COLUMN(GraphicVerAlign, cdGraphicVerAlign, GetGraphicVerAlign, GetGraphicVerAlignment, GetGraphicVerAlign)       \
  COLUMN(GraphicLMargin, cdGraphicLMargin, GetGraphicLMargin, GetGraphicLMargin, GetGraphicLMargin)                \
  COLUMN(GraphicTMargin, cdGraphicTMargin, GetGraphicTMargin, GetGraphicTMargin, GetGraphicTMargin)                \
  COLUMN(GraphicRMargin, cdGraphicRMargin, GetGraphicRMargin, GetGraphicRMargin, GetGraphicRMargin)                \
  COLUMN(GraphicBMargin, cdGraphicBMargin, GetGraphicBMargin, GetGraphicBMargin, GetGraphicBMargin)                \
  FIXED(Ctl3D, cdCtl3D, GetCtl3D, GetCtl3D, false)                                                                 \
  COLUMN(BrushStyle, cdBrushStyle, GetBrushStyle, GetBrushStyle, GetBrushStyle)                                    \
  COLUMN(TrimZero, cdTrimZero, GetTrimZero, GetTrimZero, GetTrimZero)                                              \
  COLUMN(FontAngle, cdFontAngle, GetFontAngle, GetFontAngle, GetFontAngle)                                         \
  COLUMN(ShrinkToFit, cdShrinkToFit, GetShrinkToFit, GetShrinkToFit, GetShrinkToFit)                               \
  COLUMN(Printable, cdPrintable, GetPrintable, GetPrintable, GetPrintable)                                         \
  COLUMN(PrintCurrencyLine, cdPrintCurrencyLine, GetPrintCurrencyLine, GetPrintCurrencyLine, GetPrintCurrencyLine) \
  COLUMN(VerticalTextSpace, cdVerticalTextSpace, GetVerticalTextSpace, GetVerticalTextSpace, GetVerticalTextSpace) \
  COLUMN(ShowCurrencyLine, cdShowCurrencyLine, GetShowCurrencyLine, GetShowCurrencyLine, GetShowCurrencyLine)      \
  COLUMN(BarCode_Modul, cdBarCode_Modul, GetBarCode_Modul, GetBarCode_Modul, GetBarCode_Modul)                     \
  COLUMN(BarCode_Ratio, cdBarCode_Ratio, GetBarCode_Ratio, GetBarCode_Ratio, GetBarCode_Ratio)                     \
  COLUMN(BarCode_Typ, cdBarCode_Typ, GetBarCode_Typ, GetBarCode_Typ, GetBarCode_Typ)                               \
  COLUMN(BarCode_Checksum, cdBarCode_Checksum, GetBarCode_Checksum, GetBarCode_Checksum, GetBarCode_Checksum)      \
  COLUMN(BarCode_CheckSumMethod, cdBarCode_CheckSumMethod, GetBarCode_CheckSumMethod, GetBarCode_CheckSumMethod,   \
         GetBarCode_CheckSumMethod)                                                                                \
  COLUMN(BarCode_Angle, cdBarCode_Angle, GetBarCode_Angle, GetBarCode_Angle, GetBarCode_Angle)                     \
  COLUMN(BarCode_Color, cdBarCode_Color, GetBarCode_Color, GetBarCode_Color, GetBarCode_Color)                     \
  COLUMN(BarCode_ColorBar, cdBarCode_ColorBar, GetBarCode_ColorBar, GetBarCode_ColorBar, GetBarCode_ColorBar)      \
  COLUMN(BarCode_ShowText, cdBarCode_ShowText, GetBarCode_ShowText, GetBarCode_ShowText, GetBarCode_ShowText)
