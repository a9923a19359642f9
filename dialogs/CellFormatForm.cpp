// The cell-format dialog's form: its pages and their controls.
#include "dialogs/CellFormatForm.h"

#include <QDesktopServices>
#include <QUrl>

#include "dialogs/CellFormatPages.h"
#include "dialogs/CurrencySample.h"
#include "dialogs/FilterText.h"
#include "platform/controls/Dialogs.h"
#include "platform/rtl/SysUtils.h"
#include "resources/CellFormatStrings.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

// Builds the cell-format dialog in code: a tab strip over seven stacked pages, the controls on
// each page, and the handlers that tie them together. The constructor creates the pages, runs one
// builder per page, then selects starting values, and SetActivePage shows one page at a time. The
// small helpers here create, parent and place each control, and split semicolon-separated resource
// text into items. Controls are kept in form fields, so handlers on one page reach them through
// the form, and the order in which pages are built matters.
template <class T>
T* Put(TWinControl* Parent, Integer Left, Integer Top, Integer Width, Integer Height,
       const String& Caption = String()) {
  // The new control shares its parent's owner. A parent that has no owner becomes the owner
  // itself.
  auto* c = new T(Parent->GetOwner() ? Parent->GetOwner() : Parent);
  c->SetParent(Parent);
  c->SetBounds(Left, Top, Width, Height);
  // An empty caption means "leave it alone", so edits and lists can be made without touching their
  // text.
  if (!Caption.empty()) c->SetCaption(Caption);
  return c;
}

// Splits into a vector for callers that index the pieces directly. The indexing is unchecked, so
// the margin text must hold at least four parts and the border button text at least six.
std::vector<String> Parts(const String& Text) {
  TStringList list;
  SplitText(Text, u";", &list);
  std::vector<String> out;
  for (Integer i = 0; i < list.GetCount(); ++i) out.push_back(list.Get(i));
  return out;
}

void Fill(TStrings* Items, const String& Text) { SplitText(Text, u";", Items); }

// Makes an edit with arrows attached to its right and returns the arrows, not the edit, which
// callers reach only through the association. The starting position is 0, so the range passed in
// should include 0.
TUpDown* Spin(TWinControl* Parent, Integer Left, Integer Top, Integer Min, Integer Max) {
  auto* e = Put<TEdit>(Parent, Left, Top, 48, 22);
  e->SetColor(clWindow);
  auto* u = Put<TUpDown>(Parent, Left + 48, Top, 16, 22);
  u->SetMin(Min);
  u->SetMax(Max);
  u->SetAssociate(e);
  u->SetPosition(0);
  return u;
}

}  // namespace

// ---- containers

void TFormatPage::Paint() {
  GetCanvas()->GetBrush()->SetColor(clBtnFace);
  GetCanvas()->FillRect(GetClientRect());
}

void TBorderPicture::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  // A disabled picture is filled with the dialog's face colour, so it looks inactive and matches
  // MouseDown, which ignores picks in that state.
  c->GetBrush()->SetColor(GetEnabled() ? clWhite : clBtnFace);
  c->FillRect(r);
  // FrameRect draws with the brush, not the pen, so the brush changes colour between the fill and
  // the outline.
  c->GetBrush()->SetColor(clGray);
  c->FrameRect(r);
  // Corner marks where the four sides meet, as a sheet shows a cell.
  c->GetPen()->SetColor(clGray);
  c->GetPen()->SetStyle(psSolid);
  c->GetPen()->SetWidth(1);
  // The 16-pixel inset has to agree with the line rectangles in BuildFramePage. For the 150 by 120
  // picture made there, the marks centre on x 16 and 134 and y 16 and 104, the outer edges of the
  // four lines.
  const Integer m = 16, w = r.Width(), h = r.Height();
  for (const TPoint& p : {TPoint{m, m}, TPoint{w - m, m}, TPoint{m, h - m}, TPoint{w - m, h - m}}) {
    // LineTo stops short of its end point, so +7 balances -6. Around x = 16 the stroke covers
    // pixels 10 to 22, six on each side of the centre.
    c->MoveTo(p.X - 6, p.Y);
    c->LineTo(p.X + 7, p.Y);
    c->MoveTo(p.X, p.Y - 6);
    c->LineTo(p.X, p.Y + 7);
  }
}

