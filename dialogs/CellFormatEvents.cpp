// The cell-format dialog at work: loading its controls, what they do to one
// another while the user works, and OK.
#include <QDesktopServices>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QUrl>
#include <algorithm>

#include "dialogs/CellFormatForm.h"
#include "dialogs/CellFormatPages.h"
#include "dialogs/CurrencySample.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/SysUtils.h"
#include "resources/CellFormatStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

constexpr Integer kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The charsets of the other scripts, as font records store them.
constexpr TFontCharset kGreek = 161, kVietnamese = 163, kHebrew = 177, kArabic = 178, kRussian = 204, kThai = 222;

// Ties a writing system Qt reports for a face to the charset stored in a cell's font and to the
// name shown in the script list.
struct TScript {
  QFontDatabase::WritingSystem System;
  TFontCharset Charset;
  const char16_t* Name;
};

// The scripts a face covers, as charsets; Latin first, as the default one.
constexpr TScript kScripts[] = {
    {QFontDatabase::Latin, ANSI_CHARSET, u"Western"},
    {QFontDatabase::SimplifiedChinese, GB2312_CHARSET, u"CHINESE_GB2312"},
    {QFontDatabase::TraditionalChinese, CHINESEBIG5_CHARSET, u"CHINESE_BIG5"},
    {QFontDatabase::Japanese, SHIFTJIS_CHARSET, u"Japanese"},
    {QFontDatabase::Korean, HANGEUL_CHARSET, u"Hangul"},
    {QFontDatabase::Greek, kGreek, u"Greek"},
    {QFontDatabase::Cyrillic, kRussian, u"Cyrillic"},
    {QFontDatabase::Hebrew, kHebrew, u"Hebrew"},
    {QFontDatabase::Arabic, kArabic, u"Arabic"},
    {QFontDatabase::Thai, kThai, u"Thai"},
    {QFontDatabase::Vietnamese, kVietnamese, u"Vietnamese"},
    {QFontDatabase::Symbol, SYMBOL_CHARSET, u"Symbol"},
};

}  // namespace

void TfrmEntityStyle::FillFontNames() {
  TStrings* items = lstFontName->GetItems();
  std::vector<std::pair<String, bool>> faces;
  for (const QString& family : QFontDatabase::families()) {
    const String name = family.toStdU16String();
    // Families that differ in case alone count as one; the spelling met first is kept.
    if (std::none_of(faces.begin(), faces.end(), [&](const auto& f) { return SameText(f.first, name); }))
      faces.emplace_back(name, QFontDatabase::isSmoothlyScalable(family));
  }
  // Name and scalable flag are sorted as pairs, so that FScalable, filled in the same pass as the
  // list, can be read by the list's index.
  std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  items->Clear();
  FScalable.clear();
  for (const auto& [name, scalable] : faces) {
    items->Add(name);
    FScalable.push_back(scalable);
  }
}

void TfrmEntityStyle::lstFontNameClick() {
  const Integer i = lstFontName->GetItemIndex();
  // A name typed or loaded that is not listed (a substituted face such as
  // the dialog's own) still gets sizes and the scripts of the face it maps to.
  const String name = i >= 0 ? lstFontName->GetItems()->Get(i) : edtFontName->GetText();
  if (name.empty()) return;
  // Written when it differs, so a name that is already there causes no needless change of the edit
  // box.
  if (edtFontName->GetText() != name) edtFontName->SetText(name);
  // For an unlisted name, QFontInfo tells which installed family Qt really uses, and the sizes and
  // scripts are then asked of that one.
  const QString family =
      i >= 0 ? QString::fromStdU16String(name) : QFontInfo(QFont(QString::fromStdU16String(name))).family();

  // Kept from before the list is rebuilt, so that the same size can be selected again for the new
  // face.
  const String size = edtFontSize->GetText();
  TStrings* sizes = lstFontSize->GetItems();
  sizes->Clear();
  // A face that reports no sizes also gets the standard ones, so the list is not left empty.
  if (QFontDatabase::isSmoothlyScalable(family) || QFontDatabase::pointSizes(family).isEmpty()) {
    for (Integer s : kStandardSizes) sizes->Add(IntToStr(s));
  } else {
    // A bitmap face offers the sizes it has, in numeric order.
    QList<int> have = QFontDatabase::pointSizes(family);
    std::sort(have.begin(), have.end());
    have.erase(std::unique(have.begin(), have.end()), have.end());
    for (int s : have) sizes->Add(IntToStr(s));
  }
  // A size the new face does not list gives -1 and clears the selection; the text in the size box
  // stays.
  lstFontSize->SetItemIndex(sizes->IndexOf(size));

  // Every face starts on its first script; a script chosen for the last
  // face is not carried over.
  TStrings* scripts = cbbFontCharset->GetItems();
  scripts->Clear();
  const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
  // Follows the order of kScripts, and the charset number travels in the item's object pointer. It
  // is a plain number there, no object, and must not be freed or followed.
  for (const TScript& s : kScripts)
    if (systems.contains(s.System))
      scripts->AddObject(s.Name, reinterpret_cast<TObject*>(static_cast<intptr_t>(s.Charset)));
  cbbFontCharset->SetItemIndex(scripts->Count() > 0 ? 0 : -1);
  UpdateFontSample();
}

