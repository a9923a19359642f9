// The formula records, the reverse-dependency index and the work lists of
// recalculation.
#include "grid/data/FormulaBook.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "grid/cellmodel/CellInfo.h"

namespace kelbox {

namespace {

// Shifts the positions a code names by (DRow, DCol).
void ShiftReferences(TFormulaOp* Ops, size_t Len, Integer DRow, Integer DCol) {
  // A range takes two entries, one for each corner, and both are shifted together. The entry after
  // a real is raw bits and is stepped over, or it could be taken for a reference and changed.
  for (size_t i = 0; i < Len; ++i) {
    TFormulaOp& o = Ops[i];
    if (o.Kind == foRef || (o.Kind == foRange && i + 1 < Len)) {
      o.A += DRow;
      o.B += DCol;
      if (o.Kind == foRange) {
        Ops[i + 1].A += DRow;
        Ops[i + 1].B += DCol;
        ++i;
      }
    } else if (o.Kind == foReal) {
      ++i;  // the real's bits
    }
  }
}

// Both codes must have at least Len entries; callers compare the lengths first.
bool SameOps(const TFormulaOp* A, const TFormulaOp* B, uint32_t Len) {
  for (uint32_t i = 0; i < Len; ++i)
    if (A[i].Kind != B[i].Kind || A[i].Flag != B[i].Flag || A[i].Arg != B[i].Arg || A[i].A != B[i].A ||
        A[i].B != B[i].B)
      return false;
  return true;
}

}  // namespace

// ---- records

std::string TFormulaBook::CheckInvariants() const {
  // The checks below stop at the first broken rule and return it as text with the index concerned;
  // an empty string means that all of them hold.
  const auto at = [](const char* What, size_t Index) { return std::string(What) + " " + std::to_string(Index); };
  int32_t live = 0;
  // Counts the records that name each block, by the block's begin, for comparison with the count
  // kept in the block's header.
  std::map<uint32_t, int32_t> holders;
  for (size_t i = 0; i < FRecs.size(); ++i) {
    const TRec& r = FRecs[i];
    if (r.Cell == nullptr) {
      if (r.CodeBegin != NoCode) return at("free formula record holds code:", i);
      continue;
    }
    if (r.CodeBegin != NoCode) {
      if (r.CodeBegin >= FCode.size() || static_cast<size_t>(r.CodeBegin) + BlockLen(r.CodeBegin) >= FCode.size())
        return at("formula code past its array at record", i);
      ++holders[r.CodeBegin];
    }
    ++live;
    if (Find(r.Cell) != static_cast<int32_t>(i)) return at("formula record not found by its cell:", i);
  }
  size_t blocks = 0, dead = 0;
  // A block is a header followed by its entries, so the next header lies length + 1 further on: a
  // block of 3 entries at 0 is followed by one at 4.
  for (size_t b = 0; b < FCode.size(); b += BlockLen(static_cast<uint32_t>(b)) + 1) {
    const uint32_t begin = static_cast<uint32_t>(b);
    if (FCode[b].A < 0 || b + BlockLen(begin) >= FCode.size()) return at("code block past its array at", b);
    const auto held = holders.find(begin);
    if (FCode[b].B != (held == holders.end() ? 0 : held->second)) return at("code block held as not counted at", b);
    // Blocks met are struck off, so what is left after the walk is a record whose begin is not the
    // header of a block.
    if (held != holders.end()) holders.erase(held);
    // A block no record holds stays in the array until CompactCode, and its header counts as dead
    // code too.
    if (FCode[b].B == 0) {
      dead += BlockLen(begin) + 1;
      continue;
    }
    ++blocks;
    const uint32_t len = BlockLen(begin);
    const TFormulaOp* ops = FCode.data() + b + 1;
    // The search by content must lead back to this very place; a second held block with the same
    // content would show up here.
    const int32_t found = FBlocks.Find(BlockHash(begin), [&](int32_t Other) {
      return BlockLen(static_cast<uint32_t>(Other)) == len && SameOps(FCode.data() + Other + 1, ops, len);
    });
    if (found != static_cast<int32_t>(b)) return at("code block not found by its content at", b);
  }
  if (!holders.empty()) return at("formula record names no code block at", holders.begin()->first);
  if (blocks != FBlocks.Count()) return "code block index does not hold every held block once";
  if (dead != FDeadCode) return "dead code counted as " + std::to_string(FDeadCode) + ", found " + std::to_string(dead);
  if (FByCell.Count() != static_cast<size_t>(FLive)) return "formula cell index does not hold every record once";
  if (FHeadKeys.size() != FHeadFirst.size() || FHeads.Count() != FHeadKeys.size())
    return "formula position index does not hold every read position once";
  for (size_t h = 0; h < FHeadKeys.size(); ++h) {
    if (FindHead(FHeadKeys[h]) != static_cast<int32_t>(h)) return at("read position not found by its key:", h);
    if (FHeadFirst[h] < 0 || static_cast<size_t>(FHeadFirst[h]) >= FEdges.size())
      return at("read position without a first edge:", h);
  }
  if (live != FLive) return "formula records held: " + std::to_string(live) + ", counted " + std::to_string(FLive);
  std::vector<bool> freed(FRecs.size(), false);
  for (int32_t id : FFreeRecs) {
    if (id < 0 || static_cast<size_t>(id) >= FRecs.size()) return at("free formula record out of range:", id);
    if (FRecs[static_cast<size_t>(id)].Cell != nullptr) return at("free formula record holds a cell:", id);
    if (freed[static_cast<size_t>(id)]) return at("formula record freed twice:", id);
    freed[static_cast<size_t>(id)] = true;
  }
  // The free ids are distinct and hold no cell, so together with the held records they must make
  // up the whole array.
  if (FFreeRecs.size() + static_cast<size_t>(FLive) != FRecs.size()) return "formula records neither held nor free";
  size_t others = 0;
  for (size_t i = 0; i < FRecs.size(); ++i) {
    const TRec& r = FRecs[i];
    if (r.ValueKind > vkOther) return at("formula value of an unknown kind at record", i);
    if (r.ValueKind != vkOther) continue;
    if (r.Cell == nullptr) return at("free formula record holds a value:", i);
    if (r.ValueBits >= FOtherValues.size()) return at("formula value past its list at record", i);
    ++others;
  }
  if (others + FFreeValues.size() != FOtherValues.size()) return "formula values neither held nor free";
  // A range with a negative Id is dead and waits for the rebuild in Unregister; the others must
  // name a record that holds a cell.
  for (size_t b = 0; b < FBig.size(); ++b) {
    const int32_t id = FBig[b].Id;
    if (id >= 0 && (static_cast<size_t>(id) >= FRecs.size() || FRecs[static_cast<size_t>(id)].Cell == nullptr))
      return at("formula range names a dropped record:", b);
  }
  for (size_t c = 0; c < FColBig.size(); ++c)
    for (int32_t b : FColBig[c])
      if (b < 0 || static_cast<size_t>(b) >= FBig.size()) return at("column range list names no range in column", c);
  // Counting the steps ends the walk even if the chain runs in a circle.
  size_t steps = 0;
  for (int32_t e = FFreeEdge; e >= 0; e = FEdges[static_cast<size_t>(e)].Next)
    if (static_cast<size_t>(e) >= FEdges.size() || ++steps > FEdges.size()) return "free formula edges do not end";
  // The list may also name fresh or dropped records, or one record twice. Only the other direction
  // is required: every stale record is listed.
  std::vector<bool> listed(FRecs.size());
  for (int32_t id : FStale) {
    if (id < 0 || static_cast<size_t>(id) >= FRecs.size()) return at("stale formula list names no record:", id);
    listed[static_cast<size_t>(id)] = true;
  }
  int32_t stale = 0;
  for (size_t i = 0; i < FRecs.size(); ++i) {
    const TRec& r = FRecs[i];
    if (!(r.Flags & rfStale)) continue;
    if (r.Cell == nullptr) return at("free formula record marked stale:", i);
    if (!listed[i]) return at("stale formula not listed: record", i);
    ++stale;
    // Every reader of a stale formula must be stale itself. MarkFrom relies on this when it stops
    // at formulas that are stale already.
    std::string reader;
    ForEachReader(r.Cell->GetRow(), r.Cell->GetCol(), [&](int32_t v) {
      if (reader.empty() && !Stale(v)) reader = at("formula reads a stale one and is not stale: record", v);
    });
    if (!reader.empty()) return reader;
  }
  if (stale != FStaleCount) return "stale formulas miscounted";
  return {};
}

TFormulaBook::TFormulaBook() = default;
TFormulaBook::~TFormulaBook() = default;

// The hash comes from CellKey and the match is made on the cell pointer, so a cell is found only
// while its key is the one it was added under.
int32_t TFormulaBook::Find(const TCellInfo* Cell) const {
  return FByCell.Find(TFormulaIndex::Mix(CellKey(Cell)),
                      [&](int32_t Id) { return FRecs[static_cast<size_t>(Id)].Cell == Cell; });
}

// Adding a cell twice gives the same id. An id is an index into FRecs and stays valid until
// Remove, after which it may be handed out for another cell.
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
  FByCell.Insert(TFormulaIndex::Mix(CellKey(Cell)), id,
                 [&](int32_t Other) { return TFormulaIndex::Mix(CellKey(FRecs[static_cast<size_t>(Other)].Cell)); });
  ++FLive;
  return id;
}