void TBorderPicture::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // Only a left click on an enabled picture is reported, and only when a handler has been set. An
  // empty FOnPick must not be called.
  if (Button == mbLeft && GetEnabled() && FOnPick) FOnPick(X, Y);
}

// ---- the form

TfrmEntityStyle::TfrmEntityStyle(TComponent* AOwner) : TForm(AOwner) {
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetBounds(0, 0, 452, 410);
  TFont* f = GetFont();
  f->SetName(SEntityStyleFormFontName);
  // Size text that is not a number falls back to 9 points.
  f->SetSize(StrToIntDef(SEntityStyleFormFontSize, 9));
  // The charset follows the font name: a name containing the Chinese face gets GB2312_CHARSET, any
  // other gets ANSI_CHARSET.
  f->SetCharset(String(SEntityStyleFormFontName).find(u"宋体") == String::npos ? ANSI_CHARSET : GB2312_CHARSET);
  SetCaption(SCellStyleCaption);

  try {
    // The bitmap is loaded into a local first and moved to the field only on success. If loading
    // throws, the field stays unset, and the font list's draw handler tests for that.
    auto mark = std::make_unique<TBitmap>();
    mark->LoadFromResourceName(u"TRUETYPE");
    FTrueTypeBMP = std::move(mark);
  } catch (const Exception&) {
    // Without the picture the font list shows no marks.
  }

  FTabs = Put<TFormatTabs>(this, 8, 6, 436, 26);
  // The order here fixes the page numbers. The builder calls below use FPages[0] to FPages[6], so
  // a caption moved or inserted here needs the same change there.
  const std::vector<String> captions = {SNumberTabSheet,  SAlignTabSheet,    SFontTabSheet,   SFrameTabSheet,
                                        SPatternTabSheet, SCellTypeTabSheet, SProtectTabSheet};
  for (const String& c : captions) {
    FTabs->AddTab(c);
    // The pages all occupy the same rectangle, so they overlap until SetActivePage hides all but
    // one.
    FPages.push_back(Put<TFormatPage>(this, 8, 32, 436, 330));
  }
  // Attached after the tabs are added, so filling the strip cannot switch pages before they all
  // exist.
  FTabs->SetOnChange([this](Integer Index) { SetActivePage(Index); });
  BuildNumberPage(FPages[0]);
  BuildAlignPage(FPages[1]);
  BuildFontPage(FPages[2]);
  BuildFramePage(FPages[3]);
  BuildPatternPage(FPages[4]);
  BuildCellTypePage(FPages[5]);
  BuildProtectPage(FPages[6]);

  btnOK = Put<TButton>(this, 284, 372, 75, 25, SOK);
  btnOK->SetDefault(true);
  btnOK->SetOnClick([this](TObject* Sender) { btnOKClick(Sender); });
  btnCancel = Put<TButton>(this, 368, 372, 75, 25, SCancel);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);

  // Created without an owner because the unique pointer alone is to delete it.
  ColorDialog = std::make_unique<TKelColorDialog>(nullptr);
  SetActivePage(0);
  lstClass->SetItemIndex(0);
  // Called directly rather than through the list's OnClick, so choosing the starting class does
  // not set FWriteValueType. The cell type below is treated the same way with FWriteCellType.
  lstClassClick();
  lstCellType->SetItemIndex(0);
  lstCellTypeClick();
  // Until a cell is loaded the font page shows the dialog's own font.
  edtFontName->SetText(GetFont()->GetName());
  lstFontStyle->SetItemIndex(0);
  edtFontStyle->SetText(lstFontStyle->GetItems()->Get(0));
  edtFontSize->SetText(IntToStr(GetFont()->GetSize()));
  // IndexOf gives -1 for a name that is not in the list, which leaves no row selected.
  lstFontName->SetItemIndex(lstFontName->GetItems()->IndexOf(GetFont()->GetName()));
  lstFontNameClick();
  lstFontSize->SetItemIndex(lstFontSize->GetItems()->IndexOf(edtFontSize->GetText()));
}

