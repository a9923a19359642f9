// TPointerGesture: what the pointer is doing to the grid. It holds the one
// gesture a press starts and its release ends (a press on the body with
// the drag selection, link and in-cell button press it may start, a drag
// of the fill handle, or the sizing of a row or column by its edge), the
// pointer mode the cursor and the selection painting read, and what the
// gestures leave for the next one (the anchor of a drag selection, the
// block it last painted, the area a fill drag last outlined, the point of
// the last hit test).
//
// Invariant (CheckInvariants):
// - One gesture at a time: Kind() names it, or pgNone.
// - No field of a gesture outlives it: with no gesture every press field
//   is at rest; the fill's fields are at rest unless a fill runs, the
//   sizing's unless a sizing runs.
// - The mode is gsRowSizing or gsColSizing exactly while a sizing gesture
//   runs, along the axis that gesture sizes, and a sizing gesture names the
//   row or column it sizes and the point it started from.
//
// The grid starts and ends gestures through the Begin and End members,
// changes the running gesture's fields through the verbs below (each one
// leaves a gesture that does not run as it is) and changes the mode
// through SetMode, which ends a sizing gesture when the mode leaves sizing.
// Every field is read through a const getter.
#pragma once

#include "platform/rtl/Export.h"

#include <string>

#include "grid/core/KelGridTypes.h"

namespace kelbox {

class KELBOX_API TPointerGesture {
 public:
  enum TKind : uint8_t { pgNone, pgPress, pgFill, pgSizing };

  // A press on the grid body, from the press to its release. A fill or a
  // sizing started on the body keeps the press's point and positions.
  struct TPress {
    // Where the button went down and the scroll positions then (a drag
    // without multi-selection pans the sheet from them).
    TPoint DownPoint{-1, -1};
    Integer DownHorzPosition = 0, DownVertPosition = 0;
    // A single press (a double click's second press leaves it as it was).
    Boolean Single = false;
    // The press fired the click already (it opened the editor with
    // kgoAlwaysShowEditor): the release must not fire it again.
    Boolean Clicked = false;
    // The cell a press moved the focus to, as (row, col) in X and Y: a
    // release over a hyperlink there opens it.
    TPoint LinkDownPoint{-1, -1};
    // The press landed on the focus cell (its slot): the release acts on it.
    Boolean PtInRect = false;
    Integer PtIndex = -1;
    // The pointer where the drag last did its work (a tick ignores moves
    // of less than 3 pixels from it) and where the previous tick saw it
    // (a drag out of the frozen part reads its direction from it).
    TPoint TickPoint{-1, -1}, MovingPoint{-1, -1};
    // The block a drag selection covers now (-1: none yet).
    TRowCol DragMin{-1, -1}, DragMax{-1, -1};
    // An in-cell button held down: its cell and, for a spin button, the
    // half pressed.
    Boolean ButtonPress = false;
    Integer ButtonRow = -1, ButtonCol = -1;
    Boolean ButtonUp = false, ButtonDown = false;
    friend bool operator==(const TPress&, const TPress&) = default;
  };
  // A drag of the fill handle: the corner the drag measures from.
  struct TFill {
    TPoint HandlePoint{-1, -1};
    friend bool operator==(const TFill&, const TFill&) = default;
  };
  // The sizing of a row or column by its edge: which one, where the drag
  // started and where its line was last drawn.
  struct TSizing {
    Integer Col = -1, Row = -1;
    TPoint DownPoint{-1, -1}, LastPoint{-1, -1};
    friend bool operator==(const TSizing&, const TSizing&) = default;
  };

  TKind Kind() const { return FKind; }
  Boolean Running() const { return FKind != pgNone; }
  Boolean Filling() const { return FKind == pgFill; }

