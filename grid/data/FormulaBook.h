// The grid's formula bookkeeping: one record per formula cell with its
// compiled code, and the reverse-dependency index that answers, for any
// position, which formula cells read it. Single references and short
// one-line ranges are kept as one edge per cell; longer or two-dimensional
// ranges (and Above/Below) stay ranges, indexed by column. Recalculation
// order comes from an explicit work list in topological order, so long
// chains never recurse and the cells of a cycle are found, not looped on.
//
// The grid's formula host (FormulaHost.h) holds it.
//
// Invariant (CheckInvariants): Count() records hold a cell and the others
// are on the free list, each once; the cell map names each held record by
// its cell; every record's code block lies inside the code array, is held
// by as many records as its header counts and is found by its content;
// every range entry reads a held record (or none once dropped) and every
// per-column list names range entries; the free edge chain ends; every read
// position has a first edge, and the position index names each read
// position once; the stale records are StaleCount(), each listed, and
// every formula that reads a stale one is stale. The host checks beside it
// that each held cell sits in its grid's sheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "grid/cellmodel/CellTypes.h"
#include "grid/data/FormulaCode.h"
#include "platform/rtl/Variant.h"

namespace kelbox {

class TCellInfo;

// An open-addressing hash index over entries kept elsewhere: a slot holds
// only the entry's number (4 bytes), and the caller compares and hashes
// entries through the functions it passes. The index stays between a
// quarter and three quarters full, so probes stay short, and a removal
// moves the following slots back instead of leaving a mark behind.
class TFormulaIndex {
 public:
  // The entry with that hash that Same accepts; -1 when none.
  template <class FSame>
  int32_t Find(uint64_t Hash, FSame&& Same) const {
    if (FSlots.empty()) return -1;
    const size_t mask = FSlots.size() - 1;
    for (size_t i = Home(Hash); FSlots[i] >= 0; i = (i + 1) & mask)
      if (Same(FSlots[i])) return FSlots[i];
    return -1;
  }
  // Adds Entry (not in the index yet); HashOf gives the hash of any entry.
  template <class FHashOf>
  void Insert(uint64_t Hash, int32_t Entry, FHashOf&& HashOf) {
    if ((FCount + 1) * 4 > FSlots.size() * 3) Grow(HashOf);
    Place(Hash, Entry);
    ++FCount;
  }
  // Removes Entry, which has that hash.
  template <class FHashOf>
  void Erase(uint64_t Hash, int32_t Entry, FHashOf&& HashOf) {
    if (FSlots.empty()) return;
    const size_t mask = FSlots.size() - 1;
    size_t i = Home(Hash);
    while (FSlots[i] != Entry) {
      if (FSlots[i] < 0) return;
      i = (i + 1) & mask;
    }
    // Each following slot moves back into the hole unless its home lies
    // after the hole (it would then no longer be found).
    for (size_t j = (i + 1) & mask; FSlots[j] >= 0; j = (j + 1) & mask) {
      const size_t home = Home(HashOf(FSlots[j]));
      if (((j - home) & mask) >= ((j - i) & mask)) {
        FSlots[i] = FSlots[j];
        i = j;
      }
    }
    FSlots[i] = -1;
    --FCount;
  }
  // The slot holding Entry (with that hash) holds Other instead.
  void Renumber(uint64_t Hash, int32_t Entry, int32_t Other) {
    const size_t mask = FSlots.size() - 1;
    for (size_t i = Home(Hash); FSlots[i] >= 0; i = (i + 1) & mask)
      if (FSlots[i] == Entry) {
        FSlots[i] = Other;
        return;
      }
  }
  void Clear() {
    FSlots.clear();
    FSlots.shrink_to_fit();
    FCount = 0;
  }
  size_t Count() const { return FCount; }
  size_t Bytes() const { return FSlots.capacity() * sizeof(int32_t); }
  // Every entry in the index, once each (for the invariant check).
  template <class F>
  void ForEach(F&& Fn) const {
    for (int32_t e : FSlots)
      if (e >= 0) Fn(e);
  }