// The mark bitmap and the colour dialog are held by unique pointers and go with the form, so
// nothing is deleted by hand.
TfrmEntityStyle::~TfrmEntityStyle() = default;

// Shows the page at Index, hides the others and moves the tab strip to match, so it serves both
// tab clicks and calls from code. An index out of range is ignored and the current page stays.
void TfrmEntityStyle::SetActivePage(Integer Index) {
  if (Index < 0 || Index >= GetPageCount()) return;
  FActivePage = Index;
  for (Integer i = 0; i < GetPageCount(); ++i) FPages[static_cast<size_t>(i)]->SetVisible(i == Index);
  FTabs->SetTabIndex(Index);
}

void TfrmEntityStyle::BuildNumberPage(TFormatPage* P) {
  Put<TLabel>(P, 8, 8, 120, 16, SClassTypeLabel);
  lstClass = Put<TFormatListBox>(P, 8, 26, 140, 290);
  Fill(lstClass->GetItems(), SClassItems);
  // The write flag records a choice made by the user. FLoading keeps clicks that arrive while a
  // cell is being loaded from counting as one, though the page is still refreshed.
  lstClass->SetOnClick([this](TObject*) {
    if (!FLoading) FWriteValueType = true;
    lstClassClick();
  });
  Put<TLabel>(P, 160, 8, 120, 16, SClassExampleLabel);
  lblClassExample = Put<TLabel>(P, 168, 30, 250, 20);
  // The currency sample lies over the plain example label at the same spot, so it starts hidden.
  imgCurrency = Put<TCurrencySample>(P, 168, 30, 250, 22);
  imgCurrency->SetVisible(false);

  nbkInteger = Put<TFormatPage>(P, 160, 64, 268, 120);
  chkThousandSept = Put<TCheckBox>(nbkInteger, 0, 0, 260, 20, SUseThousandSept);
  chkThousandSept->SetOnClick([this](TObject*) { lstClassClick(); });
  // Takes the same rectangle as nbkInteger; the two panels are alternatives, not neighbours.
  nbkFloat = Put<TFormatPage>(P, 160, 64, 268, 120);
  Put<TLabel>(nbkFloat, 0, 3, 70, 16, SDigitsLabel);
  edtDigits = Put<TEdit>(nbkFloat, 76, 0, 48, 22);
  udDigits = Put<TUpDown>(nbkFloat, 124, 0, 16, 22);
  udDigits->SetMin(0);
  udDigits->SetMax(30);
  udDigits->SetAssociate(edtDigits);
  udDigits->SetPosition(2);
  // Attached only after the starting position of 2 is set. Otherwise that change of text could run
  // lstClassClick before chkFloatThousand and chkTrimZero have been created.
  edtDigits->SetOnChange([this](TObject*) { lstClassClick(); });
  chkFloatThousand = Put<TCheckBox>(nbkFloat, 0, 30, 260, 20, SUseThousandSept);
  chkFloatThousand->SetOnClick([this](TObject*) { lstClassClick(); });
  chkTrimZero = Put<TCheckBox>(nbkFloat, 0, 56, 260, 20, STrimZero);
  chkTrimZero->SetOnClick([this](TObject*) { lstClassClick(); });
}

