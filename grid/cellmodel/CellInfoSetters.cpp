// The plain attribute setters of a cell. Each compares with what the cell
// shows now (its column's value while it has no record), and only on a
// change creates the record, stores and repaints.
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/OpenEditor.h"
#include "grid/cellmodel/StoredEnums.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {
// Writes single format attributes into a cell's record, then brings the screen and any open editor
// into line. Most setters are stamped from one macro and differ only in getter, store and a mask
// of these flags; those that clamp their value or hand it to an open editor are written out below.
// In both forms CheckNil comes before FData(), so there is a record to write to, and the store
// comes before DrawSelf, so the repaint finds the new value. DrawSelf starts with ClearRowCaled,
// so aRepaint also drops the row's calculated height. The line marks at the end only set bits and
// draw nothing, because drawing itself clears them.
enum TAfter : uint8_t { aNone = 0, aRepaint = 1, aHideFill = 2, aHideEditorFirst = 4, aRowHeight = 8 };
}  // namespace

// The common pattern: unchanged, or a value no file stores -> nothing;
// else record, store, effects.
#define KELBOX_CELL_SETTER(Type, Setter, Getter, Store, After) \
  void TCellInfo::Setter(Type Value) {                         \
    if (!StoredValueOk(Value) || Getter() == Value) return;    \
    if ((After)&aHideEditorFirst) FOwner->HideEditor();        \
    CheckNil();                                                \
    TCellRec* r = FData();                                     \
    Store;                                                     \
    if ((After)&aRowHeight) ClearRowCaled();                   \
    if ((After)&aRepaint) DrawSelf();                          \
    if ((After)&aHideFill) HideFillOptions();                  \
  }