// The order matters: Unregister finds the edges through the record's code, so it runs before
// ReleaseCode, and erasing from the cell index needs r.Cell, so the record is wiped last. SetFresh
// comes before the wipe to keep FStaleCount right.
void TFormulaBook::Remove(int32_t Id) {
  TRec& r = Rec(Id);
  if (r.Cell == nullptr) return;
  Unregister(Id);
  FreeValue(r);
  SetFresh(Id);
  FByCell.Erase(TFormulaIndex::Mix(CellKey(r.Cell)), Id,
                [&](int32_t Other) { return TFormulaIndex::Mix(CellKey(FRecs[static_cast<size_t>(Other)].Cell)); });
  ReleaseCode(r);
  r = TRec{};
  // FStale may still name this id; PlanStale and CompactStale skip such entries.
  FFreeRecs.push_back(Id);
  --FLive;
}

// Drops the records with everything that refers to them by index, so every id handed out before is
// void afterwards.
void TFormulaBook::Clear() {
  FRecs.clear();
  FFreeRecs.clear();
  FLive = 0;
  FByCell.Clear();
  FCode.clear();
  FBlocks.Clear();
  FDeadCode = 0;
  FHeads.Clear();
  FHeadKeys.clear();
  FHeadFirst.clear();
  FEdges.clear();
  FFreeEdge = -1;
  FBig.clear();
  FColBig.clear();
  FDeadBig = 0;
  FOtherValues.clear();
  FFreeValues.clear();
  FStale.clear();
  FStaleCount = 0;
}