void TfrmEntityStyle::BuildAlignPage(TFormatPage* P) {
  const std::vector<String> margins = Parts(SMarginLabels);
  // Builds two columns of the same layout, text on the left at x = 8 and graphics on the right at
  // x = 224.
  for (Integer g = 0; g < 2; ++g) {
    const Integer x = 8 + g * 216;
    Put<TLabel>(P, x, 8, 200, 16, g == 0 ? STextAlignLabel : SGraphAlignLabel);
    Put<TLabel>(P, x, 33, 70, 16, SHorzAlign);
    auto* horz = Put<TComboBox>(P, x + 72, 30, 120, 22);
    Fill(horz->GetItems(), SHorzAlignItems);
    Put<TLabel>(P, x, 61, 70, 16, SVertAlign);
    auto* vert = Put<TComboBox>(P, x + 72, 58, 120, 22);
    Fill(vert->GetItems(), SVertAlignItems);
    horz->SetItemIndex(0);
    vert->SetItemIndex(2);
    (g == 0 ? cbbTextHorzAlign : cbbGraphHorzAlign) = horz;
    (g == 0 ? cbbTextVertAlign : cbbGraphVertAlign) = vert;
    Put<TLabel>(P, x, 96, 200, 16, g == 0 ? STextControlLabel : SGraphControlLabel);
    for (Integer i = 0; i < 4; ++i) {
      Put<TLabel>(P, x, 123 + i * 28, 60, 16, margins[static_cast<size_t>(i)]);
      // Both columns share one flat array, four margins each. The third margin of the graphics
      // column, g = 1 and i = 2, is entry 6 and sits at y = 176.
      FMargins[static_cast<size_t>(g * 4 + i)] = Spin(P, x + 72, 120 + i * 28, -10000, 10000);
    }
  }
  chkWordWrap = Put<TCheckBox>(P, 8, 240, 200, 20, SWordWrap);
  chkVerticalText = Put<TCheckBox>(P, 8, 264, 200, 20, SVerticalText);
  chkScaleFont = Put<TCheckBox>(P, 8, 288, 200, 20, SScaleFont);
  // Each handler hands its own box to TextControlClick. The pointer must be captured by value,
  // since the loop variable is gone when the click arrives.
  for (TCheckBox* b : {chkWordWrap, chkVerticalText, chkScaleFont})
    b->SetOnClick([this, b](TObject*) { TextControlClick(b); });
}

