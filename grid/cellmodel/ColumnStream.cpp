// The column record: every setting of one column (title, cell defaults,
// width and visibility, filter, binding, grouping, naming, barcode) as one
// block with its byte count in front. Older records ("ACol") and shorter
// ones are read as far as they go; the block is read whole first, so the
// outer stream always ends up after it.
#include <algorithm>
#include <optional>
#include <string>

#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/FontBlock.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/RecordWire.h"
#include "grid/cellmodel/StoredEnums.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Extended.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {

// Four bytes with no terminating zero, written and compared as exactly 4 bytes. The old and the
// new tag have the same length, so a single read serves both.
constexpr char ColumnTag[4] = {'_', 'C', 'o', 'l'};
// Accepted when reading; SaveToStream writes the newer tag. The field list is shared by both kinds
// of record, and the old tag changes how the Tag field is read (see TagText::Try).
constexpr char OldColumnTag[4] = {'A', 'C', 'o', 'l'};
// The limit given to Enum32 for the stored FilterType. Keep it in step with TFilterType when that
// enum grows.
constexpr int FilterTypeCount = 6;
// The same limit for both conditions of the custom filter, Condition1 and Condition2.
constexpr int FilterConditionCount = 13;
// Grid streams up to this version kept no physical column widths.
constexpr Integer LastPixelWidthVersion = 11;

using namespace wire;