// The mask here is 1 | 2 = 3: repaint, then hide the fill options. While the cell has no record
// the getter answers the grid's default for this position, so setting that same alignment returns
// before CheckNil and the cell goes on following the default.
KELBOX_CELL_SETTER(TAlignment, SetAlignment, GetAlignment, r->SetPacked(pf::Alignment, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(TVerAlignment, SetVerAlignment, GetVerAlignment, r->SetPacked(pf::VerAlignment, Value), aRepaint)
KELBOX_CELL_SETTER(TAlignment, SetGraphicHorAlignment, GetGraphicHorAlignment, r->SetPacked(pf::GraphicHorAlignment, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(TVerAlignment, SetGraphicVerAlignment, GetGraphicVerAlignment, r->SetPacked(pf::GraphicVerAlignment, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(TPenStyle, SetBiasStyle, GetBiasStyle, r->SetPacked(pf::BiasStyle, Value), aRepaint)
KELBOX_CELL_SETTER(TBiasDirection, SetBiasDirection, GetBiasDirection, r->SetPacked(pf::BiasDirection, Value), aRepaint)
KELBOX_CELL_SETTER(TColor, SetBiasColor, GetBiasColor, r->FBiasColor = Value, aRepaint)
KELBOX_CELL_SETTER(Boolean, SetReadOnly, GetReadOnly, r->SetFlag(cfReadOnly, Value), aHideEditorFirst)
KELBOX_CELL_SETTER(Boolean, SetDirectInput, GetDirectInput, r->SetFlag(cfDirectInput, Value), aHideEditorFirst)
KELBOX_CELL_SETTER(Boolean, SetFixCell, GetFixCell, r->SetFlag(cfFixCell, Value), aHideEditorFirst | aRepaint | aHideFill)
KELBOX_CELL_SETTER(Boolean, SetStretch, GetStretch, r->SetFlag(cfStretch, Value), aRepaint)
KELBOX_CELL_SETTER(Boolean, SetStretchFine, GetStretchFine, r->SetFlag(cfStretchFine, Value), aRepaint)
KELBOX_CELL_SETTER(Boolean, SetTileGraphic, GetTileGraphic, r->SetFlag(cfTileGraphic, Value), aRepaint)
KELBOX_CELL_SETTER(Boolean, SetThousandSeparators, GetThousandSeparators, r->SetFlag(cfThousandSeparators, Value), aRepaint)
KELBOX_CELL_SETTER(Boolean, SetVerticalText, GetVerticalText, r->SetFlag(cfVerticalText, Value), aRepaint)
KELBOX_CELL_SETTER(Boolean, SetAdded, GetAdded, r->SetFlag(cfAdded, Value), aNone)
KELBOX_CELL_SETTER(Boolean, SetParent_Font, GetSetParentFont, r->SetFlag(cfParentFont, Value), aNone)
KELBOX_CELL_SETTER(const String&, SetTag, GetTag, r->SetString(rsTag, Value), aNone)
KELBOX_CELL_SETTER(TCursor, SetCursor, GetCursor, r->FCursor = Value, aNone)
KELBOX_CELL_SETTER(Integer, SetTabNextRow, GetTabNextRow, r->FTabNextRow = Value, aNone)
KELBOX_CELL_SETTER(Integer, SetTabNextCol, GetTabNextCol, r->FTabNextCol = Value, aNone)
KELBOX_CELL_SETTER(Word, SetTextLMargin, GetTextLMargin, TCellRec::SetLow(r->tmData1, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(Word, SetTextTMargin, GetTextTMargin, TCellRec::SetHigh(r->tmData1, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(Word, SetTextRMargin, GetTextRMargin, TCellRec::SetLow(r->tmData2, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(Word, SetTextBMargin, GetTextBMargin, TCellRec::SetHigh(r->tmData2, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(Word, SetGraphicLMargin, GetGraphicLMargin, TCellRec::SetLow(r->gmData1, Value), aRowHeight | aRepaint | aHideFill)
KELBOX_CELL_SETTER(Word, SetGraphicTMargin, GetGraphicTMargin, TCellRec::SetHigh(r->gmData1, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(Word, SetGraphicRMargin, GetGraphicRMargin, TCellRec::SetLow(r->gmData2, Value), aRepaint | aHideFill)
KELBOX_CELL_SETTER(Word, SetGraphicBMargin, GetGraphicBMargin, TCellRec::SetHigh(r->gmData2, Value), aRowHeight | aRepaint | aHideFill)

#undef KELBOX_CELL_SETTER

void TCellInfo::SetBiasWidth(Integer Value) {
  if (Value < 0) return;  // a negative width is ignored
  // Clamped before the comparison, so 7 on a cell already at 3 counts as unchanged and neither
  // stores nor repaints.
  if (Value > 3) Value = 3;
  if (GetBiasWidth() == Value) return;
  CheckNil();
  // The value is 0 to 3 by now, so the cast to a byte loses nothing.
  FData()->SetByte(cbBiasWidth, static_cast<uint8_t>(Value));
  DrawSelf();
}

void TCellInfo::SetMaxLength(Integer Value) {
  // Negative lengths stop here because the field is unsigned: -1 would be stored as 4294967295.
  // Zero passes and is stored.
  if (Value < 0 || GetMaxLength() == Value) return;
  CheckNil();
  FData()->FMaxLength = static_cast<uint32_t>(Value);
  // The limit does not change how the cell looks, so nothing is repainted; only an editor already
  // open on this cell has to be told.
  if (TEditControlType kind; OpenEditorOf(FOwner, FRow, FCol, kind, {ectEdit, ectMemo, ectRichEdit}))
    FOwner->SetEditorMaxLength(kind, Value);
}

void TCellInfo::SetBackColor(TColor Value) {
  if (GetBackColor() == Value) return;
  CheckNil();
  FData()->FBackColor = Value;
  // An open editor has a colour of its own, which repainting the cell would not change. It is set
  // even while updates are held, when DrawSelf returns after clearing the row's calculated height.
  if (TEditControlType kind; OpenEditorOf(FOwner, FRow, FCol, kind, {ectEdit, ectMemo, ectRichEdit}))
    FOwner->SetEditorColor(kind, Value);
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetWordWrap(Boolean Value) {
  if (GetWordWrap() == Value) return;
  CheckNil();
  FData()->SetFlag(cfWordWrap, Value);
  // Only the rich and memo editors are listed, so an open ectEdit editor is left as it is.
  if (TEditControlType kind; OpenEditorOf(FOwner, FRow, FCol, kind, {ectRichEdit, ectMemo}))
    FOwner->SetEditorWordWrap(kind, Value);
  // Wrapping can change the height the text needs; DrawSelf clears the row's calculated height
  // itself, so no separate ClearRowCaled is needed.
  DrawSelf();
  HideFillOptions();
}

void TCellInfo::SetHint(const String& Value) {
  if (GetHint() == Value) return;
  CheckNil();
  FData()->SetString(rsHint, Value);
  // The hint shows in the cell only through its symbol, so with the option off the text is stored
  // without a repaint.
  if (FOwner->FOptions.Contains(kgoShowHintSymbol)) DrawSelf();
}

void TCellInfo::SetComboItemHeight(Integer Value) {
  // The record keeps 16 bits.
  const Integer stored = Value < 0 ? 0 : (Value > 0xFFFF ? 0xFFFF : Value);
  // Compares the clamped number, not Value: after 70000 is stored as 65535, setting 70000 again is
  // seen as unchanged. Comparing Value itself would store it anew each time.
  if (GetComboItemHeight() == stored) return;
  CheckNil();
  FData()->FComboItemHeight = static_cast<uint16_t>(stored);
}

void TCellInfo::SetImageIndex(Integer Value) {
  // There is no range check, so negative indexes are stored like any other.
  if (GetImageIndex() == Value) return;
  CheckNil();
  FData()->FImageIndex = Value;
  // Without an image list the cell shows no image, before or after.
  if (FOwner->GetImages() != nullptr) DrawSelf();
  // Runs with or without an image list, since the attribute has changed either way.
  HideFillOptions();
}

// The repaint marks need a record; without one there is nothing to mark.
// A mark that does not change leaves a shared record shared.
namespace {
void MarkLine(const TCellInfo& c, TCellFlag Flag, Boolean Value) {
  const TCellRec* r = c.Rec();
  // Reads through Rec() first, because asking FData() for the record is what would end the
  // sharing.
  if (r != nullptr && r->GetFlag(Flag) != Value) c.FData()->SetFlag(Flag, Value);
}
}  // namespace
// DrawOutCell reads these four marks to find the neighbours to repaint, then clears each one
// through these setters. They must not call DrawSelf: it would enter DrawOutCell again while that
// is still working through the sides.
void TCellInfo::SetLeftLineR(Boolean Value) { MarkLine(*this, cfLeftLineR, Value); }
void TCellInfo::SetTopLineR(Boolean Value) { MarkLine(*this, cfTopLineR, Value); }
void TCellInfo::SetRightLineR(Boolean Value) { MarkLine(*this, cfRightLineR, Value); }
void TCellInfo::SetBottomLineR(Boolean Value) { MarkLine(*this, cfBottomLineR, Value); }

}  // namespace kelbox