Variant TFormulaBook::Value(int32_t Id) const {
  const TRec& r = Rec(Id);
  switch (r.ValueKind) {
    // The low 32 bits are read back as signed: -1 is stored as 4294967295 and comes out as -1.
    case vkInteger: return Variant(static_cast<int>(static_cast<int32_t>(r.ValueBits)));
    case vkDouble: {
      double d;
      std::memcpy(&d, &r.ValueBits, sizeof d);
      return Variant(d);
    }
    case vkOther: return FOtherValues[static_cast<size_t>(r.ValueBits)];
    default: return Variant(0);
  }
}

// Emptying the slot lets go of what the Variant held, and the slot number goes on the free list
// for SetValue. The record is left with the value zero.
void TFormulaBook::FreeValue(TRec& R) {
  if (R.ValueKind == vkOther) {
    FOtherValues[static_cast<size_t>(R.ValueBits)] = Variant();
    FFreeValues.push_back(static_cast<uint32_t>(R.ValueBits));
  }
  R.ValueKind = vkZero;
  R.ValueBits = 0;
}

// Integers and doubles live in the record itself; any other type takes a slot in FOtherValues,
// whose number is then kept in ValueBits.
void TFormulaBook::SetValue(int32_t Id, const Variant& Value) {
  TRec& r = Rec(Id);
  const TVarType type = Value.Type();
  if (type == varInteger || type == varDouble) {
    FreeValue(r);
    if (type == varDouble) {
      const double d = Value.AsDouble();
      std::memcpy(&r.ValueBits, &d, sizeof d);
      r.ValueKind = vkDouble;
    } else if (const int32_t i = Value.AsInteger(); i != 0) {
      r.ValueBits = static_cast<uint32_t>(i);
      r.ValueKind = vkInteger;
    }
    return;
  }
  // A record that has a slot already writes into it again, so no second slot is taken and the
  // first is not lost.
  if (r.ValueKind == vkOther) {
    FOtherValues[static_cast<size_t>(r.ValueBits)] = Value;
    return;
  }
  size_t at;
  if (!FFreeValues.empty()) {
    at = FFreeValues.back();
    FFreeValues.pop_back();
    FOtherValues[at] = Value;
  } else {
    at = FOtherValues.size();
    FOtherValues.push_back(Value);
  }
  r.ValueKind = vkOther;
  r.ValueBits = at;
}

