// The packed format record of one cell. The flag words keep the stored bit
// layout (records are written field by field, and the bit numbers below are
// the ones the cell record stream uses); the rarely set strings and the
// formula value live in a block of their own that exists only while one of
// them holds something, so a formatted cell without texts stays small.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <cstdint>
#include <memory>

#include "grid/cellmodel/CellTypes.h"
#include "platform/graphics/Colors.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

// Bits of TCellRec::BoolData1.
enum TCellFlag : uint8_t {
  cfReadOnly = 0, cfFixCell = 1, cfWordWrap = 2, cfAutoHeight = 3, cfParentFont = 5,
  cfChecked = 7, cfBottomLine = 8, cfLeftLine = 9, cfTopLine = 10, cfRightLine = 11,
  cfNeedDraw = 12, cfThousandSeparators = 13, cfDirectInput = 14, cfTopFrame = 15,
  cfBottomFrame = 16, cfRightFrame = 17, cfLeftFrame = 18, cfTileGraphic = 19,
  cfStretchFine = 20, cfStretch = 21, cfAdded = 23, cfVerticalText = 24, cfLeftLineR = 25,
  cfTopLineR = 26, cfRightLineR = 27, cfBottomLineR = 28, cfTransparent = 29, cfCtl3D = 30
};

// Bit position and width of a packed field inside typeData1 or typeData2.
struct KELBOX_API TPackedField {
  uint8_t Word;   // 1 = typeData1, 2 = typeData2
  uint8_t Shift;
  uint8_t Width;
};
namespace pf {
constexpr TPackedField Alignment{1, 0, 2};
constexpr TPackedField VerAlignment{1, 4, 2};
constexpr TPackedField GraphicHorAlignment{1, 6, 2};
constexpr TPackedField GraphicVerAlignment{1, 8, 2};
constexpr TPackedField ValueType{1, 10, 4};
constexpr TPackedField CellType{1, 14, 4};
constexpr TPackedField TopFrameStyle{1, 18, 4};
constexpr TPackedField LeftFrameStyle{1, 22, 4};
constexpr TPackedField RightFrameStyle{1, 26, 4};
constexpr TPackedField BottomFrameStyle{2, 0, 4};
constexpr TPackedField BiasStyle{2, 4, 4};
constexpr TPackedField BrushStyle{2, 8, 4};
constexpr TPackedField BiasDirection{2, 12, 2};
constexpr TPackedField TrimZero{2, 14, 1};
constexpr TPackedField IsNumber{2, 15, 1};
constexpr TPackedField ShrinkToFit{2, 16, 1};
constexpr TPackedField Printable{2, 17, 1};
constexpr TPackedField PrintCurrencyLine{2, 18, 1};
constexpr TPackedField ShowCurrencyLine{2, 19, 1};
constexpr TPackedField CharCase{2, 20, 2};
}  // namespace pf

// Byte positions: ByteData1 bytes 0..3, ByteData2 bytes 4..7.
enum TCellByte : uint8_t {
  cbPasswordChar = 0, cbLeftFrameWidth = 1, cbBottomFrameWidth = 2, cbRightFrameWidth = 3,
  cbTopFrameWidth = 4, cbDigits = 5, cbBiasWidth = 6
};

// Index of a string of the record.
enum TCellRecString : uint8_t {
  rsLeftText,
  rsRightText,
  rsName,
  rsMask,
  rsTag,
  rsHint,
  rsValueChecked,
  rsValueUnChecked,
  rsFieldName,
  rsFormulaVarValue,
  rsNumberFormat
};
constexpr int CellRecStringCount = 11;

struct KELBOX_API TCellRecStrings {
  std::array<String, CellRecStringCount> Text;
  bool Empty() const;
};

// The record's plain fields: copied as they are.
struct KELBOX_API TCellRecFields {
  uint32_t BoolData1 = 0;
  uint32_t typeData1 = 0;
  uint32_t typeData2 = 0;
  uint32_t ByteData1 = 0;
  uint32_t ByteData2 = 0;
  int16_t FCursor = 0;
  uint16_t FComboItemHeight = 0;
  TColor FBackColor = 0;
  TColor FBiasColor = 0;
  TColor FRightFrameColor = 0;
  TColor FLeftFrameColor = 0;
  TColor FTopFrameColor = 0;
  TColor FBottomFrameColor = 0;
  TColor FTransparentColor = 0;
  uint32_t FMaxLength = 0;
  uint32_t FRows = 0;
  uint32_t FCols = 0;
  int32_t FMergeCol = 0;
  int32_t FMergeRow = 0;
  uint32_t tmData1 = 0;  // low 16 TextLMargin, high 16 TextTMargin
  uint32_t tmData2 = 0;  // low 16 TextRMargin, high 16 TextBMargin
  uint32_t gmData1 = 0;  // low 16 GraphicLMargin, high 16 GraphicTMargin
  uint32_t gmData2 = 0;  // low 16 GraphicRMargin, high 16 GraphicBMargin
  int32_t FItemIndex = 0;
  int32_t FImageIndex = 0;
  double FIncrement = 0.0;  // stored as an 80-bit extended in files
  int32_t FFontAngle = 0;
  int32_t FVerticalTextSpace = 0;
  int32_t FTabNextRow = 0;
  int32_t FTabNextCol = 0;
  int32_t FDropDownCount = 0;
  int32_t FBarCode_Modul = 0;
  double FBarCode_Ratio = 0.0;
  double FBarCode_Angle = 0.0;
  TColor FBarCode_Color = 0;
  TColor FBarCode_ColorBar = 0;
  uint8_t FBarCode_Typ = 0;
  uint8_t FBarCode_Checksum = 0;
  uint8_t FBarCode_CheckSumMethod = 0;
  uint8_t FBarCode_ShowText = 0;
};