// The column record after its tag, in its stored order. Each row is read
// and applied as its presence says (RecordWire.h): fields 2 to 52 are
// always there; older records end anywhere from FilterType on.
//   F(Presence, Wire, Name): the column's field F<Name>, stored straight;
//   C(Presence, Wire, Name, Label, Get, Set): written from the expression
//     Get, read back by the statement Set (of the value v).
#define KELBOX_COLUMN_RECORD_FIELDS(F, C)                                                                          \
  C(NEED, Enum<AlignmentCount>, TitleAlignment, "Title.Alignment", FTitle->GetAlignment(),                         \
    FTitle->SetAlignment(static_cast<TAlignment>(v)))                                                              \
  C(NEED, Txt, TitleCaption, "Title.Caption", FTitle->GetCaption(), FTitle->SetCaption(v))                         \
  C(NEED, I32, TitleColor, "Title.Color", FTitle->GetColor(), FTitle->SetColor(v))                                 \
  C(NEED, FontBlock, TitleFont, "Title.Font", FTitle->GetFont(), ApplyTitleFont(*v))                               \
  F(NEED, Bool, ReadOnly)                                                                                          \
  F(NEED, Enum<AlignmentCount>, Alignment)                                                                         \
  F(NEED, Enum<VerAlignmentCount>, VerAlignment)                                                                   \
  F(NEED, I32, BackColor)                                                                                          \
  F(NEED, Bool, FixCell)                                                                                           \
  F(NEED, Bool, WordWrap)                                                                                          \
  F(NEED, Txt, Mask)                                                                                               \
  F(NEED, Bool, AutoHeight)                                                                                        \
  F(NEED, Enum<CellTypeCount>, CellType)                                                                           \
  C(NEED, Txt, Items, "Items", FItems->GetText(), ApplyItems(v))                                                   \
  C(NEED, Picture, Graphic, "Graphic", FGraphic.get(), ApplyGraphic(v))                                            \
  F(NEED, I32, BiasColor)                                                                                          \
  F(NEED, Enum<ValueTypeCount>, ValueType)                                                                         \
  F(NEED, I32, Digits)                                                                                             \
  F(NEED, Bool, ThousandSeparators)                                                                                \
  F(NEED, U8, PasswordChar)                                                                                        \
  F(NEED, I32, MaxLength)                                                                                          \
  F(NEED, Bool, DirectInput)                                                                                       \
  F(NEED, Bool, TileGraphic)                                                                                       \
  F(NEED, Bool, Stretch)                                                                                           \
  F(NEED, Bool, StretchFine)                                                                                       \
  F(NEED, Bool, VerticalText)                                                                                      \
  F(NEED, Enum<BiasDirectionCount>, BiasDirection)                                                                 \
  F(NEED, I32, BiasWidth)                                                                                          \
  F(NEED, Enum<PenStyleCount>, BiasStyle)                                                                          \
  F(NEED, I32, TransparentColor)                                                                                   \
  F(NEED, Bool, Transparent)                                                                                       \
  F(NEED, I32, ComboItemHeight)                                                                                    \
  F(NEED, Enum<AlignmentCount>, GraphicHorAlignment)                                                               \
  F(NEED, Enum<VerAlignmentCount>, GraphicVerAlignment)                                                            \
  F(NEED, Margin, TextLMargin)                                                                                     \
  F(NEED, Margin, TextTMargin)                                                                                     \
  F(NEED, Margin, TextRMargin)                                                                                     \
  F(NEED, Margin, TextBMargin)                                                                                     \
  F(NEED, Margin, GraphicLMargin)                                                                                  \
  F(NEED, Margin, GraphicTMargin)                                                                                  \
  F(NEED, Margin, GraphicRMargin)                                                                                  \
  F(NEED, Margin, GraphicBMargin)                                                                                  \
  F(NEED, I32, ImageIndex)                                                                                         \
  F(NEED, Cursor32, Cursor)                                                                                        \
  F(NEED, Txt, Hint)                                                                                               \
  F(NEED, Ext, Increment)                                                                                          \
  F(NEED, Enum<BrushStyleCount>, BrushStyle)                                                                       \
  F(NEED, PixelSize, Width)                                                                                        \
  F(NEED, Bool, Visible)                                                                                           \
  C(NEED, I32, TotalWidth, "TotalWidth", TotalWidth, TotalWidth = v)                                               \
  C(NEED, PixelSize, CloneWidth, "CloneWidth", CloneWidth, CloneWidth = v)                                         \
  C(STOP, Enum32<FilterTypeCount>, FilterType, "FilterType", FilterType, FilterType = static_cast<TFilterType>(v)) \
  C(SKIP, Enum32<FilterConditionCount>, Condition1, "CustomFilter.Condition1", CustomFilter.Condition1,            \
    CustomFilter.Condition1 = static_cast<TFilterCondition>(v))                                                    \
  C(SKIP, Txt, Value1, "CustomFilter.Value1", CustomFilter.Value1, CustomFilter.Value1 = v)                        \
  C(SKIP, Bool, And2, "CustomFilter.And2", CustomFilter.And2, CustomFilter.And2 = v)                               \
  C(SKIP, Enum32<FilterConditionCount>, Condition2, "CustomFilter.Condition2", CustomFilter.Condition2,            \
    CustomFilter.Condition2 = static_cast<TFilterCondition>(v))                                                    \
  C(SKIP, Txt, Value2, "CustomFilter.Value2", CustomFilter.Value2, CustomFilter.Value2 = v)                        \
  C(SKIP, Bool, FilterIsNumber, "CustomFilter.IsNumber", CustomFilter.IsNumber, CustomFilter.IsNumber = v)         \
  C(SKIP, Bool, MaxTop, "Top10Filter.MaxTop", Top10Filter.MaxTop, Top10Filter.MaxTop = v)                          \
  C(SKIP, I32, TopValue, "Top10Filter.Value", Top10Filter.Value, Top10Filter.Value = v)                            \
  C(SKIP, Bool, TopItem, "Top10Filter.Item", Top10Filter.Item, Top10Filter.Item = v)                               \
  C(STOP, Txt, FieldName, "FieldName", FFieldName, SetFieldName(v))                                                \
  F(SKIP, Bool, ColGrouped)                                                                                        \
  F(SKIP, Bool, GroupedASC)                                                                                        \
  F(SKIP, TagText, Tag)                                                                                            \
  F(SKIP, Enum<FormulaTypeCount>, FormulaType)                                                                     \
  F(SKIP, Txt, ValueChecked)                                                                                       \
  F(SKIP, Txt, ValueUnChecked)                                                                                     \
  F(SKIP, Bool, TrimZero)                                                                                          \
  C(SKIP, Txt, Name, "Name", FName, SetName(v))                                                                    \
  F(SKIP, I32, FontAngle)                                                                                          \
  F(SKIP, Bool, ShrinkToFit)                                                                                       \
  F(SKIP, Bool, Printable)                                                                                         \
  F(SKIP, Bool, PrintCurrencyLine)                                                                                 \
  F(SKIP, I32, VerticalTextSpace)                                                                                  \
  C(ALWAYS, F64, PhyWidth, "PhyWidth", FPhyWidth, ApplyPhyWidth(v, ctx.Version))                                   \
  F(SKIP, Bool, ShowCurrencyLine)                                                                                  \
  F(SKIP, I32, DropDownCount)                                                                                      \
  F(SKIP, Enum<CharCaseCount>, CharCase)                                                                           \
  F(STOP, I32, BarCode_Modul)                                                                                      \
  F(SKIP, F64, BarCode_Ratio)                                                                                      \
  F(SKIP, Enum32<BarcodeTypeCount>, BarCode_Typ)                                                                   \
  F(SKIP, Bool, BarCode_Checksum)                                                                                  \
  F(SKIP, Enum32<CheckSumMethodCount>, BarCode_CheckSumMethod)                                                     \
  F(SKIP, F64, BarCode_Angle)                                                                                      \
  F(SKIP, I32, BarCode_Color)                                                                                      \
  F(SKIP, I32, BarCode_ColorBar)                                                                                   \
  F(SKIP, Bool, BarCode_ShowText)