void TfrmEntityStyle::UpdateFontSample() {
  // May be called before the sample panel exists; there is nothing to update then.
  if (pnlFontExample == nullptr) return;
  TFont* f = pnlFontExample->GetFont();
  f->SetName(edtFontName->GetText());
  Integer size = 0;
  // A size that is no number leaves the sample as it was; OK says so.
  if (TryStrToInt(Trim(edtFontSize->GetText()), size) && size > 0 && size <= 1638) f->SetSize(size);
  // The style list runs plain, italic, bold, bold italic. Index 3 passes both tests below and sets
  // both bits; index 0 or no selection sets neither.
  const Integer st = lstFontStyle->GetItemIndex();
  uint8_t bits = 0;
  if (st == 1 || st == 3) bits |= 1u << fsItalic;
  if (st == 2 || st == 3) bits |= 1u << fsBold;
  if (chkUnderline->GetChecked()) bits |= 1u << fsUnderline;
  if (chkStrikeOut->GetChecked()) bits |= 1u << fsStrikeOut;
  f->SetStyle(TFontStyles::FromBits(bits));
  // With no colour selected, or a text that stands for none, the sample keeps the colour it has.
  if (cbbFontColor->GetItemIndex() >= 0)
    if (auto c = TextToColor(cbbFontColor->GetItems()->Get(cbbFontColor->GetItemIndex()))) f->SetColor(*c);
  if (cbbFontCharset->GetItemIndex() >= 0) f->SetCharset(CharsetOfItem(cbbFontCharset->GetItemIndex()));
}

TFontCharset TfrmEntityStyle::CharsetOfItem(Integer Index) const {
  // Undoes the cast made when lstFontNameClick added the item. Index must be that of an existing
  // item.
  return static_cast<TFontCharset>(reinterpret_cast<intptr_t>(cbbFontCharset->GetItems()->GetObjects(Index)));
}

void TfrmEntityStyle::lstClassClick() {
  const Integer cls = lstClass->GetItemIndex();
  // Classes 2 to 4 use the integer options (page 0) and 5 to 7 the decimal ones (page 1); the rest
  // have none (-1). GetOptionsVisible and ReadControls rely on this field, so it must follow each
  // change of the class.
  FOptionsPage = cls >= 2 && cls <= 4 ? 0 : (cls >= 5 && cls <= 7 ? 1 : -1);
  nbkInteger->SetVisible(FOptionsPage == 0);
  nbkFloat->SetVisible(FOptionsPage == 1);
  imgCurrency->SetVisible(cls == 1);
  lblClassExample->SetCaption(FOptionsPage >= 0 ? GetClassExample() : String());
}

bool TfrmEntityStyle::GetOptionsVisible() const { return FOptionsPage >= 0; }

