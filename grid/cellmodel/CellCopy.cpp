// Copying one cell into another: the public Assign and the grid's own
// InternalAssign used when rows and columns are inserted with the format of
// their neighbours, and the test of whether a cell without a record still
// carries a format worth one. Most attributes are stored straight into the
// target's record, so the copy repaints once instead of once per attribute.
#include <exception>

#include "grid/cellmodel/CellAttributes.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelStrings.h"
#include "grid/core/KelGrid.h"
#include "grid/core/UpdateBatch.h"
#include "platform/graphics/Picture.h"

namespace kelbox {

namespace {

// Holds the grid's repaint back for a copy and repaints the target once on
// every way out.
class TCopyScope {
 public:
  explicit TCopyScope(TCellInfo& Cell) : FCell(Cell), FBatch(*Cell.GetOwner(), TBatchEnd::Quiet) {}
  ~TCopyScope() noexcept(false) {
    if (std::uncaught_exceptions() > FUncaught) {
      try {
        Finish();
      } catch (...) {
      }
    } else {
      Finish();
    }
  }

 private:
  void Finish() {
    FBatch.Close();
    FCell.DrawSelf();
  }
  TCellInfo& FCell;
  TUpdateBatch FBatch;
  int FUncaught = std::uncaught_exceptions();
};

// Only a source with a rich-text stream is copied; a target without one
// gets one only for non-empty content.
void CopyRich(TCellInfo& Dest, const TCellInfo& Source) {
  TMemoryStream* from = Source.GetRichStream();
  if (from == nullptr) return;
  if (Dest.GetRichStream() == nullptr && from->GetSize() > 0) Dest.EnsureRichStream();
  TMemoryStream* to = Dest.GetRichStream();
  if (to == nullptr) return;
  to->SetSize(0);
  to->SetPosition(0);
  if (from->GetSize() > 0) to->WriteBuffer(from->Memory(), from->GetSize());
  to->SetPosition(0);
}

void CopyFontItemsPicture(TCellInfo& Dest, const TCellInfo& Source) {
  if (TFont* font = Source.FontIfAny())
    Dest.GetFont()->Assign(*font);
  else if (TFont* own = Dest.FontIfAny())
    own->Assign(*Dest.GetOwner()->GetFont());

  if (TKelStrings* items = Source.ItemsIfAny())
    Dest.GetItems()->Assign(items);
  else if (TKelStrings* own = Dest.ItemsIfAny())
    own->Clear();

  if (TPicture* pic = Source.GraphicIfAny())
    Dest.SetGraphic(pic);
  else if (TPicture* own = Dest.GraphicIfAny())
    own->Assign(nullptr);
}

// Text, rich text, font, items and picture through their setters; no
// record is needed for them.
void LightCopy(TCellInfo& Dest, const TCellInfo& Source) {
  Dest.SetText(Source.GetText());
  CopyRich(Dest, Source);
  CopyFontItemsPicture(Dest, Source);
}

// Everything but the name, the merge origin and the repaint marks.
// WithSpans: the public copy; else the insertion copy.
void FullCopy(TCellInfo& Dest, const TCellInfo& Source, bool WithSpans) {
  Dest.CheckNil();
  TCopyScope scope(Dest);
  TCellRec* d = Dest.FData();
  const TCellInfo& s = Source;

  TCellAttributes::CopyDirect(1, *d, s);
  if (WithSpans) {
    Dest.SetRows(s.GetRows());
    Dest.SetCols(s.GetCols());
  }
  Dest.SetText(s.GetText());
  CopyRich(Dest, s);
  TCellAttributes::CopyDirect(2, *d, s);
  Dest.SetFormulaValue(s.Rec() != nullptr ? s.GetFormulaValue() : Variant(0));
  if (WithSpans) Dest.SetNumber(s.GetIsNumber());
  TCellAttributes::CopyDirect(3, *d, s);
  if (!WithSpans) Dest.SetNumber(s.GetIsNumber());
  Dest.SetFieldName(s.GetFieldName());
  Dest.SetNumberFormat(s.GetNumberFormat());
  CopyFontItemsPicture(Dest, s);
  // The public copy takes the lines as painted, the insertion copy the
  // cell's own flags.
  TCellAttributes::CopyThroughSetters(Dest, s, WithSpans);

  if (!WithSpans) {
    TCustomKelGrid* g = Dest.GetOwner();
    const Integer row = Dest.GetRow();
    g->ClearRowCaled(row);
  }
}

}  // namespace

void TCellInfo::Assign(const TCellInfo* Source) {
  // Copying a cell onto itself would empty its rich text before copying it.
  if (Source == nullptr || Source == this) return;
  if (!FOwner->FCounters.CustomCopying()) FOwner->HideCustomCopyPanel();
  if (Source->Rec() != nullptr || Rec() != nullptr || notDefaultCell(Source)) FullCopy(*this, *Source, true);
  else
    LightCopy(*this, *Source);
}

void TCellInfo::InternalAssign(const TCellInfo* Source) {
  if (Source == nullptr || Source == this) return;
  if (Source->Rec() != nullptr) {
    FullCopy(*this, *Source, false);
    return;
  }
  if (Rec() == nullptr) {
    LightCopy(*this, *Source);
    return;
  }
  // Whether the row's height is measured: the closing repaint leaves it as
  // the reset and the light copy's setters left it; only a copy with a
  // record of its own marks the row for measuring. (A repaint of the cell
  // still fits the row to its text.)
  auto rowCaled = [this]() -> bool* {
    const auto rows = FOwner->FSheet.RowRecords();
    return FRow >= 0 && static_cast<size_t>(FRow) < rows.size() ? &rows[static_cast<size_t>(FRow)].Caled : nullptr;
  };
  bool caled = false;
  {
    TCopyScope scope(*this);
    // Back to the column's format. What belongs to this position stays: the
    // spans the caller has just set, the merge origin, whether the cell is
    // drawn, and its name (which the name table still holds for it).
    TCellRec* r = FData();
    const uint32_t rows = r->FRows, cols = r->FCols;
    const int32_t mergeRow = r->FMergeRow, mergeCol = r->FMergeCol;
    const bool needDraw = r->GetFlag(cfNeedDraw);
    const String name = r->GetString(rsName);
    SetDefault();
    r->FRows = rows;
    r->FCols = cols;
    r->FMergeRow = mergeRow;
    r->FMergeCol = mergeCol;
    r->SetFlag(cfNeedDraw, needDraw);
    r->SetString(rsName, name);
    if (TCellSide* side = Side()) side->Object = nullptr;
    LightCopy(*this, *Source);
    if (const bool* c = rowCaled()) caled = *c;
  }
  if (bool* c = rowCaled()) *c = caled;
}

Boolean TCellInfo::notDefaultCell(const TCellInfo* Source) const {
  return Source != nullptr && TCellAttributes::DiffersFromBlank(*Source, FOwner->GetColor());
}

}  // namespace kelbox