void TfrmEntityStyle::BuildFontPage(TFormatPage* P) {
  Put<TLabel>(P, 8, 8, 150, 16, SFontName);
  edtFontName = Put<TEdit>(P, 8, 26, 170, 22);
  lstFontName = Put<TFormatListBox>(P, 8, 50, 170, 130);
  lstFontName->SetStyle(lbOwnerDrawFixed);
  // Draws one font row in layers: background, optional mark, then the name. The brush is changed
  // along the way, so the order of the steps matters.
  lstFontName->SetOnDrawItem([this](TWinControl*, Integer Index, const TRect& R, TOwnerDrawState State) {
    TCanvas* c = lstFontName->GetCanvas();
    const bool sel = (State & (odSelected | odFocused)) != 0;
    c->GetBrush()->SetColor(sel ? clHighlight : clWindow);
    c->FillRect(R);
    // A row without a mark still indents its name by 17 pixels, which keeps the names in line with
    // those beside a 15-pixel mark.
    Integer x = R.Left + 15 + 2;
    TBitmap* mark = FTrueTypeBMP.get();
    // FScalable runs parallel to the list items but is checked against its own size, so a row
    // beyond its end is simply drawn unmarked.
    if (mark && Index >= 0 && static_cast<size_t>(Index) < FScalable.size() && FScalable[static_cast<size_t>(Index)]) {
      // The mark of a scalable (outline) face, its key colour left out.
      const TRect at =
          Bounds(R.Left, R.Top + (R.Height() - mark->GetHeight()) / 2, mark->GetWidth(), mark->GetHeight());
      // BrushCopy fills the key colour with the current brush, so this has to come while the brush
      // still holds the row's background. The mark then blends into selected and plain rows alike.
      c->BrushCopy(at, mark, Rect(0, 0, mark->GetWidth(), mark->GetHeight()), mark->GetTransparentColor());
      x = R.Left + mark->GetWidth() + 2;
    }
    // A clear brush keeps the text from painting a background over the row and the mark. The solid
    // style is put back at the end because the next row uses the same canvas.
    c->GetBrush()->SetStyle(bsClear);
    c->GetFont()->SetColor(sel ? clWhite : clBlack);
    const String text = lstFontName->GetItems()->Get(Index);
    c->TextRect(R, x, R.Top + (R.Height() - c->TextHeight(text)) / 2, text);
    c->GetBrush()->SetStyle(bsSolid);
  });
  lstFontName->SetOnClick([this](TObject*) { lstFontNameClick(); });
  edtFontName->SetOnChange([this](TObject*) {
    // Typed text need not be in the list. With no match the selection is cleared, while the text
    // stays and the sample is still refreshed.
    lstFontName->SetItemIndex(lstFontName->GetItems()->IndexOf(edtFontName->GetText()));
    UpdateFontSample();
  });

  Put<TLabel>(P, 188, 8, 110, 16, SFontStyle);
  edtFontStyle = Put<TEdit>(P, 188, 26, 110, 22);
  lstFontStyle = Put<TFormatListBox>(P, 188, 50, 110, 130);
  Fill(lstFontStyle->GetItems(), SFontStyleItems);
  lstFontStyle->SetOnClick([this](TObject*) {
    // With no row selected the index is -1, which must not be passed to Get. The edit then keeps
    // its text.
    if (lstFontStyle->GetItemIndex() >= 0)
      edtFontStyle->SetText(lstFontStyle->GetItems()->Get(lstFontStyle->GetItemIndex()));
  });
  // The edit is the meeting point of the pair: a click on the list writes here, and a change here
  // selects the matching row and refreshes the sample. The size pair works the same way.
  edtFontStyle->SetOnChange([this](TObject*) {
    lstFontStyle->SetItemIndex(lstFontStyle->GetItems()->IndexOf(edtFontStyle->GetText()));
    UpdateFontSample();
  });

  Put<TLabel>(P, 308, 8, 110, 16, SFontSize);
  edtFontSize = Put<TEdit>(P, 308, 26, 120, 22);
  lstFontSize = Put<TFormatListBox>(P, 308, 50, 120, 130);
  lstFontSize->SetOnClick([this](TObject*) {
    if (lstFontSize->GetItemIndex() >= 0)
      edtFontSize->SetText(lstFontSize->GetItems()->Get(lstFontSize->GetItemIndex()));
  });
  edtFontSize->SetOnChange([this](TObject*) {
    lstFontSize->SetItemIndex(lstFontSize->GetItems()->IndexOf(edtFontSize->GetText()));
    UpdateFontSample();
  });

  Put<TLabel>(P, 8, 188, 120, 16, SFontEffect);
  chkStrikeOut = Put<TCheckBox>(P, 16, 208, 100, 20, SFontStrikeOut);
  chkUnderline = Put<TCheckBox>(P, 16, 232, 100, 20, SFontUnderLine);
  for (TCheckBox* b : {chkStrikeOut, chkUnderline}) b->SetOnClick([this](TObject*) { UpdateFontSample(); });
  Put<TLabel>(P, 16, 258, 50, 16, SFontColor);
  // Only created here. Its colours, draw handler and click handler are added in BuildFramePage,
  // together with those of the frame colour list.
  cbbFontColor = Put<TFormatListBox>(P, 16, 276, 160, 50);
  cbbFontColor->SetStyle(lbOwnerDrawFixed);
  cbbFontColor->SetItemHeight(18);
  Put<TLabel>(P, 188, 188, 80, 16, SFontCharset);
  cbbFontCharset = Put<TComboBox>(P, 188, 206, 240, 22);
  cbbFontCharset->SetOnChange([this](TObject*) { UpdateFontSample(); });
  Put<TLabel>(P, 188, 236, 80, 16, SFontExample);
  pnlFontExample = Put<TLabel>(P, 188, 254, 240, 70, u"AaBbYyZz");

  // Runs last, when the controls of this page already exist.
  FillFontNames();
}

