// The edit-mask dialog: its controls, the sample masks and how the mask
// text, the save flag and the blank character follow each other.
#include "dialogs/MaskEditForm.h"

#include "dialogs/DialogLayout.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdEdits.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Pen.h"

namespace kelbox {

namespace maskfields {

// Keeps one mask text in step with a check box, a blank-character box and a test box. Typing a
// mask or picking a sample parses it with TEditMask and sets the other controls from it; changing
// the check box or the blank character goes the other way and rewrites the end of the mask. The
// maskfields functions find that end: they count positions from 1 and accept only an unprotected
// semicolon among the last four characters. Because these writes would set off the change handlers
// in turn, the handlers return while Updating is true, and code that writes to the controls sets
// it first.
bool IsSeparator(const String& Mask, Integer Pos) {
  const Integer len = static_cast<Integer>(Mask.size());
  if (Pos < 1 || Pos > len || len < 4 || Pos <= len - 4) return false;
  if (Mask[static_cast<size_t>(Pos - 1)] != u';') return false;
  // "\;" protects the separator, "\\;" does not: the backslash is then
  // itself protected.
  const bool slash1 = Pos >= 2 && Mask[static_cast<size_t>(Pos - 2)] == u'\\';
  const bool slash2 = Pos >= 3 && Mask[static_cast<size_t>(Pos - 3)] == u'\\';
  return !(slash1 && !slash2);
}

// Gives the position where the mask proper ends, or -1. In "00000;1;_" (length 9) positions 9 down
// to 6 are tried; 8 and 6 hit, and 6 is returned.
Integer FirstSeparator(const String& Mask) {
  const Integer len = static_cast<Integer>(Mask.size());
  if (len < 4) return -1;
  Integer found = -1;
  for (Integer i = len; i > len - 4; --i)
    if (IsSeparator(Mask, i)) found = i;  // scanning backwards, the last hit is the earlier one
  return found;
}

// Finds the semicolon before a one-character blank field, which needs a second separator one or
// two places earlier. "00000;1;_" gives 8, while "00;_" gives -1 because its single separator has
// no partner.
Integer BlankSeparator(const String& Mask) {
  const Integer len = static_cast<Integer>(Mask.size());
  if (len >= 4 && IsSeparator(Mask, len - 1) && (IsSeparator(Mask, len - 2) || IsSeparator(Mask, len - 3)))
    return len - 1;
  return -1;
}

}  // namespace maskfields

namespace {

// Each item is name, sample text and mask, in the form SplitItem expects. Backslashes are doubled
// for C++ only; the mask itself holds one. The last item has 0 in its save field where the others
// have 1.
const char16_t* const kSamples[] = {
    u"Phone | 075512345678 | !\\(9999\\)000-00000;1;_",
    u"Mobile Phone | 13512345678 | 00000000000;1;_",
    u"Extension | 15450 | !99999;1;_",
    u"Social Security | 555555555 | 000\\-00\\-0000;1;_",
    u"Short Zip Code | 90504 | 00000;1;_",
    u"Long Zip Code | 905040000 | 00000\\-9999;1;_",
    u"Date | 20050526 | !9999/99/00;1;_",
    u"Long Time | 090515PM | !90:00:00>LL;1;_",
    u"Number | 1345 | 9999;0;_",
};

// Splits "name | sample | mask" at its first two bars, each part trimmed;
// false when the item has fewer than two.
bool SplitItem(const String& Item, String& Name, String& Sample, String& Mask) {
  // Both bars are located before anything is assigned, so the outputs are untouched on false.
  // Further bars stay part of the mask.
  const size_t a = Item.find(u'|');
  if (a == String::npos) return false;
  const size_t b = Item.find(u'|', a + 1);
  if (b == String::npos) return false;
  Name = Trim(Item.substr(0, a));
  Sample = Trim(Item.substr(a + 1, b - a - 1));
  // Trimming also strips a space at the very end, so a sample cannot name a space as its blank
  // character.
  Mask = Trim(Item.substr(b + 1));
  return true;
}

}  // namespace

TfrmMasks::TfrmMasks(TComponent* AOwner) : TForm(AOwner) {
  dialogs::StartDialog(this, 488, 210, poDesktopCenter);
  SetCaption(u"Input Mask Editor");
  Label1 = dialogs::Put<TLabel>(this, this, 8, 8, 60, 13, u"&Input Mask:");
  edtInput = dialogs::Put<TEdit>(this, this, 7, 23, 191, 21);
  Label2 = dialogs::Put<TLabel>(this, this, 24, 57, 118, 13, u"Character For &Blanks:");
  edtChrBlank = dialogs::Put<TEdit>(this, this, 148, 54, 32, 21);
  edtChrBlank->SetMaxLength(1);
  // Set before the change handler is attached below, so it does not rewrite the mask.
  edtChrBlank->SetText(u"_");
  chkSave = dialogs::Put<TCheckBox>(this, this, 8, 85, 169, 17, u"Save &Literal Characters");
  GroupBox1 = dialogs::Put<TBevel>(this, this, 8, 117, 191, 57);
  Label3 = dialogs::Put<TLabel>(this, this, 12, 128, 60, 13, u"&Test Input:");
  edtTest = dialogs::Put<TMaskEdit>(this, this, 12, 148, 182, 21);
  Label4 = dialogs::Put<TLabel>(this, this, 206, 8, 80, 13, u"&Sample Masks:");
  lsbSample = dialogs::Put<TListBox>(this, this, 206, 23, 270, 151);
  // Owner drawing lets lsbSampleDrawItem show each item as two columns instead of its raw text
  // with bars.
  lsbSample->SetStyle(lbOwnerDrawFixed);
  lsbSample->SetItemHeight(16);
  btnOK = dialogs::Put<TButton>(this, this, 319, 180, 75, 25);
  dialogs::MakeOK(btnOK, u"OK");
  btnCancel = dialogs::Put<TButton>(this, this, 400, 180, 75, 25);
  dialogs::MakeCancel(btnCancel, u"Cancel");

  // Each label's access key moves the focus to the box it names.
  Label1->SetFocusControl(edtInput);
  Label2->SetFocusControl(edtChrBlank);
  Label3->SetFocusControl(edtTest);
  Label4->SetFocusControl(lsbSample);

  edtInput->SetOnChange([this](TObject*) { edtInputChange(); });
  edtChrBlank->SetOnChange([this](TObject*) { edtChrBlankChange(); });
  // The argument tells chkSaveClick that the check box itself was clicked; edtChrBlankChange calls
  // the same method with false.
  chkSave->SetOnClick([this](TObject*) { chkSaveClick(true); });
  lsbSample->SetOnClick([this](TObject*) { lsbSampleClick(); });
  lsbSample->SetOnDrawItem([this](TWinControl*, Integer Index, const TRect& R, TOwnerDrawState State) {
    lsbSampleDrawItem(Index, R, State);
  });

  // The form's own face, small enough for its English captions.
  dialogs::SetFormFont(this, u"Tahoma", u"8");
  for (TLabel* l : {Label1, Label2, Label3, Label4}) dialogs::FitLabel(l);

  // From here on the handlers answer to changes in the controls.
  Updating = false;
  lsbSample->GetItems()->Clear();
  for (const char16_t* s : kSamples) lsbSample->GetItems()->Add(s);
}

TfrmMasks::~TfrmMasks() = default;

// Paints the name and the sample text with a line between them at a fixed 150 pixels; the mask is
// not shown. An item SplitItem refuses is left unpainted.
void TfrmMasks::lsbSampleDrawItem(Integer Index, const TRect& Rect, uint32_t State) {
  String name, sample, mask;
  if (!SplitItem(lsbSample->GetItems()->Get(Index), name, sample, mask)) return;
  TCanvas* c = lsbSample->GetCanvas();
  const bool selected = (State & odSelected) != 0;
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(selected ? clHighlight : clWindow);
  c->FillRect(Rect);
  // With the row already filled, a clear brush lets the texts be drawn without a background of
  // their own.
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->SetColor(selected ? clHighlightText : clWindowText);
  const Integer y = Rect.Top + (Rect.Height() - c->TextHeight(name)) / 2;
  c->TextRect(Rect, Rect.Left + 2, y, name);
  c->GetPen()->SetColor(clBlack);
  c->MoveTo(150, Rect.Top);
  c->LineTo(150, Rect.Bottom);
  c->TextOut(152, y, sample);
}

void TfrmMasks::lsbSampleClick() {
  const Integer i = lsbSample->GetItemIndex();
  // The index is -1 when no item is selected.
  if (i >= 0) SelMask(lsbSample->GetItems()->Get(i));
}

// Takes over a sample's mask in all controls; an item that cannot be split changes nothing.
void TfrmMasks::SelMask(const String& Item) {
  Updating = true;
  String name, sample, mask;
  if (SplitItem(Item, name, sample, mask)) {
    // Emptied before the new mask is set, so that text typed under the old mask is not carried
    // into it. edtInputChange, by contrast, leaves the test text alone.
    edtTest->SetText(String());
    edtTest->SetEditMask(mask);
    edtInput->SetText(mask);
    const TEditMask m(mask);
    chkSave->SetChecked(m.GetSaveLiterals());
    edtChrBlank->SetText(String(1, m.GetBlank()));
  }
  Updating = false;
}

void TfrmMasks::edtInputChange() {
  if (Updating) return;
  Updating = true;
  const String mask = edtInput->GetText();
  const TEditMask m(mask);
  chkSave->SetChecked(m.GetSaveLiterals());
  edtChrBlank->SetText(String(1, m.GetBlank()));
  edtTest->SetEditMask(mask);
  Updating = false;
}

// Rebuilds the mask's two last fields from the controls. With the box unticked and "_" as blank,
// both "00000;1;_" and plain "00000" become "00000;0;_".
void TfrmMasks::chkSaveClick(bool FromCheckBox) {
  if (Updating) return;
  const String mask = edtInput->GetText();
  const Integer p = maskfields::FirstSeparator(mask);
  const String flag = chkSave->GetChecked() ? u"1" : u"0";
  const String blankText = edtChrBlank->GetText();
  const String blank = blankText.empty() ? String(u"_") : blankText.substr(0, 1);
  Updating = true;
  // Only a click on the check box can meet an empty blank box here, since edtChrBlankChange either
  // returns or refills it before calling.
  if (blankText.empty() && FromCheckBox) edtChrBlank->SetText(u"_");
  const String text =
      p >= 0 ? mask.substr(0, static_cast<size_t>(p)) + flag + u";" + blank : mask + u";" + flag + u";" + blank;
  // As p counts from 1, the first p characters include the separator itself, so only the flag, a
  // semicolon and the blank are added. Without a separator the whole mask is kept and both fields
  // are appended.
  edtInput->SetText(text);
  // Passed on directly, because edtInputChange ignores the text change above while Updating is
  // true.
  edtTest->SetEditMask(text);
  Updating = false;
}

void TfrmMasks::edtChrBlankChange() {
  if (Updating) return;
  if (edtChrBlank->GetText().empty()) {
    // The mask already has a blank field: the box may stay empty and the mask keeps its old blank
    // until a new character is typed.
    if (maskfields::BlankSeparator(edtInput->GetText()) >= 0) return;
    Updating = true;
    // Without a blank field the default goes in, and the call below then appends both fields:
    // "00000" with the check box ticked becomes "00000;1;_".
    edtChrBlank->SetText(u"_");
    Updating = false;
  }
  chkSaveClick(false);
}

}  // namespace kelbox