uint64_t TFormulaBook::BlockHash(const TFormulaOp* Ops, uint32_t Len) const {
  uint64_t h = Len;
  for (uint32_t i = 0; i < Len; ++i) {
    const TFormulaOp& o = Ops[i];
    // Kind, Flag, Arg and A are packed side by side from bits 0, 8, 16 and 32. A goes through
    // uint32_t so that a negative offset does not spread its sign over the upper bits.
    h = TFormulaIndex::Mix(h ^ (uint64_t{o.Kind} | uint64_t{o.Flag} << 8 | uint64_t{o.Arg} << 16 |
                                uint64_t{static_cast<uint32_t>(o.A)} << 32));
    // B goes in after the mix and is spread by the next round, or by the final Mix for the last
    // entry.
    h ^= static_cast<uint32_t>(o.B);
  }
  return TFormulaIndex::Mix(h);
}

// Code is stored with positions relative to (Row, Col), so copied formulas share a block: one in
// row 5 reading row 4 and its copy in row 6 reading row 5 both hold -1. A registered formula must
// be unregistered before its code or place changes, because Unregister works the edges out from
// what the record holds now.
void TFormulaBook::SetCode(int32_t Id, const std::vector<TFormulaOp>& Code, Integer Row, Integer Col) {
  std::vector<TFormulaOp> relative(Code);
  ShiftReferences(relative.data(), relative.size(), -Row, -Col);
  const uint32_t len = static_cast<uint32_t>(relative.size());
  const uint64_t hash = BlockHash(relative.data(), len);
  const int32_t found = FBlocks.Find(hash, [&](int32_t Begin) {
    return BlockLen(static_cast<uint32_t>(Begin)) == len && SameOps(FCode.data() + Begin + 1, relative.data(), len);
  });
  // The new block is held before the old one is let go: they may be one.
  uint32_t begin;
  if (found >= 0) {
    begin = static_cast<uint32_t>(found);
    ++FCode[begin].B;
  } else {
    // Compaction moves blocks, so it has to come before the new begin is taken. It waits until
    // dead code is over 4096 entries and over half of the array, which keeps the copying rare.
    if (FDeadCode > 4096 && FDeadCode > FCode.size() / 2) CompactCode();
    begin = static_cast<uint32_t>(FCode.size());
    TFormulaOp header;
    header.Kind = foData;
    // In a header A is the number of entries that follow and B the number of records holding the
    // block.
    header.A = static_cast<int32_t>(len);
    header.B = 1;
    FCode.push_back(header);
    FCode.insert(FCode.end(), relative.begin(), relative.end());
    FBlocks.Insert(hash, static_cast<int32_t>(begin),
                   [&](int32_t Other) { return BlockHash(static_cast<uint32_t>(Other)); });
  }
  TRec& r = Rec(Id);
  ReleaseCode(r);
  // ReleaseCode has set CodeBegin to NoCode, so the new begin can be stored only after it. Row0
  // and Col0 turn the relative positions back into real ones.
  r.CodeBegin = begin;
  r.Row0 = Row;
  r.Col0 = Col;
}

void TFormulaBook::ReleaseCode(TRec& R) {
  if (R.CodeBegin == NoCode) return;
  const uint32_t begin = R.CodeBegin;
  R.CodeBegin = NoCode;
  // Other records still use the block, so it stays in the index.
  if (--FCode[begin].B > 0) return;
  // The hash is worked out from the entries, which are still in place; only the index forgets the
  // block, so that no later SetCode finds it.
  FBlocks.Erase(BlockHash(begin), static_cast<int32_t>(begin),
                [&](int32_t Other) { return BlockHash(static_cast<uint32_t>(Other)); });
  FDeadCode += BlockLen(begin) + 1;
}

