// Reading the grid stream. The whole stream is unpacked and parsed first;
// then the sheet is built in the grid's place while its own content waits
// aside (TGridStreamIO::TStaging), starting from this grid's settings; only
// when all of it has been read does the grid take it over, as a content
// object, in one step (an exchange of the sheets and a copy of the
// settings). A stream that is damaged anywhere therefore raises with the
// grid exactly as it was.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "grid/cellmodel/CellStreamFormat.h"
#include "grid/cellmodel/CellTemplates.h"
#include "grid/cellmodel/RecordIO.h"
#include "grid/cellmodel/TextBlocks.h"
#include "grid/core/GridLimits.h"
#include "grid/core/KelGridStructureUtil.h"
#include "grid/core/UpdateBatch.h"
#include "grid/data/GridContent.h"
#include "grid/data/GridStreamIO.h"
#include "grid/data/GridStreamChart.h"
#include "grid/data/GridStreamOle.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/SmallBlocks.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

using namespace gridstream;

namespace {

void ApplyFont(TFont& F, const TFontFields& s, bool ArialForSansSerif) {
  if (s.Name && !s.Name->empty())
    F.SetName(ArialForSansSerif && *s.Name == u"MS Sans Serif" ? String(u"Arial") : *s.Name);
  if (s.Size) F.SetSize(*s.Size);
  if (s.Charset) F.SetCharset(*s.Charset);
  if (s.Color) F.SetColor(static_cast<TColor>(*s.Color));
  TFontStyles style = F.GetStyle();
  const TFontStyle order[4] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  for (int i = 0; i < 4; ++i)
    if (s.Style[i]) {
      if (i == 2) style = WithUnderlineByte(style, *s.Style[i]);
      else if (*s.Style[i]) style.Include(order[i]);
      else style.Exclude(order[i]);
    }
  F.SetStyle(style);
}

// Reads a chunk as the sheet's building reads it, without a sheet: a cell's
// record (of a position of the sheet's Positions), an embedded object, a
// chart.
void CheckChunk(const TChunk& Ch, int64_t Positions) {
  if (Ch.HasTag(CellTag) || Ch.HasTag(TextCellTag)) {
    if (Ch.Index >= 0 && Ch.Index < Positions) TCellInfo::CheckRecord(Ch.Data, Ch.Size);
    return;
  }
  if (Ch.HasTag(OleTag)) ParseOleChunk(Ch.Data, static_cast<size_t>(Ch.Size));
  if (Ch.HasTag(ChartTag)) ParseChartChunk(Ch.Data, static_cast<size_t>(Ch.Size));
}

// Restores the process-wide stream version on every way out.
struct TVersionScope {
  Integer Old;
  explicit TVersionScope(Integer V) : Old(GridStreamVersion) { GridStreamVersion = V; }
  ~TVersionScope() { GridStreamVersion = Old; }
};

}  // namespace

