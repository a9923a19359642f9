// Running compiled formula code against the grid. The values of the cells a
// formula names reach the evaluator's operators and functions as values,
// never as text spliced into the formula, so no cell content can change how
// a formula parses. The rules for what a cell gives follow the cell text
// road: a formula cell its last value, a number text (commas allowed) its
// number, any other text itself (and the whole formula becomes a text
// formula), an empty cell 0 (or the empty text in a text formula); hidden,
// covered and group rows count as empty (in ranges: not at all).
#include "engines/kelexp/ExpSupport.h"
#include "engines/kelexp/KelExp.h"
#include "grid/cellmodel/CellRefText.h"
#include "grid/cellmodel/ValueText.h"
#include "grid/core/CellKinds.h"
#include "grid/core/KelGrid.h"
#include "grid/core/RowKinds.h"
#include "grid/data/FormulaBook.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

struct TCustomKelGrid::TFormulaRun {
  using TItem = TFormulaItem;
  static constexpr auto ikNumber = TFormulaItem::ikNumber;
  static constexpr auto ikText = TFormulaItem::ikText;
  static constexpr auto ikEmpty = TFormulaItem::ikEmpty;

  TFormulaRun(TCustomKelGrid& Grid, Integer Row, Integer Col)
      : G(Grid),
        Book(Grid.FormulaBook()),
        Row(Row),
        Col(Col),
        S(Grid.FFormulas.EnterEvaluation()),
        Items(S.Items),
        BlockCounts(S.BlockCounts),
        Stack(S.Stack),
        Marks(S.Marks) {}
  ~TFormulaRun() { G.FFormulas.LeaveEvaluation(); }
  TFormulaRun(const TFormulaRun&) = delete;
  TFormulaRun& operator=(const TFormulaRun&) = delete;

  TCustomKelGrid& G;
  TFormulaBook& Book;
  Integer Row, Col;  // the formula cell; -1 for a text evaluated on its own
  bool Numeric = true;
  bool Text = false;
  // A formula read was due for recomputing and could not be recomputed
  // first (a recalculation is in progress): the result is due too.
  bool ReadStale = false;
  // Set while the values counting hidden lines are found: hidden lines
  // count, and a formula cell gives its value from here by id.
  const std::vector<TFormulaOutcome>* Counting = nullptr;
  TFormulaScratch& S;
  std::vector<TItem>& Items;
  std::vector<uint32_t>& BlockCounts;
  std::vector<Variant>& Stack;
  std::vector<size_t>& Marks;

  bool Counted(Integer R, Integer C) const {
    if (R < 0 || C < 0 || R >= G.GetRows() || C >= G.GetCols()) return false;
    const TRowInfo& info = G.FSheet.RowRecords()[static_cast<size_t>(R)];
    if (Counting == nullptr && !G.FRanges.Grouped() && !G.FIncludeHiddenData) {
      if (info.Height <= 0) return false;
      const TKelColumn* column = G.Columns(C);
      if (column == nullptr || column->GetWidth() <= 0) return false;
    }
    return RowKindTraits(info).Data;
  }

  void Plain(const String& S) {
    TItem item;
    if (S.empty()) {
      Items.push_back(item);
      return;
    }
    String digits;
    digits.reserve(S.size());
    for (Char c : S)
      if (c != u',') digits += c;
    const std::string* timeFormat = nullptr;
    if (TryStrToFloat(digits, item.Num)) {
      item.Kind = ikNumber;
    } else if (TextAsTime(S, item.Num, timeFormat)) {
      // A time or a duration ("18:00:00", "36:00:00") is its days, as the
      // export writes it and a spreadsheet computes with it.
      item.Kind = ikNumber;
    } else {
      item.Kind = ikText;
      item.Str = S;
      Numeric = false;
      Text = true;
    }
    Items.push_back(std::move(item));
  }

  // The item of one cell; Single (a lone reference) gives an empty item
  // where a range gives none.
  void Item(Integer R, Integer C, bool Single) {
    if (!Counted(R, C)) {
      if (Single) Items.emplace_back();
      return;
    }
    TCellInfo* cell = G.FSheet.CellList()->Get(R * G.GetCols() + C);
    if (cell != nullptr && !cell->GetNeedDraw()) {
      if (Single) Items.emplace_back();
      return;
    }
    if (cell == nullptr) {
      Plain(G.GetCellText(R, C));
      return;
    }
    int32_t id = Book.Find(cell);
    if (Counting != nullptr) {
      if (id < 0 || static_cast<size_t>(id) >= Counting->size()) {
        Plain(cell->GetText());
        return;
      }
      const TFormulaOutcome& o = (*Counting)[static_cast<size_t>(id)];
      if (o.Failed) throw Exception(VarToStr(o.Value));
      Value(o.Value);
      return;
    }
    if (id >= 0 && Book.Stale(id)) {
      G.FFormulas.BringUpToDate();
      id = Book.Find(cell);
      ReadStale = id >= 0 && Book.Stale(id);
    }
    if (id >= 0) {
      const Variant v = Book.Value(id);
      // A formula that reads a failing one fails the same way.
      if (Book.Rec(id).Flags & TFormulaBook::rfError) throw Exception(VarToStr(v));
      Value(v);
      return;
    }
    Plain(cell->GetText());
  }

