// Constants of the cell record shared by its writer and readers.
#pragma once

#include <cstdint>

namespace kelbox {

// "Cell": the cell had a format record; "Cel_": it had none.
inline constexpr char CellRecordSignature[4] = {'C', 'e', 'l', 'l'};
inline constexpr char CellRecordSignatureNoRec[4] = {'C', 'e', 'l', '_'};

// The fixed runs a text-only record passes over: the format fields from
// ReadOnly to Transparent, and those from ComboItemHeight to Cursor.
inline constexpr int CellFormatRunSize = 96;
inline constexpr int CellLayoutRunSize = 44;

// Row and column sizes a record may set. Larger ones (or negative ones)
// come only from damaged data and would overflow the grid's running totals.
inline constexpr int32_t MaxStoredPixelSize = 32767;
inline constexpr double MaxStoredPhysicalSize = 10000.0;  // 10 m, or 10000 inches
inline bool StoredPixelSizeOk(int32_t V) { return V >= 0 && V <= MaxStoredPixelSize; }
inline bool StoredPhysicalSizeOk(double V) { return V >= 0.0 && V <= MaxStoredPhysicalSize; }  // false for NaN

// Ordinal counts of the enumerations the records store.
inline constexpr int AlignmentCount = 3;
inline constexpr int VerAlignmentCount = 3;
inline constexpr int PenStyleCount = 9;
inline constexpr int BrushStyleCount = 8;
inline constexpr int BiasDirectionCount = 2;
inline constexpr int CharCaseCount = 3;
inline constexpr int BarcodeTypeCount = 23;
inline constexpr int CheckSumMethodCount = 2;

// The cell record from ReadOnly on, in its stored order (before it: the
// signature, the texts, the items, the picture and the font). Each row is
// read and applied as its presence says (RecordWire.h): fields 18 to 64 are
// always there; a record may end anywhere from Transparent on, and then the
// applying stops at the first missing field up to IsNumber and passes over
// the later ones. A TAIL field ends the record and is written only when it
// holds something, or when a LAST field follows it; a LAST field is
// written only when one of them holds true, and a record without it reads
// as false.
//   F(Presence, Wire, Name): written from TCellInfo::Get<Name>, read back
//     through Set<Name>;
//   C(Presence, Wire, Name, Get, Set): written from the expression Get (of
//     the cell c and its grid g), read back by the statement Set (of the
//     cell c, the value v and the reader's context x).
#define KELBOX_CELL_RECORD_FIELDS(F, C)                                                \
  /* the fixed run of 96 bytes: fields 18 to 65 */                                     \
  F(NEED, Bool, ReadOnly)                                                              \
  F(NEED, Enum<AlignmentCount>, Alignment)                                             \
  F(NEED, Enum<VerAlignmentCount>, VerAlignment)                                       \
  F(NEED, I32, BackColor)                                                              \
  F(NEED, I32, Rows)                                                                   \
  F(NEED, I32, Cols)                                                                   \
  F(NEED, Bool, FixCell)                                                               \
  F(NEED, Bool, WordWrap)                                                              \
  C(NEED, Bool, AutoHeight, c.GetAutoHeight(), x.AutoHeight = v) /* applied last */    \
  F(NEED, Enum<CellTypeCount>, CellType)                                               \
  F(NEED, Enum<AlignmentCount>, GraphicHorAlignment)                                   \
  F(NEED, I32, BiasColor)                                                              \
  F(NEED, Bool, Checked)                                                               \
  C(NEED, Bool, TopLine, c.InternalTopLine(), c.SetTopLine(v))                         \
  F(NEED, Bool, LeftLine)                                                              \
  F(NEED, Bool, RightLine)                                                             \
  C(NEED, Bool, BottomLine, c.InternalBottomLine(), c.SetBottomLine(v))                \
  F(NEED, Enum<ValueTypeCount>, ValueType)                                             \
  F(NEED, I32, Digits)                                                                 \
  F(NEED, Bool, ThousandSeparators)                                                    \
  F(NEED, U8, PasswordChar)                                                            \
  F(NEED, I32, MaxLength)                                                              \
  F(NEED, Bool, DirectInput)                                                           \
  F(NEED, Bool, LeftFrame)                                                             \
  F(NEED, Bool, TopFrame)                                                              \
  F(NEED, Bool, RightFrame)                                                            \
  F(NEED, Bool, BottomFrame)                                                           \
  F(NEED, Bool, TileGraphic)                                                           \
  F(NEED, Bool, Stretch)                                                               \
  F(NEED, Bool, StretchFine)                                                           \
  F(NEED, Bool, VerticalText)                                                          \
  F(NEED, I32, LeftFrameWidth)                                                         \
  F(NEED, I32, TopFrameWidth)                                                          \
  F(NEED, I32, RightFrameWidth)                                                        \
  F(NEED, I32, BottomFrameWidth)                                                       \
  /* the colours go left, right, top, bottom: not the order of the widths */           \
  F(NEED, I32, LeftFrameColor)                                                         \
  F(NEED, I32, RightFrameColor)                                                        \
  F(NEED, I32, TopFrameColor)                                                          \
  F(NEED, I32, BottomFrameColor)                                                       \
  F(NEED, Enum<PenStyleCount>, LeftFrameStyle)                                         \
  F(NEED, Enum<PenStyleCount>, TopFrameStyle)                                          \
  F(NEED, Enum<PenStyleCount>, RightFrameStyle)                                        \
  F(NEED, Enum<PenStyleCount>, BottomFrameStyle)                                       \
  F(NEED, Enum<BiasDirectionCount>, BiasDirection)                                     \
  F(NEED, I32, BiasWidth)                                                              \
  F(NEED, Enum<PenStyleCount>, BiasStyle)                                              \
  F(NEED, I32, TransparentColor)                                                       \
  F(STOP, Bool, Transparent)                                                           \
  /* the column's width and the row's height in pixels */                              \
  C(STOP, I32, ColWidth, g.GetColWidth(c.GetCol()), x.ApplyColWidth(c, v))             \
  C(STOP, I32, RowHeight, g.GetRowHeight(c.GetRow()), x.ApplyRowHeight(c, v))          \
  /* the fixed run of 44 bytes: fields 68 to 80 */                                     \
  F(STOP, I32, ComboItemHeight)                                                        \
  F(STOP, Enum<VerAlignmentCount>, GraphicVerAlignment)                                \
  F(STOP, Margin, GraphicLMargin)                                                      \
  F(STOP, Margin, GraphicTMargin)                                                      \
  F(STOP, Margin, GraphicRMargin)                                                      \
  F(STOP, Margin, GraphicBMargin)                                                      \
  F(STOP, Margin, TextLMargin)                                                         \
  F(STOP, Margin, TextTMargin)                                                         \
  F(STOP, Margin, TextRMargin)                                                         \
  F(STOP, Margin, TextBMargin)                                                         \
  F(STOP, I32, ImageIndex)                                                             \
  C(STOP, Bool, Ctl3D, c.GetCtl3D(), x.ApplyCtl3D(c, v))                               \
  F(STOP, I16, Cursor)                                                                 \
  F(STOP, Txt, Hint)                                                                   \
  F(STOP, I32, ItemIndex)                                                              \
  F(STOP, Ext, Increment)                                                              \
  C(STOP, Block, Rich, c.GetRichStream(), x.ApplyRich(c, v))                           \
  /* a formula value that is no number is stored as 0 */                               \
  C(STOP, Ext, FormulaValue, FormulaAsNumber(c), x.ApplyFormulaValue(c, v))            \
  F(STOP, Enum<BrushStyleCount>, BrushStyle)                                           \
  C(STOP, Bool, IsNumber, c.GetIsNumber(), c.SetNumber(v))                             \
  F(SKIP, Txt, ValueChecked)                                                           \
  F(SKIP, Txt, ValueUnChecked)                                                         \
  F(SKIP, Txt, FieldName)                                                              \
  F(SKIP, Bool, TrimZero)                                                              \
  F(SKIP, I32, FontAngle)                                                              \
  F(SKIP, Bool, ShrinkToFit)                                                           \
  F(SKIP, Bool, Printable)                                                             \
  F(SKIP, Bool, PrintCurrencyLine)                                                     \
  F(SKIP, I32, VerticalTextSpace)                                                      \
  /* the physical sizes, in the grid's unit */                                         \
  C(SKIP, F64, PhyColWidth, g.GetPhyColWidth(c.GetCol()), x.ApplyPhyColWidth(c, v))    \
  C(SKIP, F64, PhyRowHeight, g.GetPhyRowHeight(c.GetRow()), x.ApplyPhyRowHeight(c, v)) \
  F(SKIP, I32, TabNextRow)                                                             \
  F(SKIP, I32, TabNextCol)                                                             \
  F(SKIP, Bool, ShowCurrencyLine)                                                      \
  F(SKIP, I32, DropDownCount)                                                          \
  F(SKIP, Enum<CharCaseCount>, CharCase)                                               \
  F(SKIP, I32, BarCode_Modul)                                                          \
  F(SKIP, F64, BarCode_Ratio)                                                          \
  F(SKIP, MaskedEnum32<BarcodeTypeCount>, BarCode_Typ)                                 \
  F(SKIP, Bool, BarCode_Checksum)                                                      \
  F(SKIP, MaskedEnum32<CheckSumMethodCount>, BarCode_CheckSumMethod)                   \
  F(SKIP, F64, BarCode_Angle)                                                          \
  F(SKIP, I32, BarCode_Color)                                                          \
  F(SKIP, I32, BarCode_ColorBar)                                                       \
  F(SKIP, Bool, BarCode_ShowText)                                                      \
  /* written only when the cell has one, so records without it stay as */              \
  /* they were; missing, it is empty */                                                \
  F(TAIL, Txt, NumberFormat)                                                           \
  /* the text is kept as it stands, though the value type and decimals */              \
  /* set before would rewrite it (a number kept whole under a format */                \
  /* that shows fewer decimals, as an import leaves it); a record */                   \
  /* without it has its text rewritten, as records always had */                       \
  C(LAST, Bool, WholeText, WholeTextNeeded(c), x.KeepWholeText(c, v))

}  // namespace kelbox