// The whole record, read before any of it is applied.
struct TColumnImage {
// One optional member per row of the field list. Empty means the record did not supply the field,
// which keeps "absent" apart from a stored 0, false or empty text when the fields are applied.
#define KELBOX_IMAGE_FIELD(Presence, Wire, Name) std::optional<Wire::Value> Name;
// The label and the two expressions are of no use to the image, so a C row gives the same kind of
// member as an F row. The row's Name becomes the member's name and must therefore be unique in the
// list, which is why the filter rows have labels that differ from their names.
#define KELBOX_IMAGE_FIELD_AS(Presence, Wire, Name, Label, Get, Set) KELBOX_IMAGE_FIELD(Presence, Wire, Name)
  // The members come from the same list that drives writing, parsing and applying. A field added
  // to the list joins all four at once, and its place there is its place in the stream.
  KELBOX_COLUMN_RECORD_FIELDS(KELBOX_IMAGE_FIELD, KELBOX_IMAGE_FIELD_AS)
#undef KELBOX_IMAGE_FIELD_AS
#undef KELBOX_IMAGE_FIELD
};

}  // namespace

namespace wire {

// Gives the Tag as text from either kind of record. Newer records hold a text block, while records
// with the old tag hold a 32-bit integer: a stored 25 comes back as the text "25".
std::optional<String> TagText::Try(TRecordReader& in, const char* f, const TWireContext& x) {
  if (!x.OldColumn) return Txt::Try(in, f, x);
  if (std::optional<int32_t> n = in.Try<int32_t>()) return IntToStr(*n);
  // The integer could not be read. The empty result is handed on as an absent field, not as the
  // text "0".
  return std::nullopt;
}

// The font is stored in the shared font block format, with no length of its own in front. The
// reader finds the next field because LoadFontFromStream consumes exactly what was written.
void FontBlock::Write(TStream* s, TFont* v) { SaveFontToStream(v, s); }

// Reads the font into a new object, so the column's own title font stays as it is until the whole
// record has been parsed. The font block is read from the record's own stream, which leaves the
// following field next in line.
FontBlock::Value FontBlock::Need(TRecordReader& in, const char* f, const TWireContext& x) {
  // The block starts with a 4-byte name length. Checking for it here reports the failure under the
  // field's label; a cut further into the block raises EReadError from LoadFontFromStream.
  if (in.Remaining() < 4) in.Fail(f, "the record is cut short");
  auto font = std::make_unique<TFont>();
  // A stored name length of 0 keeps the name the font already has. Starting from the base font
  // makes that the column's present title face, not the face of a newly made TFont.
  if (x.BaseFont) font->Assign(*x.BaseFont);
  LoadFontFromStream(font.get(), in.Stream());
  return font;
}

}  // namespace wire

