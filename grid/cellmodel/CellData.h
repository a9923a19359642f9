// TCellData: a detached, partial set of cell attributes. Every attribute has
// an "assigned" bit; a consumer (painting, printing, attribute queries) takes
// an attribute from here only when its bit is set, and from the cell (or its
// column) otherwise. The grid's OnGetCellData handler fills one of these to
// override what a cell shows without touching the cell.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <memory>

#include "grid/cellmodel/CellTypes.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Font.h"

namespace kelbox {

class TCellInfo;
// Declared ahead because the adapter interface below takes a pointer to it.
class TCellData;

// Optional callback object of a TCellData; only attached and detached here.
class KELBOX_API ICellDataAdapter {
 public:
  virtual ~ICellDataAdapter() = default;
  // CellData is a plain pointer that carries no ownership. The call comes from SetCellDataAdapter,
  // when that object already holds the adapter.
  virtual void Attach(TCellData* CellData) = 0;
  // Takes no argument, so an adapter set on two TCellData objects cannot tell from the call which
  // of them is letting go.
  virtual void Detach() = 0;
};

// Assigned-bit numbers, in the order of the properties.
enum TCellDataBit : uint8_t {
  // The position of a name is its bit number, so inserting one in the middle renumbers all that
  // follow and changes the meaning of the raw masks. cdVerticalTextSpace is 63, the last bit of
  // the low word, and cdShowCurrencyLine is 64, the first bit of the high word.
  cdHorAlignment, cdVerAlignment, cdBackColor, cdFontSize, cdFontBold, cdFontItalic,
  cdFontStrikethrough, cdFontUnderline, cdFontCharset, cdFontName, cdWordWrap, cdBiasColor,
  cdTopLine, cdLeftLine, cdRightLine, cdBottomLine, cdDigits, cdThousandSeparators, cdLeftFrame,
  cdTopFrame, cdRightFrame, cdBottomFrame, cdTileGraphic, cdStretch, cdStretchFine,
  cdVerticalText, cdLeftFrameWidth, cdTopFrameWidth, cdRightFrameWidth, cdBottomFrameWidth,
  cdLeftFrameColor, cdTopFrameColor, cdRightFrameColor, cdBottomFrameColor, cdLeftFrameStyle,
  cdTopFrameStyle, cdRightFrameStyle, cdBottomFrameStyle, cdBiasDirection, cdBiasWidth,
  cdBiasStyle, cdTransparentColor, cdTransparent, cdTextLMargin, cdTextTMargin, cdTextRMargin,
  cdTextBMargin, cdGraphicHorAlign, cdGraphicVerAlign, cdGraphicLMargin, cdGraphicTMargin,
  cdGraphicRMargin, cdGraphicBMargin, cdCtl3D, cdCursor, cdHint, cdBrushStyle, cdTrimZero,
  cdFontColor, cdFontAngle, cdShrinkToFit, cdPrintable, cdPrintCurrencyLine,
  cdVerticalTextSpace, cdShowCurrencyLine, cdDropDownCount, cdBarCode_Modul, cdBarCode_Ratio,
  cdBarCode_Typ, cdBarCode_Checksum, cdBarCode_CheckSumMethod, cdBarCode_Angle, cdBarCode_Color,
  cdBarCode_ColorBar, cdBarCode_ShowText
};
// Written out by hand, not derived: the last bit, cdBarCode_ShowText, is 74, so the count is 75.
// It has to follow the enum when a bit is added; the two words have room for 53 more.
constexpr int CellDataBitCount = 75;

// One attribute: a getter reading the field and a setter that marks the bit
// and stores the value.
#define KELBOX_CELLDATA_PROP(Type, Name, Bit)          \
 public:                                               \
  Type Get##Name() const { return F##Name; }           \
  void Set##Name(Type Value) { Mark(Bit); F##Name = Value; }

// Each attribute is a value field plus one bit in FData or FData2. A getter returns its field
// whether or not the bit is set, so a reader has to ask TestSet or the raw masks first to tell an
// assigned value from a default or a leftover. Setters are the way bits get set, and Init is the
// way they are cleared.
class KELBOX_API TCellData : public TObject {
 public:
  // Starts with no bit set, while the fields already hold usable defaults: GetFontSize() answers 8
  // although TestSet(cdFontSize) is False.
  TCellData() = default;
  ~TCellData() override;

