// The cell attributes whose value is the format record's when the cell has
// one and otherwise its column's (or a fixed constant): one list that the
// cell's getters and the record writer both expand, so that the writer,
// which resolves the record and the column once per cell, answers exactly
// what the getters answer.
//   X(Type, Getter, value from the record r, field of the column)
//   X(Type, Getter, value from the record r, constant)
#pragma once

// Three X-macro tables that produce no code until a user defines X and expands them. Each entry
// gives a result type, a getter name, an expression that reads the record and the answer for a
// cell without one. The third argument is pasted as raw text, so the expansion needs a non-null
// record pointer named r in scope, and an entry may hold no comma outside parentheses. In the
// first two tables the fourth argument is a bare field name that the expansion must qualify with
// the column. Enums are cast back from packed numbers, and margins sit in pairs, Low and High of
// one field.
#define KELBOX_CELL_REC_OR_COLUMN(X)                                                                                \
  X(TVerAlignment, GetVerAlignment, static_cast<TVerAlignment>(r->GetPacked(pf::VerAlignment)), FVerAlignment)      \
  X(TAlignment, GetGraphicHorAlignment, static_cast<TAlignment>(r->GetPacked(pf::GraphicHorAlignment)),             \
    FGraphicHorAlignment)                                                                                           \
  X(TVerAlignment, GetGraphicVerAlignment, static_cast<TVerAlignment>(r->GetPacked(pf::GraphicVerAlignment)),       \
    FGraphicVerAlignment)                                                                                           \
  X(TValueType, GetValueType, static_cast<TValueType>(r->GetPacked(pf::ValueType)), FValueType)                     \
  X(TPenStyle, GetBiasStyle, static_cast<TPenStyle>(r->GetPacked(pf::BiasStyle)), FBiasStyle)                       \
  X(TBiasDirection, GetBiasDirection, static_cast<TBiasDirection>(r->GetPacked(pf::BiasDirection)), FBiasDirection) \
  X(TBrushStyle, GetBrushStyle, static_cast<TBrushStyle>(r->GetPacked(pf::BrushStyle)), FBrushStyle)                \
  X(TEditCharCase, GetCharCase, static_cast<TEditCharCase>(r->GetPacked(pf::CharCase)), FCharCase)                  \
  X(Boolean, GetReadOnly, r->GetFlag(cfReadOnly), FReadOnly)                                                        \
  X(Boolean, GetFixCell, r->GetFlag(cfFixCell), FFixCell)                                                           \
  X(Boolean, GetWordWrap, r->GetFlag(cfWordWrap), FWordWrap)                                                        \
  X(Boolean, GetAutoHeight, r->GetFlag(cfAutoHeight), FAutoHeight)                                                  \
  X(Boolean, GetThousandSeparators, r->GetFlag(cfThousandSeparators), FThousandSeparators)                          \
  X(Boolean, GetDirectInput, r->GetFlag(cfDirectInput), FDirectInput)                                               \
  X(Boolean, GetTileGraphic, r->GetFlag(cfTileGraphic), FTileGraphic)                                               \
  X(Boolean, GetStretch, r->GetFlag(cfStretch), FStretch)                                                           \
  X(Boolean, GetStretchFine, r->GetFlag(cfStretchFine), FStretchFine)                                               \
  X(Boolean, GetVerticalText, r->GetFlag(cfVerticalText), FVerticalText)                                            \
  X(Boolean, GetTransparent, r->GetFlag(cfTransparent), FTransparent)                                               \
  X(Boolean, GetTrimZero, r->GetPacked(pf::TrimZero) != 0, FTrimZero)                                               \
  X(Boolean, GetShrinkToFit, r->GetPacked(pf::ShrinkToFit) != 0, FShrinkToFit)                                      \
  X(Boolean, GetPrintable, r->GetPacked(pf::Printable) != 0, FPrintable)                                            \
  X(Boolean, GetPrintCurrencyLine, r->GetPacked(pf::PrintCurrencyLine) != 0, FPrintCurrencyLine)                    \
  X(Boolean, GetShowCurrencyLine, r->GetPacked(pf::ShowCurrencyLine) != 0, FShowCurrencyLine)                       \
  X(AnsiChar, GetPasswordChar, static_cast<AnsiChar>(r->GetByte(cbPasswordChar)), FPasswordChar)                    \
  X(Integer, GetDigits, r->GetByte(cbDigits), FDigits)                                                              \
  X(Integer, GetBiasWidth, r->GetByte(cbBiasWidth), FBiasWidth)                                                     \
  X(Integer, GetMaxLength, static_cast<Integer>(r->FMaxLength), FMaxLength)                                         \
  X(TColor, GetBackColor, r->FBackColor, FBackColor)                                                                \
  X(TColor, GetBiasColor, r->FBiasColor, FBiasColor)                                                                \
  X(TColor, GetTransparentColor, r->FTransparentColor, FTransparentColor)                                           \
  X(Integer, GetComboItemHeight, r->FComboItemHeight, FComboItemHeight)                                             \
  X(Integer, GetImageIndex, r->FImageIndex, FImageIndex)                                                            \
  X(TCursor, GetCursor, r->FCursor, FCursor)                                                                        \
  X(Integer, GetFontAngle, r->FFontAngle, FFontAngle)                                                               \
  X(Integer, GetVerticalTextSpace, r->FVerticalTextSpace, FVerticalTextSpace)                                       \
  X(Integer, GetDropDownCount, r->FDropDownCount, FDropDownCount)                                                   \
  X(Integer, GetBarCode_Modul, r->FBarCode_Modul, FBarCode_Modul)                                                   \
  X(double, GetBarCode_Ratio, r->FBarCode_Ratio, FBarCode_Ratio)                                                    \
  X(TKelBarcodeType, GetBarCode_Typ, static_cast<TKelBarcodeType>(r->FBarCode_Typ), FBarCode_Typ)                   \
  X(Boolean, GetBarCode_Checksum, r->FBarCode_Checksum != 0, FBarCode_Checksum)                                     \
  X(TKelCheckSumMethod, GetBarCode_CheckSumMethod, static_cast<TKelCheckSumMethod>(r->FBarCode_CheckSumMethod),     \
    FBarCode_CheckSumMethod)                                                                                        \
  X(double, GetBarCode_Angle, r->FBarCode_Angle, FBarCode_Angle)                                                    \
  X(TColor, GetBarCode_Color, r->FBarCode_Color, FBarCode_Color)                                                    \
  X(TColor, GetBarCode_ColorBar, r->FBarCode_ColorBar, FBarCode_ColorBar)                                           \
  X(Boolean, GetBarCode_ShowText, r->FBarCode_ShowText != 0, FBarCode_ShowText)                                     \
  X(Word, GetTextLMargin, TCellRec::Low(r->tmData1), FTextLMargin)                                                  \
  X(Word, GetTextTMargin, TCellRec::High(r->tmData1), FTextTMargin)                                                 \
  X(Word, GetTextRMargin, TCellRec::Low(r->tmData2), FTextRMargin)                                                  \
  X(Word, GetTextBMargin, TCellRec::High(r->tmData2), FTextBMargin)                                                 \
  X(Word, GetGraphicLMargin, TCellRec::Low(r->gmData1), FGraphicLMargin)                                            \
  X(Word, GetGraphicTMargin, TCellRec::High(r->gmData1), FGraphicTMargin)                                           \
  X(Word, GetGraphicRMargin, TCellRec::Low(r->gmData2), FGraphicRMargin)                                            \
  X(Word, GetGraphicBMargin, TCellRec::High(r->gmData2), FGraphicBMargin)