void TfrmEntityStyle::BuildFramePage(TFormatPage* P) {
  const std::vector<String> buttons = Parts(SBorderButtons);
  // Builds two blocks, inner lines at y = 8 and the outer frame at y = 160, each with a picture,
  // four lines and six buttons.
  for (Integer g = 0; g < 2; ++g) {
    const Integer y = 8 + g * 152;
    Put<TLabel>(P, 8, y, 120, 16, g == 0 ? SLineLabel : SFrameLabel);
    auto* pic = Put<TBorderPicture>(P, 8, y + 18, 150, 120);
    (g == 0 ? imgLine : imgFrame) = pic;
    auto& lines = g == 0 ? FLineMarks : FFrameLines;
    // The lines sit 16 pixels in from the picture's edges.
    const std::array<TRect, 4> places = {TRect{16, 16, 19, 104}, TRect{16, 16, 134, 19}, TRect{131, 16, 134, 104},
                                         TRect{16, 101, 134, 104}};
    // The rectangles are listed left, top, right, bottom, and s indexes them as well as the stored
    // lines. The side constants must follow that order, or a wide rectangle would get a vertical
    // shape.
    for (Integer s = 0; s < 4; ++s) {
      auto* line = new TLine(this);
      line->SetParent(pic);
      line->SetLineShape(s == fsTop || s == fsBottom ? lsTopLine : lsLeftLine);
      line->SetBoundsRect(places[static_cast<size_t>(s)]);
      line->SetBrushColor(clWhite);
      // A left click on a line hides just that line. Clicks on the picture itself go to
      // ImageMouseDown through OnPick.
      line->SetOnMouseDown([line](TObject*, TMouseButton Button, TShiftState, Integer, Integer) {
        if (Button == mbLeft) line->SetVisible(false);
      });
      lines[static_cast<size_t>(s)] = line;
    }
    pic->SetOnPick([this, pic](Integer X, Integer Y) { ImageMouseDown(pic, X, Y); });
    for (Integer b = 0; b < 6; ++b) {
      // Three buttons to a row. Button 4 lands in column 1 of the second row, at x = 210 and 60
      // pixels below the block's top.
      auto* btn = Put<TButton>(P, 166 + (b % 3) * 44, y + 30 + (b / 3) * 30, 42, 24, buttons[static_cast<size_t>(b)]);
      (g == 0 ? FLineButtons : FFrameButtons)[static_cast<size_t>(b)] = btn;
      // Both g and b are captured by value, so each button remembers its block and its number
      // within it.
      btn->SetOnClick([this, g, b](TObject*) { g == 0 ? LineButtonClick(b) : FrameButtonClick(b); });
    }
  }
  // The lists are wide enough for the longest style name beside its
  // sample.
  constexpr Integer kListLeft = 300, kListWidth = 130;
  Put<TLabel>(P, kListLeft, 8, 110, 16, SFrameColor);
  cbbFrameColor = Put<TFormatListBox>(P, kListLeft, 26, kListWidth, 110);
  cbbFrameColor->SetStyle(lbOwnerDrawFixed);
  cbbFrameColor->SetItemHeight(18);
  Put<TLabel>(P, kListLeft, 142, 60, 16, SFrameWidth);
  edtFrameWidth = Put<TEdit>(P, kListLeft + 50, 139, 48, 22);
  udFrameWidth = Put<TUpDown>(P, kListLeft + 98, 139, 16, 22);
  udFrameWidth->SetMin(1);
  udFrameWidth->SetMax(3);
  udFrameWidth->SetAssociate(edtFrameWidth);
  udFrameWidth->SetPosition(1);
  Put<TLabel>(P, kListLeft, 170, 110, 16, SFrameStyle);
  cbbFrameStyle = Put<TFormatListBox>(P, kListLeft, 188, kListWidth, 134);
  cbbFrameStyle->SetStyle(lbOwnerDrawFixed);
  cbbFrameStyle->SetItemHeight(18);
  // The items are style identifiers, not display text. The draw handler passes the string itself
  // to DrawStyleItem, so renaming one changes what that function receives.
  for (const char16_t* n :
       {u"psSolid", u"psDash", u"psDot", u"psDashDot", u"psDashDotDot", u"psClear", u"psInsideFrame"})
    cbbFrameStyle->GetItems()->Add(n);
  cbbFrameStyle->SetOnDrawItem([this](TWinControl*, Integer Index, const TRect& R, TOwnerDrawState State) {
    DrawStyleItem(cbbFrameStyle->GetCanvas(), R, cbbFrameStyle->GetItems()->Get(Index),
                  (State & (odSelected | odFocused)) != 0);
  });
  cbbFrameStyle->SetItemIndex(0);

  // The font page's colour list is filled here too, so BuildFontPage must have run first or
  // cbbFontColor would not exist yet.
  for (TFormatListBox* box : {cbbFontColor, cbbFrameColor}) {
    for (Integer i = 0; i < FormatColorNameCount; ++i) box->GetItems()->Add(FormatColorName(i));
    box->SetOnDrawItem([box](TWinControl*, Integer Index, const TRect& R, TOwnerDrawState State) {
      DrawColorItem(box->GetCanvas(), R, box->GetItems()->Get(Index), (State & (odSelected | odFocused)) != 0,
                    box->GetColor());
    });
    box->SetItemIndex(1);
  }
  // Attached after the starting row is selected, so setting that row cannot trigger a sample
  // update.
  cbbFontColor->SetOnClick([this](TObject*) { UpdateFontSample(); });
}