void TGridStreamIO::KeepSettings(const TCustomKelGrid& f, TGridContent& c) {
  TGridContent::TSettings& t = c.Settings;
  t.GridType = f.FGridType;
  t.Color = f.GetColor();
  t.Ctl3D = f.FCtl3D;
  t.FixRowCount = f.FView.FixRowCount();
  t.FixColCount = f.FView.FixColCount();
  t.LeftMargin = f.FMargins.Left();
  t.TopMargin = f.FMargins.Top();
  t.RightMargin = f.FMargins.Right();
  t.BottomMargin = f.FMargins.Bottom();
  t.BackColor = f.FColours.Back;
  t.LineColor = f.FColours.Line;
  t.LeftSpace = f.FMargins.LeftSpace();
  t.TopSpace = f.FMargins.TopSpace();
  t.RightSpace = f.FMargins.RightSpace();
  t.BottomSpace = f.FMargins.BottomSpace();
  t.ShadowColor = f.FColours.Shadow;
  t.MovingOnRow = f.FMovingOnRow;
  t.MovingOnCol = f.FMovingOnCol;
  t.Options = f.FOptions;
  if (f.FColumnTitles) {
    if (!t.ColumnTitles) t.ColumnTitles = std::make_unique<TKelStrings>();
    t.ColumnTitles->Assign(f.FColumnTitles.get());
  } else {
    t.ColumnTitles.reset();
  }
  t.ColumnTitleAlign = f.FColumnTitleAlign;
  t.ColumnTitleFont.Assign(*f.FColumnTitleFont);
  t.SortBeginRow = f.FRanges.SortBeginRow();
  t.SortEndRow = f.FRanges.SortEndRow();
  t.ShowHint = f.GetShowHint();
  t.Font.Assign(*const_cast<TCustomKelGrid&>(f).GetFont());
  t.FooterRows = f.FFooterRows;
  t.TitleRows = f.FTitleRows;
  t.SortCol = f.FRanges.SortCol();
  t.SortASC = f.FRanges.SortASC();
  t.DefaultRowHeight = f.FDefaultRowHeight;
  t.DefaultColWidth = f.FDefaultColWidth;
  t.RTFLineSpace = f.FRTFLineSpace;
  t.ShowGroupFooter = f.FShowGroupFooter;
  t.ShowPagesLine = f.FShowPagesLine;
  t.AutoShowBlobField = f.FAutoShowBlobField;
  if (f.FBackGround) {
    if (!t.BackGround) t.BackGround = std::make_unique<TPicture>();
    t.BackGround->Assign(f.FBackGround.get());
  } else {
    t.BackGround.reset();
  }
  t.ColumnUserDefined = f.FColumnUserDefined;
  t.IncludeHiddenData = f.FIncludeHiddenData;
  t.Grouped = f.FRanges.Grouped();
  t.GroupHeaderRow = f.FGroupHeaderRow;
  t.GroupFooterRow = f.FGroupFooterRow;
  t.CurrencySymbol = f.FCurrency.Symbol;
  t.CurrencyCellWidth = f.FCurrency.CellWidth;
  t.CurrencyDigits = f.FCurrency.Digits;
  t.DecimalSeparatorColor = f.FCurrency.DecimalSeparatorColor;
  t.ThousandSeparatorColor = f.FCurrency.ThousandSeparatorColor;
  t.TitleColor = f.FColours.Title;
  t.TitleHeight = f.FTitleHeight;
  t.TitleWidth = f.FTitleWidth;
  t.CurrencySeparatorColor = f.FCurrency.SeparatorColor;
  t.TileBackGround = f.FTileBackGround;
  t.FocusColor = f.FColours.Focus;
  t.RValue = f.FColours.FocusR;
  t.GValue = f.FColours.FocusG;
  t.BValue = f.FColours.FocusB;
  t.LockBackGround = f.FLockBackGround;
  t.HorzTracking = f.FView.HorzTracking();
  t.VertTracking = f.FView.VertTracking();
  t.MoveDirEnter = f.FMoveDirEnter;
  t.TitleLineColor = f.FColours.TitleLine;
  t.UnitType = f.FUnitType;
  t.PhyLeftMargin = f.FMargins.PhyLeft();
  t.PhyTopMargin = f.FMargins.PhyTop();
  t.PhyRightMargin = f.FMargins.PhyRight();
  t.PhyBottomMargin = f.FMargins.PhyBottom();
  t.BorderStyle = f.FBorderStyle;
}

void TGridStreamIO::GiveSettings(const TGridContent& c, TCustomKelGrid& t) {
  const TGridContent::TSettings& f = c.Settings;
  t.FGridType = f.GridType;
  t.SetColor(f.Color);
  t.FCtl3D = f.Ctl3D;
  t.FView.SetFixRowCount(f.FixRowCount);
  t.FView.SetFixColCount(f.FixColCount);
  t.FMargins.SetLeft(f.LeftMargin);
  t.FMargins.SetTop(f.TopMargin);
  t.FMargins.SetRight(f.RightMargin);
  t.FMargins.SetBottom(f.BottomMargin);
  t.FColours.Back = f.BackColor;
  t.FColours.Line = f.LineColor;
  t.FMargins.SetLeftSpace(f.LeftSpace);
  t.FMargins.SetTopSpace(f.TopSpace);
  t.FMargins.SetRightSpace(f.RightSpace);
  t.FMargins.SetBottomSpace(f.BottomSpace);
  t.FColours.Shadow = f.ShadowColor;
  t.FMovingOnRow = f.MovingOnRow;
  t.FMovingOnCol = f.MovingOnCol;
  t.FOptions = f.Options;
  if (f.ColumnTitles) {
    if (!t.FColumnTitles) t.FColumnTitles = std::make_unique<TKelStrings>();
    t.FColumnTitles->Assign(f.ColumnTitles.get());
  } else {
    t.FColumnTitles.reset();
  }
  t.FColumnTitleAlign = f.ColumnTitleAlign;
  t.FColumnTitleFont->Assign(f.ColumnTitleFont);
  t.FRanges.SortBeginRow() = f.SortBeginRow;
  t.FRanges.SortEndRow() = f.SortEndRow;
  t.SetShowHint(f.ShowHint);
  t.GetFont()->Assign(f.Font);
  t.FFooterRows = f.FooterRows;
  t.FTitleRows = f.TitleRows;
  t.FRanges.SortCol() = f.SortCol;
  t.FRanges.SortASC() = f.SortASC;
  t.FDefaultRowHeight = f.DefaultRowHeight;
  t.FDefaultColWidth = f.DefaultColWidth;
  t.FRTFLineSpace = f.RTFLineSpace;
  t.FShowGroupFooter = f.ShowGroupFooter;
  t.FShowPagesLine = f.ShowPagesLine;
  t.FAutoShowBlobField = f.AutoShowBlobField;
  // A picture the content has none of comes over as an empty one.
  if (f.BackGround || t.FBackGround) {
    TPicture none;
    t.GetBackGround()->Assign(f.BackGround ? f.BackGround.get() : &none);
  }
  t.FColumnUserDefined = f.ColumnUserDefined;
  t.FIncludeHiddenData = f.IncludeHiddenData;
  t.FRanges.Grouped() = f.Grouped;
  t.FGroupHeaderRow = f.GroupHeaderRow;
  t.FGroupFooterRow = f.GroupFooterRow;
  t.FCurrency.Symbol = f.CurrencySymbol;
  t.FCurrency.CellWidth = f.CurrencyCellWidth;
  t.FCurrency.Digits = f.CurrencyDigits;
  t.FCurrency.DecimalSeparatorColor = f.DecimalSeparatorColor;
  t.FCurrency.ThousandSeparatorColor = f.ThousandSeparatorColor;
  t.FColours.Title = f.TitleColor;
  t.FTitleHeight = f.TitleHeight;
  t.FTitleWidth = f.TitleWidth;
  t.FCurrency.SeparatorColor = f.CurrencySeparatorColor;
  t.FTileBackGround = f.TileBackGround;
  t.FColours.Focus = f.FocusColor;
  t.FColours.FocusR = f.RValue;
  t.FColours.FocusG = f.GValue;
  t.FColours.FocusB = f.BValue;
  t.FLockBackGround = f.LockBackGround;
  t.FView.SetHorzTracking(f.HorzTracking);
  t.FView.SetVertTracking(f.VertTracking);
  t.FMoveDirEnter = f.MoveDirEnter;
  t.FColours.TitleLine = f.TitleLineColor;
  t.FUnitType = f.UnitType;
  t.FMargins.SetPhyLeft(f.PhyLeftMargin);
  t.FMargins.SetPhyTop(f.PhyTopMargin);
  t.FMargins.SetPhyRight(f.PhyRightMargin);
  t.FMargins.SetPhyBottom(f.PhyBottomMargin);
}

