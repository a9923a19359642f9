// TFormulaHost: the grid's formulas. It holds the formula book (the
// compiled formulas of the grid's cells with their dependencies and last
// values), the grid's expression evaluator, the working space of the
// evaluations in progress and the state of recalculation.
//
// The host is made with its grid and never moves: its binding to that grid
// is set once, at construction, and the evaluator answers the names it does
// not know through that grid's DoEvaluate. A sheet a load or an import
// builds aside brings its formulas in a book, which the host takes in
// exchange for its own, keeping its evaluator, its binding and its
// evaluations.
//
// Invariant (CheckInvariants):
// - the book's own (records, code, dependency index), and every record's
//   cell is a cell of the owning grid's sheet, at its place;
// - the evaluator, where its handler is the grid binding, is bound to the
//   owning grid;
// - there is a working space for every evaluation in progress.
//
// Recalculation: a change made outside an update batch marks the formulas
// that read the changed cell, and those that read them, as due instead of
// recomputing them on the spot. The due formulas are recomputed together,
// each once and in dependency order, when a value of one is read, before
// the grid paints or saves, and when the event loop comes to the request
// posted for them. Entering formulas therefore costs time in proportion to
// them in whatever order they come, where recomputing the readers of each
// entry at once made a chain entered from its end quadratic.
#pragma once

#include "platform/rtl/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/windows/WinTypes.h"

namespace kelbox {

class TCustomKelGrid;
class TFormulaBook;
class TKelExpression;
struct TFormulaScratch;

class KELBOX_API TFormulaHost {
 public:
  explicit TFormulaHost(TCustomKelGrid& Owner);
  ~TFormulaHost();
  TFormulaHost(const TFormulaHost&) = delete;
  TFormulaHost& operator=(const TFormulaHost&) = delete;

  // The book; nil until the grid first holds a formula.
  TFormulaBook* Book() const { return FBook.get(); }
  // The book, made when missing.
  TFormulaBook& MakeBook();
  // The grid's evaluator (made on first use), bound to the owning grid.
  TKelExpression& Exp();

  // Exchanges the book with Other (nil for none): the formulas go with the
  // sheet whose cells they name, as a load takes in a sheet built aside.
  // The caller has asked RefuseWhileEvaluating first where an evaluation
  // may be in progress (it holds on to its book).
  void ExchangeBook(std::unique_ptr<TFormulaBook>& Other) noexcept { std::swap(FBook, Other); }
  // Raises while the grid is evaluating or recalculating formulas: what
  // would swap its book asks first, before it changes anything.
  void RefuseWhileEvaluating() const;

  // The working space of a new evaluation, nested in any in progress (an
  // OnEvaluate handler may evaluate again); Leave ends the innermost.
  TFormulaScratch& EnterEvaluation();
  void LeaveEvaluation();
  bool Evaluating() const { return FDepth > 0; }

  // (Row, Col) changed: the formulas that read it are due.
  void Changed(int32_t Row, int32_t Col);
  // (Row, Col) changed while an update batch is open. A batch that ends
  // with a repaint recomputes every formula (with kgoAutoCalFormula) and
  // forgets these (BatchEnded(false)); a quiet end makes the formula of
  // each such cell and the formulas that read it due (BatchEnded(true)),
  // as a change outside a batch would have.
  void ChangedInBatch(int32_t Row, int32_t Col);
  void BatchEnded(bool Quiet);
  // Record Id was compiled anew: while any formula is due it is due too,
  // as it may read one.
  void Registered(int32_t Id);
  // Recomputes the due formulas, unless a recalculation is in progress (a
  // handler reading a value meanwhile gets it as it stands) or the grid is
  // painting (its paint recomputes first). Reading a value calls it: the
  // grid is never const, and what it brings up to date is what was read.
  void BringUpToDate() const;
  // The posted request came round: the due formulas are recomputed, with
  // their cells repainted, unless an update batch is open.
  void TakeRequest();

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  TCustomKelGrid& FOwner;
  std::unique_ptr<TFormulaBook> FBook;
  std::unique_ptr<TKelExpression> FExp;
  // One working space per nesting level, kept between evaluations so that a
  // recalculation allocates nothing per cell; FDepth of them are in use.
  std::vector<std::unique_ptr<TFormulaScratch>> FScratch;
  size_t FDepth = 0;
  // A recalculation of the due formulas is in progress.
  bool FRecalculating = false;
  // The window a request is posted to and not yet taken (a window made
  // anew gets a request of its own: the old one's went with it).
  HWND FRequestedOf = nullptr;
  // The positions changed inside the open batches, while the book holds
  // formulas; past a bound set by the book's size, every formula is taken
  // as due instead (FBatchChangedAll) and the list is dropped.
  std::vector<std::pair<int32_t, int32_t>> FBatchChanged;
  bool FBatchChangedAll = false;

  void Recalculate();
  void Request();
};

}  // namespace kelbox