void TfrmEntityStyle::BuildPatternPage(TFormatPage* P) {
  Put<TLabel>(P, 8, 8, 200, 16, SCellBackColorLabel);
  for (Integer i = 0; i < PatternColorCount; ++i) {
    auto* b = new TEntityColorButton(this, 14, PatternColor(i));
    b->SetParent(P);
    // Eight swatches to a row, 18 pixels apart. Swatch 10 is in column 2 of the second row, at x =
    // 44 and y = 56.
    b->SetBounds(8 + (i % 8) * 18, 38 + (i / 8) * 18, 18, 18);
    FColorButtons[static_cast<size_t>(i)] = b;
  }
  Put<TLabel>(P, 8, 136, 50, 16, SFrameColor);
  btnCustom = new TEntityColorButton(this, 32, clWhite);
  btnCustom->SetParent(P);
  btnCustom->SetBounds(60, 132, 40, 22);
  btnCustom->SetHint(SCustomColorHint);
  btnCustom->SetShowHint(true);
  btnCustom->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, Integer, Integer) { btnCustomMouseDown(); });
  btnCustom->SetOnClick([this](TObject*) { btnCustomClick(); });
  // The last swatch starts out pressed.
  FColorButtons.back()->SetDown(true);

  Put<TLabel>(P, 180, 38, 60, 16, SCellBackStyle);
  cbbBrushStyle = Put<TFormatListBox>(P, 180, 56, 160, 160);
  cbbBrushStyle->SetStyle(lbOwnerDrawFixed);
  cbbBrushStyle->SetItemHeight(18);
  // As with the frame styles, these identifiers are what DrawStyleItem is given for each row.
  for (const char16_t* n : {u"bsSolid", u"bsClear", u"bsHorizontal", u"bsVertical", u"bsFDiagonal", u"bsBDiagonal",
                            u"bsCross", u"bsDiagCross"})
    cbbBrushStyle->GetItems()->Add(n);
  cbbBrushStyle->SetOnDrawItem([this](TWinControl*, Integer Index, const TRect& R, TOwnerDrawState State) {
    DrawStyleItem(cbbBrushStyle->GetCanvas(), R, cbbBrushStyle->GetItems()->Get(Index),
                  (State & (odSelected | odFocused)) != 0);
  });
  cbbBrushStyle->SetItemIndex(0);
}