// Undoes the shift of SetCode by adding Row0 and Col0 to a copy; the shared block itself must stay
// relative. A record without code gives an empty list.
void TFormulaBook::CodeOf(int32_t Id, std::vector<TFormulaOp>& Out) const {
  const TRec& r = Rec(Id);
  if (r.CodeBegin == NoCode) {
    Out.clear();
    return;
  }
  const TFormulaOp* ops = FCode.data() + r.CodeBegin + 1;
  Out.assign(ops, ops + BlockLen(r.CodeBegin));
  ShiftReferences(Out.data(), Out.size(), r.Row0, r.Col0);
}

// Live blocks keep their order and their hold counts, since each header is copied along with its
// entries. Records, block index and dead count are all brought in line here, as each of them
// depends on places in the array.
void TFormulaBook::CompactCode() {
  // The live blocks move down in order; Moved maps their old places to the
  // new ones.
  std::vector<TFormulaOp> code;
  code.reserve(FCode.size() - FDeadCode);
  std::vector<std::pair<uint32_t, uint32_t>> moved;
  for (size_t at = 0; at < FCode.size(); at += BlockLen(static_cast<uint32_t>(at)) + 1) {
    // With a live block of 2 entries at 0, a dead one of 1 entry at 3 and a live one at 5, the
    // pairs are (0, 0) and (5, 3).
    if (FCode[at].B == 0) continue;
    moved.emplace_back(static_cast<uint32_t>(at), static_cast<uint32_t>(code.size()));
    code.insert(code.end(), FCode.begin() + static_cast<ptrdiff_t>(at),
                FCode.begin() + static_cast<ptrdiff_t>(at + BlockLen(static_cast<uint32_t>(at)) + 1));
  }
  for (TRec& r : FRecs) {
    if (r.CodeBegin == NoCode) continue;
    // The pairs are in ascending order of old place, and zero is the smallest second part, so the
    // search lands on the pair of this begin. There is one, because a block named by a record is
    // not dead.
    r.CodeBegin = std::lower_bound(moved.begin(), moved.end(), std::make_pair(r.CodeBegin, uint32_t{0}))->second;
  }
  FCode = std::move(code);
  FDeadCode = 0;
  // The index is filled again only after FCode has been replaced, since BlockHash reads the
  // entries at their new places.
  FBlocks.Clear();
  for (const auto& m : moved)
    FBlocks.Insert(BlockHash(m.second), static_cast<int32_t>(m.second),
                   [&](int32_t Other) { return BlockHash(static_cast<uint32_t>(Other)); });
}

// ---- the index

bool TFormulaBook::EdgeBlock(const TCellArea& B) {
  // Counted in 64 bits, so that a block spanning very many rows does not overflow.
  const int64_t rows = int64_t{B.Row2} - B.Row1 + 1, cols = int64_t{B.Col2} - B.Col1 + 1;
  // Only a single row or column of limited length is broken up into one edge for each cell; larger
  // blocks go to the range lists in AddBlock.
  return (rows == 1 || cols == 1) && rows * cols <= FormulaEdgeRangeCells;
}

void TFormulaBook::AddEdge(int32_t Id, Integer Row, Integer Col) {
  const uint64_t key = Key(Row, Col);
  int32_t at = FindHead(key);
  // New edges go to the front of the chain, so looking at the first one is enough to catch a
  // repeat as long as a formula's blocks are added without another formula's in between.
  const int32_t head = at >= 0 ? FHeadFirst[static_cast<size_t>(at)] : -1;
  // The same formula reading the cell again (A1+A1) adds nothing.
  if (head >= 0 && FEdges[static_cast<size_t>(head)].Id == Id) return;
  if (at < 0) {
    // A position read for the first time gets an entry in two parallel arrays, its key and its
    // first edge, and FHeads finds the entry by the key.
    at = static_cast<int32_t>(FHeadKeys.size());
    FHeadKeys.push_back(key);
    FHeadFirst.push_back(-1);
    FHeads.Insert(TFormulaIndex::Mix(key), at,
                  [&](int32_t Other) { return TFormulaIndex::Mix(FHeadKeys[static_cast<size_t>(Other)]); });
  }
  int32_t e;
  // Edges given back by RemoveEdges are chained through Next and used again before the array
  // grows.
  if (FFreeEdge >= 0) {
    e = FFreeEdge;
    FFreeEdge = FEdges[static_cast<size_t>(e)].Next;
  } else {
    e = static_cast<int32_t>(FEdges.size());
    FEdges.emplace_back();
  }
  FEdges[static_cast<size_t>(e)] = TEdge{Id, head};
  FHeadFirst[static_cast<size_t>(at)] = e;
}