  // --- starting and ending
  // A press on the body (Single: not a double click's second press). A
  // running fill ends with a single press; a running sizing goes on.
  void BeginPress(const TPoint& P, Integer HorzPosition, Integer VertPosition, Boolean Single);
  // The press turns into a drag of the fill handle; the first move computes
  // the fill area whatever cell it is over.
  void BeginFill(const TPoint& P);
  // A sizing drag of column (Columns) or row Index from P, started on the
  // body or on a header strip; the mode follows.
  void BeginSizing(Boolean Columns, Integer Index, const TPoint& P);
  // A drag selection from the cell Anchor: the anchor, the block painted
  // and the cell the drag is over are that cell, no block is dragged yet,
  // and the mode is gsSelecting.
  void BeginDragSelection(const TRowCol& Anchor);
  // Ends the running gesture: every gesture field comes to rest, and the
  // mode leaves sizing.
  void End();
  // Ends any gesture and forgets what gestures left behind, as a grid
  // made or cleared has none; the mode returns to normal.
  void Rest();

  // --- the running press (a press on the body, or the fill or sizing it
  // turned into)
  // A drag tick did its work with the pointer at P.
  void Tick(const TPoint& P);
  // The drag saw the pointer at P.
  void MoveTo(const TPoint& P);
  // The block a drag selection covers now.
  void SetDragBlock(const TRowCol& Min, const TRowCol& Max);
  // The button was released: the press no longer pans the sheet.
  void MarkReleased();
  // The press fired the click itself.
  void MarkClicked();
  // The cell (Row, Col) the press moved the focus to; -1, -1: none.
  void SetLink(Integer Row, Integer Col);
  // The press is on the focus cell at slot Index (InRect: the release
  // still acts on it); -1: on none.
  void FocusHit(Integer Index, Boolean InRect = true);
  // The in-cell button of (Row, Col) is held down, for a spin button with
  // its upper (Up) or lower (Down) half; the release lets it go (its cell
  // stays, for the release to act on).
  void PressButton(Integer Row, Integer Col, Boolean Up, Boolean Down);
  void ReleaseButton();
  const TPress& Press() const { return FPress; }

  // --- the running fill: the corner its area is measured from.
  void SetFillHandle(const TPoint& P);
  const TFill& Fill() const { return FFill; }

  // --- the running sizing: where its line was last drawn (-1, -1: the
  // line is not shown).
  void SizingMovedTo(const TPoint& P);
  const TSizing& Sizing() const { return FSizing; }

  // --- the pointer mode (sizing, a drag selection running, a selection
  // made with the pointer). A mode outside sizing ends a sizing gesture (a
  // press on the body that started it goes on); only BeginSizing enters
  // sizing.
  TGridState Mode() const { return FMode; }
  void SetMode(TGridState Value);

  // --- what the gestures leave for the next one: the cell the last drag
  // went over, the anchor of a drag selection and the block last painted.
  // DragOverCell records the cell a drag is over and answers whether it is
  // another one than before.
  Boolean DragOverCell(const TRowCol& Cell);
  void RememberAnchor(const TRowCol& Anchor);
  void SetPainted(const TRowCol& Min, const TRowCol& Max);
  TRowCol AnchorRowCol() const { return FAnchorRowCol; }
  TRowCol PaintedMin() const { return FPaintedMin; }
  TRowCol PaintedMax() const { return FPaintedMax; }
  TRowCol MoveDownRowCol() const { return FMoveDownRowCol; }
  // The area the fill drag's outline was last drawn over; TakeFillArea
  // answers it and forgets it (Row1 -1: none).
  void OutlineFill(const TCellArea& Area) { FFillArea = Area; }
  TCellArea TakeFillArea();
  TCellArea FillArea() const { return FFillArea; }
  // The screen point of the last hit test over the grid or its strips.
  void SetHitTest(const TPoint& P) { FHitTest = P; }
  TPoint HitTest() const { return FHitTest; }

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  // Planting faults to see the check name them.
  friend class TKelGridTestAccess;

  TKind FKind = pgNone;
  TPress FPress;
  TFill FFill;
  TSizing FSizing;
  TGridState FMode = gsNormal;
  TRowCol FMoveDownRowCol{-1, -1};
  TRowCol FAnchorRowCol{-1, -1}, FPaintedMin{-1, -1}, FPaintedMax{-1, -1};
  TCellArea FFillArea{-1, -1, -1, -1};
  TPoint FHitTest{0, 0};
};

}  // namespace kelbox