struct KELBOX_API TCellRec : TCellRecFields {
  // A sheet holds a record per formatted cell: they come from the pools.
  static void* operator new(size_t Size) { return AllocateSmallBlock(Size); }
  static void operator delete(void* Block, size_t Size) noexcept { ReleaseSmallBlock(Block, Size); }

  std::unique_ptr<TCellRecStrings> FStrings;
  // The last formula value; absent while it is the integer 0. Kept apart
  // from the strings so that a formula cell costs one small block.
  std::unique_ptr<Variant> FFormulaValue;

  // Every field zero, strings empty, formula value the integer 0.
  void Zero();
  // Every field of Source, its strings and formula value copied.
  void CopyFrom(const TCellRec& Source);

  bool GetFlag(TCellFlag Bit) const { return (BoolData1 >> Bit) & 1u; }
  void SetFlag(TCellFlag Bit, bool Value) {
    BoolData1 = Value ? (BoolData1 | (1u << Bit)) : (BoolData1 & ~(1u << Bit));
  }

  uint32_t GetPacked(TPackedField F) const {
    const uint32_t w = F.Word == 1 ? typeData1 : typeData2;
    return (w >> F.Shift) & ((1u << F.Width) - 1u);
  }
  // The value is cut to the field's width, so it never spills into a neighbour.
  void SetPacked(TPackedField F, uint32_t Value) {
    uint32_t& w = F.Word == 1 ? typeData1 : typeData2;
    const uint32_t mask = ((1u << F.Width) - 1u) << F.Shift;
    w = (w & ~mask) | ((Value << F.Shift) & mask);
  }

  uint8_t GetByte(TCellByte B) const {
    const uint32_t w = B < 4 ? ByteData1 : ByteData2;
    return static_cast<uint8_t>(w >> ((B & 3) * 8));
  }
  void SetByte(TCellByte B, uint8_t Value) {
    uint32_t& w = B < 4 ? ByteData1 : ByteData2;
    const unsigned shift = (B & 3) * 8;
    w = (w & ~(0xFFu << shift)) | (static_cast<uint32_t>(Value) << shift);
  }

  static uint16_t Low(uint32_t w) { return static_cast<uint16_t>(w & 0xFFFF); }
  static uint16_t High(uint32_t w) { return static_cast<uint16_t>(w >> 16); }
  static void SetLow(uint32_t& w, uint16_t v) { w = (w & 0xFFFF0000u) | v; }
  static void SetHigh(uint32_t& w, uint16_t v) { w = (w & 0x0000FFFFu) | (static_cast<uint32_t>(v) << 16); }

  const String& GetString(TCellRecString S) const;
  // Storing an empty text into a record without strings allocates nothing.
  void SetString(TCellRecString S, const String& Value);
  const Variant& GetFormulaValue() const;
  void SetFormulaValue(const Variant& Value);
};

using PCellRec = TCellRec*;

// A record that several cells hold alike: most cells of a column have the
// record a new cell of that column starts from, and a sheet of a million
// plain cells would otherwise hold a million equal copies. A cell that holds
// a shared record reads it as its own and takes a copy of its own before
// its first write (TCellInfo::FData). Shared records are only read, never
// written, while cells hold them; the count of holders is kept by the
// grid's thread alone.
struct KELBOX_API TSharedCellRec {
  static void* operator new(size_t Size) { return AllocateSmallBlock(Size); }
  static void operator delete(void* Block, size_t Size) noexcept { ReleaseSmallBlock(Block, Size); }

  TCellRec Rec;
  uint32_t Holders = 0;

  // A new shared record holding a copy of Source, with no holder yet.
  static TSharedCellRec* Make(const TCellRec& Source);
  void Hold() { ++Holders; }
  // Frees the record when the last holder lets go.
  void Release();
};

// Whether two records hold the same values, texts and formula value (a
// double's sign of zero counts: it is stored).
KELBOX_API bool SameCellRec(const TCellRec& A, const TCellRec& B);

}  // namespace kelbox