  // Clears every assigned bit; the values stay.
  void Init() { FData = 0; FData2 = 0; }
  // Whether attribute Index is assigned; indexes past the 128 bits answer False.
  Boolean TestSet(Byte Index) const;
  // Takes a cell's whole style (its column's where it has no record of its
  // own) and marks every attribute. The font is the cell's own when it has
  // one, else Font (else the default font).
  void InitFromCell(const TCellInfo* Cell, const TFont* Font);
  // Shares ownership of Adapter and replaces the one held before. Init does not touch the adapter.
  void SetCellDataAdapter(std::shared_ptr<ICellDataAdapter> Adapter);
  // The reference follows later calls of SetCellDataAdapter; copy the pointer to keep hold of the
  // present adapter.
  const std::shared_ptr<ICellDataAdapter>& GetCellDataAdapter() const { return FAdapter; }
  // The raw masks let a caller look at many attributes at once. With just the bold flag assigned,
  // the low word is 16, since cdFontBold is 4.
  uint64_t GetAssignedLow() const { return FData; }
  // Bit n here is attribute 64 + n, so an assigned cdDropDownCount (65) shows up as the value 2.
  uint64_t GetAssignedHigh() const { return FData2; }

  // Properties whose setter or field is named differently.
  TAlignment GetHorAlignment() const { return FAlignment; }
  // Written by hand because the setter name, the getter name and the bit name differ, and the
  // macro would build all accessors from one name. The bit is cdHorAlignment; the vertical
  // counterpart has its own accessors from the macro.
  void SetAlignment(TAlignment Value) { Mark(cdHorAlignment); FAlignment = Value; }
  Boolean GetFontUnderline() const { return FFontUnderline; }
  void SetUnderline(Boolean Value) { Mark(cdFontUnderline); FFontUnderline = Value; }
  TAlignment GetGraphicHorAlign() const { return FGraphicHorAlignment; }
  void SetGraphicHorAlignment(TAlignment Value) { Mark(cdGraphicHorAlign); FGraphicHorAlignment = Value; }
  TVerAlignment GetGraphicVerAlign() const { return FGraphicVerAlignment; }
  void SetGraphicVerAlignment(TVerAlignment Value) { Mark(cdGraphicVerAlign); FGraphicVerAlignment = Value; }
  // Returned by reference, where the macro would hand out a copy of the string on each call. The
  // reference shows later changes and must not outlive this object.
  const AnsiString& GetFontName() const { return FFontName; }
  void SetFontName(const AnsiString& Value) { Mark(cdFontName); FFontName = Value; }
  const WideString& GetHint() const { return FHint; }
  void SetHint(const WideString& Value) { Mark(cdHint); FHint = Value; }