// Takes out every edge of Id at the position in one walk. A later call for the same position, as
// with A1+A1, finds nothing and does no harm.
void TFormulaBook::RemoveEdges(int32_t Id, Integer Row, Integer Col) {
  const uint64_t key = Key(Row, Col);
  const int32_t at = FindHead(key);
  if (at < 0) return;
  int32_t e = FHeadFirst[static_cast<size_t>(at)], prev = -1;
  while (e >= 0) {
    // Next is read first, because putting the edge on the free list overwrites it.
    const int32_t next = FEdges[static_cast<size_t>(e)].Next;
    if (FEdges[static_cast<size_t>(e)].Id == Id) {
      if (prev < 0) FHeadFirst[static_cast<size_t>(at)] = next;
      else FEdges[static_cast<size_t>(prev)].Next = next;
      FEdges[static_cast<size_t>(e)] = TEdge{-1, FFreeEdge};
      FFreeEdge = e;
    } else {
      prev = e;
    }
    e = next;
  }
  if (FHeadFirst[static_cast<size_t>(at)] >= 0) return;
  // No formula reads the position any more: the last entry takes its place.
  const auto hashOf = [&](int32_t Other) { return TFormulaIndex::Mix(FHeadKeys[static_cast<size_t>(Other)]); };
  FHeads.Erase(TFormulaIndex::Mix(key), at, hashOf);
  const int32_t last = static_cast<int32_t>(FHeadKeys.size()) - 1;
  if (at != last) {
    // Renumbering needs the key of the last entry, so it comes before the arrays are changed. With
    // 5 entries and entry 1 removed, entry 4 becomes entry 1 and the arrays stay without gaps.
    FHeads.Renumber(hashOf(last), last, at);
    FHeadKeys[static_cast<size_t>(at)] = FHeadKeys.back();
    FHeadFirst[static_cast<size_t>(at)] = FHeadFirst.back();
  }
  FHeadKeys.pop_back();
  FHeadFirst.pop_back();
}

// Fixed may be set only for a block that stands in the formula's own code: Unregister finds edges
// by walking that code and would miss others. Blocks that are not fixed go to the range list,
// which records the Id. Empty blocks and negative positions are ignored.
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
  // The lists are indexed by column, so a block over columns 2 to 5 needs at least 6 of them; its
  // index is then put into lists 2 to 5.
  if (FColBig.size() <= static_cast<size_t>(B.Col2)) FColBig.resize(static_cast<size_t>(B.Col2) + 1);
  for (Integer col = B.Col1; col <= B.Col2; ++col) FColBig[static_cast<size_t>(col)].push_back(index);
}

template <class F>
void TFormulaBook::ForEachEdgeCell(int32_t Id, F&& Fn) const {
  // Names the cells that AddBlock turned into edges, from the stored code and the record's Row0
  // and Col0. It applies the same EdgeBlock test, so a range kept in FBig is passed over. A cell
  // named twice in the code is passed to Fn twice.
  const TRec& r = Rec(Id);
  if (r.CodeBegin == NoCode) return;
  const TFormulaOp* code = FCode.data() + r.CodeBegin + 1;
  const uint32_t len = BlockLen(r.CodeBegin);
  for (uint32_t i = 0; i < len; ++i) {
    const TFormulaOp& o = code[i];
    if (o.Kind == foRef) {
      Fn(r.Row0 + o.A, r.Col0 + o.B);
    } else if (o.Kind == foRange && i + 1 < len) {
      const TCellArea b{r.Row0 + o.A, r.Col0 + o.B, r.Row0 + code[i + 1].A, r.Col0 + code[i + 1].B};
      if (EdgeBlock(b))
        for (Integer row = b.Row1; row <= b.Row2; ++row)
          for (Integer col = b.Col1; col <= b.Col2; ++col) Fn(row, col);
    }
  }
}