void TfrmEntityStyle::BuildCellTypePage(TFormatPage* P) {
  Put<TLabel>(P, 8, 8, 120, 16, SCellTypeLabel);
  lstCellType = Put<TFormatListBox>(P, 8, 26, 150, 200);
  Fill(lstCellType->GetItems(), SCellTypeItems);
  // Follows the same rule as the number class list: the write flag is set only outside loading,
  // and the page is refreshed either way.
  lstCellType->SetOnClick([this](TObject*) {
    if (!FLoading) FWriteCellType = true;
    lstCellTypeClick();
  });
  Put<TLabel>(P, 176, 8, 120, 16, SCellType_Example);
  auto* edit = Put<TEdit>(P, 184, 30, 140, 22);
  auto* combo = Put<TComboBox>(P, 184, 30, 140, 22);
  combo->GetItems()->Add(u"Item");
  combo->SetItemIndex(0);
  auto* button = Put<TButton>(P, 184, 30, 140, 22, u"...");
  auto* check = Put<TCheckBox>(P, 184, 30, 140, 22, u"Check Box");
  auto* date = Put<TEdit>(P, 184, 30, 140, 22);
  date->SetText(u"2026-01-01");
  auto* rich = Put<TLabel>(P, 184, 30, 140, 22, u"RTF");
  auto* radio = Put<TRadioButton>(P, 184, 30, 140, 22, u"Radio Button");
  // Narrower than the other edits so that, with its 16-pixel arrows, the pair fills the same 140
  // pixels.
  auto* spin = Put<TEdit>(P, 184, 30, 124, 22);
  auto* spinArrows = Put<TUpDown>(P, 308, 30, 16, 22);
  spinArrows->SetAssociate(spin);
  auto* link = Put<TLabel>(P, 184, 30, 200, 22, u"https://www.example.com");
  link->GetFont()->SetColor(clBlue);
  link->GetFont()->SetStyle({fsUnderline});
  link->SetCursor(crHandPoint);
  link->SetOnClick([](TObject*) { QDesktopServices::openUrl(QUrl(QStringLiteral("https://www.example.com"))); });
  // The samples all start at the same spot, so they are collected here to be handled by index. The
  // arrows are not an entry of their own.
  FTypeSamples = {edit, combo, button, check, date, rich, radio, spin, link};
  // The spin sample's arrows come and go with it.
  spinArrows->SetTag(1);
  lblStep = Put<TLabel>(P, 176, 70, 50, 16, SSpinButton_Increment);
  edtStep = Put<TEdit>(P, 230, 67, 80, 22);
}

void TfrmEntityStyle::BuildProtectPage(TFormatPage* P) {
  chkFixCell = Put<TCheckBox>(P, 16, 16, 380, 20, SLockCell);
  chkReadOnly = Put<TCheckBox>(P, 16, 44, 380, 20, SReadOnlyCell);
  chkDirectInput = Put<TCheckBox>(P, 16, 72, 380, 20, SDirectInput);
  chkPrintable = Put<TCheckBox>(P, 16, 100, 380, 20, SPrintable);
  // Printing is the one option switched on from the start.
  chkPrintable->SetChecked(true);
}

}  // namespace kelbox