String TfrmEntityStyle::GetClassExample() {
  // Does not clash with lstClassClick, which shows this picture for class 1: the example is asked
  // for when an options page is up, which means class 2 to 7.
  imgCurrency->SetVisible(false);
  switch (lstClass->GetItemIndex()) {
    case 2:
    case 3: return FormatClassExample(vtInteger, u"12345", 0, false, chkThousandSept->GetChecked());
    case 4: return FormatClassExample(vtNegInt, u"-12345", 0, false, chkThousandSept->GetChecked());
    case 5:
    case 6:
    case 7: {
      // Text that is no number counts as 0 digits, so the example can be built while the user is
      // still typing.
      const Integer digits = StrToIntDef(Trim(edtDigits->GetText()), 0);
      String text = lstClass->GetItemIndex() == 7 ? u"-12345.200" : u"12345.200";
      // The sample text has three decimals, so zeros are added for more: with 5 digits "12345.200"
      // becomes "12345.20000".
      if (digits > 3) text.append(static_cast<size_t>(digits - 3), u'0');
      return FormatClassExample(ValueTypeOfClass(lstClass->GetItemIndex()), text, digits, chkTrimZero->GetChecked(),
                                chkFloatThousand->GetChecked());
    }
    default: return String();
  }
}

void TfrmEntityStyle::TextControlClick(TCheckBox* Box) {
  // Unchecking a box does nothing here, so all three may be off but no two stay on. FUpdating
  // keeps the changes made below from starting another round.
  if (FUpdating || !Box->GetChecked()) return;
  FUpdating = true;
  for (TCheckBox* other : {chkWordWrap, chkVerticalText, chkScaleFont})
    if (other != Box) other->SetChecked(false);
  FUpdating = false;
}

void TfrmEntityStyle::lstCellTypeClick() {
  const Integer t = lstCellType->GetItemIndex();
  lblStep->SetVisible(t == ctSpinEdit);
  edtStep->SetVisible(t == ctSpinEdit);
  // Hides the samples first, so that at most one shows afterwards; with nothing selected (-1) none
  // does.
  for (TControl* s : FTypeSamples) s->SetVisible(false);
  TWinControl* page = FPages[5];
  // Tag 1 marks the controls of this page that belong to the spin editor's step.
  for (Integer i = 0; i < page->GetControlCount(); ++i)
    if (page->GetControls(i)->GetTag() == 1) page->GetControls(i)->SetVisible(t == ctSpinEdit);
  if (t >= 0 && t < FormatCellTypeCount) FTypeSamples[static_cast<size_t>(t)]->SetVisible(true);
}

// ---- border page

void TfrmEntityStyle::ImageMouseDown(TBorderPicture* Picture, Integer X, Integer Y) {
  const auto& lines = Picture == imgLine ? FLineMarks : FFrameLines;
  std::array<TRect, 4> rects;
  // Indexed by TFormatSide, the order in which HitBorderSide expects its rectangles.
  for (size_t s = 0; s < 4; ++s) rects[s] = lines[s]->GetBoundsRect();
  const std::optional<TFormatSide> side = HitBorderSide(rects, X, Y);
  if (!side) return;
  // A line mark has no look of its own to take over, so it is just toggled. A frame line goes
  // through InvertFrameVisible, which applies the chosen width, style and colour when it shows the
  // line.
  if (Picture == imgLine) lines[*side]->SetVisible(!lines[*side]->GetVisible());
  else InvertFrameVisible(*side);
}

void TfrmEntityStyle::SetFrameVisible(TFormatSide Side) {
  TLine* l = FFrameLines[Side];
  l->SetLineWidth(udFrameWidth->GetPosition());
  // No selection (-1) becomes 0, the solid style.
  l->SetStyle(static_cast<TPenStyle>(std::max<Integer>(cbbFrameStyle->GetItemIndex(), 0)));
  // Without a selected colour the line keeps the one it had; a selected text that stands for no
  // colour gives black.
  if (cbbFrameColor->GetItemIndex() >= 0)
    l->SetLineColor(TextToColor(cbbFrameColor->GetItems()->Get(cbbFrameColor->GetItemIndex())).value_or(clBlack));
  l->SetBrushColor(clWhite);
  l->SetVisible(true);
}

void TfrmEntityStyle::InvertFrameVisible(TFormatSide Side) {
  TLine* l = FFrameLines[Side];
  if (!l->GetVisible()) {
    SetFrameVisible(Side);
    return;
  }
  // The line keeps its width, style and colour while hidden, but the next showing writes the
  // current choices over them.
  l->SetVisible(false);
}

