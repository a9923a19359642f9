// The consumers of the attribute tables: each expands the tables into one
// straight run of stores or comparisons.
#include "grid/cellmodel/CellAttributes.h"

#include "grid/cellmodel/CellInfo.h"
#include "grid/cellmodel/KelColumn.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

namespace {

using TA = TCellAttributes;

// Overload resolution picks between a table's plain value, returned unchanged, and the GridColor
// marker, which the overload below turns into the grid's colour. Only the marker reads Grid, so
// only there must it not be null.
template <class V>
V Resolve(V Value, const TCustomKelGrid*) {
  return Value;
}
TColor Resolve(TA::TGridColor, const TCustomKelGrid* Grid) { return Grid->GetColor(); }

// The blank value is cast to the getter's type first, so both sides compare in that type. The
// marker overloads below win over this one for NotCompared and GridColor.
template <class T, class B>
bool Differs(const T& Value, const B& Blank, TColor) {
  return Value != static_cast<T>(Blank);
}
template <class T>
bool Differs(const T&, TA::TNotCompared, TColor) {
  return false;
}
bool Differs(TColor Value, TA::TGridColor, TColor Grid) { return Value != Grid; }

// A new record's value of a column attribute.
template <class S, class V>
void StartAt(TCellRec& r, const S& Slot, TA::TFromColumn, const V& ColumnValue) {
  Slot.Set(r, ColumnValue);
}
template <class S, class V>
void StartAt(TCellRec&, const S&, TA::TFromGrid, const V&) {}
// Takes a row with a fixed start value, such as ecNormal for CharCase, and ignores the column's
// value.
template <class S, class T, class V>
void StartAt(TCellRec& r, const S& Slot, const T& Start, const V&) {
  Slot.Set(r, Start);
}

// Routes outside the direct runs give 0, which matches none of the runs 1 to 3, so their rows
// store nothing in CopyDirectRun.
constexpr int DirectRun(TCopyRoute Route) {
  switch (Route) {
    case TCopyRoute::cpDirect1: return 1;
    case TCopyRoute::cpDirect2: return 2;
    case TCopyRoute::cpDirect3: return 3;
    default: return 0;
  }
}

}  // namespace

void TCellAttributes::RecordDefaults(TCellRec& r, const TKelColumn* c) {
#define KELBOX_START(Name, Slot, Start, Blank, Copy) (Slot).Set(r, Start);
  KELBOX_RECORD_ATTRIBUTES(KELBOX_START)
#undef KELBOX_START
  if (c == nullptr) return;
// The Mask row becomes StartAt(r, Str(rsMask), FromColumn, c->FMask); the marker's type selects
// the overload, so FromGrid rows write nothing.
#define KELBOX_FROM_COLUMN(Name, Slot, Default, Start, Blank, Copy, Assign) StartAt(r, Slot, Start, c->F##Name);
  KELBOX_COLUMN_ATTRIBUTES(KELBOX_FROM_COLUMN)
#undef KELBOX_FROM_COLUMN
}

void TCellAttributes::ColumnDefaults(TKelColumn& c) {
// The BackColor default is GridColor, so c.FGrid must be set before this runs.
#define KELBOX_DEFAULT(Name, Slot, Default, Start, Blank, Copy, Assign) c.F##Name = Resolve(Default, c.FGrid);
  KELBOX_COLUMN_ATTRIBUTES(KELBOX_DEFAULT)
#undef KELBOX_DEFAULT
#define KELBOX_ONLY_DEFAULT(Name, Default) c.F##Name = Default;
  KELBOX_COLUMN_ONLY_ATTRIBUTES(KELBOX_ONLY_DEFAULT)
#undef KELBOX_ONLY_DEFAULT
}

void TCellAttributes::CopyColumnDefaults(TKelColumn& Dest, const TKelColumn& Source) {
// Rows marked asKeep, such as ValueChecked, leave Dest's own value in place.
#define KELBOX_COPY(Name, Slot, Default, Start, Blank, Copy, Assign) \
  if constexpr (TColumnAssign::Assign != TColumnAssign::asKeep) Dest.F##Name = Source.F##Name;
  KELBOX_COLUMN_ATTRIBUTES(KELBOX_COPY)
#undef KELBOX_COPY
#define KELBOX_ONLY_COPY(Name, Default) Dest.F##Name = Source.F##Name;
  KELBOX_COLUMN_ONLY_ATTRIBUTES(KELBOX_ONLY_COPY)
#undef KELBOX_ONLY_COPY
}

