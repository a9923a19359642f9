// The formula records, the reverse-dependency index and the work lists of
// recalculation.
#include "grid/data/FormulaBook.h"

#include <algorithm>

#include "engines/kelexp/KelExp.h"
#include "grid/cellmodel/CellInfo.h"

namespace kelbox {

// ---- the key map

size_t TFormulaKeyMap::Probe(uint64_t Key) const {
  // Every bit of the key reaches the low bits (the row sits in the high
  // half of a position key, a cell address has its low bits clear).
  Key ^= Key >> 33;
  Key *= 0xff51afd7ed558ccdull;
  Key ^= Key >> 33;
  Key *= 0xc4ceb9fe1a85ec53ull;
  Key ^= Key >> 33;
  return static_cast<size_t>(Key) & (FSlots.size() - 1);
}

int32_t TFormulaKeyMap::Find(uint64_t Key) const {
  if (FSlots.empty()) return -1;
  for (size_t i = Probe(Key);; i = (i + 1) & (FSlots.size() - 1)) {
    const TSlot& s = FSlots[i];
    if (s.Key == Key) return s.Value;
    if (s.Key == Empty) return -1;
  }
}

void TFormulaKeyMap::Grow() {
  std::vector<TSlot> old = std::move(FSlots);
  size_t live = 0;
  for (const TSlot& s : old)
    if (s.Key != Empty && s.Key != Gone) ++live;
  size_t cap = 16;
  while (cap < live * 3) cap *= 2;
  FSlots.assign(cap, TSlot{Empty, 0});
  FUsed = 0;
  for (const TSlot& s : old)
    if (s.Key != Empty && s.Key != Gone) Put(s.Key, s.Value);
}

void TFormulaKeyMap::Put(uint64_t Key, int32_t Value) {
  if ((FUsed + 1) * 3 > FSlots.size() * 2) Grow();
  size_t gone = SIZE_MAX;
  for (size_t i = Probe(Key);; i = (i + 1) & (FSlots.size() - 1)) {
    TSlot& s = FSlots[i];
    if (s.Key == Key) {
      s.Value = Value;
      return;
    }
    if (s.Key == Gone && gone == SIZE_MAX) gone = i;
    if (s.Key == Empty) {
      if (gone != SIZE_MAX) {
        FSlots[gone] = TSlot{Key, Value};
      } else {
        s = TSlot{Key, Value};
        ++FUsed;
      }
      return;
    }
  }
}

void TFormulaKeyMap::Erase(uint64_t Key) {
  if (FSlots.empty()) return;
  for (size_t i = Probe(Key);; i = (i + 1) & (FSlots.size() - 1)) {
    TSlot& s = FSlots[i];
    if (s.Key == Key) {
      s.Key = Gone;
      return;
    }
    if (s.Key == Empty) return;
  }
}

void TFormulaKeyMap::Clear() {
  FSlots.clear();
  FSlots.shrink_to_fit();
  FUsed = 0;
}

// ---- records

std::string TFormulaBook::CheckInvariants() const {
  const auto at = [](const char* What, size_t Index) { return std::string(What) + " " + std::to_string(Index); };
  int32_t live = 0;
  for (size_t i = 0; i < FRecs.size(); ++i) {
    const TRec& r = FRecs[i];
    if (static_cast<size_t>(r.CodeBegin) + r.CodeLen > FCode.size())
      return at("formula code past its array at record", i);
    if (r.Cell == nullptr) continue;
    ++live;
    if (Find(r.Cell) != static_cast<int32_t>(i)) return at("formula record not found by its cell:", i);
  }
  if (live != FLive) return "formula records held: " + std::to_string(live) + ", counted " + std::to_string(FLive);
  std::vector<bool> freed(FRecs.size(), false);
  for (int32_t id : FFreeRecs) {
    if (id < 0 || static_cast<size_t>(id) >= FRecs.size()) return at("free formula record out of range:", id);
    if (FRecs[static_cast<size_t>(id)].Cell != nullptr) return at("free formula record holds a cell:", id);
    if (freed[static_cast<size_t>(id)]) return at("formula record freed twice:", id);
    freed[static_cast<size_t>(id)] = true;
  }
  if (FFreeRecs.size() + static_cast<size_t>(FLive) != FRecs.size()) return "formula records neither held nor free";
  for (size_t b = 0; b < FBig.size(); ++b) {
    const int32_t id = FBig[b].Id;
    if (id >= 0 && (static_cast<size_t>(id) >= FRecs.size() || FRecs[static_cast<size_t>(id)].Cell == nullptr))
      return at("formula range names a dropped record:", b);
  }
  for (size_t c = 0; c < FColBig.size(); ++c)
    for (int32_t b : FColBig[c])
      if (b < 0 || static_cast<size_t>(b) >= FBig.size()) return at("column range list names no range in column", c);
  size_t steps = 0;
  for (int32_t e = FFreeEdge; e >= 0; e = FEdges[static_cast<size_t>(e)].Next)
    if (static_cast<size_t>(e) >= FEdges.size() || ++steps > FEdges.size()) return "free formula edges do not end";
  return {};
}

TFormulaBook::TFormulaBook() = default;
TFormulaBook::~TFormulaBook() = default;

int32_t TFormulaBook::Find(const TCellInfo* Cell) const {
  return FByCell.Find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Cell)));
}