  // The item of a formula cell's value.
  void Value(const Variant& V) {
    TItem item;
    if (IsStringValue(V)) {
      item.Kind = ikText;
      item.Str = VarToStr(V);
      Text = true;
    } else {
      item.Kind = ikNumber;
      item.Num = V.AsDouble();
    }
    Items.push_back(std::move(item));
  }

  void Block(TCellArea B) {
    const size_t before = Items.size();
    if (B.Row1 > B.Row2) std::swap(B.Row1, B.Row2);
    if (B.Col1 > B.Col2) std::swap(B.Col1, B.Col2);
    if (B.Row1 != B.Row2 && B.Col1 != B.Col2) B = G.InternalGetSelection(B.Row1, B.Col1, B.Row2, B.Col2);
    const Integer lastRow = std::min(B.Row2, G.GetRows() - 1), lastCol = std::min(B.Col2, G.GetCols() - 1);
    for (Integer r = std::max(B.Row1, 0); r <= lastRow; ++r)
      for (Integer c = std::max(B.Col1, 0); c <= lastCol; ++c) Item(r, c, false);
    BlockCounts.push_back(static_cast<uint32_t>(Items.size() - before));
  }

  // Above: the body rows over the formula cell in its column; in the first
  // row the number 0. Below: the rows under it down to the footer (or the
  // last row when the cell is in the footer).
  void AboveBelow(bool Above) {
    if (Above ? Row < 1 : Row < 0) {
      TItem zero;
      zero.Kind = ikNumber;
      Items.push_back(zero);
      BlockCounts.push_back(1);
      return;
    }
    Block(G.AboveBelowBlock(Row, Col, Above));
  }

  Variant ItemValue(const TItem& I) const {
    switch (I.Kind) {
      case ikNumber: return Variant(I.Num);
      case ikText: return kelexp::TextValue(StringToAnsi(I.Str));
      default: return Numeric ? Variant(0.0) : kelexp::TextValue(AnsiString());
    }
  }

  // A name that is no built-in taking Args arguments and no user function.
  [[noreturn]] static void Unresolved(const String& Name, size_t Args) {
    const int32_t least = BuiltinMinArgs(UpperCase(StringToAnsi(Name)));
    if (least > static_cast<int64_t>(Args))
      throw Exception(u"Calculate error: function \"" + Name + u"\" takes at least " + IntToStr(least) +
                      u" arguments.");
    throw Exception(u"Calculate error: unknown function \"" + Name + u"\".");
  }