void TFormulaBook::Unregister(int32_t Id) {
  TRec& r = Rec(Id);
  if (!(r.Flags & rfRegistered)) return;
  // This must run while the record still has the code and the place it was registered with.
  ForEachEdgeCell(Id, [&](Integer Row, Integer Col) { RemoveEdges(Id, Row, Col); });
  if (r.Flags & rfBigRanges) {
    for (size_t i = 0; i < FBig.size(); ++i) {
      TBig& big = FBig[i];
      if (big.Id != Id) continue;
      for (Integer col = big.Block.Col1; col <= big.Block.Col2; ++col) {
        auto& list = FColBig[static_cast<size_t>(col)];
        // Only the index of this block leaves the list; the other indexes stay valid because the
        // entry itself remains in FBig, marked dead by Id -1.
        list.erase(std::remove(list.begin(), list.end(), static_cast<int32_t>(i)), list.end());
      }
      big.Id = -1;
      ++FDeadBig;
    }
    // With 70 dead entries out of 130, 140 exceeds 130 and the list is rebuilt; below either limit
    // the dead entries stay, as moving blocks means renumbering every column list.
    if (FDeadBig > 64 && FDeadBig * 2 > FBig.size()) {
      // Rebuild the block list without the dead entries.
      std::vector<TBig> live;
      for (const TBig& big : FBig)
        if (big.Id >= 0) live.push_back(big);
      FBig = std::move(live);
      // The lists are emptied but not removed, so each column of a surviving block still has one
      // to be added to.
      for (auto& list : FColBig) list.clear();
      for (size_t i = 0; i < FBig.size(); ++i)
        for (Integer col = FBig[i].Block.Col1; col <= FBig[i].Block.Col2; ++col)
          FColBig[static_cast<size_t>(col)].push_back(static_cast<int32_t>(i));
      FDeadBig = 0;
    }
  }
  r.Flags = static_cast<uint8_t>(r.Flags & ~(rfRegistered | rfBigRanges));
}

// Forgets who reads what but keeps records, code, values and stale marks. The flags are cleared as
// well, so a later Unregister does not look for edges that are gone; until the formulas are
// registered again, no readers are found through these lists.
void TFormulaBook::ClearIndex() {
  FHeads.Clear();
  FHeadKeys.clear();
  FHeadFirst.clear();
  FEdges.clear();
  FFreeEdge = -1;
  FBig.clear();
  FColBig.clear();
  FDeadBig = 0;
  for (TRec& r : FRecs) r.Flags = static_cast<uint8_t>(r.Flags & ~(rfRegistered | rfBigRanges));
}

// ---- work lists

void TFormulaBook::Kahn(std::vector<int32_t>& Nodes, std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic) {
  // Expects each node to carry the current generation in Mark and, in InDeg, how many times it is
  // reported as a reader of the other nodes. The same ForEachReader walk that counted up now
  // counts down, so a formula comes into Order after all those it reads.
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
      // Readers outside this plan have an older Mark, and their InDeg means nothing here.
      if (rv.Mark == gen && --rv.InDeg == 0) FWork.push_back(v);
    });
  }
  Cyclic.clear();
  if (Order.size() == Nodes.size()) return;
  // What still waits is on a cycle or reads from one: if A1 and B1 read each other and C1 reads
  // A1, all three end up here.
  for (int32_t id : Nodes)
    if (Rec(id).InDeg > 0) Cyclic.push_back(id);
}