// The texts among them: both sides are stored strings.
#define KELBOX_CELL_TEXT_REC_OR_COLUMN(X)                                 \
  X(String, GetTag, r->GetString(rsTag), FTag)                            \
  X(String, GetHint, r->GetString(rsHint), FHint)                         \
  X(String, GetValueChecked, r->GetString(rsValueChecked), FValueChecked) \
  X(String, GetValueUnChecked, r->GetString(rsValueUnChecked), FValueUnChecked)

// The fourth argument here is a complete expression, so an expansion must not put a column in
// front of it. A cell without a record therefore answers GetRows 1, GetCols 1, GetMergeRow -1 and
// GetMergeCol -1, with its four lines on and its frames off. These constants have to agree with
// what a newly filled record answers, or the first write of one attribute would also change the
// others. The top and bottom lines are listed as InternalTopLine and InternalBottomLine because
// GetTopLine and GetBottomLine add the rules of grouped rows and are no plain record reads.
#define KELBOX_CELL_REC_OR_CONST(X)                                                                      \
  X(Boolean, GetLeftLine, r->GetFlag(cfLeftLine), true)                                                  \
  X(Boolean, GetRightLine, r->GetFlag(cfRightLine), true)                                                \
  X(Boolean, InternalTopLine, r->GetFlag(cfTopLine), true)                                               \
  X(Boolean, InternalBottomLine, r->GetFlag(cfBottomLine), true)                                         \
  X(Boolean, GetNeedDraw, r->GetFlag(cfNeedDraw), true)                                                  \
  X(Boolean, GetTopFrame, r->GetFlag(cfTopFrame), false)                                                 \
  X(Boolean, GetBottomFrame, r->GetFlag(cfBottomFrame), false)                                           \
  X(Boolean, GetLeftFrame, r->GetFlag(cfLeftFrame), false)                                               \
  X(Boolean, GetRightFrame, r->GetFlag(cfRightFrame), false)                                             \
  X(Boolean, GetCtl3D, r->GetFlag(cfCtl3D), false)                                                       \
  X(Boolean, GetAdded, r->GetFlag(cfAdded), false)                                                       \
  X(Boolean, GetSetParentFont, r->GetFlag(cfParentFont), false)                                          \
  X(Integer, GetLeftFrameWidth, r->GetByte(cbLeftFrameWidth), 1)                                         \
  X(Integer, GetRightFrameWidth, r->GetByte(cbRightFrameWidth), 1)                                       \
  X(Integer, GetTopFrameWidth, r->GetByte(cbTopFrameWidth), 1)                                           \
  X(Integer, GetBottomFrameWidth, r->GetByte(cbBottomFrameWidth), 1)                                     \
  X(TColor, GetLeftFrameColor, r->FLeftFrameColor, 0)                                                    \
  X(TColor, GetRightFrameColor, r->FRightFrameColor, 0)                                                  \
  X(TColor, GetTopFrameColor, r->FTopFrameColor, 0)                                                      \
  X(TColor, GetBottomFrameColor, r->FBottomFrameColor, 0)                                                \
  X(TPenStyle, GetLeftFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::LeftFrameStyle)), psSolid)     \
  X(TPenStyle, GetRightFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::RightFrameStyle)), psSolid)   \
  X(TPenStyle, GetTopFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::TopFrameStyle)), psSolid)       \
  X(TPenStyle, GetBottomFrameStyle, static_cast<TPenStyle>(r->GetPacked(pf::BottomFrameStyle)), psSolid) \
  X(Integer, GetRows, static_cast<Integer>(r->FRows), 1)                                                 \
  X(Integer, GetCols, static_cast<Integer>(r->FCols), 1)                                                 \
  X(Integer, GetMergeRow, r->FMergeRow, -1)                                                              \
  X(Integer, GetMergeCol, r->FMergeCol, -1)                                                              \
  X(Integer, GetTabNextRow, r->FTabNextRow, -1)                                                          \
  X(Integer, GetTabNextCol, r->FTabNextCol, -1)                                                          \
  X(String, GetLeftText, r->GetString(rsLeftText), String())                                             \
  X(String, GetRightText, r->GetString(rsRightText), String())                                           \
  X(String, GetName, r->GetString(rsName), String())                                                     \
  X(String, GetFieldName, r->GetString(rsFieldName), String())                                           \
  X(String, GetNumberFormat, r->GetString(rsNumberFormat), String())                                     \
  X(Boolean, GetLeftLineR, r->GetFlag(cfLeftLineR), false)                                               \
  X(Boolean, GetTopLineR, r->GetFlag(cfTopLineR), false)                                                 \
  X(Boolean, GetRightLineR, r->GetFlag(cfRightLineR), false)                                             \
  X(Boolean, GetBottomLineR, r->GetFlag(cfBottomLineR), false)