  Variant Run(const TFormulaOp* Code, uint32_t Len, bool& IsNumber) {
    // First the values, which decide whether this is a text formula.
    for (uint32_t i = 0; i < Len; ++i) {
      const TFormulaOp& o = Code[i];
      switch (o.Kind) {
        case foString: Text = true; break;
        case foRef: Item(o.A, o.B, true); break;
        case foOutside: Items.emplace_back(); break;
        case foRange:
          Block(TCellArea{o.A, o.B, Code[i + 1].A, Code[i + 1].B});
          ++i;
          break;
        case foAbove:
        case foBelow: AboveBelow(o.Kind == foAbove); break;
        case foRefError: throw Exception(String(u"#REF!"));
        case foError: throw Exception(Book.Pool().Get(o.A));
        case foZero: IsNumber = true; return Variant(0);
        default: break;
      }
    }
    IsNumber = !Text;
    size_t item = 0, block = 0;
    TKelExpression* exp = G.GetKelExp();
    for (uint32_t i = 0; i < Len; ++i) {
      const TFormulaOp& o = Code[i];
      switch (o.Kind) {
        case foEmpty: Stack.emplace_back(0); break;
        case foInt: Stack.emplace_back(static_cast<double>(o.A)); break;
        case foReal: {
          const int32_t bits[2] = {Code[i + 1].A, Code[i + 1].B};
          double d;
          std::memcpy(&d, bits, sizeof d);
          Stack.emplace_back(d);
          ++i;
          break;
        }
        case foString: Stack.push_back(kelexp::TextValue(StringToAnsi(Book.Pool().Get(o.A)))); break;
        case foRef:
        case foOutside: Stack.push_back(ItemValue(Items[item++])); break;
        case foRange:
        case foAbove:
        case foBelow:
          for (uint32_t k = BlockCounts[block++]; k > 0; --k) Stack.push_back(ItemValue(Items[item++]));
          if (o.Kind == foRange) ++i;
          break;
        case foMark: Marks.push_back(Stack.size()); break;
        case foCall: {
          const size_t mark = Marks.back();
          Marks.pop_back();
          const String name = Book.Pool().Get(o.A);  // the pool may grow in a handler
          // A range that counted no cell leaves empty parentheses: the whole
          // formula is 0, once the name is one the grid can call at all.
          if (o.Flag && mark == Stack.size()) {
            const AnsiString narrow = StringToAnsi(name);
            if (!G.FOnEvaluate && BuiltinMinArgs(UpperCase(narrow)) < 0 && !exp->FindFunction(narrow))
              Unresolved(name, 1);
            return Variant(0);
          }
          std::vector<Variant> args(std::make_move_iterator(Stack.begin() + static_cast<ptrdiff_t>(mark)),
                                    std::make_move_iterator(Stack.end()));
          Stack.resize(mark);
          Variant result;
          const size_t count = args.size();
          // The evaluator answers 0 for a name it cannot resolve; in a cell
          // that 0 would pass for a result, so without a handler of the
          // grid's own to answer it the formula fails instead.
          // (The grid asks after each call, so the evaluator's list is not
          // kept.)
          if (!exp->Evaluate(name, args, result)) {
            exp->ClearUnresolved();
            if (!G.FOnEvaluate) Unresolved(name, count);
          }
          Stack.push_back(std::move(result));
          break;
        }
        case foOperator: {
          const char op = static_cast<char>(o.Arg);
          if (op == '&') {
            // Texts join with "&"; a formula without text has no use for it.
            // Every operand joins as the text it is: "+" would read a lone
            // "-" as an empty operand.
            if (!Text) throw Exception(String(u"Parse error: illegal character \"&\"."));
            Variant b = std::move(Stack.back());
            Stack.pop_back();
            Variant& a = Stack.back();
            a = kelexp::TextValue(kelexp::NarrowText(a) + kelexp::NarrowText(b));
            break;
          }
          Variant b;
          if (op != '!') {
            b = std::move(Stack.back());
            Stack.pop_back();
          }
          Variant a = std::move(Stack.back());
          Stack.pop_back();
          Variant v;
          kelexp::ApplyOperator(op, std::move(a), std::move(b), v);
          Stack.push_back(std::move(v));
          break;
        }
        default: break;
      }
    }
    return Stack.empty() ? Variant(0) : Stack.back();
  }
};

TCellArea TCustomKelGrid::AboveBelowBlock(Integer ARow, Integer ACol, Boolean Above) const {
  if (Above) return TCellArea{ARow <= FTitleRows ? 0 : FTitleRows, ACol, ARow - 1, ACol};
  const Integer f = GetRows() - 1 - FFooterRows;
  return TCellArea{ARow + 1, ACol, ARow < f ? f : GetRows() - 1, ACol};
}

void TCustomKelGrid::RunFormula(Integer Id, Boolean Repaint) {
  TFormulaBook& book = FormulaBook();
  TFormulaBook::TRec& rec = book.Rec(Id);
  TCellInfo* cell = rec.Cell;
  Variant value;
  bool number = false, failed = false, readStale = false;
  {
    TFormulaRun run(*this, cell->GetRow(), cell->GetCol());
    try {
      book.CodeOf(Id, run.S.Code);
      value = run.Run(run.S.Code.data(), static_cast<uint32_t>(run.S.Code.size()), number);
    } catch (const Exception& e) {
      // The cell shows the error and stays registered: it is recomputed
      // when what it reads changes.
      value = Variant(e.Message());
      number = false;
      failed = true;
    }
    readStale = run.ReadStale;
  }
  TFormulaBook::TRec& after = book.Rec(Id);  // OnEvaluate may have grown the book
  after.Flags =
      static_cast<uint8_t>(failed ? (after.Flags | TFormulaBook::rfError) : (after.Flags & ~TFormulaBook::rfError));
  if (!readStale) book.SetFresh(Id);
  // A cell without a record gets one as before (what it stores says it
  // has one), but the value goes to the book.
  cell->CheckNil();
  book.SetValue(Id, value);
  cell->SetNumber(number);
  if (Repaint && FCounters.UpdateCount() == 0) UpdateCell(GetCanvas(), cell, 0, 0, false, false);
}