void TFormulaBook::PlanAll(std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic) {
  // A new generation makes the marks of earlier plans void without a pass to clear them.
  const uint32_t gen = ++FGeneration;
  std::vector<int32_t> nodes;
  nodes.reserve(static_cast<size_t>(FLive));
  // Every record is reset before any reader is counted, because a reader may have a lower or a
  // higher id than the formula it reads.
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

// ---- stale formulas

void TFormulaBook::Flag(int32_t Id) {
  // The caller must have checked that the record is not stale yet, otherwise FStaleCount would
  // count it twice.
  Rec(Id).Flags |= rfStale;
  ++FStaleCount;
  FStale.push_back(Id);
  // Entries of records fresh again are dropped once they outnumber the
  // stale ones, so the list stays in proportion to what it lists.
  if (FStale.size() > 2 * static_cast<size_t>(FStaleCount) + 64) CompactStale();
}

// Marks the readers of every formula in Work, and theirs, up to formulas
// stale already.
bool TFormulaBook::MarkFrom(std::vector<int32_t>& Work) {
  // Formulas already in Work were flagged by the caller, so they count as a change even if they
  // have no readers.
  bool any = !Work.empty();
  while (!Work.empty()) {
    const TCellInfo* cell = Rec(Work.back()).Cell;
    Work.pop_back();
    ForEachReader(cell->GetRow(), cell->GetCol(), [&](int32_t v) {
      // The readers of a stale formula are stale already, so the walk can stop here; this also
      // ends it on a cycle.
      if (Stale(v)) return;
      Flag(v);
      Work.push_back(v);
      any = true;
    });
  }
  return any;
}

// Marks whatever depends on the position, directly or through other formulas, but not a formula
// standing there unless it is reached as a reader. The result tells whether anything became stale
// that was not before.
bool TFormulaBook::MarkReaders(Integer Row, Integer Col) {
  FMarkWork.clear();
  ForEachReader(Row, Col, [&](int32_t v) {
    if (Stale(v)) return;
    Flag(v);
    FMarkWork.push_back(v);
  });
  return MarkFrom(FMarkWork);
}

bool TFormulaBook::MarkStale(int32_t Id) {
  FMarkWork.clear();
  // Nothing is left to do for a formula already stale, since its readers were marked along with
  // it.
  if (Stale(Id)) return false;
  Flag(Id);
  FMarkWork.push_back(Id);
  return MarkFrom(FMarkWork);
}

// The entry in FStale stays, so a formula that turns stale again can be listed twice. Formulas
// should be set fresh in the planned order: one made fresh while a formula it reads is still stale
// breaks the rule MarkFrom stops by.
void TFormulaBook::SetFresh(int32_t Id) {
  TRec& r = Rec(Id);
  if (!(r.Flags & rfStale)) return;
  r.Flags = static_cast<uint8_t>(r.Flags & ~rfStale);
  --FStaleCount;
}

void TFormulaBook::PlanStale(std::vector<int32_t>& Order, std::vector<int32_t>& Cyclic) {
  const uint32_t gen = ++FGeneration;
  std::vector<int32_t> nodes;
  nodes.reserve(static_cast<size_t>(FStaleCount));
  for (int32_t id : FStale) {
    TRec& r = Rec(id);
    // Passes over dropped records, formulas fresh again and repeated entries; Mark tells that an
    // id has been taken in this pass.
    if (r.Cell == nullptr || !(r.Flags & rfStale) || r.Mark == gen) continue;
    r.Mark = gen;
    r.InDeg = 0;
    nodes.push_back(id);
  }
  // Every reader of a stale formula is stale: the edges counted are those
  // between the formulas planned.
  for (int32_t u : nodes) {
    const TCellInfo* cell = Rec(u).Cell;
    ForEachReader(cell->GetRow(), cell->GetCol(), [&](int32_t v) {
      if (Rec(v).Mark == gen) ++Rec(v).InDeg;
    });
  }
  Kahn(nodes, Order, Cyclic);
}

// Keeps the first entry of each record still stale. It uses up a generation for spotting repeats,
// so it must not run between the marking of a plan and the end of Kahn.
void TFormulaBook::CompactStale() {
  const uint32_t gen = ++FGeneration;
  size_t kept = 0;
  for (int32_t id : FStale) {
    TRec& r = Rec(id);
    if (r.Cell == nullptr || !(r.Flags & rfStale) || r.Mark == gen) continue;
    r.Mark = gen;
    // Writing in place is possible because kept never runs ahead of the entry being read.
    FStale[kept++] = id;
  }
  FStale.resize(kept);
}

// Counts reserved capacity, not the entries in use. Memory that a Variant owns outside itself is
// left out, and so are the work lists FWork and FMarkWork.
size_t TFormulaBook::Bytes() const {
  size_t n = FRecs.capacity() * sizeof(TRec) + FFreeRecs.capacity() * sizeof(int32_t) + FByCell.Bytes() +
             FCode.capacity() * sizeof(TFormulaOp) + FBlocks.Bytes() + FHeads.Bytes() +
             FHeadKeys.capacity() * sizeof(uint64_t) + FHeadFirst.capacity() * sizeof(int32_t) +
             FEdges.capacity() * sizeof(TEdge) + FBig.capacity() * sizeof(TBig) +
             FColBig.capacity() * sizeof(std::vector<int32_t>) + FOtherValues.capacity() * sizeof(Variant) +
             FFreeValues.capacity() * sizeof(uint32_t) + FStale.capacity() * sizeof(int32_t);
  for (const auto& list : FColBig) n += list.capacity() * sizeof(int32_t);
  return n;
}

}  // namespace kelbox
