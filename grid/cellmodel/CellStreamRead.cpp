// The readers of the cell record (written by CellStream.cpp). A record is
// first read whole into a TCellImage, checking every length and count
// against the stream, so a damaged record raises EReadError before the cell
// changes at all; then the image is applied through the cell's setters in
// the order of the record. A record may end anywhere from Transparent on:
// what follows that point is optional (older, shorter records). The fields
// from ReadOnly on, and how each is read and applied, are listed once in
// CellStreamFormat.h.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string_view>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/CellTemplates.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/RecordWire.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

// The direct stores of the quick road (see QuickRoad below).
struct TCellRecordStore {
  static void Text(TCellInfo& c, const String& Text) {
    c.TakeDefaultRecord();
    c.FText = Text;
  }
  static bool Holds(const TCellInfo& c, const String& Text) { return c.FText == Text; }
  // The text as the record stored it, over what its value type and
  // decimals made of it.
  static void WholeText(TCellInfo& c, const String& Text) {
    if (c.Rec() == nullptr || c.FText == Text || IsFormulaText(c.FText.Get()) || IsFormulaText(Text)) return;
    c.FText = Text;
  }
  // A fresh cell whose record holds its text alone.
  static void TextAlone(TCellInfo& c, const String& Value) {
    Text(c, Value);
    c.ClearRowCaled();
  }
  // What a span setter does to a cell of one position.
  static void SingleSpan(TCellInfo& c) {
    c.TakeDefaultRecord();
    c.ClearRowCaled();
  }
  // A fresh cell takes the text of its record and the format (and font) a
  // fresh cell of its column ended with after a record like it.
  // Without a font the cell shares the record with the others like it.
  static void Copy(TCellInfo& c, std::u16string_view Text, TSharedCellRec& Rec, const TFont* Font) {
    c.FText = Text;
    if (Font) {
      c.GetFont()->Assign(*Font);
      TCellSide& side = c.EnsureSide();
      if (!side.Data) side.Data = std::make_unique<TCellRec>();
      side.Data->CopyFrom(Rec.Rec);
    } else {
      c.ShareRecord(&Rec);
    }
    c.ClearRowCaled();
  }
};

namespace {

using namespace wire;

constexpr const char* RecordName = "Cell record";

struct TCellImage {
  bool Valid = false;   // a known signature
  bool IsCell = false;  // "Cell": written from a cell with a record
  std::optional<String> Text, LeftText;
  // From RightText to the font style: there whenever LeftText is.
  String RightText, Name, Tag, Mask, Items;
  std::unique_ptr<TMemoryStream> Picture;
  String FontName;
  int32_t FontSize = 0;
  uint8_t FontCharset = 0;
  int32_t FontColor = 0;
  uint8_t FontStyle[4] = {};  // bold, italic, underline (2: double), strike-out
  // Every field from ReadOnly on; a missing one is empty.
#define KELBOX_IMAGE_FIELD(Presence, Wire, Name) std::optional<Wire::Value> Name;
#define KELBOX_IMAGE_FIELD_AS(Presence, Wire, Name, Get, Set) KELBOX_IMAGE_FIELD(Presence, Wire, Name)
  KELBOX_CELL_RECORD_FIELDS(KELBOX_IMAGE_FIELD, KELBOX_IMAGE_FIELD_AS)
#undef KELBOX_IMAGE_FIELD_AS
#undef KELBOX_IMAGE_FIELD
};

// The signature and the lengths of Text and LeftText: a record that ends
// before one of them is read up to there. False for an unknown signature.
bool ParseStart(TRecordReader& in, TCellImage& im) {
  if (in.Remaining() < 4) return false;
  char sig[4];
  in.NeedBytes(sig, 4, "the signature");
  im.IsCell = std::equal(sig, sig + 4, CellRecordSignature);
  im.Valid = im.IsCell || std::equal(sig, sig + 4, CellRecordSignatureNoRec);
  if (!im.Valid) return false;
  im.Text = in.TryText("Text", GridStreamVersion);
  if (im.Text) im.LeftText = in.TryText("LeftText", GridStreamVersion);
  return im.LeftText.has_value();
}

void ParseCellRecord(TRecordReader& in, TCellImage& im) {
  if (!ParseStart(in, im)) return;
  const Integer v = GridStreamVersion;
  im.RightText = in.NeedText("RightText", v);
  im.Name = in.NeedText("Name", v);
  im.Tag = in.NeedText("Tag", v);
  im.Mask = in.NeedText("Mask", v);
  im.Items = in.NeedText("Items", v);
  im.Picture = in.NeedBlock("the picture");
  CheckPictureBytes(im.Picture.get());
  im.FontName = in.NeedText("the font name", v);
  im.FontSize = in.Need<int32_t>("the font size");
  im.FontCharset = in.Need<uint8_t>("the font charset");
  im.FontColor = in.Need<int32_t>("the font colour");
  for (uint8_t& b : im.FontStyle) b = in.Need<uint8_t>("the font style");

  const TWireContext ctx{v};
#define KELBOX_PARSE(Presence, Wire, Name) im.Name = KELBOX_WIRE_READ_##Presence(Wire, #Name);
#define KELBOX_PARSE_AS(Presence, Wire, Name, Get, Set) KELBOX_PARSE(Presence, Wire, Name)
  KELBOX_CELL_RECORD_FIELDS(KELBOX_PARSE, KELBOX_PARSE_AS)
#undef KELBOX_PARSE_AS
#undef KELBOX_PARSE
}

void ClearCaled(TCustomKelGrid* g, Integer Row) { g->ClearRowCaled(Row); }

// What applying a record needs besides the cell, and the fields applied
// by more than a setter.
struct TCellApply {
  TCustomKelGrid* Grid;
  bool ApplySizes;
  bool Internal;
  bool Quick;
  // AutoHeight is applied last, once the record has been read.
  std::optional<bool>& AutoHeight;
  // The text the record stores, when it has one.
  const String* Text;