int32_t TFormulaBook::Add(TCellInfo* Cell) {
  int32_t id = Find(Cell);
  if (id >= 0) return id;
  if (!FFreeRecs.empty()) {
    id = FFreeRecs.back();
    FFreeRecs.pop_back();
    FRecs[static_cast<size_t>(id)] = TRec{};
  } else {
    id = static_cast<int32_t>(FRecs.size());
    FRecs.emplace_back();
  }
  FRecs[static_cast<size_t>(id)].Cell = Cell;
  FByCell.Put(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(Cell)), id);
  ++FLive;
  return id;
}

void TFormulaBook::Remove(int32_t Id) {
  TRec& r = Rec(Id);
  if (r.Cell == nullptr) return;
  Unregister(Id);
  FByCell.Erase(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r.Cell)));
  FDeadCode += r.CodeLen;
  r = TRec{};
  FFreeRecs.push_back(Id);
  --FLive;
}

void TFormulaBook::Clear() {
  FRecs.clear();
  FFreeRecs.clear();
  FLive = 0;
  FByCell.Clear();
  FCode.clear();
  FDeadCode = 0;
  FHeads.Clear();
  FEdges.clear();
  FFreeEdge = -1;
  FBig.clear();
  FColBig.clear();
  FDeadBig = 0;
}

void TFormulaBook::SetCode(int32_t Id, const std::vector<TFormulaOp>& Code) {
  TRec& r = Rec(Id);
  if (r.CodeLen >= Code.size() && r.CodeLen > 0) {
    // Reuse the old place when the new code fits.
    std::copy(Code.begin(), Code.end(), FCode.begin() + r.CodeBegin);
    FDeadCode += r.CodeLen - Code.size();
    r.CodeLen = static_cast<uint32_t>(Code.size());
    return;
  }
  FDeadCode += r.CodeLen;
  if (FDeadCode > 4096 && FDeadCode > FCode.size() / 2) CompactCode();
  r.CodeBegin = static_cast<uint32_t>(FCode.size());
  r.CodeLen = static_cast<uint32_t>(Code.size());
  FCode.insert(FCode.end(), Code.begin(), Code.end());
}

void TFormulaBook::CompactCode() {
  std::vector<TFormulaOp> code;
  code.reserve(FCode.size() - FDeadCode);
  for (TRec& r : FRecs) {
    if (r.Cell == nullptr) continue;
    const uint32_t begin = static_cast<uint32_t>(code.size());
    code.insert(code.end(), FCode.begin() + r.CodeBegin, FCode.begin() + r.CodeBegin + r.CodeLen);
    r.CodeBegin = begin;
  }
  FCode = std::move(code);
  FDeadCode = 0;
}

// ---- the index

bool TFormulaBook::EdgeBlock(const TCellArea& B) {
  const int64_t rows = int64_t{B.Row2} - B.Row1 + 1, cols = int64_t{B.Col2} - B.Col1 + 1;
  return (rows == 1 || cols == 1) && rows * cols <= FormulaEdgeRangeCells;
}