std::unordered_map<const TCellInfo*, TCustomKelGrid::TFormulaOutcome> TCustomKelGrid::FormulaValuesCountingHidden() {
  std::unordered_map<const TCellInfo*, TFormulaOutcome> out;
  TFormulaBook* book = FFormulas.Book();
  if (!book || book->Count() == 0) return out;
  std::vector<int32_t> order, cyclic;
  book->PlanAll(order, cyclic);
  // Every formula in the order the recalculation takes, each reading the
  // values found here before it.
  std::vector<TFormulaOutcome> values(static_cast<size_t>(book->Capacity()));
  for (int32_t id : order) {
    TCellInfo* cell = book->Rec(id).Cell;
    if (cell == nullptr || !IsFormulaText(cell->FText.Get())) continue;
    TFormulaOutcome o;
    {
      TFormulaRun run(*this, cell->GetRow(), cell->GetCol());
      run.Counting = &values;
      try {
        book->CodeOf(id, run.S.Code);
        bool number = false;
        o.Value = run.Run(run.S.Code.data(), static_cast<uint32_t>(run.S.Code.size()), number);
      } catch (const Exception& e) {
        o.Value = Variant(e.Message());
        o.Failed = true;
      }
    }
    values[static_cast<size_t>(id)] = o;
    out.emplace(cell, std::move(o));
  }
  for (int32_t id : cyclic)
    if (TCellInfo* cell = book->Rec(id).Cell) out[cell] = TFormulaOutcome{Variant(String(SCircularReference)), true};
  return out;
}

Variant TCustomKelGrid::Evaluate(const String& Formula) {
  std::vector<TFormulaOp> code;
  String error;
  if (!CompileFormula(Formula, FormulaBook().Pool(), code, error)) throw Exception(error);
  TFormulaRun run(*this, -1, -1);
  bool number = false;
  return run.Run(code.data(), static_cast<uint32_t>(code.size()), number);
}

void TCustomKelGrid::DoEvaluate(TObject* Sender, const String& Eval, const std::vector<Variant>& Args, Integer ArgCount,
                                Variant& Value, Boolean& Done) {
  Done = false;
  if (FOnEvaluate) FOnEvaluate(Sender, Eval, Args, ArgCount, Value, Done);
}

TKelExpression* TCustomKelGrid::GetKelExp() { return &FFormulas.Exp(); }

// A registered formula keeps its value in the book; any other cell in its
// record (a value loaded from a file or copied from another cell).
Variant TCellInfo::GetFormulaValue() const {
  if (const TFormulaBook* book = FOwner->FFormulas.Book()) {
    int32_t id = book->Find(this);
    if (id >= 0 && book->Stale(id)) {
      FOwner->FFormulas.BringUpToDate();
      id = book->Find(this);
    }
    if (id >= 0) return book->Value(id);
  }
  const TCellRec* rec = Rec();
  return rec != nullptr ? rec->GetFormulaValue() : Variant(0);
}

// A formula due for recomputing is brought up to date first, as for its
// value: the flag says what that value is.
Boolean TCellInfo::GetIsNumber() const {
  if (const TFormulaBook* book = FOwner->FFormulas.Book())
    if (const int32_t id = book->Find(this); id >= 0 && book->Stale(id)) FOwner->FFormulas.BringUpToDate();
  const TCellRec* rec = Rec();
  return rec != nullptr && rec->GetPacked(pf::IsNumber) != 0;
}

void TCellInfo::SetFormulaValue(const Variant& Value) {
  if (TFormulaBook* book = FOwner->FFormulas.Book())
    if (const int32_t id = book->Find(this); id >= 0) return book->SetValue(id, Value);
  // The integer 0 that a cell without a record reads, or that its record
  // already holds, is not stored again, so that a shared record stays
  // shared.
  const auto zero = [](const Variant& V) { return V.Type() == varInteger && V.AsInteger() == 0; };
  if (zero(Value) && (Rec() == nullptr || zero(Rec()->GetFormulaValue()))) return;
  CheckNil();
  FData()->SetFormulaValue(Value);
}

// The cell's own formula with the current values of what it reads.
void TCellInfo::EvaluateFormula() {
  TCustomKelGrid* g = FOwner;
  if (CellKind(GetCellType()).RichText) return;
  const Integer id = g->FormulaBook().Find(this);
  if (id < 0) return;
  g->RunFormula(id, true);
}

}  // namespace kelbox