// Builds the body in memory first, because its byte count goes in front of it and is not known
// until the last field is written. The count covers the tag and the fields but not its own four
// bytes: a body of 500 bytes takes 504 in Stream.
void TKelColumn::SaveToStream(TStream* Stream) {
  TMemoryStream b;
  b.WriteBuffer(ColumnTag, 4);
// The presence word is ignored when writing. Fields that older records may lack are written like
// the rest, so a new record is complete.
#define KELBOX_WRITE(Presence, Wire, Name) Wire::Write(&b, F##Name);
// Get is pasted in as an expression and evaluated inside this method, so it can name the column's
// members directly.
#define KELBOX_WRITE_AS(Presence, Wire, Name, Label, Get, Set) Wire::Write(&b, Get);
  KELBOX_COLUMN_RECORD_FIELDS(KELBOX_WRITE, KELBOX_WRITE_AS)
#undef KELBOX_WRITE_AS
#undef KELBOX_WRITE
  I32::Write(Stream, static_cast<int32_t>(b.GetSize()));
  Stream->WriteBuffer(b.Memory(), b.GetSize());
}

// Works in stages: take the whole block from Stream, check its tag, parse the fields into a
// TColumnImage, apply them in stored order, then put widths and totals right. Up to the applying
// stage the column is not changed, so an exception while reading leaves it as it was.
void TKelColumn::LoadFromStream(TStream* Stream) {
  TRecordReader outer(Stream, "Column record");
  // Looks at the byte count ahead of NeedBlock and steps back over it, since NeedBlock reads the
  // count itself. A negative count is refused here before it can be used as a size. With fewer
  // than 4 bytes left there is nothing to look at, and NeedBlock deals with the short stream.
  if (outer.Remaining() >= 4) {
    int32_t n = 0;
    TStream* s = outer.Stream();
    s->ReadBuffer(&n, 4);
    // Without this step back, NeedBlock would take the first four bytes of the body, the tag, for
    // the length.
    s->Seek(-4, soCurrent);
    if (n < 0) outer.Fail("the record length", "a negative length");
  }
  std::unique_ptr<TMemoryStream> body = outer.NeedBlock("the record length");
  // No block means no record to apply; the column keeps its settings.
  if (!body) return;

  // The whole body is read first, so a damaged record raises before the
  // column changes.
  TRecordReader in(body.get(), "Column record");
  // A body too short for a tag is passed over without an error. The outer stream already stands
  // behind the block, so whatever follows can still be read.
  if (in.Remaining() < 4) return;
  char tag[4];
  in.NeedBytes(tag, 4, "the tag");
  const bool old = std::equal(tag, tag + 4, OldColumnTag);
  // A block with an unknown tag is skipped in the same way: its bytes are consumed and the column
  // stays unchanged.
  if (!old && !std::equal(tag, tag + 4, ColumnTag)) return;
  // The title font given here is the base FontBlock::Need starts from. The name ctx is fixed by
  // the field list, whose PhyWidth row refers to ctx.Version.
  const TWireContext ctx{GridStreamVersion, old, FTitle->GetFont()};
  TColumnImage im;
// The row's presence word is pasted into the macro name and so picks how a missing field is
// treated. For an F row the plain name, such as BackColor, serves as the label in error messages.
#define KELBOX_PARSE(Presence, Wire, Name) im.Name = KELBOX_WIRE_READ_##Presence(Wire, #Name);
#define KELBOX_PARSE_AS(Presence, Wire, Name, Label, Get, Set) im.Name = KELBOX_WIRE_READ_##Presence(Wire, Label);
  // Fields have no markers of their own in the stream, so they must be parsed strictly in list
  // order. One field read with the wrong size would shift all that follow it.
  KELBOX_COLUMN_RECORD_FIELDS(KELBOX_PARSE, KELBOX_PARSE_AS)
#undef KELBOX_PARSE_AS
#undef KELBOX_PARSE

  // The fields applied by more than a store.
  auto ApplyTitleFont = [&](TFont& Font) {
    // Font is the image's copy, so the renaming touches no font in use. A title stored with the
    // old face is shown in Arial and is written back as Arial at the next save.
    if (Font.GetName() == u"MS Sans Serif") Font.SetName(u"Arial");
    FTitle->SetFont(Font);
  };
  // This and the three lambdas around it are called by name from the field list's Set statements,
  // so they must keep their names and be declared before the list is applied.
  auto ApplyItems = [&](const String& Text) {
    // Stored straight: the cells' own item lists are left alone.
    FAssigning = true;
    // A change of the list calls ItemsChange, which would copy the items into the cells that have
    // lists of their own. It returns at once while FAssigning is set.
    FItems->SetText(Text);
    FAssigning = false;
  };
  // A record without picture bytes clears the picture, so a column that is loaded over does not
  // keep its former one.
  auto ApplyGraphic = [&](const std::unique_ptr<TMemoryStream>& Bytes) {
    // The picture's change handler passes it on to the cells.
    if (Bytes) LoadPictureBytes(FGraphic.get(), Bytes.get());
    else FGraphic->Assign(nullptr);
  };
  // Takes the optional itself, because its row is marked ALWAYS and is applied even when the
  // record ended earlier. It relies on Width and Visible standing before PhyWidth in the list:
  // FWidth and FVisible already hold the record's values here.
  auto ApplyPhyWidth = [&](const std::optional<double>& Width, Integer Version) {
    // A record without a physical width keeps the pixel width it gave. A
    // hidden column (its visibility is read before) is not sized here:
    // sizing would show it.
    const bool ok = Width && StoredPhysicalSizeOk(*Width);
    // A missing width, or one that StoredPhysicalSizeOk refuses, leaves the present physical width
    // in place.
    if (ok) FPhyWidth = *Width;
    // A column loaded by itself is sized from its physical width. While the whole grid is being
    // assigned no sizing is done, and the stream's version decides which width counts.
    if (!FGrid->FPhase.Assigning()) {
      if (ok && FVisible) SetPhyWidth(FPhyWidth);
    } else if (Version <= LastPixelWidthVersion) {
      // Replaces whatever was stored with the pixel width: at version 11 a column 80 pixels wide
      // gets a physical width of 80, while at version 12 the stored physical width stands.
      FPhyWidth = FWidth;
    }
  };
  // Made after parsing has succeeded, so a damaged record does not begin a structure change. It
  // lives to the end of the method and thus also covers the width and total corrections below.
  const TCustomKelGrid::TStructureOp op(*FGrid);
  // The rows are applied inside a lambda called on the spot. A return among them ends the applying
  // alone, and the corrections for hidden columns and totals still run.
  [&]() -> bool {
// The cast turns the wire value into the member's own type, for instance a stored number into an
// enum. F rows go straight into the member without its setter, so FWidth and FVisible change here
// with no resizing or repainting of their own.
#define KELBOX_APPLY(Presence, Wire, Name) \
  KELBOX_WIRE_APPLY_##Presence(im.Name, F##Name = static_cast<decltype(F##Name)>(v))
// Set is a statement that uses the value under the name v, so a C row can go through a setter or
// one of the lambdas above.
#define KELBOX_APPLY_AS(Presence, Wire, Name, Label, Get, Set) KELBOX_WIRE_APPLY_##Presence(im.Name, Set)
    // SetFieldName and SetName run here with their full effects: the field is looked up in the
    // grid's dataset, and a name another column holds is taken from it while the grid is
    // assigning, or refused with a message otherwise.
    KELBOX_COLUMN_RECORD_FIELDS(KELBOX_APPLY, KELBOX_APPLY_AS)
#undef KELBOX_APPLY_AS
#undef KELBOX_APPLY
    return true;
  }();
  // A hidden column has no width; it keeps the width that showing it brings
  // back: the record's width to restore, else the width the record gives it
  // (as a hidden column of an older file stored it).
  if (!FVisible) {
    // A hidden column stored with width 80 and CloneWidth 0 ends with CloneWidth 80 and FWidth 0.
    // Had the record held a CloneWidth of 120, that would have been kept. The copy must come
    // before FWidth is cleared.
    if (CloneWidth <= 0) CloneWidth = FWidth;
    FWidth = 0;
    // The physical width to restore is derived from the pixel one. If neither width was above 0,
    // the column keeps the FPhyCloneWidth it had.
    if (CloneWidth > 0) FPhyCloneWidth = FGrid->PixelToPhyX(CloneWidth);
  }
  // The record brings the width and the running total the column had where
  // it was written; the totals from here on are the sums of this grid's
  // widths again.
  if (FGrid->FSheet.ColumnList()->IndexOf(this) == FIndex) FGrid->CalTotalWH(2, FIndex);
}

}  // namespace kelbox