  // Sizes out of range are damage and are not applied.
  void ApplyColWidth(TCellInfo& c, int32_t v) const {
    if (ApplySizes && StoredPixelSizeOk(v) && Grid->GetColWidth(c.GetCol()) != v) Grid->SetColWidth(c.GetCol(), v);
  }
  void ApplyRowHeight(TCellInfo& c, int32_t v) const {
    if (ApplySizes && StoredPixelSizeOk(v) && Grid->GetRowHeight(c.GetRow()) != v) Grid->SetRowHeight(c.GetRow(), v);
  }
  // Physical sizes win over the pixel sizes in a grid measured in a unit.
  void ApplyPhyColWidth(TCellInfo& c, double v) const {
    if (ApplySizes && Grid->GetUnitType() != utPixel && StoredPhysicalSizeOk(v)) Grid->SetPhyColWidth(c.GetCol(), v);
  }
  void ApplyPhyRowHeight(TCellInfo& c, double v) const {
    if (ApplySizes && Grid->GetUnitType() != utPixel && StoredPhysicalSizeOk(v)) Grid->SetPhyRowHeight(c.GetRow(), v);
  }
  // A text kept whole goes back over what the value type and decimals
  // made of it; a copy of formats alone leaves the text as it is.
  void KeepWholeText(TCellInfo& c, bool v) const {
    if (v && Text && (Internal || !Grid->GetOnlyStyle())) TCellRecordStore::WholeText(c, *Text);
  }
  void ApplyCtl3D(TCellInfo& c, bool v) const {
    if (!Internal) {
      c.SetCtl3D(v);
      return;
    }
    // The grid stream's reader keeps the back colour read before across
    // the 3-D switch.
    const TColor back = c.GetBackColor();
    c.SetCtl3D(v);
    c.SetBackColor(back);
  }
  // An empty block empties the cell's rich text.
  void ApplyRich(TCellInfo& c, const std::unique_ptr<TMemoryStream>& Block) const {
    if (Block) {
      TMemoryStream* rich = c.EnsureRichStream();
      rich->SetSize(0);
      rich->SetPosition(0);
      rich->WriteBuffer(Block->Memory(), Block->GetSize());
    } else if (TMemoryStream* rich = c.GetRichStream()) {
      rich->SetSize(0);
    }
  }
  // Stored straight into the record: no formula is evaluated. A record
  // stores the absent value as 0; it comes back as the integer 0 the record
  // holds without a value block of its own (a negative 0 keeps its sign).
  void ApplyFormulaValue(TCellInfo& c, double v) const {
    c.CheckNil();
    const bool zero = v == 0.0 && !std::signbit(v);
    c.SetFormulaValue(zero ? Variant(0) : Variant(v));
  }
};

// The fields the quick road stores without their setters: the spans and
// the edges.
constexpr bool QuickStored(std::string_view Name) {
  return Name == "Rows" || Name == "Cols" || Name == "TopLine" || Name == "LeftLine" || Name == "RightLine" ||
         Name == "BottomLine" || Name.find("Frame") != std::string_view::npos;
}

// A new cell of a sheet being built from a stream, whose record spans one
// position and holds the edges a cell without a record shows, and whose text
// is no formula. No neighbour has written an edge into the cell (it would
// have created the cell), and none holds another value on the edges it
// shares with it (writing one creates the cell too), so the span and edge
// setters would only store again what the cell and its neighbours hold, and
// the text setter only stores the text: the quick road stores those
// directly and hands every other field to its setter as the slow road does.
bool QuickRoad(const TCellImage& im) {
  if (!im.Valid || !im.Text || !im.LeftText || IsFormulaText(*im.Text)) return false;
  // A text-only record with no text keeps the cell without a record.
  if (!im.IsCell && im.Text->empty()) return false;
  auto is = [](const auto& Field, auto Value) { return Field && *Field == Value; };
  return is(im.Rows, 1) && is(im.Cols, 1) && is(im.TopLine, true) && is(im.LeftLine, true) && is(im.RightLine, true) &&
         is(im.BottomLine, true) && is(im.LeftFrame, false) && is(im.TopFrame, false) && is(im.RightFrame, false) &&
         is(im.BottomFrame, false) && is(im.LeftFrameWidth, 1) && is(im.TopFrameWidth, 1) &&
         is(im.RightFrameWidth, 1) && is(im.BottomFrameWidth, 1) && is(im.LeftFrameColor, 0) &&
         is(im.RightFrameColor, 0) && is(im.TopFrameColor, 0) && is(im.BottomFrameColor, 0) &&
         is(im.LeftFrameStyle, 0) && is(im.TopFrameStyle, 0) && is(im.RightFrameStyle, 0) && is(im.BottomFrameStyle, 0);
}

// Applies a parsed record in the record's order. True when it was read to
// its end.
bool ApplyCellImage(TCellInfo& c, TCellImage& im, const TCellApply& x) {
  const bool onlyStyle = !x.Internal && x.Grid->GetOnlyStyle();
  if (!im.Valid || !im.Text) return false;
  if (x.Quick) {
    if (!im.Text->empty()) TCellRecordStore::Text(c, *im.Text);
  } else if (!onlyStyle) {
    c.SetText(*im.Text);
  }
  if (!im.LeftText) return false;

  // Side texts: a non-empty one always goes in (unless only the style is
  // copied); an empty one only into a cell that has a record.
  auto sideText = [&](const String& v, void (TCellInfo::*set)(const String&)) {
    if (onlyStyle) return;
    if (!v.empty() || c.Rec() != nullptr) (c.*set)(v);
  };
  sideText(*im.LeftText, &TCellInfo::SetLeftText);
  sideText(im.RightText, &TCellInfo::SetRightText);
  sideText(im.Name, &TCellInfo::SetName);
  sideText(im.Tag, &TCellInfo::SetTag);
  if (!im.Mask.empty() || c.Rec() != nullptr) c.SetMask(im.Mask);
  if (!im.Items.empty())
    c.GetItems()->SetText(im.Items);
  else if (TKelStrings* items = c.ItemsIfAny())
    items->SetText(String());

  if (im.Picture)
    LoadPictureBytes(c.GetGraphic(), im.Picture.get());
  else if (TPicture* pic = c.GraphicIfAny())
    pic->Assign(nullptr);

  if (!im.FontName.empty()) c.GetFont()->SetName(im.FontName);
  if (TFont* f = c.FontIfAny()) {
    f->SetSize(im.FontSize);
    f->SetCharset(im.FontCharset);
    f->SetColor(im.FontColor);
    TFontStyles style = WithUnderlineByte(TFontStyles(), im.FontStyle[2]);
    if (im.FontStyle[0]) style.Include(fsBold);
    if (im.FontStyle[1]) style.Include(fsItalic);
    if (im.FontStyle[3]) style.Include(fsStrikeOut);
    f->SetStyle(style);
  }

  // A text-only record read by the grid stream into a cell without a record
  // keeps it without one: only the sizes and the rich text are taken.
  if (x.Internal && c.Rec() == nullptr && !im.IsCell) {
    if (x.ApplySizes) {
      if (!im.ColWidth) return false;
      x.ApplyColWidth(c, *im.ColWidth);
      if (!im.RowHeight) return false;
      x.ApplyRowHeight(c, *im.RowHeight);
    }
    if (im.Rich) x.ApplyRich(c, *im.Rich);
    return false;
  }

#define KELBOX_APPLY(Presence, Wire, Name)                                                       \
  KELBOX_WIRE_APPLY_##Presence(im.Name, constexpr bool stored = QuickStored(#Name);              \
                               constexpr bool span = std::string_view(#Name) == "Rows";          \
                               if (!x.Quick || !stored) CallSetter(c, &TCellInfo::Set##Name, v); \
                               else if (span) TCellRecordStore::SingleSpan(c))
#define KELBOX_APPLY_AS(Presence, Wire, Name, Get, Set) \
  KELBOX_WIRE_APPLY_##Presence(im.Name, constexpr bool stored = QuickStored(#Name); if (!x.Quick || !stored) Set)
  KELBOX_CELL_RECORD_FIELDS(KELBOX_APPLY, KELBOX_APPLY_AS)
#undef KELBOX_APPLY_AS
#undef KELBOX_APPLY
  return true;
}

// Holds the grid's repaint back and marks the cell as loading while a
// record is applied; the finishing steps run on every way out.
class TLoadScope {
 public:
  explicit TLoadScope(TCellInfo& Cell) : FCell(Cell), FBatch(*Cell.GetOwner(), TBatchEnd::Quiet) {
    FCell.SetLoading(true);
  }
  ~TLoadScope() noexcept(false) {
    // While an exception passes, a second one from here is dropped.
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        Finish();
      } catch (...) {
      }
    } else {
      Finish();
    }
  }
  std::optional<bool> AutoHeight;
  bool IsCell = false;