bool TGridStreamIO::SizeSheet(TCustomKelGrid& g, Integer Rows, Integer Cols) {
  if (Rows < 0 || Cols < 0 || Cols > MaxGridCols || !SheetFits(Rows, Cols)) return false;
  g.FSheet.ResetRows(Rows, NewRowRecord(g, g.FDefaultRowHeight));
  g.FGridHeight =
      SaturatedSum(int64_t{Rows} * g.FDefaultRowHeight, g.FMargins.Top(), g.FMargins.Bottom(), g.GetShadowWidth());
  g.FSheet.ResetCols(Cols, [&g](Integer i) { return NewColumn(g, i, g.FDefaultColWidth); });
  g.FGridWidth =
      SaturatedSum(int64_t{Cols} * g.FDefaultColWidth, g.FMargins.Left(), g.FMargins.Right(), g.GetShadowWidth());
  // The frozen counts a build starts from are the grid's: the view starts
  // past them, so every step of the build that checks the sheet finds it
  // whole.
  ViewPastFrozen(g);
  return true;
}

void TGridStreamIO::ViewPastFrozen(TCustomKelGrid& g) {
  g.FView.SetLeftTop(TRowCol{std::clamp<Integer>(g.FView.FixRowCount(), 0, std::max(g.GetRows() - 1, 0)),
                             std::clamp<Integer>(g.FView.FixColCount(), 0, std::max(g.GetCols() - 1, 0))});
}