  // Spreads every bit of a key over the bits a slot is picked by (a cell
  // address has its low bits clear, a position its row in the high half).
  static uint64_t Mix(uint64_t Key) {
    Key ^= Key >> 33;
    Key *= 0xff51afd7ed558ccdull;
    Key ^= Key >> 33;
    Key *= 0xc4ceb9fe1a85ec53ull;
    Key ^= Key >> 33;
    return Key;
  }

 private:
  size_t Home(uint64_t Hash) const { return static_cast<size_t>(Hash) & (FSlots.size() - 1); }
  void Place(uint64_t Hash, int32_t Entry) {
    const size_t mask = FSlots.size() - 1;
    size_t i = Home(Hash);
    while (FSlots[i] >= 0) i = (i + 1) & mask;
    FSlots[i] = Entry;
  }
  template <class FHashOf>
  void Grow(FHashOf&& HashOf) {
    std::vector<int32_t> old = std::move(FSlots);
    FSlots.assign(old.empty() ? 16 : old.size() * 2, -1);
    for (int32_t e : old)
      if (e >= 0) Place(HashOf(e), e);
  }
  std::vector<int32_t> FSlots;  // entry numbers, -1 for an empty slot
  size_t FCount = 0;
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

  // No code block (a record whose formula is not compiled yet).
  static constexpr uint32_t NoCode = ~uint32_t{0};
  struct TRec {
    TCellInfo* Cell = nullptr;
    uint32_t CodeBegin = NoCode;  // the header of its code block
    uint32_t Mark = 0;
    int32_t InDeg = 0;
    // Where the code was compiled: its references are kept relative to
    // this position, so that the formulas of a filled column share one
    // block; they mean the cells they named there wherever the cell goes.
    Integer Row0 = 0;
    Integer Col0 = 0;
    uint8_t Flags = 0;
    uint8_t ValueKind = 0;  // TValueKind
    // The last value: an integer or a real's bits inline, else the index of
    // its entry in the list of other values.
    uint64_t ValueBits = 0;
  };
  enum : uint8_t { rfRegistered = 1, rfBigRanges = 2, rfError = 4, rfStale = 8 };

  // The record of Cell; -1 when the cell holds no registered formula.
  int32_t Find(const TCellInfo* Cell) const;
  // The record of Cell, created when missing.
  int32_t Add(TCellInfo* Cell);
  // Drops the record with its dependencies (and its value).
  void Remove(int32_t Id);
  // The formula's last value; the integer 0 until one is stored. A formula
  // cell keeps it here rather than in its format record, so that it can go
  // on sharing its column's record: most formula values are numbers, and
  // they take no allocation of their own.
  Variant Value(int32_t Id) const;
  void SetValue(int32_t Id, const Variant& Value);
  void Clear();
  int32_t Count() const { return FLive; }
  TRec& Rec(int32_t Id) { return FRecs[static_cast<size_t>(Id)]; }
  const TRec& Rec(int32_t Id) const { return FRecs[static_cast<size_t>(Id)]; }
  int32_t Capacity() const { return static_cast<int32_t>(FRecs.size()); }

  // Code is the formula compiled at (Row, Col), its references absolute.
  // Formulas whose code reads the same cells relative to their own
  // position share one block of code.
  void SetCode(int32_t Id, const std::vector<TFormulaOp>& Code, Integer Row, Integer Col);
  uint32_t CodeLen(int32_t Id) const {
    const uint32_t begin = Rec(Id).CodeBegin;
    return begin == NoCode ? 0 : BlockLen(begin);
  }
  // The code of Id with its references absolute again.
  void CodeOf(int32_t Id, std::vector<TFormulaOp>& Out) const;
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
    const int32_t at = FindHead(Key(Row, Col));
    for (int32_t e = at >= 0 ? FHeadFirst[static_cast<size_t>(at)] : -1; e >= 0;
         e = FEdges[static_cast<size_t>(e)].Next)
      Fn(FEdges[static_cast<size_t>(e)].Id);
    if (Col >= 0 && static_cast<size_t>(Col) < FColBig.size()) {
      for (int32_t b : FColBig[static_cast<size_t>(Col)]) {
        const TBig& big = FBig[static_cast<size_t>(b)];
        if (big.Id >= 0 && Row >= big.Block.Row1 && Row <= big.Block.Row2) Fn(big.Id);
      }
    }
  }