 private:
  void Finish() {
    FCell.SetLoading(false);
    FBatch.Close();
    if (AutoHeight && (FCell.Rec() != nullptr || IsCell)) FCell.SetAutoHeight(*AutoHeight);
    FCell.DrawSelf();
  }
  TCellInfo& FCell;
  TUpdateBatch FBatch;
  int FUncaught = std::uncaught_exceptions();
};

// Whether a fresh cell that took Image on the quick road ended with a format
// that another fresh cell of its column, whose record differs in the text
// alone, would end with too: its applying touched nothing outside the cell
// and did not depend on the text.
bool Repeatable(const TCellImage& im) {
  auto off = [](const auto& Field) { return !Field || !*Field; };
  if (!im.LeftText || !im.LeftText->empty() || !im.RightText.empty() || !im.Name.empty() || !im.Items.empty() ||
      im.Picture || !off(im.Ctl3D) || (im.Rich && *im.Rich) || !im.CellType || !im.ValueType)
    return false;
  if (CellKind(static_cast<TCellType>(*im.CellType)).CarriesMoreThanText) return false;
  // The digits setter rewrites the text of these types.
  switch (*im.ValueType) {
    case vtFloat:
    case vtNegInt:
    case vtPosFloat:
    case vtNegFloat:
    case vtCurrency: return false;
    default: return true;
  }
}