void TfrmEntityStyle::LineButtonClick(Integer Index) {
  // all, top, bottom, left, right, none
  static constexpr TFormatSide kSide[] = {fsLeft, fsTop, fsBottom, fsLeft, fsRight, fsLeft};
  // Buttons 0 and 5 act on all four sides, so their entries in kSide are mere fillers and must not
  // be looked up.
  if (Index == 0 || Index == 5) {
    for (TLine* l : FLineMarks) l->SetVisible(Index == 0);
  } else {
    // A side button can just turn its mark on; turning a single one off is done by clicking the
    // preview.
    FLineMarks[kSide[Index]]->SetVisible(true);
  }
}

void TfrmEntityStyle::FrameButtonClick(Integer Index) {
  static constexpr TFormatSide kSide[] = {fsLeft, fsTop, fsBottom, fsLeft, fsRight, fsLeft};
  if (Index == 0) {
    // As in ImageMouseDown, showing a frame line also gives it the width, style and colour chosen
    // now. Hiding, below, needs none of that.
    for (TFormatSide s : {fsLeft, fsRight, fsTop, fsBottom}) SetFrameVisible(s);
  } else if (Index == 5) {
    for (TLine* l : FFrameLines) l->SetVisible(false);
  } else {
    SetFrameVisible(kSide[Index]);
  }
}

void TfrmEntityStyle::SetBorderPageEnabled(bool Value) {
  TWinControl* page = FPages[3];
  // Reaches the page's direct children. The two previews are repainted by hand afterwards, as they
  // are pictures drawn in code.
  for (Integer i = 0; i < page->GetControlCount(); ++i) page->GetControls(i)->SetEnabled(Value);
  imgLine->Invalidate();
  imgFrame->Invalidate();
}

// ---- pattern page

bool TfrmEntityStyle::SetColorBtnDown(TColor Color, TEntityColorButton* Except) {
  // Palette buttons are tried before the custom one, and the first match wins. When nothing
  // matches, the pressed button stays as it was and the caller decides. Except leaves out a button
  // that holds the colour already but should not be the one found.
  for (TEntityColorButton* b : FColorButtons)
    if (b != Except && b->GetGlyphColor() == Color) {
      b->SetDown(true);
      return true;
    }
  if (btnCustom != Except && btnCustom->GetGlyphColor() == Color) {
    btnCustom->SetDown(true);
    return true;
  }
  return false;
}

void TfrmEntityStyle::SetCustomColor(TColor Color) {
  // The colour goes in first, so the button already stands for it when it goes down.
  btnCustom->SetGlyphColor(Color);
  btnCustom->SetDown(true);
}

void TfrmEntityStyle::btnCustomMouseDown() {
  // Must run before the click: TEntityColorButton::Click presses the custom button and releases
  // its siblings, after which the earlier choice could no longer be told. btnCustomClick reads
  // these tags when the user cancels.
  for (TEntityColorButton* b : FColorButtons) b->SetTag(b->GetDown() ? 1 : 0);
  btnCustom->SetTag(btnCustom->GetDown() ? 1 : 0);
}

void TfrmEntityStyle::btnCustomClick() {
  ColorDialog->SetColor(btnCustom->GetGlyphColor());
  if (!ColorDialog->Execute()) {
    // Cancelled: the button that was down before is down again.
    for (TEntityColorButton* b : FColorButtons)
      if (b->GetTag() == 1) {
        b->SetDown(true);
        return;
      }
    // No palette button was down before. If the custom one was not either, the click alone pressed
    // it, and it is released so that no colour is chosen; if it was, it stays down.
    if (btnCustom->GetTag() != 1) btnCustom->SetDown(false);
    return;
  }
  const TColor chosen = ColorDialog->GetColor();
  btnCustom->SetGlyphColor(chosen);
  // A colour that the palette also has presses the palette's button, which releases the custom
  // one. The custom button is passed as the exception because it now holds the very same colour
  // and would otherwise be a match itself.
  if (!SetColorBtnDown(chosen, btnCustom)) btnCustom->SetDown(true);
}

// ---- loading and reading the controls

void TfrmEntityStyle::SelectColorText(TFormatListBox* Box, const String& Text) {
  // A colour missing from the list is added to it, so ReadControls can read the text back from the
  // selected item; loading the same colour again finds that item instead of adding a second.
  Integer i = Box->GetItems()->IndexOf(Text);
  if (i < 0) i = Box->GetItems()->Add(Text);
  Box->SetItemIndex(i);
}