void TGridStreamIO::ApplyBlock(TCustomKelGrid& g, const TGridBlock& b) {
  const int32_t v = b.Version;
  if (b.GridType) g.FGridType = static_cast<TGridType>(*b.GridType);
  if (b.Color) g.SetColor(static_cast<TColor>(*b.Color));
  if (b.Ctl3D) g.FCtl3D = *b.Ctl3D;
  if (b.FixRowCount) g.FView.SetFixRowCount(std::clamp<int32_t>(*b.FixRowCount, 0, g.GetRows()));
  if (b.FixColCount) g.FView.SetFixColCount(std::clamp<int32_t>(*b.FixColCount, 0, g.GetCols()));
  ViewPastFrozen(g);
  void (TSheetMargins::*margins[4])(Integer) = {&TSheetMargins::SetLeft, &TSheetMargins::SetTop,
                                                &TSheetMargins::SetRight, &TSheetMargins::SetBottom};
  for (int i = 0; i < 4; ++i)
    if (b.Margin[i]) (g.FMargins.*margins[i])(std::max<int32_t>(*b.Margin[i], 0));
  if (b.BackColor) g.FColours.Back = static_cast<TColor>(*b.BackColor);
  if (b.LineColor) g.FColours.Line = static_cast<TColor>(*b.LineColor);
  if (b.BorderStyle) g.FBorderStyle = static_cast<TBorderStyle>(*b.BorderStyle);
  void (TSheetMargins::*spaces[4])(Integer) = {&TSheetMargins::SetLeftSpace, &TSheetMargins::SetTopSpace,
                                               &TSheetMargins::SetRightSpace, &TSheetMargins::SetBottomSpace};
  for (int i = 0; i < 4; ++i)
    if (b.Space[i]) (g.FMargins.*spaces[i])(std::max<int32_t>(*b.Space[i], 0));
  if (b.ShadowColor) g.FColours.Shadow = static_cast<TColor>(*b.ShadowColor);
  if (b.MovingOnRow) g.FMovingOnRow = *b.MovingOnRow;
  if (b.MovingOnCol) g.FMovingOnCol = *b.MovingOnCol;
  if (b.Options) g.FOptions = TKelGridOptions::FromBits(*b.Options);
  if (!g.FColumnTitles) g.FColumnTitles = std::make_unique<TKelStrings>();
  g.FColumnTitles->Clear();
  if (b.ColumnTitles && !b.ColumnTitles->empty()) g.FColumnTitles->SetText(*b.ColumnTitles);
  if (b.ColumnTitleAlign) g.FColumnTitleAlign = static_cast<TAlignment>(*b.ColumnTitleAlign);
  ApplyFont(*g.FColumnTitleFont, b.ColumnTitleFont, false);
  if (v == 4) {
    for (Integer i = 0; i < g.GetCols(); ++i) {
      TKelColumnTitle* title = g.Columns(i)->GetTitle();
      title->GetFont()->Assign(*g.FColumnTitleFont);
      title->SetCaption(i < g.FColumnTitles->GetCount() ? g.FColumnTitles->Get(i) : String());
      title->SetAlignment(g.FColumnTitleAlign);
    }
    if (g.FColumnTitles->GetCount() > 0) g.FGridType = gtGrid;
  }
  if (b.SortBeginRow) g.FRanges.SortBeginRow() = *b.SortBeginRow;
  if (b.SortEndRow) g.FRanges.SortEndRow() = *b.SortEndRow;
  if (b.ShowHint) g.SetShowHint(*b.ShowHint);
  ApplyFont(*g.GetFont(), b.Font, true);
  // Streams before version 4 store no title fonts: their titles show the
  // grid's font.
  if (v < 4)
    for (Integer i = 0; i < g.GetCols(); ++i) g.Columns(i)->GetTitle()->GetFont()->Assign(*g.GetFont());
  // Title and footer rows are brought into the sheet as the writer does.
  if (b.FooterRows) g.FFooterRows = std::clamp<int32_t>(*b.FooterRows, 0, g.GetRows());
  if (b.TitleRows) g.FTitleRows = std::clamp<int32_t>(*b.TitleRows, 0, g.GetRows());
  if (g.FTitleRows + g.FFooterRows > g.GetRows()) g.FFooterRows = g.GetRows() - g.FTitleRows;
  if (b.SortCol) g.FRanges.SortCol() = *b.SortCol;
  if (b.SortASC) g.FRanges.SortASC() = *b.SortASC;
  if (b.DefaultRowHeight && *b.DefaultRowHeight >= 0) {
    // Rows without a record of their own take the new default.
    g.FDefaultRowHeight = *b.DefaultRowHeight;
    const std::span<TRowInfo> rows = g.FSheet.RowRecords();
    const TRowInfo fresh = NewRowRecord(g, g.FDefaultRowHeight);
    for (Integer r = 0; r < g.GetRows(); ++r)
      if (!g.FSheet.IsCustomRow(r)) rows[static_cast<size_t>(r)] = fresh;
  }
  if (b.DefaultColWidth && *b.DefaultColWidth > 0) g.FDefaultColWidth = *b.DefaultColWidth;
  g.FSheet.UnmarkCustomRows();
  if (b.RTFLineSpace) g.FRTFLineSpace = *b.RTFLineSpace;
  if (b.ShowGroupFooter) g.FShowGroupFooter = *b.ShowGroupFooter;
  if (b.ShowPagesLine) g.FShowPagesLine = *b.ShowPagesLine;
  if (b.AutoShowBlobField) g.FAutoShowBlobField = *b.AutoShowBlobField;
  if (b.BackGround) {
    TPicture* pic = g.GetBackGround();
    pic->Assign(nullptr);
    // Whatever goes wrong with the background picture, even bytes too few
    // for any picture, the sheet loads without it.
    if (*b.BackGround) {
      try {
        LoadPictureBytes(pic, b.BackGround->get());
      } catch (const Exception&) {
        pic->Assign(nullptr);
      }
    }
  }
  if (b.ColumnUserDefined) g.FColumnUserDefined = *b.ColumnUserDefined;
  if (b.IncludeHiddenData) g.FIncludeHiddenData = *b.IncludeHiddenData;
  if (b.Grouped) g.FRanges.Grouped() = *b.Grouped;
  if (b.GroupHeaderRow) g.FGroupHeaderRow = *b.GroupHeaderRow;
  if (b.GroupFooterRow) g.FGroupFooterRow = *b.GroupFooterRow;
  if (b.CurrencySymbol) g.FCurrency.Symbol = *b.CurrencySymbol;
  if (b.CurrencyCellWidth) g.FCurrency.CellWidth = *b.CurrencyCellWidth;
  if (b.CurrencyDigits) g.FCurrency.Digits = *b.CurrencyDigits;
  if (b.DecimalSeparatorColor) g.FCurrency.DecimalSeparatorColor = static_cast<TColor>(*b.DecimalSeparatorColor);
  if (b.ThousandSeparatorColor) g.FCurrency.ThousandSeparatorColor = static_cast<TColor>(*b.ThousandSeparatorColor);
  if (b.TitleColor) g.FColours.Title = static_cast<TColor>(*b.TitleColor);
  if (b.TitleHeight) g.FTitleHeight = std::max<int32_t>(*b.TitleHeight, 0);
  if (b.TitleWidth) g.FTitleWidth = std::max<int32_t>(*b.TitleWidth, 0);
  if (b.CurrencySeparatorColor) g.FCurrency.SeparatorColor = static_cast<TColor>(*b.CurrencySeparatorColor);
  if (b.TileBackGround) g.FTileBackGround = *b.TileBackGround;
  if (b.FocusColor) {
    g.FColours.Focus = static_cast<TColor>(*b.FocusColor);
    g.FColours.FocusR = static_cast<Byte>(g.FColours.Focus & 0xFF);
    g.FColours.FocusG = static_cast<Byte>((g.FColours.Focus >> 8) & 0xFF);
    g.FColours.FocusB = static_cast<Byte>((g.FColours.Focus >> 16) & 0xFF);
  }
  if (b.LockBackGround) g.FLockBackGround = *b.LockBackGround;
  if (b.HorzTracking) g.FView.SetHorzTracking(*b.HorzTracking);
  if (b.VertTracking) g.FView.SetVertTracking(*b.VertTracking);
  if (b.MoveDirEnter) g.FMoveDirEnter = static_cast<TMoveDirectory>(*b.MoveDirEnter);
  if (b.TitleLineColor) g.FColours.TitleLine = static_cast<TColor>(*b.TitleLineColor);
  if (b.UnitType) g.FUnitType = static_cast<TUnitType>(*b.UnitType);
  // Physical margins: left, right, top, bottom in the stream. Streams up to
  // version 11 carry none that can be used: they follow the pixel margins.
  void (TSheetMargins::*phys[4])(double) = {&TSheetMargins::SetPhyLeft, &TSheetMargins::SetPhyRight,
                                            &TSheetMargins::SetPhyTop, &TSheetMargins::SetPhyBottom};
  if (v <= 11) {
    g.FMargins.SetPhyLeft(g.PixelToPhyX(g.FMargins.Left()));
    g.FMargins.SetPhyRight(g.PixelToPhyX(g.FMargins.Right()));
    g.FMargins.SetPhyTop(g.PixelToPhyY(g.FMargins.Top()));
    g.FMargins.SetPhyBottom(g.PixelToPhyY(g.FMargins.Bottom()));
  } else {
    // A sheet measured in millimetres or inches keeps those sizes: the
    // pixels stored beside them are the writing screen's, and are worked
    // out again for this one (only a page-like sheet has margins).
    void (TSheetMargins::*pixels[4])(Integer) = {&TSheetMargins::SetLeft, &TSheetMargins::SetRight,
                                                 &TSheetMargins::SetTop, &TSheetMargins::SetBottom};
    const bool follow = g.FUnitType != utPixel && g.FGridType == gtInvoice;
    for (int i = 0; i < 4; ++i) {
      if (!b.PhyMargin[i] || !std::isfinite(*b.PhyMargin[i])) continue;
      (g.FMargins.*phys[i])(*b.PhyMargin[i]);
      if (follow && *b.PhyMargin[i] >= 0)
        (g.FMargins.*pixels[i])(i < 2 ? g.PhyToPixelX(*b.PhyMargin[i]) : g.PhyToPixelY(*b.PhyMargin[i]));
    }
  }
}