// True when the cell took a fresh cell's quick road with a record whose
// applying can be repeated (see Repeatable).
bool ReadCellRecord(TCellInfo& c, TStream* Stream, bool ApplySizes, bool Internal, bool Fresh = false) {
  TCellImage im;
  TRecordReader in(Stream, RecordName);
  ParseCellRecord(in, im);
  TCustomKelGrid* g = c.GetOwner();
  if (!Internal && !g->GetCustomCopying()) g->HideCustomCopyPanel();
  const bool quick = Fresh && Internal && !ApplySizes && QuickRoad(im);
  {
    TLoadScope scope(c);
    scope.IsCell = im.IsCell;
    // What was applied before an exception stays applied.
    const TCellApply apply{g, ApplySizes, Internal, quick, scope.AutoHeight, im.Text ? &*im.Text : nullptr};
    if (ApplyCellImage(c, im, apply) && !Internal) ClearCaled(g, c.GetRow());
  }
  // The text comes before the cell type in a record, so a rich cell whose
  // plain text starts with "=" was taken for a formula: it is not one.
  if (CellKind(c.GetCellType()).RichText && IsFormulaText(c.GetText())) g->DeleteFormulaCell(&c);
  return quick && Repeatable(im) && TCellRecordStore::Holds(c, *im.Text);
}

}  // namespace

void TCellInfo::CheckRecord(const uint8_t* Data, int64_t Size) {
  TBytesView view(Data, Size);
  TRecordReader in(&view, RecordName);
  TCellImage im;
  ParseCellRecord(in, im);
}

void TCellInfo::LoadFromStream(TStream* Stream, Boolean ApplySizes) { ReadCellRecord(*this, Stream, ApplySizes, false); }

void TCellInfo::InternalLoadFromStream2(TStream* Stream, Boolean ApplySizes, Boolean FreshCell) {
  ReadCellRecord(*this, Stream, ApplySizes, true, FreshCell && Side() == nullptr && Rec() == nullptr);
}

