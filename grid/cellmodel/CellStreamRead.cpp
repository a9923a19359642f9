// The readers of the cell record (written by CellStream.cpp). A record is
// first read whole into a TCellImage, checking every length and count
// against the stream, so a damaged record raises EReadError before the cell
// changes at all; then the image is applied through the cell's setters in
// the order of the record. A record may end anywhere from Transparent on:
// what follows that point is optional (older, shorter records).
#include <algorithm>
#include <exception>
#include <optional>

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/KelGrid.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

namespace {

constexpr const char* RecordName = "Cell record";

struct TCellImage {
  bool Valid = false;   // a known signature
  bool IsCell = false;  // "Cell": written from a cell with a record
  std::optional<String> Text, LeftText;
  // From RightText to TransparentColor: there whenever LeftText is.
  String RightText, Name, Tag, Mask, Items;
  std::unique_ptr<TMemoryStream> Picture;
  String FontName;
  int32_t FontSize = 0;
  uint8_t FontCharset = 0;
  int32_t FontColor = 0;
  bool FontStyle[4] = {};
  bool ReadOnly = false, FixCell = false, WordWrap = false, AutoHeight = false, Checked = false;
  bool TopLine = false, LeftLine = false, RightLine = false, BottomLine = false;
  bool ThousandSeparators = false, DirectInput = false;
  bool LeftFrame = false, TopFrame = false, RightFrame = false, BottomFrame = false;
  bool TileGraphic = false, Stretch = false, StretchFine = false, VerticalText = false;
  uint8_t Alignment = 0, VerAlignment = 0, CellType = 0, GraphicHorAlignment = 0, ValueType = 0;
  uint8_t PasswordChar = 0, BiasDirection = 0, BiasStyle = 0;
  uint8_t LeftFrameStyle = 0, TopFrameStyle = 0, RightFrameStyle = 0, BottomFrameStyle = 0;
  int32_t BackColor = 0, Rows = 0, Cols = 0, BiasColor = 0, Digits = 0, MaxLength = 0;
  int32_t LeftFrameWidth = 0, TopFrameWidth = 0, RightFrameWidth = 0, BottomFrameWidth = 0;
  int32_t LeftFrameColor = 0, RightFrameColor = 0, TopFrameColor = 0, BottomFrameColor = 0;
  int32_t BiasWidth = 0, TransparentColor = 0;
  // From Transparent on each field may be missing, and then so is every
  // later one up to IsNumber.
  std::optional<uint8_t> Transparent;
  std::optional<int32_t> ColWidth, RowHeight, ComboItemHeight;
  std::optional<uint8_t> GraphicVerAlignment;
  std::optional<int32_t> GraphicMargin[4], TextMargin[4];  // left, top, right, bottom
  std::optional<int32_t> ImageIndex;
  std::optional<uint8_t> Ctl3D;
  std::optional<int16_t> Cursor;
  std::optional<String> Hint;
  std::optional<int32_t> ItemIndex;
  std::optional<double> Increment;
  std::optional<std::unique_ptr<TMemoryStream>> Rich;  // nullptr: an empty block
  std::optional<double> FormulaValue;
  std::optional<uint8_t> BrushStyle, IsNumber;
  // Each missing one is passed over.
  std::optional<String> ValueChecked, ValueUnChecked, FieldName;
  std::optional<uint8_t> TrimZero, ShrinkToFit, Printable, PrintCurrencyLine;
  std::optional<int32_t> FontAngle, VerticalTextSpace;
  std::optional<double> PhyColWidth, PhyRowHeight;
  std::optional<int32_t> TabNextRow, TabNextCol;
  std::optional<uint8_t> ShowCurrencyLine;
  std::optional<int32_t> DropDownCount;
  std::optional<uint8_t> CharCase;
  std::optional<int32_t> BarCode_Modul;
  std::optional<double> BarCode_Ratio, BarCode_Angle;
  std::optional<uint8_t> BarCode_Typ, BarCode_Checksum, BarCode_CheckSumMethod, BarCode_ShowText;
  std::optional<int32_t> BarCode_Color, BarCode_ColorBar;
};

// The signature and the lengths of Text and LeftText: a record that ends
// before one of them is read up to there. False for an unknown signature.
bool ParseStart(TRecordReader& in, TCellImage& im) {
  if (in.Remaining() < 4) return false;
  char sig[4];
  in.Stream()->ReadBuffer(sig, 4);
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
  im.FontName = in.NeedText("the font name", v);
  im.FontSize = in.Need<int32_t>("the font size");
  im.FontCharset = in.Need<uint8_t>("the font charset");
  im.FontColor = in.Need<int32_t>("the font colour");
  for (bool& b : im.FontStyle) b = in.Need<uint8_t>("the font style") != 0;

  auto flag = [&](const char* f) { return in.Need<uint8_t>(f) != 0; };
  im.ReadOnly = flag("ReadOnly");
  im.Alignment = in.NeedEnum("Alignment", AlignmentCount);
  im.VerAlignment = in.NeedEnum("VerAlignment", VerAlignmentCount);
  im.BackColor = in.Need<int32_t>("BackColor");
  im.Rows = in.Need<int32_t>("Rows");
  im.Cols = in.Need<int32_t>("Cols");
  im.FixCell = flag("FixCell");
  im.WordWrap = flag("WordWrap");
  im.AutoHeight = flag("AutoHeight");
  im.CellType = in.NeedEnum("CellType", CellTypeCount);
  im.GraphicHorAlignment = in.NeedEnum("GraphicHorAlignment", AlignmentCount);
  im.BiasColor = in.Need<int32_t>("BiasColor");
  im.Checked = flag("Checked");
  im.TopLine = flag("TopLine");
  im.LeftLine = flag("LeftLine");
  im.RightLine = flag("RightLine");
  im.BottomLine = flag("BottomLine");
  im.ValueType = in.NeedEnum("ValueType", ValueTypeCount);
  im.Digits = in.Need<int32_t>("Digits");
  im.ThousandSeparators = flag("ThousandSeparators");
  im.PasswordChar = in.Need<uint8_t>("PasswordChar");
  im.MaxLength = in.Need<int32_t>("MaxLength");
  im.DirectInput = flag("DirectInput");
  im.LeftFrame = flag("LeftFrame");
  im.TopFrame = flag("TopFrame");
  im.RightFrame = flag("RightFrame");
  im.BottomFrame = flag("BottomFrame");
  im.TileGraphic = flag("TileGraphic");
  im.Stretch = flag("Stretch");
  im.StretchFine = flag("StretchFine");
  im.VerticalText = flag("VerticalText");
  im.LeftFrameWidth = in.Need<int32_t>("LeftFrameWidth");
  im.TopFrameWidth = in.Need<int32_t>("TopFrameWidth");
  im.RightFrameWidth = in.Need<int32_t>("RightFrameWidth");
  im.BottomFrameWidth = in.Need<int32_t>("BottomFrameWidth");
  im.LeftFrameColor = in.Need<int32_t>("LeftFrameColor");
  im.RightFrameColor = in.Need<int32_t>("RightFrameColor");
  im.TopFrameColor = in.Need<int32_t>("TopFrameColor");
  im.BottomFrameColor = in.Need<int32_t>("BottomFrameColor");
  im.LeftFrameStyle = in.NeedEnum("LeftFrameStyle", PenStyleCount);
  im.TopFrameStyle = in.NeedEnum("TopFrameStyle", PenStyleCount);
  im.RightFrameStyle = in.NeedEnum("RightFrameStyle", PenStyleCount);
  im.BottomFrameStyle = in.NeedEnum("BottomFrameStyle", PenStyleCount);
  im.BiasDirection = in.NeedEnum("BiasDirection", BiasDirectionCount);
  im.BiasWidth = in.Need<int32_t>("BiasWidth");
  im.BiasStyle = in.NeedEnum("BiasStyle", PenStyleCount);
  im.TransparentColor = in.Need<int32_t>("TransparentColor");

  // Optional from here: a short read uses up the rest, so every later
  // field reads as missing.
  im.Transparent = in.Try<uint8_t>();
  im.ColWidth = in.Try<int32_t>();
  im.RowHeight = in.Try<int32_t>();
  im.ComboItemHeight = in.Try<int32_t>();
  im.GraphicVerAlignment = in.TryEnum("GraphicVerAlignment", VerAlignmentCount);
  for (auto& m : im.GraphicMargin) m = in.Try<int32_t>();
  for (auto& m : im.TextMargin) m = in.Try<int32_t>();
  im.ImageIndex = in.Try<int32_t>();
  im.Ctl3D = in.Try<uint8_t>();
  im.Cursor = in.Try<int16_t>();
  im.Hint = in.TryText("Hint", v);
  im.ItemIndex = in.Try<int32_t>();
  im.Increment = in.TryExtended();
  im.Rich = in.TryBlock("the rich text");
  im.FormulaValue = in.TryExtended();
  im.BrushStyle = in.TryEnum("BrushStyle", BrushStyleCount);
  im.IsNumber = in.Try<uint8_t>();
  im.ValueChecked = in.TryText("ValueChecked", v);
  if (im.ValueChecked) im.ValueUnChecked = in.TryText("ValueUnChecked", v);
  im.FieldName = in.TryText("FieldName", v);
  im.TrimZero = in.Try<uint8_t>();
  im.FontAngle = in.Try<int32_t>();
  im.ShrinkToFit = in.Try<uint8_t>();
  im.Printable = in.Try<uint8_t>();
  im.PrintCurrencyLine = in.Try<uint8_t>();
  im.VerticalTextSpace = in.Try<int32_t>();
  im.PhyColWidth = in.Try<double>();
  im.PhyRowHeight = in.Try<double>();
  im.TabNextRow = in.Try<int32_t>();
  im.TabNextCol = in.Try<int32_t>();
  im.ShowCurrencyLine = in.Try<uint8_t>();
  im.DropDownCount = in.Try<int32_t>();
  im.CharCase = in.TryEnum("CharCase", CharCaseCount);
  im.BarCode_Modul = in.Try<int32_t>();
  if (!im.BarCode_Modul) return;
  im.BarCode_Ratio = in.Try<double>();
  im.BarCode_Typ = in.TryEnum("BarCode_Typ", BarcodeTypeCount, 4);
  im.BarCode_Checksum = in.Try<uint8_t>();
  im.BarCode_CheckSumMethod = in.TryEnum("BarCode_CheckSumMethod", CheckSumMethodCount, 4);
  im.BarCode_Angle = in.Try<double>();
  im.BarCode_Color = in.Try<int32_t>();
  im.BarCode_ColorBar = in.Try<int32_t>();
  im.BarCode_ShowText = in.Try<uint8_t>();
}

void ClearCaled(TCustomKelGrid* g, Integer Row) { g->ClearRowCaled(Row); }

void ApplyRich(TCellInfo& c, const std::unique_ptr<TMemoryStream>& Block) {
  if (Block) {
    TMemoryStream* rich = c.EnsureRichStream();
    rich->SetSize(0);
    rich->SetPosition(0);
    rich->WriteBuffer(Block->Memory(), Block->GetSize());
  } else if (TMemoryStream* rich = c.GetRichStream()) {
    rich->SetSize(0);
  }
}

// Sizes out of range are damage and are not applied.
void ApplySize(TCellInfo& c, const TCellImage& im, bool Width) {
  TCustomKelGrid* g = c.GetOwner();
  if (!StoredPixelSizeOk(Width ? *im.ColWidth : *im.RowHeight)) return;
  if (Width) {
    if (g->GetColWidth(c.GetCol()) != *im.ColWidth) g->SetColWidth(c.GetCol(), *im.ColWidth);
  } else if (g->GetRowHeight(c.GetRow()) != *im.RowHeight) {
    g->SetRowHeight(c.GetRow(), *im.RowHeight);
  }
}

// Applies a parsed record in the record's order. True when it was read to
// its end; AutoHeight receives the flag to apply last once it was read.
bool ApplyCellImage(TCellInfo& c, TCellImage& im, bool ApplySizes, bool Internal, std::optional<bool>& AutoHeight) {
  const bool result = false;
  TCustomKelGrid* g = c.GetOwner();
  const bool onlyStyle = !Internal && g->GetOnlyStyle();
  if (!im.Valid || !im.Text) return result;
  if (!onlyStyle) c.SetText(*im.Text);
  if (!im.LeftText) return result;

  // Side texts: a non-empty one always goes in (unless only the style is
  // copied); an empty one only into a cell that has a record.
  auto sideText = [&](const String& v, void (TCellInfo::*set)(const String&)) {
    if (onlyStyle) return;
    if (!v.empty() || c.FData() != nullptr) (c.*set)(v);
  };
  sideText(*im.LeftText, &TCellInfo::SetLeftText);
  sideText(im.RightText, &TCellInfo::SetRightText);
  sideText(im.Name, &TCellInfo::SetName);
  sideText(im.Tag, &TCellInfo::SetTag);
  if (!im.Mask.empty() || c.FData() != nullptr) c.SetMask(im.Mask);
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
    TFontStyles style;
    const TFontStyle order[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
    for (int i = 0; i < 4; ++i)
      if (im.FontStyle[i]) style.Include(order[i]);
    f->SetStyle(style);
  }

  // A text-only record read by the grid stream into a cell without a record
  // keeps it without one: only the sizes and the rich text are taken.
  if (Internal && c.FData() == nullptr && !im.IsCell) {
    if (ApplySizes) {
      if (!im.ColWidth) return result;
      ApplySize(c, im, true);
      if (!im.RowHeight) return result;
      ApplySize(c, im, false);
    }
    if (im.Rich) ApplyRich(c, *im.Rich);
    return result;
  }

  c.SetReadOnly(im.ReadOnly);
  c.SetAlignment(static_cast<TAlignment>(im.Alignment));
  c.SetVerAlignment(static_cast<TVerAlignment>(im.VerAlignment));
  c.SetBackColor(im.BackColor);
  c.SetRows(im.Rows);
  c.SetCols(im.Cols);
  c.SetFixCell(im.FixCell);
  c.SetWordWrap(im.WordWrap);
  AutoHeight = im.AutoHeight;
  c.SetCellType(static_cast<TCellType>(im.CellType));
  c.SetGraphicHorAlignment(static_cast<TAlignment>(im.GraphicHorAlignment));
  c.SetBiasColor(im.BiasColor);
  c.SetChecked(im.Checked);
  c.SetTopLine(im.TopLine);
  c.SetLeftLine(im.LeftLine);
  c.SetRightLine(im.RightLine);
  c.SetBottomLine(im.BottomLine);
  c.SetValueType(static_cast<TValueType>(im.ValueType));
  c.SetDigits(im.Digits);
  c.SetThousandSeparators(im.ThousandSeparators);
  c.SetPasswordChar(static_cast<AnsiChar>(im.PasswordChar));
  c.SetMaxLength(im.MaxLength);
  c.SetDirectInput(im.DirectInput);
  c.SetLeftFrame(im.LeftFrame);
  c.SetTopFrame(im.TopFrame);
  c.SetRightFrame(im.RightFrame);
  c.SetBottomFrame(im.BottomFrame);
  c.SetTileGraphic(im.TileGraphic);
  c.SetStretch(im.Stretch);
  c.SetStretchFine(im.StretchFine);
  c.SetVerticalText(im.VerticalText);
  c.SetLeftFrameWidth(im.LeftFrameWidth);
  c.SetTopFrameWidth(im.TopFrameWidth);
  c.SetRightFrameWidth(im.RightFrameWidth);
  c.SetBottomFrameWidth(im.BottomFrameWidth);
  c.SetLeftFrameColor(im.LeftFrameColor);
  c.SetRightFrameColor(im.RightFrameColor);
  c.SetTopFrameColor(im.TopFrameColor);
  c.SetBottomFrameColor(im.BottomFrameColor);
  c.SetLeftFrameStyle(static_cast<TPenStyle>(im.LeftFrameStyle));
  c.SetTopFrameStyle(static_cast<TPenStyle>(im.TopFrameStyle));
  c.SetRightFrameStyle(static_cast<TPenStyle>(im.RightFrameStyle));
  c.SetBottomFrameStyle(static_cast<TPenStyle>(im.BottomFrameStyle));
  c.SetBiasDirection(static_cast<TBiasDirection>(im.BiasDirection));
  c.SetBiasWidth(im.BiasWidth);
  c.SetBiasStyle(static_cast<TPenStyle>(im.BiasStyle));
  c.SetTransparentColor(im.TransparentColor);

  // From here the first missing field ends the reading.
  if (!im.Transparent) return result;
  c.SetTransparent(*im.Transparent != 0);
  if (!im.ColWidth) return result;
  if (ApplySizes) ApplySize(c, im, true);
  if (!im.RowHeight) return result;
  if (ApplySizes) ApplySize(c, im, false);
  if (!im.ComboItemHeight) return result;
  c.SetComboItemHeight(*im.ComboItemHeight);
  if (!im.GraphicVerAlignment) return result;
  c.SetGraphicVerAlignment(static_cast<TVerAlignment>(*im.GraphicVerAlignment));
  // Each margin is the low half of its 32-bit field; left, top, right, bottom.
  auto margin = [](int32_t v) { return static_cast<Word>(v & 0xFFFF); };
  if (!im.GraphicMargin[0]) return result;
  c.SetGraphicLMargin(margin(*im.GraphicMargin[0]));
  if (!im.GraphicMargin[1]) return result;
  c.SetGraphicTMargin(margin(*im.GraphicMargin[1]));
  if (!im.GraphicMargin[2]) return result;
  c.SetGraphicRMargin(margin(*im.GraphicMargin[2]));
  if (!im.GraphicMargin[3]) return result;
  c.SetGraphicBMargin(margin(*im.GraphicMargin[3]));
  if (!im.TextMargin[0]) return result;
  c.SetTextLMargin(margin(*im.TextMargin[0]));
  if (!im.TextMargin[1]) return result;
  c.SetTextTMargin(margin(*im.TextMargin[1]));
  if (!im.TextMargin[2]) return result;
  c.SetTextRMargin(margin(*im.TextMargin[2]));
  if (!im.TextMargin[3]) return result;
  c.SetTextBMargin(margin(*im.TextMargin[3]));
  if (!im.ImageIndex) return result;
  c.SetImageIndex(*im.ImageIndex);
  if (!im.Ctl3D) return result;
  if (Internal) {
    // The back colour read above survives the 3-D switch.
    const TColor back = c.GetBackColor();
    c.SetCtl3D(*im.Ctl3D != 0);
    c.SetBackColor(back);
  } else {
    c.SetCtl3D(*im.Ctl3D != 0);
  }
  if (!im.Cursor) return result;
  c.SetCursor(*im.Cursor);
  if (!im.Hint) return result;
  c.SetHint(*im.Hint);
  if (!im.ItemIndex) return result;
  c.SetItemIndex(*im.ItemIndex);
  if (!im.Increment) return result;
  c.SetIncrement(*im.Increment);
  if (!im.Rich) return result;
  ApplyRich(c, *im.Rich);
  if (!im.FormulaValue) return result;
  c.CheckNil();
  c.FData()->SetFormulaValue(Variant(*im.FormulaValue));
  if (!im.BrushStyle) return result;
  c.SetBrushStyle(static_cast<TBrushStyle>(*im.BrushStyle));
  if (!im.IsNumber) return result;
  c.SetNumber(*im.IsNumber != 0);

  // Later fields: a missing one is passed over.
  if (im.ValueChecked) {
    c.SetValueChecked(*im.ValueChecked);
    if (im.ValueUnChecked) c.SetValueUnChecked(*im.ValueUnChecked);
  }
  if (im.FieldName) c.SetFieldName(*im.FieldName);
  if (im.TrimZero) c.SetTrimZero(*im.TrimZero != 0);
  if (im.FontAngle) c.SetFontAngle(*im.FontAngle);
  if (im.ShrinkToFit) c.SetShrinkToFit(*im.ShrinkToFit != 0);
  if (im.Printable) c.SetPrintable(*im.Printable != 0);
  if (im.PrintCurrencyLine) c.SetPrintCurrencyLine(*im.PrintCurrencyLine != 0);
  if (im.VerticalTextSpace) c.SetVerticalTextSpace(*im.VerticalTextSpace);
  // Physical sizes win over the pixel sizes in a grid measured in a unit.
  const bool physical = ApplySizes && g->GetUnitType() != utPixel;
  if (im.PhyColWidth && physical && StoredPhysicalSizeOk(*im.PhyColWidth))
    g->SetPhyColWidth(c.GetCol(), *im.PhyColWidth);
  if (im.PhyRowHeight && physical && StoredPhysicalSizeOk(*im.PhyRowHeight))
    g->SetPhyRowHeight(c.GetRow(), *im.PhyRowHeight);
  if (im.TabNextRow) c.SetTabNextRow(*im.TabNextRow);
  if (im.TabNextCol) c.SetTabNextCol(*im.TabNextCol);
  if (im.ShowCurrencyLine) c.SetShowCurrencyLine(*im.ShowCurrencyLine != 0);
  if (im.DropDownCount) c.SetDropDownCount(*im.DropDownCount);
  if (im.CharCase) c.SetCharCase(static_cast<TEditCharCase>(*im.CharCase));
  if (im.BarCode_Modul) {
    c.SetBarCode_Modul(*im.BarCode_Modul);
    if (im.BarCode_Ratio) c.SetBarCode_Ratio(*im.BarCode_Ratio);
    if (im.BarCode_Typ) c.SetBarCode_Typ(static_cast<TKelBarcodeType>(*im.BarCode_Typ));
    if (im.BarCode_Checksum) c.SetBarCode_Checksum(*im.BarCode_Checksum != 0);
    if (im.BarCode_CheckSumMethod)
      c.SetBarCode_CheckSumMethod(static_cast<TKelCheckSumMethod>(*im.BarCode_CheckSumMethod));
    if (im.BarCode_Angle) c.SetBarCode_Angle(*im.BarCode_Angle);
    if (im.BarCode_Color) c.SetBarCode_Color(*im.BarCode_Color);
    if (im.BarCode_ColorBar) c.SetBarCode_ColorBar(*im.BarCode_ColorBar);
    if (im.BarCode_ShowText) c.SetBarCode_ShowText(*im.BarCode_ShowText != 0);
  }
  return true;
}

// Holds the grid's repaint back and marks the cell as loading while a
// record is applied; the finishing steps run on every way out.
class TLoadScope {
 public:
  explicit TLoadScope(TCellInfo& Cell) : FCell(Cell) {
    FCell.GetOwner()->IncUpdateCount();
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
    FCell.GetOwner()->DecUpdateCount();
    if (AutoHeight && (FCell.FData() != nullptr || IsCell)) FCell.SetAutoHeight(*AutoHeight);
    FCell.DrawSelf();
  }
  TCellInfo& FCell;
  int FUncaught = std::uncaught_exceptions();
};

void ReadCellRecord(TCellInfo& c, TStream* Stream, bool ApplySizes, bool Internal) {
  TCellImage im;
  TRecordReader in(Stream, RecordName);
  ParseCellRecord(in, im);
  TCustomKelGrid* g = c.GetOwner();
  if (!Internal && !g->GetCustomCopying()) g->HideCustomCopyPanel();
  TLoadScope scope(c);
  scope.IsCell = im.IsCell;
  // What was applied before an exception stays applied.
  if (ApplyCellImage(c, im, ApplySizes, Internal, scope.AutoHeight) && !Internal) ClearCaled(g, c.GetRow());
}

}  // namespace

void TCellInfo::LoadFromStream(TStream* Stream, Boolean ApplySizes) { ReadCellRecord(*this, Stream, ApplySizes, false); }

void TCellInfo::InternalLoadFromStream2(TStream* Stream, Boolean ApplySizes) {
  ReadCellRecord(*this, Stream, ApplySizes, true);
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
  if (!im.LeftText->empty() || FData() != nullptr) SetLeftText(*im.LeftText);
  if (right && (!right->empty() || FData() != nullptr)) SetRightText(*right);
  ClearCaled(FOwner, FRow);
}

}  // namespace kelbox
