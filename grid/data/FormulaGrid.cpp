// The grid's formula upkeep: registering formula cells and what they read,
// recomputing the readers of a changed cell and all formulas, and rewriting
// formula texts after rows or columns are inserted or deleted.
#include <algorithm>

#include "grid/cellmodel/CellRefText.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/data/FormulaBook.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

bool IntegerZero(const Variant& V) { return V.Type() == varInteger && V.AsInteger() == 0; }

// The record of Cell in Book, made when missing. A new record takes over
// the value the cell's format record held (one loaded or copied before the
// text became a formula): from now on the book keeps it.
int32_t Enter(TFormulaBook& Book, TCellInfo* Cell) {
  int32_t id = Book.Find(Cell);
  if (id >= 0) return id;
  id = Book.Add(Cell);
  if (const TCellRec* rec = Cell->Rec(); rec != nullptr && !IntegerZero(rec->GetFormulaValue())) {
    Book.SetValue(id, rec->GetFormulaValue());
    Cell->FData()->SetFormulaValue(Variant(0));
  }
  return id;
}

// Drops the record of Cell; the value goes back to the cell's format record,
// which held it before the book did (a save still stores a cell's last
// formula value after its text stopped being a formula).
void Leave(TFormulaBook& Book, int32_t Id, TCellInfo* Cell, bool KeepValue) {
  const Variant last = Book.Value(Id);
  Book.Remove(Id);
  if (KeepValue && Cell != nullptr) Cell->SetFormulaValue(last);
}

}  // namespace

void TCustomKelGrid::AddFormulaCell(TCellInfo* Cell) {
  if (Cell == nullptr || CellKind(Cell->GetCellType()).RichText) return;
  Enter(FormulaBook(), Cell);
}

void TCustomKelGrid::DeleteFormulaCell(TCellInfo* Cell, Boolean KeepValue) {
  TFormulaBook* book = FFormulas.Book();
  if (!book || Cell == nullptr) return;
  const int32_t id = book->Find(Cell);
  if (id >= 0) Leave(*book, id, Cell, KeepValue);
}

void TCustomKelGrid::AddFormulaCellList(Integer ARow, Integer ACol, const WideString& Formula) {
  if (ErrorRowCol(ARow, ACol) || !IsFormulaText(Formula)) return;
  TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  if (cell == nullptr || CellKind(cell->GetCellType()).RichText) return;
  const int32_t id = Enter(FormulaBook(), cell);
  CompileFormulaCell(id, cell, Formula);
}

// The old text is not needed: the record knows what it registered.
void TCustomKelGrid::DeleteFormulaCellList(Integer ARow, Integer ACol, const WideString&, Boolean) {
  TFormulaBook* book = FFormulas.Book();
  if (!book || ErrorRowCol(ARow, ACol)) return;
  TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  if (cell == nullptr || cell->GetRow() != ARow || cell->GetCol() != ACol) return;
  const int32_t id = book->Find(cell);
  if (id >= 0) book->Unregister(id);
}

void TCustomKelGrid::CompileFormulaCell(Integer Id, TCellInfo* Cell, const String& Formula) {
  TFormulaBook& book = FormulaBook();
  book.Unregister(Id);
  std::vector<TFormulaOp> code;
  String error;
  if (!CompileFormula(Formula.substr(1), book.Pool(), code, error)) {
    code.assign(1, TFormulaOp{});
    code[0].Kind = foError;
    code[0].A = book.Pool().Intern(error);
  }
  const Integer row = Cell->GetRow(), col = Cell->GetCol();
  book.SetCode(Id, code, row, col);
  for (size_t i = 0; i < code.size(); ++i) {
    const TFormulaOp& o = code[i];
    if (o.Kind == foRef) {
      book.AddBlock(Id, TCellArea{o.A, o.B, o.A, o.B}, true);
    } else if (o.Kind == foRange) {
      TCellArea b{std::min(o.A, code[i + 1].A), std::min(o.B, code[i + 1].B), std::max(o.A, code[i + 1].A),
                  std::max(o.B, code[i + 1].B)};
      // A block over several rows and columns reads the whole of every
      // merged block it touches.
      const bool square = b.Row1 != b.Row2 && b.Col1 != b.Col2;
      if (square) b = InternalGetSelection(b.Row1, b.Col1, b.Row2, b.Col2);
      book.AddBlock(Id, b, !square);
      ++i;
    } else if (o.Kind == foAbove || o.Kind == foBelow) {
      book.AddBlock(Id, AboveBelowBlock(row, col, o.Kind == foAbove), false);
    }
  }
  FFormulas.Registered(Id);
}