void TFormulaBook::AddEdge(int32_t Id, Integer Row, Integer Col) {
  const uint64_t key = Key(Row, Col);
  const int32_t head = FHeads.Find(key);
  // The same formula reading the cell again (A1+A1) adds nothing.
  if (head >= 0 && FEdges[static_cast<size_t>(head)].Id == Id) return;
  int32_t e;
  if (FFreeEdge >= 0) {
    e = FFreeEdge;
    FFreeEdge = FEdges[static_cast<size_t>(e)].Next;
  } else {
    e = static_cast<int32_t>(FEdges.size());
    FEdges.emplace_back();
  }
  FEdges[static_cast<size_t>(e)] = TEdge{Id, head};
  FHeads.Put(key, e);
}

void TFormulaBook::RemoveEdges(int32_t Id, Integer Row, Integer Col) {
  const uint64_t key = Key(Row, Col);
  int32_t e = FHeads.Find(key), prev = -1;
  while (e >= 0) {
    const int32_t next = FEdges[static_cast<size_t>(e)].Next;
    if (FEdges[static_cast<size_t>(e)].Id == Id) {
      if (prev < 0) FHeads.Put(key, next);
      else FEdges[static_cast<size_t>(prev)].Next = next;
      FEdges[static_cast<size_t>(e)] = TEdge{-1, FFreeEdge};
      FFreeEdge = e;
    } else {
      prev = e;
    }
    e = next;
  }
}

void TFormulaBook::AddBlock(int32_t Id, const TCellArea& B, bool Fixed) {
  if (B.Row1 > B.Row2 || B.Col1 > B.Col2 || B.Col1 < 0 || B.Row1 < 0) return;
  TRec& r = Rec(Id);
  r.Flags |= rfRegistered;
  if (Fixed && EdgeBlock(B)) {
    for (Integer row = B.Row1; row <= B.Row2; ++row)
      for (Integer col = B.Col1; col <= B.Col2; ++col) AddEdge(Id, row, col);
    return;
  }
  r.Flags |= rfBigRanges;
  const int32_t index = static_cast<int32_t>(FBig.size());
  FBig.push_back(TBig{B, Id});
  if (FColBig.size() <= static_cast<size_t>(B.Col2)) FColBig.resize(static_cast<size_t>(B.Col2) + 1);
  for (Integer col = B.Col1; col <= B.Col2; ++col) FColBig[static_cast<size_t>(col)].push_back(index);
}

template <class F>
void TFormulaBook::ForEachEdgeCell(int32_t Id, F&& Fn) const {
  const TRec& r = Rec(Id);
  const TFormulaOp* code = Code(Id);
  for (uint32_t i = 0; i < r.CodeLen; ++i) {
    const TFormulaOp& o = code[i];
    if (o.Kind == foRef) {
      Fn(o.A, o.B);
    } else if (o.Kind == foRange && i + 1 < r.CodeLen) {
      const TCellArea b{o.A, o.B, code[i + 1].A, code[i + 1].B};
      if (EdgeBlock(b))
        for (Integer row = b.Row1; row <= b.Row2; ++row)
          for (Integer col = b.Col1; col <= b.Col2; ++col) Fn(row, col);
    }
  }
}

void TFormulaBook::Unregister(int32_t Id) {
  TRec& r = Rec(Id);
  if (!(r.Flags & rfRegistered)) return;
  ForEachEdgeCell(Id, [&](Integer Row, Integer Col) { RemoveEdges(Id, Row, Col); });
  if (r.Flags & rfBigRanges) {
    for (size_t i = 0; i < FBig.size(); ++i) {
      TBig& big = FBig[i];
      if (big.Id != Id) continue;
      for (Integer col = big.Block.Col1; col <= big.Block.Col2; ++col) {
        auto& list = FColBig[static_cast<size_t>(col)];
        list.erase(std::remove(list.begin(), list.end(), static_cast<int32_t>(i)), list.end());
      }
      big.Id = -1;
      ++FDeadBig;
    }
    if (FDeadBig > 64 && FDeadBig * 2 > FBig.size()) {
      // Rebuild the block list without the dead entries.
      std::vector<TBig> live;
      for (const TBig& big : FBig)
        if (big.Id >= 0) live.push_back(big);
      FBig = std::move(live);
      for (auto& list : FColBig) list.clear();
      for (size_t i = 0; i < FBig.size(); ++i)
        for (Integer col = FBig[i].Block.Col1; col <= FBig[i].Block.Col2; ++col)
          FColBig[static_cast<size_t>(col)].push_back(static_cast<int32_t>(i));
      FDeadBig = 0;
    }
  }
  r.Flags = static_cast<uint8_t>(r.Flags & ~(rfRegistered | rfBigRanges));
}