void TGridStreamIO::FollowPhysicalWidths(TCustomKelGrid& g, const std::vector<bool>& StoredPhysical) {
  // As the margins: the stored physical widths decide, the pixels follow. A
  // hidden column keeps no width to follow.
  for (Integer i = 0; i < g.GetCols(); ++i) {
    TKelColumn* c = g.Columns(i);
    const bool stored = static_cast<size_t>(i) < StoredPhysical.size() && StoredPhysical[static_cast<size_t>(i)];
    if (!stored || !c->FVisible || !(c->FPhyWidth >= 0)) continue;
    const Integer w = std::max(c->PhysicalToPixels(c->FPhyWidth), 0);
    // A physical width wider in pixels than a grid file holds keeps the
    // pixels the record gave, which the physical width then follows: the
    // sheet saves again.
    if (!StoredPixelSizeOk(w)) {
      c->FPhyWidth = c->FPhyCloneWidth = g.PixelToPhyX(c->FWidth);
      continue;
    }
    c->FWidth = w;
    c->CloneWidth = w;
  }
  g.CalTotalWH(2, 0);
}

void TGridStreamIO::BuildSheet(TCustomKelGrid& s, TGridImage& Image) {
  const TGridBlock& b = Image.Block;
  const int32_t v = b.Version;
  TStagedBatch batch(s);
  TStreamLoad loading(s);
  // A sheet that declares more positions than its image has bytes left (a
  // sparse sheet, or a damaged head) has its chunks read before its rows are
  // laid out: a chunk that refuses the file refuses it at a cost that follows
  // the bytes the file holds, not the rows it declares. A denser sheet's
  // chunks cost more than its rows and are read once, below.
  const int64_t positions = int64_t{b.Rows} * b.Cols;
  if (positions > Image.Reader->Left()) CheckChunksAhead(Image, [&](const TChunk& ch) { CheckChunk(ch, positions); });
  // The head's parse bounds the sizes; a size the grid still cannot hold
  // fails the load rather than leaving the records below without rows.
  if (!SizeSheet(s, b.Rows, b.Cols)) throw EReadError(u"The grid file's sheet is too large for a grid");
  s.FSheet.TrackCustomRows();

  // Rows.
  int64_t total = 0;
  // The rows whose record stored physical heights that are used.
  std::vector<bool> physicalRows(static_cast<size_t>(b.Rows), false);
  for (const TStoredRow& r : b.RowRecords) {
    TRowInfo& row = s.FSheet.RowRecords()[static_cast<size_t>(r.Index)];
    const TRowInfo& in = r.Info;
    const int32_t payload = b.OldRows ? OldRowInfoSize : RowPayloadSize(v);
    physicalRows[static_cast<size_t>(r.Index)] = payload == RowInfoSize;
    row.Height = std::max(in.Height, 0);
    row.CloneHeight = std::max(in.CloneHeight, 0);
    row.Visible = in.Visible;
    if (payload == RowInfoSize) {
      row = in;
      row.Height = std::max(in.Height, 0);
      row.CloneHeight = std::max(in.CloneHeight, 0);
      if (!std::isfinite(row.PhyHeight)) row.PhyHeight = row.Height;
      if (!std::isfinite(row.PhyCloneHeight)) row.PhyCloneHeight = row.CloneHeight;
    } else if (payload > OldRowInfoSize) {
      row.DBRecNo = in.DBRecNo;
      row.RowType = in.RowType;
      row.GroupedCol = in.GroupedCol;
      row.State = in.State;
      row.Reserved = in.Reserved;
      row.PhyHeight = row.Height;
      row.PhyCloneHeight = row.CloneHeight;
    }
    // A hidden row has no height; the stored one is what showing it brings
    // back.
    if (!row.Visible && row.Height != 0) {
      if (row.CloneHeight == 0) row.CloneHeight = row.Height;
      row.Height = 0;
      row.PhyHeight = 0;
    }
    row.Caled = false;
    if (v == 4) row.TotalHeight = static_cast<Integer>(total += row.Height);
    if (!b.OldRows) s.FSheet.MarkCustomRow(r.Index);
  }
  s.CalTotalWH(1, 0);

  // Columns.
  std::vector<bool> storedPhysical(static_cast<size_t>(b.Cols), false);
  if (b.OldColumns) {
    for (Integer i = 0; i < b.Cols; ++i) {
      TKelColumn* c = s.Columns(i);
      const auto& o = b.OldColumnInfo[static_cast<size_t>(i)];
      c->FWidth = std::max(o.Width, 0);
      c->CloneWidth = std::max(o.CloneWidth, 0);
      c->FVisible = o.Visible;
      // A hidden column has no width; the stored one is what showing it
      // brings back.
      if (!c->FVisible && c->FWidth != 0) {
        if (c->CloneWidth == 0) c->CloneWidth = c->FWidth;
        c->FWidth = 0;
      }
      c->FPhyWidth = c->FWidth;
      c->FPhyCloneWidth = c->FVisible ? c->FWidth : c->CloneWidth;
    }
  } else {
    for (Integer i = 0; i < b.Cols; ++i) {
      // Whether the record stored a physical width: a record cut short
      // before it keeps the width in pixels it gave.
      TKelColumn* c = s.Columns(i);
      const double fresh = c->FPhyWidth;
      c->FPhyWidth = std::numeric_limits<double>::quiet_NaN();
      c->LoadFromStream(b.ColumnRecords[static_cast<size_t>(i)].get());
      storedPhysical[static_cast<size_t>(i)] = !std::isnan(c->FPhyWidth);
      if (!storedPhysical[static_cast<size_t>(i)]) c->FPhyWidth = fresh;
    }
  }
  s.CalTotalWH(2, 0);

  ApplyBlock(s, b);
  // Every other row has its heights in pixels only (older records, or rows
  // of the default height made before the sheet's unit was read): its
  // physical heights are those pixels in the sheet's unit.
  // The rows that stored them in millimetres or inches follow them, as the
  // columns do below.
  const bool followRows = s.FUnitType != utPixel;
  const std::span<TRowInfo> rowRecords = s.FSheet.RowRecords();
  for (Integer i = 0; i < b.Rows; ++i) {
    TRowInfo& row = rowRecords[static_cast<size_t>(i)];
    if (!physicalRows[static_cast<size_t>(i)]) {
      row.PhyHeight = s.PixelToPhyY(row.Height);
      row.PhyCloneHeight = s.PixelToPhyY(row.CloneHeight);
    } else if (followRows) {
      if (row.Visible && row.PhyHeight >= 0) row.Height = s.PhyToPixelY(row.PhyHeight);
      if (row.PhyCloneHeight >= 0) row.CloneHeight = s.PhyToPixelY(row.PhyCloneHeight);
    }
  }
  if (followRows) s.CalTotalWH(1, 0);
  if (s.FUnitType != utPixel) {
    if (v > 11) {
      FollowPhysicalWidths(s, storedPhysical);
    } else {
      // Older files kept widths in pixels only: their physical widths are
      // those pixels in the sheet's unit, as the margins' are.
      for (Integer i = 0; i < b.Cols; ++i) {
        TKelColumn* c = s.Columns(i);
        c->FPhyWidth = s.PixelToPhyX(c->FWidth);
        c->FPhyCloneWidth = s.PixelToPhyX(c->FVisible ? c->FWidth : c->CloneWidth);
      }
    }
  }
  if (v <= 4)
    for (Integer i = 0; i < b.Cols; ++i) s.Columns(i)->SetDefault();

  // Chunks: cells, the print record kept as it is, and the OLE and chart
  // records kept until their objects are placed.
  s.FKeptPrint.clear();
  s.FKeptOle.clear();
  s.FKeptCharts.clear();
  TImageReader& in = *Image.Reader;
  // Positions are bytes of the plain image, reported about every hundredth
  // of it; the last byte is reported once at the end, also for a sheet
  // without chunks.
  const int64_t last = in.Size() - 1;
  const int64_t stride = std::max<int64_t>(in.Size() / 100, 1);
  int64_t reported = -1, next = 0;
  auto progress = [&](int64_t at) {
    if (!s.FOnLoadProgress || at <= reported) return;
    reported = at;
    s.FOnLoadProgress(&s, static_cast<Integer>(last), static_cast<Integer>(at));
  };
  TCellTemplates templates;
  TChunk ch;
  while (NextChunk(Image, ch)) {
    if (ch.Offset >= next) {
      progress(std::min<int64_t>(ch.Offset, last - 1));
      next = ch.Offset + stride;
    }
    if (ch.HasTag(CellTag) || ch.HasTag(TextCellTag)) {
      // A cell outside the sheet refers to no position.
      if (ch.Index < 0 || ch.Index >= positions) continue;
      const Integer row = ch.Index / b.Cols, col = ch.Index % b.Cols;
      TCellInfo* cell = s.FSheet.CellList()->Get(ch.Index);
      const bool fresh = cell == nullptr;
      if (fresh) {
        cell = new TCellInfo(&s, row, col);
        s.FSheet.CellList()->Put(ch.Index, cell);
      }
      if (fresh) {
        templates.Load(*cell, ch.Data, ch.Size);
      } else {
        TBytesView view(ch.Data, ch.Size);
        cell->InternalLoadFromStream2(&view, false, false);
      }
      if (v < 6)
        if (TFont* f = cell->FontIfAny(); f && f->GetName() == u"MS Sans Serif") f->SetName(u"Arial");
      continue;
    }
    // An embedded object or a chart that does not load refuses the file
    // here, before the grid changes; they are placed once the sheet is laid
    // out.
    if (ch.HasTag(OleTag)) ParseOleChunk(ch.Data, static_cast<size_t>(ch.Size));
    if (ch.HasTag(ChartTag)) ParseChartChunk(ch.Data, static_cast<size_t>(ch.Size));
    std::vector<TCustomKelGrid::TKeptChunk>* list = ch.HasTag(PrintTag)   ? &s.FKeptPrint
                                                    : ch.HasTag(OleTag)   ? &s.FKeptOle
                                                    : ch.HasTag(ChartTag) ? &s.FKeptCharts
                                                                          : nullptr;
    if (list) list->push_back({ch.Index, std::vector<uint8_t>(ch.Data, ch.Data + ch.Size)});
  }
  // A compressed body is checked to its end before the sheet counts as read.
  in.Finish(Image.Used);
  progress(last);
}

