// Controls floated over the grid's cells: embedded objects
// (TKelOleContainer, its own holder) and any other windowed control held by
// a TInnerControl (user controls and charts). Each is anchored to a cell by
// the cell and its offset from the cell's top-left corner; whenever the
// grid scrolls, sizes rows or columns or changes its structure it moves the
// control back to the cell's corner plus the offset, and never changes the
// control's size. A control the user moves anchors to the cell under its
// new top-left corner.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>

#include "content/ole/OleContainer.h"
#include "grid/core/KelGrid.h"

namespace kelbox {

// A cell and an offset in it; Row and Col are -1 when no cell is there.
struct KELBOX_API TCellAnchor {
  Integer Row = -1, Col = -1, X = 0, Y = 0;
  friend bool operator==(const TCellAnchor&, const TCellAnchor&) = default;
};

// The cell under the grid client point P and P's offset from the cell's
// corner; (-1, -1) and an offset of P itself when no cell is there.
KELBOX_API TCellAnchor AnchorAt(const TCustomKelGrid& Grid, const TPoint& P);

// Paints C at its own size with its top-left corner at (0, 0) of Canvas
// (a metafile canvas, for a picture or a printed page): a chart and an
// embedded object draw themselves as vectors, any other control as the
// image its window shows.
KELBOX_API void PaintPlacedControl(TWinControl* C, TCanvas* Canvas);

class TKelOleContainer;

// Something an application ties to an embedded object on the grid (a
// tool bar for it, say): it is given the container when it is set and told
// when it is let go, when another adapter or none is set or when the
// container goes.
class KELBOX_API IOleAdapter {
 public:
  virtual ~IOleAdapter() = default;
  virtual void Attach(TKelOleContainer* Container) = 0;
  virtual void Detach() = 0;
};

class KELBOX_API TKelOleContainer : public TCustomOleContainer {
 public:
  TKelOleContainer(TComponent* AOwner, TCustomKelGrid* Grid);
  ~TKelOleContainer() override;
  void SetOleAdapter(std::shared_ptr<IOleAdapter> Adapter);
  const std::shared_ptr<IOleAdapter>& GetOleAdapter() const { return FOleAdapter; }
  String ClassName() const override { return u"TKelOleContainer"; }

  TCustomKelGrid* GetGrid() const { return FGrid; }
  const TCellAnchor& GetAnchor() const { return FAnchor; }
  void SetAnchor(const TCellAnchor& Value) { FAnchor = Value; }
  bool GetFixPosSize() const { return FFixPosSize; }
  void SetFixPosSize(bool Value) { FFixPosSize = Value; }
  // Moves the container to its anchor (re-anchoring first from where it
  // stands when its cell is no longer in the grid).
  void SetPosition();

 protected:
  void WMWindowPosChanged(TWMWindowPosChanged& Message) override;
  void WMNCHitTest(TWMNCHitTest& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // An empty container offers the insert-object dialog (which no object
  // server answers here); one holding an object double-clicks as usual.
  void DblClick() override;
  // The focus frame goes with the focus.
  void WMKillFocus(TWMKillFocus& Message) override;

 private:
  TCustomKelGrid* FGrid;
  std::shared_ptr<IOleAdapter> FOleAdapter;
  TCellAnchor FAnchor;
  bool FFixPosSize = false;
  bool FUpdating = false;  // the grid is moving it: no re-anchoring
};

// Holds a windowed control on the grid: it sees the control's messages
// first (its window procedure is put back when the holder goes) to
// re-anchor after a user move and to offer sizing edges.
// While one is alive on a thread, a control placed on a grid does not take
// the keyboard focus: what a loaded file brings is no control the user has
// just put there, and the keys stay where the user was typing.
class KELBOX_API TQuietPlacement {
 public:
  TQuietPlacement();
  ~TQuietPlacement();
  TQuietPlacement(const TQuietPlacement&) = delete;
  TQuietPlacement& operator=(const TQuietPlacement&) = delete;
  static bool Active();
};

class KELBOX_API TInnerControl : public TObject {
 public:
  // Anchored to a cell at its corner.
  TInnerControl(TCustomKelGrid* Grid, TWinControl* Control, Integer ARow, Integer ACol);
  // Anchored to the cell under the grid point P with P's offset in it.
  TInnerControl(TCustomKelGrid* Grid, TWinControl* Control, const TPoint& P);
  ~TInnerControl() override;
  TInnerControl(const TInnerControl&) = delete;
  TInnerControl& operator=(const TInnerControl&) = delete;

  TWinControl* GetControl() const { return FControl; }
  const TCellAnchor& GetAnchor() const { return FAnchor; }
  void SetAnchor(const TCellAnchor& Value) { FAnchor = Value; }
  bool GetFixPosSize() const { return FFixPosSize; }
  void SetFixPosSize(bool Value) { FFixPosSize = Value; }
  void SetPosition();
  // The control is being destroyed: its window procedure is not put back.
  void Detach() { FControl = nullptr; }

 private:
  void Subclass();
  void Msg(TMessage& Message);

  TCustomKelGrid* FGrid;
  TWinControl* FControl;
  TWndMethod FWinMethod;
  TCellAnchor FAnchor;
  bool FFixPosSize = false;
  bool FUpdating = false;
};

}  // namespace kelbox
