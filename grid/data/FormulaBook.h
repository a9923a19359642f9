// The grid's formula bookkeeping: one record per formula cell with its
// compiled code, and the reverse-dependency index that answers, for any
// position, which formula cells read it. Single references and short
// one-line ranges are kept as one edge per cell; longer or two-dimensional
// ranges (and Above/Below) stay ranges, indexed by column. Recalculation
// order comes from an explicit work list in topological order, so long
// chains never recurse and the cells of a cycle are found, not looped on.
//
// This is the grid's formula host. Invariant (CheckInvariants): Count()
// records hold a cell and the others are on the free list, each once; the
// cell map names each held record by its cell; every record's code lies
// inside the code array; every range entry reads a held record (or none
// once dropped) and every per-column list names range entries; the free
// edge chain ends. The grid checks beside it that each held cell sits in
// the sheet.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "grid/cellmodel/CellTypes.h"
#include "grid/data/FormulaCode.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

class TCellInfo;
class TKelExpression;

// An open-addressing map from 64-bit keys to 32-bit values.
class TFormulaKeyMap {
 public:
  int32_t Find(uint64_t Key) const;  // -1 when absent
  void Put(uint64_t Key, int32_t Value);
  void Erase(uint64_t Key);
  void Clear();
  size_t Bytes() const { return FSlots.capacity() * sizeof(TSlot); }

 private:
  struct TSlot {
    uint64_t Key;
    int32_t Value;
  };
  static constexpr uint64_t Empty = ~uint64_t{0};
  static constexpr uint64_t Gone = ~uint64_t{0} - 1;
  size_t Probe(uint64_t Key) const;
  void Grow();
  std::vector<TSlot> FSlots;
  size_t FUsed = 0;  // live and gone slots
};

// What one referenced cell gives a formula.
struct TFormulaItem {
  enum TKind : uint8_t { ikNumber, ikText, ikEmpty };
  TKind Kind = ikEmpty;
  double Num = 0;
  String Str;
};

// Working space of one evaluation, kept between evaluations so that a
// recalculation pass allocates nothing per cell. One per nesting level (an
// OnEvaluate handler may evaluate again).
struct TFormulaScratch {
  std::vector<TFormulaOp> Code;  // a copy: a handler may compile more formulas meanwhile
  std::vector<TFormulaItem> Items;
  std::vector<uint32_t> BlockCounts;
  std::vector<Variant> Stack;
  std::vector<size_t> Marks;
};

class TFormulaBook {
 public:
  TFormulaBook();
  ~TFormulaBook();

  struct TRec {
    TCellInfo* Cell = nullptr;
    uint32_t CodeBegin = 0;
    uint32_t CodeLen = 0;
    uint32_t Mark = 0;
    int32_t InDeg = 0;
    uint8_t Flags = 0;
  };
  enum : uint8_t { rfRegistered = 1, rfBigRanges = 2, rfError = 4 };

  // The record of Cell; -1 when the cell holds no registered formula.
  int32_t Find(const TCellInfo* Cell) const;
  // The record of Cell, created when missing.
  int32_t Add(TCellInfo* Cell);
  // Drops the record with its dependencies.
  void Remove(int32_t Id);
  void Clear();
  int32_t Count() const { return FLive; }
  TRec& Rec(int32_t Id) { return FRecs[static_cast<size_t>(Id)]; }
  const TRec& Rec(int32_t Id) const { return FRecs[static_cast<size_t>(Id)]; }
  int32_t Capacity() const { return static_cast<int32_t>(FRecs.size()); }

  void SetCode(int32_t Id, const std::vector<TFormulaOp>& Code);
  const TFormulaOp* Code(int32_t Id) const { return FCode.data() + Rec(Id).CodeBegin; }
  TFormulaPool& Pool() { return FPool; }

  // Records Id as a reader of the block. A block written in the code
  // (Fixed) that is short and one line wide becomes one edge per cell;
  // the others stay blocks.
  void AddBlock(int32_t Id, const TCellArea& Block, bool Fixed);
  static bool EdgeBlock(const TCellArea& Block);
  // Forgets every block Id reads.
  void Unregister(int32_t Id);
  // Forgets every block of every formula (before registering all anew).
  void ClearIndex();

  // Calls F(id) for each formula that reads (Row, Col); a formula that
  // reads the cell twice may be named twice.
  template <class F>
  void ForEachReader(Integer Row, Integer Col, F&& Fn) const {
    const int32_t head = FHeads.Find(Key(Row, Col));
    for (int32_t e = head; e >= 0; e = FEdges[static_cast<size_t>(e)].Next) Fn(FEdges[static_cast<size_t>(e)].Id);
    if (Col >= 0 && static_cast<size_t>(Col) < FColBig.size()) {
      for (int32_t b : FColBig[static_cast<size_t>(Col)]) {
        const TBig& big = FBig[static_cast<size_t>(b)];
        if (big.Id >= 0 && Row >= big.Block.Row1 && Row <= big.Block.Row2) Fn(big.Id);
      }
    }
  }

  // The formulas to recompute after (Row, Col) changed, in an order where
  // every formula comes after the formulas it reads; Root (or -1) is the
  // formula at that position when it is to be recomputed too. Cyclic gets
  // the formulas that are on a cycle or read one.
  void Plan(Integer Row, Integer Col, int32_t Root, std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic);
  // The same for every formula.
  void PlanAll(std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic);

  // Bytes held by the bookkeeping (records, code, index).
  size_t Bytes() const;

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

  std::unique_ptr<TKelExpression> Exp;
  std::vector<std::unique_ptr<TFormulaScratch>> Scratch;
  size_t ScratchDepth = 0;

 private:
  static uint64_t Key(Integer Row, Integer Col) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(Row)) << 32) | static_cast<uint32_t>(Col);
  }
  void AddEdge(int32_t Id, Integer Row, Integer Col);
  void RemoveEdges(int32_t Id, Integer Row, Integer Col);
  template <class F>
  void ForEachEdgeCell(int32_t Id, F&& Fn) const;
  void Kahn(std::vector<int32_t>& Nodes, std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic);
  void CompactCode();

  struct TEdge {
    int32_t Id;
    int32_t Next;
  };
  struct TBig {
    TCellArea Block;
    int32_t Id;
  };

  std::vector<TRec> FRecs;
  std::vector<int32_t> FFreeRecs;
  int32_t FLive = 0;
  TFormulaKeyMap FByCell;  // cell address -> record
  std::vector<TFormulaOp> FCode;
  size_t FDeadCode = 0;
  TFormulaPool FPool;
  TFormulaKeyMap FHeads;  // position -> first edge
  std::vector<TEdge> FEdges;
  int32_t FFreeEdge = -1;
  std::vector<TBig> FBig;
  std::vector<std::vector<int32_t>> FColBig;
  size_t FDeadBig = 0;
  uint32_t FGeneration = 0;
  std::vector<int32_t> FWork;
};

// Blocks of this many cells or fewer on one row or column are kept as one
// edge per cell.
constexpr Integer FormulaEdgeRangeCells = 16;

}  // namespace kelbox