void TfrmEntityStyle::WriteControls(const TCellFormatState& S) {
  FLoading = true;
  // No control shows these two flags, so they are kept aside for ReadControls to hand back.
  FWriteValueType = S.WriteValueType;
  FWriteCellType = S.WriteCellType;
  lstClass->SetItemIndex(S.ClassIndex);
  // Sets FOptionsPage, which GetOptionsVisible reads on the next line.
  lstClassClick();
  if (GetOptionsVisible()) {
    // One flag feeds the boxes of both option pages; ReadControls later reads the box of the page
    // that is up.
    chkThousandSept->SetChecked(S.ThousandSeparators);
    chkFloatThousand->SetChecked(S.ThousandSeparators);
    udDigits->SetPosition(S.Digits);
    chkTrimZero->SetChecked(S.TrimZero);
    // The sample shows the options just loaded.
    lstClassClick();
  }
  cbbTextHorzAlign->SetItemIndex(S.Alignment);
  cbbTextVertAlign->SetItemIndex(S.VerAlignment);
  cbbGraphHorzAlign->SetItemIndex(S.GraphicHorAlignment);
  cbbGraphVertAlign->SetItemIndex(S.GraphicVerAlignment);
  for (size_t i = 0; i < FMargins.size(); ++i) FMargins[i]->SetPosition(S.Margins[i]);
  // In this order, so that of several set flags the last one stays.
  chkWordWrap->SetChecked(S.WordWrap);
  chkVerticalText->SetChecked(S.VerticalText);
  chkScaleFont->SetChecked(S.ShrinkToFit);

  // Set before lstFontNameClick below, which falls back on this text when the face is not in the
  // list.
  edtFontName->SetText(S.FontName);
  lstFontStyle->SetItemIndex(S.FontStyleIndex);
  edtFontStyle->SetText(lstFontStyle->GetItems()->Get(S.FontStyleIndex));
  chkUnderline->SetChecked(S.Underline);
  chkStrikeOut->SetChecked(S.StrikeOut);
  SelectColorText(cbbFontColor, S.FontColorText);
  lstFontName->SetItemIndex(lstFontName->GetItems()->IndexOf(S.FontName));
  // Rebuilds the size and script lists and selects the first script, so the stored charset and
  // size have to be set after it or they would be lost.
  lstFontNameClick();
  // A charset the face does not offer is found nowhere in the list, and the first script stays
  // selected.
  if (S.Charset)
    for (Integer k = 0; k < cbbFontCharset->GetItems()->Count(); ++k)
      if (CharsetOfItem(k) == *S.Charset) {
        cbbFontCharset->SetItemIndex(k);
        break;
      }
  edtFontSize->SetText(S.FontSizeText);
  // A size such as 13, which the standard list lacks, leaves the list without a selection; the
  // edit box still holds it and is what ReadControls reads.
  lstFontSize->SetItemIndex(lstFontSize->GetItems()->IndexOf(S.FontSizeText));

  for (size_t s = 0; s < 4; ++s) {
    FLineMarks[s]->SetVisible(S.Lines[s]);
    TLine* f = FFrameLines[s];
    f->SetVisible(S.Frames[s].Shown);
    // The preview shows widths 1 to 3: a stored 0 becomes 1 and a stored 5 becomes 3, and that is
    // also the width ReadControls returns.
    f->SetLineWidth(std::clamp<Integer>(S.Frames[s].Width, 1, 3));
    f->SetStyle(S.Frames[s].Style);
    f->SetLineColor(S.Frames[s].Color);
    f->SetBrushColor(clWhite);
  }

  if (S.BackColor) {
    // A colour outside the palette goes to the custom button, which then takes its place as the
    // pressed one.
    if (!SetColorBtnDown(*S.BackColor, btnCustom)) SetCustomColor(*S.BackColor);
  } else {
    // Releasing a button leaves its siblings alone, so with no background colour each has to be
    // released in turn.
    for (TEntityColorButton* b : FColorButtons) b->SetDown(false);
    btnCustom->SetDown(false);
  }
  cbbBrushStyle->SetItemIndex(S.BrushStyle);
  lstCellType->SetItemIndex(S.CellTypeIndex);
  edtStep->SetText(S.StepText);
  // Runs once the type is selected, to bring up the matching sample and the step controls.
  lstCellTypeClick();
  chkFixCell->SetChecked(S.FixCell);
  chkReadOnly->SetChecked(S.ReadOnly);
  chkDirectInput->SetChecked(S.DirectInput);
  chkPrintable->SetChecked(S.Printable);
  FLoading = false;
}