void TGridStreamIO::TakeOverSheet(TCustomKelGrid& g, TGridContent& Loaded) {
  g.FFormulas.RefuseWhileEvaluating();
  if (g.FEditors.EditorMode()) g.HideEditor();
  TUpdateBatch batch(g);
  g.FPhase.SetAssigning(true);
  g.ClearSelection();
  g.FView.ClearCurrent();
  g.FView.ClearRegion();
  g.SetPosition(0, sbHorizontal);
  g.SetPosition(0, sbVertical);
  ExchangeContent(g, Loaded);
  const TBorderStyle border = Loaded.Settings.BorderStyle;
  GiveSettings(Loaded, g);
  ViewPastFrozen(g);
  g.SetBorderStyle(border);
  g.FPhase.SetAssigning(false);
  g.FView.SetOffsets(g.FMargins.LeftSpace(), g.FMargins.TopSpace());
  g.CalTotalWH(0, 0);
  g.SetWidthHeight();
  g.CalMergeCell();
  if (g.FAutoHeightRows) g.FAutoHeightRows->Clear();
  g.ChangeTitleWH();
  g.UpdateScrollRange();
  g.CalViewRegion();
  if (g.FShowPagesLine) g.GetPages();
  g.BackGroundChange(&g);
  g.Invalidate();
  if (g.FOnLeftTopChange) g.FOnLeftTopChange(&g);
}