  // Name is pasted into Get, Set and F names, so this line yields GetVerAlignment and
  // SetVerAlignment and needs a field FVerAlignment below. The compiler does not check that Bit
  // belongs to Name: a wrong bit would build and mark another attribute. Each use also switches
  // the access to public, which is why the private label has to come after the last one.
  KELBOX_CELLDATA_PROP(TVerAlignment, VerAlignment, cdVerAlignment)
  KELBOX_CELLDATA_PROP(TColor, BackColor, cdBackColor)
  KELBOX_CELLDATA_PROP(Integer, FontSize, cdFontSize)
  KELBOX_CELLDATA_PROP(Boolean, FontBold, cdFontBold)
  KELBOX_CELLDATA_PROP(Boolean, FontItalic, cdFontItalic)
  KELBOX_CELLDATA_PROP(Boolean, FontStrikethrough, cdFontStrikethrough)
  KELBOX_CELLDATA_PROP(Byte, FontCharset, cdFontCharset)
  KELBOX_CELLDATA_PROP(Boolean, WordWrap, cdWordWrap)
  KELBOX_CELLDATA_PROP(TColor, BiasColor, cdBiasColor)
  KELBOX_CELLDATA_PROP(Boolean, TopLine, cdTopLine)
  KELBOX_CELLDATA_PROP(Boolean, LeftLine, cdLeftLine)
  KELBOX_CELLDATA_PROP(Boolean, RightLine, cdRightLine)
  KELBOX_CELLDATA_PROP(Boolean, BottomLine, cdBottomLine)
  KELBOX_CELLDATA_PROP(Integer, Digits, cdDigits)
  KELBOX_CELLDATA_PROP(Boolean, ThousandSeparators, cdThousandSeparators)
  KELBOX_CELLDATA_PROP(Boolean, LeftFrame, cdLeftFrame)
  KELBOX_CELLDATA_PROP(Boolean, TopFrame, cdTopFrame)
  KELBOX_CELLDATA_PROP(Boolean, RightFrame, cdRightFrame)
  KELBOX_CELLDATA_PROP(Boolean, BottomFrame, cdBottomFrame)
  KELBOX_CELLDATA_PROP(Boolean, TileGraphic, cdTileGraphic)
  KELBOX_CELLDATA_PROP(Boolean, Stretch, cdStretch)
  KELBOX_CELLDATA_PROP(Boolean, StretchFine, cdStretchFine)
  KELBOX_CELLDATA_PROP(Boolean, VerticalText, cdVerticalText)
  KELBOX_CELLDATA_PROP(Integer, LeftFrameWidth, cdLeftFrameWidth)
  KELBOX_CELLDATA_PROP(Integer, TopFrameWidth, cdTopFrameWidth)
  KELBOX_CELLDATA_PROP(Integer, RightFrameWidth, cdRightFrameWidth)
  KELBOX_CELLDATA_PROP(Integer, BottomFrameWidth, cdBottomFrameWidth)
  KELBOX_CELLDATA_PROP(TColor, LeftFrameColor, cdLeftFrameColor)
  KELBOX_CELLDATA_PROP(TColor, TopFrameColor, cdTopFrameColor)
  KELBOX_CELLDATA_PROP(TColor, RightFrameColor, cdRightFrameColor)
  KELBOX_CELLDATA_PROP(TColor, BottomFrameColor, cdBottomFrameColor)
  KELBOX_CELLDATA_PROP(TPenStyle, LeftFrameStyle, cdLeftFrameStyle)
  KELBOX_CELLDATA_PROP(TPenStyle, TopFrameStyle, cdTopFrameStyle)
  KELBOX_CELLDATA_PROP(TPenStyle, RightFrameStyle, cdRightFrameStyle)
  KELBOX_CELLDATA_PROP(TPenStyle, BottomFrameStyle, cdBottomFrameStyle)
  KELBOX_CELLDATA_PROP(TBiasDirection, BiasDirection, cdBiasDirection)
  KELBOX_CELLDATA_PROP(Integer, BiasWidth, cdBiasWidth)
  KELBOX_CELLDATA_PROP(TPenStyle, BiasStyle, cdBiasStyle)
  KELBOX_CELLDATA_PROP(TColor, TransparentColor, cdTransparentColor)
  KELBOX_CELLDATA_PROP(Boolean, Transparent, cdTransparent)
  KELBOX_CELLDATA_PROP(Word, TextLMargin, cdTextLMargin)
  KELBOX_CELLDATA_PROP(Word, TextTMargin, cdTextTMargin)
  KELBOX_CELLDATA_PROP(Word, TextRMargin, cdTextRMargin)
  KELBOX_CELLDATA_PROP(Word, TextBMargin, cdTextBMargin)
  KELBOX_CELLDATA_PROP(Word, GraphicLMargin, cdGraphicLMargin)
  KELBOX_CELLDATA_PROP(Word, GraphicTMargin, cdGraphicTMargin)
  KELBOX_CELLDATA_PROP(Word, GraphicRMargin, cdGraphicRMargin)
  KELBOX_CELLDATA_PROP(Word, GraphicBMargin, cdGraphicBMargin)
  KELBOX_CELLDATA_PROP(Boolean, Ctl3D, cdCtl3D)
  KELBOX_CELLDATA_PROP(TCursor, Cursor, cdCursor)
  KELBOX_CELLDATA_PROP(TBrushStyle, BrushStyle, cdBrushStyle)
  KELBOX_CELLDATA_PROP(Boolean, TrimZero, cdTrimZero)
  KELBOX_CELLDATA_PROP(TColor, FontColor, cdFontColor)
  KELBOX_CELLDATA_PROP(Integer, FontAngle, cdFontAngle)
  KELBOX_CELLDATA_PROP(Boolean, ShrinkToFit, cdShrinkToFit)
  KELBOX_CELLDATA_PROP(Boolean, Printable, cdPrintable)
  KELBOX_CELLDATA_PROP(Boolean, PrintCurrencyLine, cdPrintCurrencyLine)
  KELBOX_CELLDATA_PROP(Integer, VerticalTextSpace, cdVerticalTextSpace)
  KELBOX_CELLDATA_PROP(Boolean, ShowCurrencyLine, cdShowCurrencyLine)
  KELBOX_CELLDATA_PROP(Integer, DropDownCount, cdDropDownCount)
  KELBOX_CELLDATA_PROP(Integer, BarCode_Modul, cdBarCode_Modul)
  KELBOX_CELLDATA_PROP(double, BarCode_Ratio, cdBarCode_Ratio)
  KELBOX_CELLDATA_PROP(TKelBarcodeType, BarCode_Typ, cdBarCode_Typ)
  KELBOX_CELLDATA_PROP(Boolean, BarCode_Checksum, cdBarCode_Checksum)
  KELBOX_CELLDATA_PROP(TKelCheckSumMethod, BarCode_CheckSumMethod, cdBarCode_CheckSumMethod)
  KELBOX_CELLDATA_PROP(double, BarCode_Angle, cdBarCode_Angle)
  KELBOX_CELLDATA_PROP(TColor, BarCode_Color, cdBarCode_Color)
  KELBOX_CELLDATA_PROP(TColor, BarCode_ColorBar, cdBarCode_ColorBar)
  KELBOX_CELLDATA_PROP(Boolean, BarCode_ShowText, cdBarCode_ShowText)