TCellFormatState TfrmEntityStyle::ReadControls() {
  TCellFormatState S;
  S.ClassIndex = std::max<Integer>(lstClass->GetItemIndex(), 0);
  // An empty selection turns into class 0 above, so this flag is what tells "no class chosen" from
  // class 0. WriteCellType does the same for the cell type further down.
  S.WriteValueType = FWriteValueType && lstClass->GetItemIndex() >= 0;
  // Page 1 has its own separator box; with page 0, or no page, the integer box is read.
  S.ThousandSeparators = FOptionsPage == 1 ? chkFloatThousand->GetChecked() : chkThousandSept->GetChecked();
  S.Digits = udDigits->GetPosition();
  S.TrimZero = chkTrimZero->GetChecked();
  S.Alignment = static_cast<TAlignment>(std::max<Integer>(cbbTextHorzAlign->GetItemIndex(), 0));
  S.VerAlignment = static_cast<TVerAlignment>(std::max<Integer>(cbbTextVertAlign->GetItemIndex(), 0));
  S.GraphicHorAlignment = static_cast<TAlignment>(std::max<Integer>(cbbGraphHorzAlign->GetItemIndex(), 0));
  S.GraphicVerAlignment = static_cast<TVerAlignment>(std::max<Integer>(cbbGraphVertAlign->GetItemIndex(), 0));
  for (size_t i = 0; i < FMargins.size(); ++i) S.Margins[i] = FMargins[i]->GetPosition();
  S.WordWrap = chkWordWrap->GetChecked();
  S.VerticalText = chkVerticalText->GetChecked();
  S.ShrinkToFit = chkScaleFont->GetChecked();
  S.FontName = edtFontName->GetText();
  S.FontStyleIndex = std::max<Integer>(lstFontStyle->GetItemIndex(), 0);
  S.Underline = chkUnderline->GetChecked();
  S.StrikeOut = chkStrikeOut->GetChecked();
  S.FontColorText =
      cbbFontColor->GetItemIndex() >= 0 ? cbbFontColor->GetItems()->Get(cbbFontColor->GetItemIndex()) : u"clBlack";
  // With no script selected the charset stays unset, which WriteControls in turn takes as nothing
  // to select.
  if (cbbFontCharset->GetItemIndex() >= 0) S.Charset = CharsetOfItem(cbbFontCharset->GetItemIndex());
  S.FontSizeText = edtFontSize->GetText();
  for (size_t s = 0; s < 4; ++s) {
    S.Lines[s] = FLineMarks[s]->GetVisible();
    const TLine* f = FFrameLines[s];
    // A hidden frame line still reports its width, style and colour; Shown tells whether it
    // counts.
    S.Frames[s] = TFormatFrame{f->GetVisible(), f->GetLineWidth(), f->GetStyle(), f->GetLineColor()};
  }
  for (TEntityColorButton* b : FColorButtons)
    if (b->GetDown()) {
      S.BackColor = b->GetGlyphColor();
      break;
    }
  // Asked when no palette button is down. If this one is up as well, BackColor stays empty,
  // meaning no colour was chosen.
  if (!S.BackColor && btnCustom->GetDown()) S.BackColor = btnCustom->GetGlyphColor();
  S.BrushStyle = static_cast<TBrushStyle>(std::max<Integer>(cbbBrushStyle->GetItemIndex(), 0));
  S.CellTypeIndex = std::max<Integer>(lstCellType->GetItemIndex(), 0);
  S.WriteCellType = FWriteCellType && lstCellType->GetItemIndex() >= 0;
  S.StepText = edtStep->GetText();
  S.FixCell = chkFixCell->GetChecked();
  S.ReadOnly = chkReadOnly->GetChecked();
  S.DirectInput = chkDirectInput->GetChecked();
  S.Printable = chkPrintable->GetChecked();
  return S;
}