namespace {
// A plain image from this size on (some 100,000 cells) has its cells' memory
// provided by helper threads.
constexpr int64_t LargeSheetImage = int64_t{32} << 20;
}  // namespace

void TCustomKelGrid::LoadFromStream(TStream* Stream) {
  HideCustomCopyPanel();
  if (DataSetRecordCount()) {
    MessageBox(SLinkDataError, SErrorCaption, MB_ICONINFORMATION);
    return;
  }
  // The whole load is one structure operation: the sheet it builds is seen
  // by no one until it is taken over, so its invariants are checked once, on
  // the grid it leaves, and not after each row, column and merged block it
  // lays down (which would walk every declared row each time).
  const TStructureOp op(*this);
  // Read and check everything before the grid changes.
  const int64_t start = Stream->GetPosition();
  TGridImage image;
  TGridContent loaded(*this);
  try {
    image.Reader = std::make_unique<TImageReader>(Stream);
    // A large sheet is a million small blocks of fresh memory: their pages
    // are provided beside the reading (a small one needs no threads).
    std::optional<TSmallBlockProvision> provision;
    if (image.Reader->Size() >= LargeSheetImage && LoadThreads() > 1) provision.emplace();
    try {
      ParseGridHead(image);
      TVersionScope version(image.Block.Version);
      TGridStreamIO::TStaging staging(*this);
      TGridStreamIO::BuildSheet(*this, image);
      staging.Finish(loaded);
      TGridStreamIO::TakePrintSettings(loaded.KeptPrint, image.Block.Version, FPrintControl);
    } catch (const Exception&) {
      // The image is parsed while it is inflated: what a damaged body made
      // the parser trip over is reported as the damaged body it is.
      image.Reader->CheckBody();
      throw;
    }
  } catch (...) {
    image.Reader.reset();
    Stream->SetPosition(start);
    throw;
  }
  image.Reader.reset();

  TGridStreamIO::TakeOverContent(*this, loaded);
}

void TGridStreamIO::TakeOverContent(TCustomKelGrid& g, TGridContent& Loaded) {
  TakeOverSheet(g, Loaded);
  // The objects and charts the file placed over cells replace those the
  // grid had.
  g.ClearOleObject();
  g.ClearChart();
  const TQuietPlacement quiet;
  const std::vector<TCustomKelGrid::TKeptChunk> objects = std::move(g.FKeptOle);
  g.FKeptOle.clear();
  TakeOleChunks(g, objects);
  const std::vector<TCustomKelGrid::TKeptChunk> charts = std::move(g.FKeptCharts);
  g.FKeptCharts.clear();
  TakeChartChunks(g, charts);
  g.Invalidate();
}

}  // namespace kelbox
