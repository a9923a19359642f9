// The format attributes of a cell, each described once: where the packed
// record keeps it, what a new record starts from (the column's default or a
// fixed value), what a blank cell holds, how a full copy takes it and what a
// column copy does with it. The record defaults, the column defaults and
// copy, the cell copy and the blank-cell test are all driven from the two
// tables below; the record streams list the same attributes in their
// stored order (CellStreamFormat.h, ColumnStream.cpp).
//
// Each row names an attribute by the stem of its getter: TCellInfo::Get<Name>
// (and Set<Name> where a setter takes it), TKelColumn::F<Name> for the
// attributes a column keeps a default of.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "grid/cellmodel/CellRec.h"

namespace kelbox {

class TCellInfo;
class TKelColumn;

// How the full copy (TCellInfo::Assign, InternalAssign) takes an attribute:
// stored straight into the target's record in the first, second or third
// run of direct stores (before the spans and the text, after the text,
// after IsNumber); through the setter (cpSetter), or for the top and bottom
// lines through the setter from the line as painted or as owned (cpLine);
// by code of its own (cpByHand); or not at all (cpNone).
enum class TCopyRoute : uint8_t { cpDirect1, cpDirect2, cpDirect3, cpSetter, cpLine, cpByHand, cpNone };

// What TKelColumn::Assign does with a default: copies it into the column and
// writes it into the records of the column's cells (asPush), only copies it
// (asCopy), or leaves it (asKeep).
enum class TColumnAssign : uint8_t { asPush, asCopy, asKeep };

// Column table: the attributes a column keeps a default of.
//   A(Name, Slot, ColumnDefault, Start, Blank, Copy, Assign)
// Start is what a new record takes: FromColumn, the column's value;
// FromGrid, decided by the grid (TCellInfo::SetDefault); or a value of its
// own. ColumnDefault and Blank are values, or GridColor for the grid's
// colour; a Blank of NotCompared leaves the attribute out of the blank-cell
// test.
#define KELBOX_COLUMN_ATTRIBUTES(A)                                                                                    \
  A(ReadOnly, Flag(cfReadOnly), false, FromColumn, false, cpDirect1, asPush)                                           \
  A(Alignment, Packed(pf::Alignment), taLeftJustify, FromGrid, taLeftJustify, cpDirect1, asPush)                       \
  A(VerAlignment, Packed(pf::VerAlignment), vtaCenter, FromColumn, vtaCenter, cpDirect1, asPush)                       \
  A(BackColor, Field(&TCellRec::FBackColor), GridColor, FromColumn, GridColor, cpDirect1, asPush)                      \
  A(FixCell, Flag(cfFixCell), false, FromColumn, false, cpDirect1, asPush)                                             \
  A(WordWrap, Flag(cfWordWrap), false, FromColumn, false, cpDirect1, asPush)                                           \
  A(Mask, Str(rsMask), String(), FromColumn, String(), cpDirect2, asPush)                                              \
  A(AutoHeight, Flag(cfAutoHeight), false, FromColumn, false, cpDirect1, asPush)                                       \
  A(CellType, Packed(pf::CellType), ctEdit, FromGrid, ctEdit, cpDirect1, asPush)                                       \
  A(BiasColor, Field(&TCellRec::FBiasColor), 0, FromColumn, 0, cpDirect1, asPush)                                      \
  A(ValueType, Packed(pf::ValueType), vtString, FromColumn, vtString, cpDirect1, asPush)                               \
  A(Digits, ByteAt(cbDigits, 255), 2, FromColumn, 2, cpDirect1, asPush)                                                \
  A(ThousandSeparators, Flag(cfThousandSeparators), true, FromColumn, true, cpDirect1, asPush)                         \
  A(PasswordChar, ByteAt(cbPasswordChar), AnsiChar(0), FromColumn, AnsiChar(0), cpDirect1, asPush)                     \
  A(MaxLength, Field(&TCellRec::FMaxLength), 0, FromColumn, 0, cpDirect1, asPush)                                      \
  A(DirectInput, Flag(cfDirectInput), true, FromColumn, true, cpDirect1, asPush)                                       \
  A(TileGraphic, Flag(cfTileGraphic), false, FromColumn, false, cpDirect1, asPush)                                     \
  A(Stretch, Flag(cfStretch), false, FromColumn, false, cpDirect1, asPush)                                             \
  A(StretchFine, Flag(cfStretchFine), false, FromColumn, false, cpDirect1, asPush)                                     \
  A(VerticalText, Flag(cfVerticalText), false, FromColumn, false, cpDirect1, asPush)                                   \
  A(BiasDirection, Packed(pf::BiasDirection), bdDown, FromColumn, bdDown, cpDirect1, asPush)                           \
  A(BiasWidth, ByteAt(cbBiasWidth, 3), 1, FromColumn, 1, cpDirect1, asPush)                                            \
  A(BiasStyle, Packed(pf::BiasStyle), psSolid, FromColumn, psSolid, cpDirect1, asPush)                                 \
  A(TransparentColor, Field(&TCellRec::FTransparentColor), 0, FromColumn, 0, cpDirect1, asPush)                        \
  A(Transparent, Flag(cfTransparent), false, FromColumn, false, cpDirect1, asPush)                                     \
  A(ComboItemHeight, Field(&TCellRec::FComboItemHeight), 13, FromColumn, 13, cpDirect2, asPush)                        \
  A(GraphicHorAlignment, Packed(pf::GraphicHorAlignment), taCenter, FromColumn, taCenter, cpDirect1, asPush)           \
  A(GraphicVerAlignment, Packed(pf::GraphicVerAlignment), vtaCenter, FromColumn, vtaCenter, cpDirect1, asPush)         \
  A(TextLMargin, Half(&TCellRec::tmData1, false), Word(3), FromColumn, Word(3), cpDirect1, asPush)                     \
  A(TextTMargin, Half(&TCellRec::tmData1, true), Word(2), FromColumn, Word(2), cpDirect1, asPush)                      \
  A(TextRMargin, Half(&TCellRec::tmData2, false), Word(4), FromColumn, Word(4), cpDirect1, asPush)                     \
  A(TextBMargin, Half(&TCellRec::tmData2, true), Word(2), FromColumn, Word(2), cpDirect1, asPush)                      \
  /* a blank cell's picture margins are 4 all round, the column's top and bottom 2 */                                  \
  A(GraphicLMargin, Half(&TCellRec::gmData1, false), Word(4), FromColumn, Word(4), cpDirect1, asPush)                  \
  A(GraphicTMargin, Half(&TCellRec::gmData1, true), Word(2), FromColumn, Word(4), cpDirect1, asPush)                   \
  A(GraphicRMargin, Half(&TCellRec::gmData2, false), Word(4), FromColumn, Word(4), cpDirect1, asPush)                  \
  A(GraphicBMargin, Half(&TCellRec::gmData2, true), Word(2), FromColumn, Word(4), cpDirect1, asPush)                   \
  A(ImageIndex, Field(&TCellRec::FImageIndex), -1, FromColumn, -1, cpDirect2, asPush)                                  \
  A(Cursor, Field(&TCellRec::FCursor), crDefault, FromColumn, crDefault, cpDirect2, asPush)                            \
  A(Hint, Str(rsHint), String(), FromColumn, String(), cpDirect2, asPush)                                              \
  A(Increment, Field(&TCellRec::FIncrement), 1.0, FromColumn, 1.0, cpDirect2, asPush)                                  \
  A(BrushStyle, Packed(pf::BrushStyle), bsSolid, FromColumn, bsSolid, cpDirect2, asPush)                               \
  A(Tag, Str(rsTag), String(), FromColumn, String(), cpDirect2, asCopy)                                                \
  A(ValueChecked, Str(rsValueChecked), String(), FromColumn, String(), cpDirect2, asKeep)                              \
  A(ValueUnChecked, Str(rsValueUnChecked), String(), FromColumn, String(), cpDirect2, asKeep)                          \
  A(TrimZero, Packed(pf::TrimZero), false, FromColumn, NotCompared, cpDirect2, asPush)                                 \
  A(FontAngle, Field(&TCellRec::FFontAngle), 0, FromColumn, NotCompared, cpDirect2, asCopy)                            \
  A(ShrinkToFit, Packed(pf::ShrinkToFit), false, FromColumn, NotCompared, cpDirect3, asCopy)                           \
  A(Printable, Packed(pf::Printable), true, FromColumn, NotCompared, cpDirect3, asCopy)                                \
  A(PrintCurrencyLine, Packed(pf::PrintCurrencyLine), true, FromColumn, NotCompared, cpDirect3, asCopy)                \
  A(VerticalTextSpace, Field(&TCellRec::FVerticalTextSpace), 3, FromColumn, NotCompared, cpDirect3, asCopy)            \
  A(ShowCurrencyLine, Packed(pf::ShowCurrencyLine), true, FromColumn, NotCompared, cpDirect3, asCopy)                  \
  A(DropDownCount, Field(&TCellRec::FDropDownCount), 7, FromColumn, NotCompared, cpDirect3, asCopy)                    \
  A(CharCase, Packed(pf::CharCase), ecNormal, ecNormal, NotCompared, cpDirect3, asCopy)                                \
  A(BarCode_Modul, Field(&TCellRec::FBarCode_Modul), 1, FromColumn, 1, cpSetter, asPush)                               \
  A(BarCode_Ratio, Field(&TCellRec::FBarCode_Ratio), 2.0, FromColumn, 2.0, cpSetter, asPush)                           \
  A(BarCode_Typ, Field(&TCellRec::FBarCode_Typ), bcCodeEAN13, FromColumn, bcCodeEAN13, cpSetter, asPush)               \
  A(BarCode_Checksum, Field(&TCellRec::FBarCode_Checksum), false, FromColumn, false, cpSetter, asPush)                 \
  A(BarCode_CheckSumMethod, Field(&TCellRec::FBarCode_CheckSumMethod), csmModulo10, FromColumn, csmModulo10, cpSetter, \
    asPush)                                                                                                            \
  A(BarCode_Angle, Field(&TCellRec::FBarCode_Angle), 0.0, FromColumn, 0.0, cpSetter, asPush)                           \
  A(BarCode_Color, Field(&TCellRec::FBarCode_Color), TColor(0x00FFFFFF), FromColumn, TColor(0x00FFFFFF), cpSetter,     \
    asPush)                                                                                                            \
  A(BarCode_ColorBar, Field(&TCellRec::FBarCode_ColorBar), TColor(0), FromColumn, TColor(0), cpSetter, asPush)         \
  A(BarCode_ShowText, Field(&TCellRec::FBarCode_ShowText), true, FromColumn, true, cpSetter, asPush)

// Record table: the attributes only a cell's record keeps.
//   R(Name, Slot, Start, Blank, Copy)
// A new record starts at Start. The edge attributes stand in the order in
// which the full copy hands them to their setters (bottom, left, top, right
// lines; top, bottom, right, left frames; and so on), as each setter also
// writes the neighbour across the edge.
#define KELBOX_RECORD_ATTRIBUTES(R)                                                        \
  R(LeftText, Str(rsLeftText), String(), String(), cpDirect2)                              \
  R(RightText, Str(rsRightText), String(), String(), cpDirect2)                            \
  R(Name, Str(rsName), String(), String(), cpNone)                                         \
  R(FieldName, Str(rsFieldName), String(), NotCompared, cpByHand)                          \
  R(Rows, Field(&TCellRec::FRows), 1, 1, cpByHand)                                         \
  R(Cols, Field(&TCellRec::FCols), 1, 1, cpByHand)                                         \
  R(MergeRow, Field(&TCellRec::FMergeRow), -1, NotCompared, cpNone)                        \
  R(MergeCol, Field(&TCellRec::FMergeCol), -1, NotCompared, cpNone)                        \
  R(Checked, Flag(cfChecked), false, false, cpDirect1)                                     \
  R(SetParentFont, Flag(cfParentFont), false, NotCompared, cpDirect1)                      \
  R(NeedDraw, Flag(cfNeedDraw), true, NotCompared, cpNone)                                 \
  R(Added, Flag(cfAdded), false, NotCompared, cpNone)                                      \
  R(IsNumber, Packed(pf::IsNumber), false, NotCompared, cpByHand)                          \
  R(Ctl3D, Flag(cfCtl3D), false, false, cpDirect2)                                         \
  R(ItemIndex, Field(&TCellRec::FItemIndex), -1, -1, cpDirect2)                            \
  R(TabNextRow, Field(&TCellRec::FTabNextRow), -1, NotCompared, cpDirect3)                 \
  R(TabNextCol, Field(&TCellRec::FTabNextCol), -1, NotCompared, cpDirect3)                 \
  R(LeftLineR, Flag(cfLeftLineR), false, NotCompared, cpNone)                              \
  R(TopLineR, Flag(cfTopLineR), false, NotCompared, cpNone)                                \
  R(RightLineR, Flag(cfRightLineR), false, NotCompared, cpNone)                            \
  R(BottomLineR, Flag(cfBottomLineR), false, NotCompared, cpNone)                          \
  /* the lines as painted are compared; the copy takes them through the setters */         \
  R(BottomLine, Flag(cfBottomLine), true, true, cpLine)                                    \
  R(LeftLine, Flag(cfLeftLine), true, true, cpSetter)                                      \
  R(TopLine, Flag(cfTopLine), true, true, cpLine)                                          \
  R(RightLine, Flag(cfRightLine), true, true, cpSetter)                                    \
  R(TopFrame, Flag(cfTopFrame), false, false, cpSetter)                                    \
  R(BottomFrame, Flag(cfBottomFrame), false, false, cpSetter)                              \
  R(RightFrame, Flag(cfRightFrame), false, false, cpSetter)                                \
  R(LeftFrame, Flag(cfLeftFrame), false, false, cpSetter)                                  \
  R(TopFrameStyle, Packed(pf::TopFrameStyle), psSolid, psSolid, cpSetter)                  \
  R(LeftFrameStyle, Packed(pf::LeftFrameStyle), psSolid, psSolid, cpSetter)                \
  R(RightFrameStyle, Packed(pf::RightFrameStyle), psSolid, psSolid, cpSetter)              \
  R(BottomFrameStyle, Packed(pf::BottomFrameStyle), psSolid, psSolid, cpSetter)            \
  R(RightFrameColor, Field(&TCellRec::FRightFrameColor), TColor(0), TColor(0), cpSetter)   \
  R(LeftFrameColor, Field(&TCellRec::FLeftFrameColor), TColor(0), TColor(0), cpSetter)     \
  R(TopFrameColor, Field(&TCellRec::FTopFrameColor), TColor(0), TColor(0), cpSetter)       \
  R(BottomFrameColor, Field(&TCellRec::FBottomFrameColor), TColor(0), TColor(0), cpSetter) \
  R(LeftFrameWidth, ByteAt(cbLeftFrameWidth, 255), 1, 1, cpSetter)                         \
  R(BottomFrameWidth, ByteAt(cbBottomFrameWidth, 255), 1, 1, cpSetter)                     \
  R(RightFrameWidth, ByteAt(cbRightFrameWidth, 255), 1, 1, cpSetter)                       \
  R(TopFrameWidth, ByteAt(cbTopFrameWidth, 255), 1, 1, cpSetter)

// The defaults only a column keeps (no cell has them).
//   O(Name, ColumnDefault)
#define KELBOX_COLUMN_ONLY_ATTRIBUTES(O) O(FormulaType, ftNone)

// The code the tables drive. A friend of the classes whose fields the
// tables name.
struct TCellAttributes {
  // --- where the record keeps an attribute
  struct Flag {
    constexpr explicit Flag(TCellFlag B) : Bit(B) {}
    void Set(TCellRec& r, bool v) const { r.SetFlag(Bit, v); }
    TCellFlag Bit;
  };
  struct Packed {
    constexpr explicit Packed(TPackedField P) : F(P) {}
    void Set(TCellRec& r, uint32_t v) const { r.SetPacked(F, v); }
    TPackedField F;
  };
  // One byte; with Max, a value is held to 0..Max (a count), else its low
  // byte is kept (a character).
  struct ByteAt {
    constexpr explicit ByteAt(TCellByte B, int M = -1) : Index(B), Max(M) {}
    void Set(TCellRec& r, int v) const { r.SetByte(Index, static_cast<uint8_t>(Max < 0 ? v : std::clamp(v, 0, Max))); }
    TCellByte Index;
    int Max;
  };
  // The low or high 16 bits of a word.
  struct Half {
    constexpr Half(uint32_t TCellRec::*W, bool H) : Member(W), High(H) {}
    void Set(TCellRec& r, uint16_t v) const { High ? TCellRec::SetHigh(r.*Member, v) : TCellRec::SetLow(r.*Member, v); }
    uint32_t TCellRec::*Member;
    bool High;
  };
  // A field of its own; a value wider than a 16-bit field is held to its
  // range rather than cut.
  template <class M>
  struct Field {
    constexpr explicit Field(M TCellRecFields::*F) : Member(F) {}
    template <class V>
    void Set(TCellRec& r, V v) const {
      if constexpr (sizeof(M) == 2 && std::is_unsigned_v<M> && std::is_integral_v<V>)
        r.*Member = static_cast<M>(std::clamp<int64_t>(v, 0, 0xFFFF));
      else r.*Member = static_cast<M>(v);
    }
    M TCellRecFields::*Member;
  };
  struct Str {
    constexpr explicit Str(TCellRecString S) : Index(S) {}
    void Set(TCellRec& r, const String& v) const { r.SetString(Index, v); }
    TCellRecString Index;
  };