struct TCellTemplates::TEntry {
  TEntry(const TEntry&) = delete;
  TEntry& operator=(const TEntry&) = delete;
  explicit TEntry(const TCellRec& Source) : Rec(TSharedCellRec::Make(Source)) { Rec->Hold(); }
  ~TEntry() { Rec->Release(); }
  std::vector<uint8_t> Key;  // the signature and the bytes after the text
  TSharedCellRec* Rec;
  std::unique_ptr<TFont> Font;
};

TCellTemplates::TCellTemplates() = default;
TCellTemplates::~TCellTemplates() = default;

void TCellTemplates::Load(TCellInfo& Cell, const uint8_t* Data, int32_t Size) {
  // A few formats per column: columns often alternate between two or three.
  constexpr size_t PerColumn = 4;
  // The signature and the text's length; the text is UTF-16 from the
  // wide-text version on.
  int32_t n = -1;
  if (Size >= 8 && GridStreamVersion >= WideTextStreamVersion) std::memcpy(&n, Data + 4, 4);
  const bool keyed = n > 0 && n % 2 == 0 && n <= Size - 8 && Cell.Side() == nullptr && Cell.Rec() == nullptr;
  const uint8_t* rest = Data + 8 + (keyed ? n : 0);
  const size_t restSize = keyed ? static_cast<size_t>(Size - 8 - n) : 0;
  // A record of the text alone (what follows it is what a new cell holds):
  // the text is stored as the quick road stores it.
  if (keyed && restSize == 0) {
    String text(static_cast<size_t>(n / 2), u'\0');
    std::memcpy(text.data(), Data + 8, static_cast<size_t>(n));
    if (!IsFormulaText(text)) {
      TCellRecordStore::TextAlone(Cell, text);
      return;
    }
  }
  auto matches = [&](const TEntry& e) {
    return e.Key.size() == 4 + restSize && std::memcmp(e.Key.data(), Data, 4) == 0 &&
           std::memcmp(e.Key.data() + 4, rest, restSize) == 0;
  };
  const size_t col = static_cast<size_t>(Cell.GetCol());
  if (keyed && col < FColumns.size()) {
    for (const std::unique_ptr<TEntry>& e : FColumns[col]) {
      if (!matches(*e)) continue;
      // The record's bytes need not be aligned for UTF-16, so the text is
      // copied out: a short one (most are) to the stack rather than to a
      // string of its own, which would cost an allocation per cell.
      const size_t units = static_cast<size_t>(n / 2);
      char16_t shortText[64];
      String longText;
      char16_t* text = shortText;
      if (units > std::size(shortText)) {
        longText.resize(units);
        text = longText.data();
      }
      std::memcpy(text, Data + 8, static_cast<size_t>(n));
      const std::u16string_view view(text, units);
      // Every formula starts with "=": only such a text needs the full test.
      if (view.front() == u'=' && IsFormulaText(String(view))) break;
      TCellRecordStore::Copy(Cell, view, *e->Rec, e->Font.get());
      return;
    }
  }
  TBytesView view(Data, Size);
  if (!ReadCellRecord(Cell, &view, false, true, Cell.Side() == nullptr && Cell.Rec() == nullptr) || !keyed) return;
  // Remembered as it came out, so that what later records do to the cell
  // does not reach the copies.
  auto e = std::make_unique<TEntry>(*Cell.Rec());
  e->Key.resize(4 + restSize);
  std::memcpy(e->Key.data(), Data, 4);
  if (restSize > 0) std::memcpy(e->Key.data() + 4, rest, restSize);
  if (const TFont* f = Cell.FontIfAny()) {
    e->Font = std::make_unique<TFont>();
    e->Font->Assign(*f);
  }
  if (FColumns.size() <= col) FColumns.resize(col + 1);
  auto& list = FColumns[col];
  if (list.size() == PerColumn) list.pop_back();
  list.insert(list.begin(), std::move(e));
}

void TCellInfo::CopyTextFromStream(TStream* Stream) {
  TCellImage im;
  TRecordReader in(Stream, RecordName);
  std::optional<String> right;
  if (ParseStart(in, im)) right = in.TryText("RightText", GridStreamVersion);
  TLoadScope scope(*this);
  if (!im.Valid || !im.Text) return;
  SetText(*im.Text);
  if (!im.LeftText) return;
  if (!im.LeftText->empty() || Rec() != nullptr) SetLeftText(*im.LeftText);
  if (right && (!right->empty() || Rec() != nullptr)) SetRightText(*right);
  ClearCaled(FOwner, FRow);
}

}  // namespace kelbox