 private:
  // Adds a bit and leaves the others alone. Setters call it whatever the value, so assigning a
  // value equal to the default still counts as an override. Bit must be below 128.
  void Mark(uint8_t Bit) {
    // The 1 has to be 64 bits wide, since shifting a plain int by 32 or more is undefined.
    // cdFontBold (4) adds 16 to FData; cdBarCode_ShowText (74) adds 1 << 10, or 1024, to FData2.
    if (Bit < 64) FData |= uint64_t{1} << Bit;
    else FData2 |= uint64_t{1} << (Bit - 64);
  }

  uint64_t FData = 0;   // assigned bits 0..63
  uint64_t FData2 = 0;  // assigned bits 64..127
  // The field order is unrelated to the bit numbers: the link between a field and its bit exists
  // in the setter alone, so fields can be moved without changing the masks.
  Boolean FFontBold = false;
  Boolean FThousandSeparators = false;
  Boolean FCtl3D = false;
  // The four line flags start as true while the four frame flags start as false.
  Boolean FRightLine = true;
  Boolean FTopFrame = false;
  Boolean FRightFrame = false;
  Boolean FFontItalic = false;
  Boolean FBottomLine = true;
  Boolean FLeftLine = true;
  Boolean FTopLine = true;
  Boolean FFontUnderline = false;
  Boolean FTrimZero = false;
  Boolean FLeftFrame = false;
  Boolean FVerticalText = false;
  Boolean FFontStrikethrough = false;
  Boolean FBottomFrame = false;
  Boolean FTileGraphic = false;
  Boolean FTransparent = false;
  Boolean FWordWrap = false;
  Boolean FStretch = false;
  Boolean FStretchFine = false;
  Integer FRightFrameWidth = 1;
  Integer FDigits = 2;
  Integer FTopFrameWidth = 1;
  Integer FBottomFrameWidth = 1;
  Integer FBiasWidth = 1;
  Integer FFontSize = 8;
  Integer FLeftFrameWidth = 1;
  // Kept as an AnsiString, so InitFromCell converts the font's name before storing it.
  AnsiString FFontName = "MS Sans Serif";
  TAlignment FGraphicHorAlignment = taCenter;
  TAlignment FAlignment = taLeftJustify;
  TBiasDirection FBiasDirection = bdDown;
  TBrushStyle FBrushStyle = bsSolid;
  TColor FBiasColor = 0;
  TColor FRightFrameColor = 0;
  TColor FLeftFrameColor = 0;
  TColor FBottomFrameColor = 0;
  // White; the other style colours above and below it start at 0, which is black.
  TColor FBackColor = 0x00FFFFFF;
  TColor FTransparentColor = 0;
  TColor FTopFrameColor = 0;
  TCursor FCursor = crDefault;
  Byte FFontCharset = 1;  // DEFAULT_CHARSET
  TPenStyle FTopFrameStyle = psSolid;
  TPenStyle FBiasStyle = psSolid;
  TPenStyle FBottomFrameStyle = psSolid;
  TPenStyle FRightFrameStyle = psSolid;
  TPenStyle FLeftFrameStyle = psSolid;
  TVerAlignment FGraphicVerAlignment = vtaCenter;
  TVerAlignment FVerAlignment = vtaCenter;
  WideString FHint;
  // The margins are unsigned 16-bit values, so a negative number passed to a setter wraps: -1 is
  // stored as 65535. The defaults are not symmetric for text, with 3 on the left and 4 on the
  // right.
  Word FGraphicBMargin = 2;
  Word FGraphicLMargin = 4;
  Word FGraphicTMargin = 2;
  Word FTextBMargin = 2;
  Word FTextLMargin = 3;
  Word FTextRMargin = 4;
  Word FTextTMargin = 2;
  Word FGraphicRMargin = 4;
  // Shared with whoever else holds the adapter; empty until SetCellDataAdapter is called.
  std::shared_ptr<ICellDataAdapter> FAdapter;
  TColor FFontColor = 0;
  Integer FFontAngle = 0;
  Boolean FShrinkToFit = false;
  // With the bit clear, this false means that nothing was assigned, not that the cell is kept off
  // the printout. The same reading applies to the other false defaults.
  Boolean FPrintable = false;
  Boolean FPrintCurrencyLine = false;
  Integer FVerticalTextSpace = 0;
  Boolean FShowCurrencyLine = false;
  Integer FDropDownCount = 0;
  Integer FBarCode_Modul = 1;
  double FBarCode_Ratio = 2.0;
  TKelBarcodeType FBarCode_Typ = bcCodeEAN13;
  Boolean FBarCode_Checksum = false;
  TKelCheckSumMethod FBarCode_CheckSumMethod = csmModulo10;
  double FBarCode_Angle = 0.0;
  // White behind the code and black for the bars below, so the defaults give a readable contrast.
  TColor FBarCode_Color = 0x00FFFFFF;
  TColor FBarCode_ColorBar = 0x00000000;
  Boolean FBarCode_ShowText = true;
};

#undef KELBOX_CELLDATA_PROP

}  // namespace kelbox