  // --- value markers of the tables
  struct TGridColor {};
  static constexpr TGridColor GridColor{};
  struct TNotCompared {};
  static constexpr TNotCompared NotCompared{};
  struct TFromColumn {};
  static constexpr TFromColumn FromColumn{};
  struct TFromGrid {};
  static constexpr TFromGrid FromGrid{};

  // --- what the tables drive
  // Fills a zeroed record with the start values; those taken from the
  // column stay zero without one, and those the grid decides are left to
  // the caller.
  static void RecordDefaults(TCellRec& r, const TKelColumn* Column);
  static void ColumnDefaults(TKelColumn& c);
  // The column part of TKelColumn::Assign: the defaults it copies, and the
  // write into one record of a cell of the column.
  static void CopyColumnDefaults(TKelColumn& Dest, const TKelColumn& Source);
  static void PushColumnDefaults(TCellRec& r, const TKelColumn& Source);
  // The direct stores of one run (1 to 3) of the full copy.
  static void CopyDirect(int Run, TCellRec& Dest, const TCellInfo& Source);
  // The attributes the full copy hands to their setters; Painted takes the
  // top and bottom lines as painted, else as the source owns them.
  static void CopyThroughSetters(TCellInfo& Dest, const TCellInfo& Source, bool Painted);
  // True when Source shows another value than a blank cell in a compared
  // attribute; a blank cell's back colour is GridColor.
  static bool DiffersFromBlank(const TCellInfo& Source, TColor GridColor);

 private:
  template <int Run>
  static void CopyDirectRun(TCellRec& Dest, const TCellInfo& Source);
};

}  // namespace kelbox