  // Every formula, in an order where each comes after the formulas it
  // reads; Cyclic gets the formulas that are on a cycle or read one.
  void PlanAll(std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic);

  // ---- formulas due for recomputing ("stale"): their value may be out of
  // date. Every formula that reads a stale one is stale too, so marking
  // stops at a formula that is stale already and each formula is marked
  // once however many changes reach it before it is recomputed.
  bool Stale(int32_t Id) const { return (Rec(Id).Flags & rfStale) != 0; }
  int32_t StaleCount() const { return FStaleCount; }
  // Marks stale the formulas that read (Row, Col), and those that read
  // them; true when any was marked.
  bool MarkReaders(Integer Row, Integer Col);
  // Marks Id stale, and the formulas that read its cell; true when any was
  // marked.
  bool MarkStale(int32_t Id);
  // Id's value is up to date.
  void SetFresh(int32_t Id);
  // The stale formulas, as PlanAll orders all of them (they stay marked
  // until each is recomputed).
  void PlanStale(std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic);
  // Drops the entries of the list of stale formulas that are fresh again.
  void CompactStale();

  // Bytes held by the bookkeeping (records, code, index).
  size_t Bytes() const;

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  static uint64_t Key(Integer Row, Integer Col) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(Row)) << 32) | static_cast<uint32_t>(Col);
  }
  int32_t FindHead(uint64_t Key) const {
    return FHeads.Find(TFormulaIndex::Mix(Key), [&](int32_t At) { return FHeadKeys[static_cast<size_t>(At)] == Key; });
  }
  static uint64_t CellKey(const TCellInfo* Cell) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Cell)); }
  void AddEdge(int32_t Id, Integer Row, Integer Col);
  void RemoveEdges(int32_t Id, Integer Row, Integer Col);
  template <class F>
  void ForEachEdgeCell(int32_t Id, F&& Fn) const;
  void Kahn(std::vector<int32_t>& Nodes, std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic);
  void Flag(int32_t Id);
  bool MarkFrom(std::vector<int32_t>& Work);
  void CompactCode();
  void ReleaseCode(TRec& R);
  uint64_t BlockHash(const TFormulaOp* Ops, uint32_t Len) const;
  uint32_t BlockLen(uint32_t Begin) const { return static_cast<uint32_t>(FCode[Begin].A); }
  uint64_t BlockHash(uint32_t Begin) const { return BlockHash(FCode.data() + Begin + 1, BlockLen(Begin)); }
  void FreeValue(TRec& R);

  enum TValueKind : uint8_t { vkZero, vkInteger, vkDouble, vkOther };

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
  TFormulaIndex FByCell;  // the held records, by their cell's address
  // Blocks of code: a header (A its length, B the records holding it) and
  // the code with references relative to the compiling position. FBlocks
  // finds the held blocks by their content; a block no record holds is
  // dead until the array is compacted.
  std::vector<TFormulaOp> FCode;
  TFormulaIndex FBlocks;
  size_t FDeadCode = 0;
  TFormulaPool FPool;
  // The positions some formula reads (by edge), with the first edge of
  // each; FHeads finds them by position.
  std::vector<uint64_t> FHeadKeys;
  std::vector<int32_t> FHeadFirst;
  TFormulaIndex FHeads;
  std::vector<TEdge> FEdges;
  int32_t FFreeEdge = -1;
  std::vector<TBig> FBig;
  std::vector<std::vector<int32_t>> FColBig;
  size_t FDeadBig = 0;
  uint32_t FGeneration = 0;
  std::vector<int32_t> FWork;
  // The stale records: each at least once (a record fresh again, or freed,
  // may stay listed until the list is compacted), FStaleCount of them.
  std::vector<int32_t> FStale;
  int32_t FStaleCount = 0;
  std::vector<int32_t> FMarkWork;
  // Values other than integers and reals (texts, error messages), with the
  // free entries of the list.
  std::vector<Variant> FOtherValues;
  std::vector<uint32_t> FFreeValues;
};

// Blocks of this many cells or fewer on one row or column are kept as one
// edge per cell.
constexpr Integer FormulaEdgeRangeCells = 16;

}  // namespace kelbox