namespace {

// The grid's currency look, with which its cells draw their amounts.
TCurrencyLook CurrencyLookOf(const TCustomKelGrid& G) {
  // Copies the grid's settings, so the sample amount in the dialog is drawn as the grid's own
  // cells would be.
  TCurrencyLook look;
  look.SeparatorColor = G.GetCurrencySeparatorColor();
  look.Digits = G.GetCurrencyDigits();
  look.CellWidth = G.GetCurrencyCellWidth();
  look.Symbol = G.GetCurrencySymbol();
  look.DecimalSeparatorColor = G.GetDecimalSeparatorColor();
  look.ThousandSeparatorColor = G.GetThousandSeparatorColor();
  return look;
}

}  // namespace

void TfrmEntityStyle::SetCell(Integer ARow, Integer ACol, TCustomKelGrid* Grid) {
  FRow = ARow;
  FCol = ACol;
  // Clears a column left from an earlier SetColumn; btnOKClick passes row, column number and
  // FColumn on together.
  FColumn = nullptr;
  FKelGrid = Grid;
  SetCaption(SCellStyleCaption);
  // Without a cell to load from, the controls keep the state they were made with.
  if (ARow == -1 || ACol == -1 || Grid == nullptr) return;
  TCellFormatState s;
  LoadCellFormat(s, *Grid, ARow, ACol);
  WriteControls(s);
  imgCurrency->SetLook(CurrencyLookOf(*Grid), s.ShowCurrencyLine);
}

void TfrmEntityStyle::SetColumn(TKelColumn* Column, TCustomKelGrid* Grid) {
  FColumn = Column;
  FRow = -1;
  // With -1 for both, no cell is named, and FColumn is what btnOKClick has to work with.
  FCol = -1;
  FKelGrid = Grid;
  SetCaption(SColumnStyleCaption);
  SetBorderPageEnabled(false);
  if (Column == nullptr) return;
  TCellFormatState s;
  LoadColumnFormat(s, *Column, *GetFont());
  // The border page stays as it was made: a column has no borders.
  const TCellFormatState made = ReadControls();
  // WriteControls sets every control, the border page included. Putting back what was just read
  // from it makes that part of the write change nothing.
  s.Lines = made.Lines;
  s.Frames = made.Frames;
  WriteControls(s);
  if (Grid != nullptr) imgCurrency->SetLook(CurrencyLookOf(*Grid), s.ShowCurrencyLine);
}

void TfrmEntityStyle::btnOKClick(TObject*) {
  if (FKelGrid != nullptr) {
    // ApplyCellFormat answers with a message, and an empty one means the format was applied.
    const String error = ApplyCellFormat(ReadControls(), *FKelGrid, FRow, FCol, FColumn);
    if (!error.empty()) {
      // Nothing was written; the user mends the value and tries again.
      Application->MessageBox(error, SErrorCaption, MB_OK | MB_ICONWARNING);
      // mrNone keeps the modal dialog open, with the user's entries still in the controls.
      SetModalResult(mrNone);
      return;
    }
  }
  // Also reached when there is no grid: OK then closes the dialog without writing anything.
  SetModalResult(mrOk);
}

// ---- the grid's command

namespace {

void ShowDialog(TCustomKelGrid& Grid, Integer Row, Integer Col, TKelColumn* Column) {
  // Made without an owner, so the unique_ptr alone frees the form, also when loading or showing it
  // throws.
  auto form = std::make_unique<TfrmEntityStyle>(nullptr);
  // It stands on the grid's window even when the grid has not the focus.
  form->SetPopupParent(&Grid);
  // A column takes precedence; Row and Col are ignored when one is given.
  if (Column != nullptr) form->SetColumn(Column, &Grid);
  else form->SetCell(Row, Col, &Grid);
  form->ShowModal();
}

// An application linked with the dialogs has the command without asking.
[[maybe_unused]] const bool FormatDialogRegistered = (RegisterCellFormatDialog(), true);

}  // namespace

// Hands the grid a plain function to call, so the grid's code needs no knowledge of this dialog.
// Calling it again just sets the same function, so an explicit call beside the automatic one does
// no harm.
void RegisterCellFormatDialog() { TCustomKelGrid::SetCellFormatDialog(&ShowDialog); }

}  // namespace kelbox