void TFormulaBook::ClearIndex() {
  FHeads.Clear();
  FEdges.clear();
  FFreeEdge = -1;
  FBig.clear();
  FColBig.clear();
  FDeadBig = 0;
  for (TRec& r : FRecs) r.Flags = static_cast<uint8_t>(r.Flags & ~(rfRegistered | rfBigRanges));
}

// ---- work lists

void TFormulaBook::Kahn(std::vector<int32_t>& Nodes, std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic) {
  const uint32_t gen = FGeneration;
  FWork.clear();
  for (int32_t id : Nodes)
    if (Rec(id).InDeg == 0) FWork.push_back(id);
  Order.clear();
  Order.reserve(Nodes.size());
  while (!FWork.empty()) {
    const int32_t u = FWork.back();
    FWork.pop_back();
    Order.push_back(u);
    const TCellInfo* cell = Rec(u).Cell;
    ForEachReader(cell->GetRow(), cell->GetCol(), [&](int32_t v) {
      TRec& rv = Rec(v);
      if (rv.Mark == gen && --rv.InDeg == 0) FWork.push_back(v);
    });
  }
  Cyclic.clear();
  if (Order.size() == Nodes.size()) return;
  for (int32_t id : Nodes)
    if (Rec(id).InDeg > 0) Cyclic.push_back(id);
}

void TFormulaBook::Plan(Integer Row, Integer Col, int32_t Root, std::vector<int32_t>& Order,
                        std::vector<int32_t>& Cyclic) {
  const uint32_t gen = ++FGeneration;
  std::vector<int32_t> nodes;
  auto visit = [&](int32_t v) {
    TRec& rv = Rec(v);
    if (rv.Mark == gen) return false;
    rv.Mark = gen;
    rv.InDeg = 0;
    nodes.push_back(v);
    return true;
  };
  if (Root >= 0) {
    visit(Root);
  } else {
    // Edges from a plain cell come from outside the set: they are not
    // counted.
    ForEachReader(Row, Col, [&](int32_t v) { visit(v); });
  }
  for (size_t i = 0; i < nodes.size(); ++i) {
    const TCellInfo* cell = Rec(nodes[i]).Cell;
    ForEachReader(cell->GetRow(), cell->GetCol(), [&](int32_t v) {
      visit(v);
      ++Rec(v).InDeg;
    });
  }
  Kahn(nodes, Order, Cyclic);
}

void TFormulaBook::PlanAll(std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic) {
  const uint32_t gen = ++FGeneration;
  std::vector<int32_t> nodes;
  nodes.reserve(static_cast<size_t>(FLive));
  for (size_t i = 0; i < FRecs.size(); ++i) {
    TRec& r = FRecs[i];
    if (r.Cell == nullptr) continue;
    r.Mark = gen;
    r.InDeg = 0;
    nodes.push_back(static_cast<int32_t>(i));
  }
  for (int32_t u : nodes) {
    const TCellInfo* cell = Rec(u).Cell;
    ForEachReader(cell->GetRow(), cell->GetCol(), [&](int32_t v) { ++Rec(v).InDeg; });
  }
  Kahn(nodes, Order, Cyclic);
}

size_t TFormulaBook::Bytes() const {
  size_t n = FRecs.capacity() * sizeof(TRec) + FFreeRecs.capacity() * sizeof(int32_t) + FByCell.Bytes() +
             FCode.capacity() * sizeof(TFormulaOp) + FHeads.Bytes() + FEdges.capacity() * sizeof(TEdge) +
             FBig.capacity() * sizeof(TBig) + FColBig.capacity() * sizeof(std::vector<int32_t>);
  for (const auto& list : FColBig) n += list.capacity() * sizeof(int32_t);
  return n;
}

}  // namespace kelbox
