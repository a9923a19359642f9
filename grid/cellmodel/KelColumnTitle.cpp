/*
 * Holds how one column's heading looks and has the grid redraw when that changes: the caption,
 * colour and alignment setters call Invalidate themselves, while font changes reach it through the
 * font's callback.
 */
#include "grid/cellmodel/KelColumnTitle.h"

#include "grid/cellmodel/KelColumn.h"
#include "grid/cellmodel/StoredEnums.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

TKelColumnTitle::TKelColumnTitle(TKelColumn* Column)
    : FColumn(Column), FFont(std::make_unique<TFont>()), FColor(Column->GetGrid()->FColours.Title) {
  FFont->Assign(*Column->GetGrid()->GetFont());
  FFont->SetOnChange([this](TObject* Sender) { FontChanged(Sender); });
}

// The callback captures this and FFont outlives the destructor's body, so it is cut off first.
TKelColumnTitle::~TKelColumnTitle() { FFont->SetOnChange(nullptr); }

void TKelColumnTitle::SetAlignment(TAlignment Value) {
  if (!StoredValueOk(Value) || FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TKelColumnTitle::SetCaption(const WideString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Invalidate();
}

void TKelColumnTitle::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  Invalidate();
}

void TKelColumnTitle::SetFont(const TFont& Value) { FFont->Assign(Value); }

void TKelColumnTitle::FontChanged(TObject*) { Invalidate(); }

// Writes the fields without the setters, so a redraw can come only from the font's callback, which
// by then sees the new values. The adapter is not copied.
void TKelColumnTitle::Assign(const TKelColumnTitle& Source) {
  if (&Source == this) return;
  FAlignment = Source.FAlignment;
  FCaption = Source.FCaption;
  FColor = Source.FColor;
  FFont->Assign(*Source.FFont);
}

void TKelColumnTitle::Invalidate() {
  TCustomKelGrid* g = FColumn->GetGrid();
  if (g->FPhase.Assigning() || g->FCounters.UpdateCount() != 0 || g->FTopPanel == nullptr) return;
  g->UpdatePanel(2);
}

// Passing the current adapter again detaches and reattaches it; null only detaches.
void TKelColumnTitle::SetColumnTitleAdapter(std::shared_ptr<IColumnTitleAdapter> Adapter) {
  if (FColumnTitleAdapter) FColumnTitleAdapter->Detach();
  FColumnTitleAdapter = std::move(Adapter);
  if (FColumnTitleAdapter) FColumnTitleAdapter->Attach(this);
}

}  // namespace kelbox