void TCustomKelGrid::RecalcPlan(const std::vector<int32_t>& Order, const std::vector<int32_t>& Cyclic,
                                Boolean Repaint) {
  TFormulaBook& book = FormulaBook();
  for (int32_t id : Order) {
    TCellInfo* cell = book.Rec(id).Cell;
    if (cell == nullptr) continue;
    // A cell whose text lost its formula without the text setter is
    // dropped here, lazily.
    const std::u16string_view text = cell->FText.View();
    if (text.size() < 2 || text[0] != u'=' || text[1] == u'=') {
      Leave(book, id, cell, true);
      continue;
    }
    RunFormula(id, Repaint);
  }
  for (int32_t id : Cyclic) {
    TCellInfo* cell = book.Rec(id).Cell;
    if (cell == nullptr) continue;
    book.Rec(id).Flags |= TFormulaBook::rfError;
    book.SetFresh(id);
    cell->CheckNil();
    book.SetValue(id, Variant(String(SCircularReference)));
    cell->SetNumber(false);
    if (Repaint && FCounters.UpdateCount() == 0) UpdateCell(GetCanvas(), cell, 0, 0, false, false);
  }
}

// The readers are recomputed when they are next needed (TFormulaHost); a
// cycle through the cell makes the cell itself one of them. Inside a batch
// the change waits for the batch's end.
void TCustomKelGrid::UpdateFormulaFromCell(Integer ARow, Integer ACol) {
  if (FCounters.UpdateCount() == 0) FFormulas.Changed(ARow, ACol);
  else FFormulas.ChangedInBatch(ARow, ACol);
}

void TCustomKelGrid::UpdateFormula(Boolean Full) {
  if (FCounters.UpdateCount() >= 1 || (!Full && !FOptions.Contains(kgoAutoCalFormula))) return;
  TFormulaBook* book = FFormulas.Book();
  if (!book || book->Count() == 0) return;
  std::vector<int32_t> order, cyclic;
  book->PlanAll(order, cyclic);
  RecalcPlan(order, cyclic, false);
  if (GetVisible()) Invalidate();
}

void TCustomKelGrid::ResetFormula(Integer Index, Integer Count, Integer Operation, Boolean Flag1, Boolean Flag2) {
  if (!FFormulas.Book() || FFormulas.Book()->Count() == 0) return;
  TFormulaBook& book = *FFormulas.Book();
  const Integer clampRow = Flag1 ? GetRows() - FFooterRows : -1;
  bool anyChanged = false;
  book.ClearIndex();
  for (int32_t id = 0; id < book.Capacity(); ++id) {
    TCellInfo* cell = book.Rec(id).Cell;
    if (cell == nullptr) continue;
    const String text = cell->FText.Get();
    if (!IsFormulaText(text)) {
      // Its text was cleared without the text setter (a copied format).
      Leave(book, id, cell, true);
      continue;
    }
    bool changed = false;
    const String rewritten = u"=" + RewriteFormula(text.substr(1), Index, Count, Operation, clampRow, changed);
    // The text is written directly: no text-change events, no evaluation.
    if (rewritten != text) cell->FText.Set(rewritten);
    anyChanged = anyChanged || changed;
    CompileFormulaCell(id, cell, rewritten);
  }
  if (Flag2 && anyChanged) UpdateFormula(false);
}

void TCustomKelGrid::SetIncludeHiddenData(Boolean Value) {
  if (FIncludeHiddenData == Value) return;
  FIncludeHiddenData = Value;
  UpdateFormula(false);
}

std::vector<TCellInfo*> TCustomKelGrid::FormulaCells() const {
  std::vector<TCellInfo*> cells;
  const TFormulaBook* book = FFormulas.Book();
  if (!book) return cells;
  for (int32_t id = 0; id < book->Capacity(); ++id)
    if (TCellInfo* cell = book->Rec(id).Cell; cell != nullptr && IsFormulaText(cell->FText.Get()))
      cells.push_back(cell);
  return cells;
}

std::vector<TRowCol> TCustomKelGrid::FormulaReaders(Integer ARow, Integer ACol) const {
  std::vector<TRowCol> readers;
  const TFormulaBook* book = FFormulas.Book();
  if (!book) return readers;
  book->ForEachReader(ARow, ACol, [&](int32_t id) {
    const TCellInfo* cell = book->Rec(id).Cell;
    const TRowCol rc{cell->GetRow(), cell->GetCol()};
    if (std::find(readers.begin(), readers.end(), rc) == readers.end()) readers.push_back(rc);
  });
  return readers;
}

Boolean TCustomKelGrid::FormulaHasError(Integer ARow, Integer ACol) const {
  const TFormulaBook* book = FFormulas.Book();
  if (!book || ErrorRowCol(ARow, ACol)) return false;
  const TCellInfo* cell = FSheet.CellList()->Get(ARow * GetCols() + ACol);
  int32_t id = cell ? book->Find(cell) : -1;
  if (id >= 0 && book->Stale(id)) {
    FFormulas.BringUpToDate();
    id = book->Find(cell);
  }
  return id >= 0 && (book->Rec(id).Flags & TFormulaBook::rfError) != 0;
}

size_t TCustomKelGrid::FormulaBytes() const { return FFormulas.Book() ? FFormulas.Book()->Bytes() : 0; }

}  // namespace kelbox