void TCellAttributes::PushColumnDefaults(TCellRec& r, const TKelColumn& Source) {
// An asCopy row such as Tag changes the column but not the records of its cells.
#define KELBOX_PUSH(Name, Slot, Default, Start, Blank, Copy, Assign) \
  if constexpr (TColumnAssign::Assign == TColumnAssign::asPush) (Slot).Set(r, Source.F##Name);
  KELBOX_COLUMN_ATTRIBUTES(KELBOX_PUSH)
#undef KELBOX_PUSH
}

template <int Run>
void TCellAttributes::CopyDirectRun(TCellRec& d, const TCellInfo& s) {
// Run is fixed at compile time, so each instance keeps only the stores of its run. Values are read
// through the source's getters but written straight to the record, bypassing the target's setters.
#define KELBOX_DIRECT(Name, Slot, Start, Blank, Copy) \
  if constexpr (DirectRun(TCopyRoute::Copy) == Run) (Slot).Set(d, s.Get##Name());
#define KELBOX_COLUMN_DIRECT(Name, Slot, Default, Start, Blank, Copy, Assign) \
  KELBOX_DIRECT(Name, Slot, Start, Blank, Copy)
  KELBOX_COLUMN_ATTRIBUTES(KELBOX_COLUMN_DIRECT)
  KELBOX_RECORD_ATTRIBUTES(KELBOX_DIRECT)
#undef KELBOX_COLUMN_DIRECT
#undef KELBOX_DIRECT
}

// Turns a run-time number into a template instance; any other number copies nothing. The runs are
// separate calls so that the caller can do other steps of the copy between them.
void TCellAttributes::CopyDirect(int Run, TCellRec& Dest, const TCellInfo& Source) {
  switch (Run) {
    case 1: CopyDirectRun<1>(Dest, Source); break;
    case 2: CopyDirectRun<2>(Dest, Source); break;
    case 3: CopyDirectRun<3>(Dest, Source); break;
    default: break;
  }
}

// Only these two routes name a setter, so they are chosen by the
// preprocessor: an attribute of another route may have none.
#define KELBOX_BY_SETTER_cpDirect1(Name)
#define KELBOX_BY_SETTER_cpDirect2(Name)
#define KELBOX_BY_SETTER_cpDirect3(Name)
#define KELBOX_BY_SETTER_cpByHand(Name)
#define KELBOX_BY_SETTER_cpNone(Name)
// An if constexpr would not do here: outside a template, even its discarded branch must name an
// existing setter.
#define KELBOX_BY_SETTER_cpSetter(Name) Dest.Set##Name(Source.Get##Name());
#define KELBOX_BY_SETTER_cpLine(Name) Dest.Set##Name(Painted ? Source.Get##Name() : Source.Internal##Name());

void TCellAttributes::CopyThroughSetters(TCellInfo& Dest, const TCellInfo& Source, bool Painted) {
// Pasting the route onto the prefix selects one of the macros above, so a new TCopyRoute value
// used in a table needs its own macro or the build fails. The record table goes first, and its row
// order is the order of the setter calls.
#define KELBOX_SETTER(Name, Slot, Start, Blank, Copy) KELBOX_BY_SETTER_##Copy(Name)
#define KELBOX_COLUMN_SETTER(Name, Slot, Default, Start, Blank, Copy, Assign) KELBOX_BY_SETTER_##Copy(Name)
  KELBOX_RECORD_ATTRIBUTES(KELBOX_SETTER)
  KELBOX_COLUMN_ATTRIBUTES(KELBOX_COLUMN_SETTER)
#undef KELBOX_COLUMN_SETTER
#undef KELBOX_SETTER
}

bool TCellAttributes::DiffersFromBlank(const TCellInfo& s, TColor Grid) {
// Returns at the first difference: Rows of 2 against a blank 1 ends the test. NotCompared rows
// still call their getter, but their Differs is false.
#define KELBOX_BLANK(Name, Slot, Start, Blank, Copy) \
  if (Differs(s.Get##Name(), Blank, Grid)) return true;
#define KELBOX_COLUMN_BLANK(Name, Slot, Default, Start, Blank, Copy, Assign) \
  KELBOX_BLANK(Name, Slot, Start, Blank, Copy)
  KELBOX_COLUMN_ATTRIBUTES(KELBOX_COLUMN_BLANK)
  KELBOX_RECORD_ATTRIBUTES(KELBOX_BLANK)
#undef KELBOX_COLUMN_BLANK
#undef KELBOX_BLANK
  return false;
}

}  // namespace kelbox
