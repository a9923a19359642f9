// The grid's colours, its column-title font and its scroll pictures: what
// each setter repaints.
#include "grid/core/KelGrid.h"

namespace kelbox {

void TCustomKelGrid::SetFocusColor(TColor Value) {
  FColours.Focus = Value;
  // The bytes of the colour as stored (a system colour's index bytes), which
  // is what the tint mixes in.
  FColours.FocusR = static_cast<Byte>(Value & 0xFF);
  FColours.FocusG = static_cast<Byte>((Value >> 8) & 0xFF);
  FColours.FocusB = static_cast<Byte>((Value >> 16) & 0xFF);
  // A stale background is tinted when it is next prepared.
  if (!FRenderCaches.BackStale()) TintBackGround();
  if (FCounters.UpdateCount() > 0) return;
  // Without a block selected only the focused cell shows the colour.
  if (FView.MultiSelBegin().Row == -1) {
    RefreshCell(GetRealRow(), GetRealCol());
  } else {
    Invalidate();
  }
}

void TCustomKelGrid::SetTitleColor(TColor Value) {
  if (Value == FColours.Title) return;
  FColours.Title = Value;
  for (Integer c = 0; c < GetCols(); ++c)
    if (TKelColumn* column = Columns(c)) column->GetTitle()->SetColor(Value);
  UpdatePanel(1);
  UpdatePanel(2);
  if (FCounters.UpdateCount() == 0) Invalidate();
}

void TCustomKelGrid::SetShadowColor(TColor Value) {
  if (Value == FColours.Shadow) return;
  FColours.Shadow = Value;
  Invalidate();
}

void TCustomKelGrid::SetColumnTitleFont(TFont* Value) {
  if (Value != nullptr) FColumnTitleFont->Assign(*Value);
}

// The scroll pictures are kept as bitmaps: asking for the bitmap turns any
// other kind into an empty one (which fires the change once more, then
// finds a bitmap).
void TCustomKelGrid::Scroll16BitmapChange(TObject*) { FRenderCaches.Scroll16()->GetBitmap(); }

void TCustomKelGrid::Scroll18BitmapChange(TObject*) {
  FRenderCaches.Scroll18()->GetBitmap();
  FRenderCaches.Scroll16()->GetBitmap();
}

}  // namespace kelbox
