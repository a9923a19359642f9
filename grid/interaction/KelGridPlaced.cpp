// The grid's lists of floated controls: insertion, lookup, deletion,
// placement after every scroll, size or structure change, the end of an
// update batch, and painting them into a picture of the sheet.
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "content/chart/Chart.h"
#include "content/chart/KelChart.h"
#include "content/metafile/MetafileEn.h"
#include "grid/interaction/InnerPanel.h"
#include "grid/interaction/PlacedControls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"
#include "resources/ResourceStrings.h"

namespace kelbox {

namespace {

TKelOleContainer* OleAt(const TObjList* L, Integer I) { return static_cast<TKelOleContainer*>(L->Get(I)); }
// The casts here and in OleAt are unchecked. OleAt may only be given FOleObjectList, and HolderAt
// only FControlList or FChartList.
TInnerControl* HolderAt(const TObjList* L, Integer I) { return static_cast<TInnerControl*>(L->Get(I)); }

// The window handle is tested first, so a control that has no window yet simply counts as not
// focused.
bool HasFocus(TWinControl* C) { return C->HandleAllocated() && C->Focused(); }

// Right and bottom edges are exclusive: a rectangle from 0 to 10 and one from 10 to 20 touch but
// do not meet.
bool Meets(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Repaints C now when it stands over R (the focused cell).
void RefreshOver(TControl* C, const TRect& R) {
  if (C && Meets(C->GetBoundsRect(), R)) C->Refresh();
}

// Shifts one anchor after lines were inserted or a line was deleted at Pos. Inserting 2 lines at 3
// takes an anchor on 3 to 5 and leaves one on 2 alone. Lines is the number of lines after the
// change.
void MoveAnchor(TCellAnchor& A, Boolean IsRow, Integer Pos, Integer Count, Integer Lines) {
  Integer& at = IsRow ? A.Row : A.Col;
  // A negative anchor stands on no line and stays as it is.
  if (at < 0) return;
  if (Count > 0) {
    if (at >= Pos) at += Count;
  } else if (at > Pos) {
    --at;
  } else if (at == Pos && at >= Lines) {
    // Anchored on the last line, which went: the line before takes it.
    at = Lines - 1;
  }
}

}  // namespace

// ---- embedded objects

TKelOleContainer* TCustomKelGrid::InsertOleObject(Integer ARow, Integer ACol, const String& Name, Boolean ShowDialog) {
  // ValidateName answers true when the name is already taken, so true is the refusal here. An
  // empty name is not checked.
  if (!Name.empty() && ValidateName(this, Name)) {
    MessageBox(Format(SDuplicateOleName, {Name}), SErrorCaption, MB_ICONINFORMATION);
    return nullptr;
  }
  auto* c = new TKelOleContainer(this, this);
  try {
    if (!Name.empty()) c->SetName(Name);
    TCellAnchor a;
    a.Row = ARow;
    a.Col = ACol;
    c->SetAnchor(a);
    // The container stays hidden until the dialog has been answered, so a cancelled insertion
    // never shows it.
    c->SetVisible(false);
    InsertOwnControl(c);
    c->SetBorderStyle(bsNone);
    c->SetPosition();
    // No object server can make a new object here: the dialog answers
    // false, which is a cancel.
    if (ShowDialog && !c->InsertObjectDialog()) {
      // The container joins FOleObjectList only after this point, so on a cancel there is no list
      // entry to take back.
      delete c;
      return nullptr;
    }
    c->SetVisible(true);
    FOleObjectList->Add(c);
  } catch (...) {
    // Until it is returned the container belongs to this method, which has to free it on any
    // exception.
    delete c;
    throw;
  }
  return c;
}

TKelOleContainer* TCustomKelGrid::InsertOleObjectByPos(Integer X, Integer Y, const String& Name, Boolean ShowDialog) {
  const TCellAnchor a = AnchorAt(*this, TPoint{X, Y});
  TKelOleContainer* c = InsertOleObject(a.Row, a.Col, Name, ShowDialog);
  if (c) {
    // InsertOleObject takes only a row and a column. The whole anchor found for the point is set
    // afterwards, and the container is placed a second time by it.
    c->SetAnchor(a);
    c->SetPosition();
  }
  return c;
}

TKelOleContainer* TCustomKelGrid::GetOleObject(Integer Index) const {
  if (Index < 0 || Index >= FOleObjectList->GetCount()) return nullptr;
  return OleAt(FOleObjectList.get(), Index);
}

TKelOleContainer* TCustomKelGrid::GetOleObject(const String& Name) const {
  // The search runs from the end, so the container inserted last wins if two names match. SameText
  // ignores case.
  for (Integer i = FOleObjectList->GetCount() - 1; i >= 0; --i)
    if (SameText(OleAt(FOleObjectList.get(), i)->GetName(), Name)) return OleAt(FOleObjectList.get(), i);
  return nullptr;
}

Integer TCustomKelGrid::GetOleObjectCount() const { return FOleObjectList->GetCount(); }

Integer TCustomKelGrid::FindOleObject(const TControl* Control) const {
  for (Integer i = FOleObjectList->GetCount() - 1; i >= 0; --i)
    if (OleAt(FOleObjectList.get(), i) == Control) return i;
  return -1;
}

void TCustomKelGrid::DeleteOleObject(Integer Index) {
  TKelOleContainer* c = GetOleObject(Index);
  if (!c) return;
  // The entry leaves the list before the container is freed, so nothing that runs during the
  // deletion can find it there.
  FOleObjectList->Delete(Index);
  // The focus has to be read before the delete. It decides whether the grid takes over the
  // keyboard focus that the container held.
  const bool focused = HasFocus(c);
  delete c;
  if (focused && CanFocusGrid(this) && CanFocus()) SetFocus();
}

void TCustomKelGrid::DeleteOleObject(const String& Name) {
  if (TKelOleContainer* c = GetOleObject(Name)) DeleteOleObject(FindOleObject(c));
}

TKelOleContainer* TCustomKelGrid::ActivedOleObject() const {
  const Integer i = ActivedOleObject2();
  return i < 0 ? nullptr : OleAt(FOleObjectList.get(), i);
}

Integer TCustomKelGrid::ActivedOleObject2() const {
  for (Integer i = 0; i < FOleObjectList->GetCount(); ++i)
    if (HasFocus(OleAt(FOleObjectList.get(), i))) return i;
  return -1;
}

void TCustomKelGrid::ClearOleObject() {
  // Going backwards keeps the remaining indexes valid while entries are removed.
  for (Integer i = FOleObjectList->GetCount() - 1; i >= 0; --i) {
    TKelOleContainer* c = OleAt(FOleObjectList.get(), i);
    FOleObjectList->Delete(i);
    delete c;
  }
  FOleObjectList->Clear();
}

void TCustomKelGrid::EndUpdateOle() {
  for (Integer i = 0; i < FOleObjectList->GetCount(); ++i) OleAt(FOleObjectList.get(), i)->Invalidate();
}

// ---- user controls

void TCustomKelGrid::InsertUserControl(TWinControl* Control, Integer ARow, Integer ACol, Boolean FixPosSize) {
  if (!Control) return;
  // A control has at most one holder. Inserting it again only updates the flag and moves it to the
  // top left corner of the cell, or to (0, 0) when the cell is outside the sheet.
  const Integer i = FindUserControl(Control);
  if (i >= 0) {
    HolderAt(FControlList.get(), i)->SetFixPosSize(FixPosSize);
    TPoint p{0, 0};
    if (ARow >= 0 && ACol >= 0 && ARow < GetRows() && ACol < GetCols()) {
      const TRect r = GetCellRect(ARow, ACol);
      p = TPoint{r.Left, r.Top};
    }
    SetUserControlPos(Control, p.X, p.Y);
    return;
  }
  // A control that already sits on the grid keeps its parent and only gets a holder.
  if (Control->GetParent() != this) InsertOwnControl(Control);
  auto* h = new TInnerControl(this, Control, ARow, ACol);
  h->SetFixPosSize(FixPosSize);
  FControlList->Add(h);
  h->SetPosition();
}

void TCustomKelGrid::InsertUserControlByPos(TWinControl* Control, Integer X, Integer Y, Boolean FixPosSize) {
  if (!Control) return;
  const TCellAnchor a = AnchorAt(*this, TPoint{X, Y});
  InsertUserControl(Control, a.Row, a.Col, FixPosSize);
  const Integer i = FindUserControl(Control);
  // Looks the control up again because InsertUserControl returns nothing; the whole anchor of the
  // point then replaces the one made from row and column alone.
  if (i < 0) return;
  HolderAt(FControlList.get(), i)->SetAnchor(a);
  HolderAt(FControlList.get(), i)->SetPosition();
}

void TCustomKelGrid::SetUserControlPos(TWinControl* Control, Integer X, Integer Y) {
  const Integer i = FindUserControl(Control);
  if (i < 0) return;
  TInnerControl* h = HolderAt(FControlList.get(), i);
  Control->SetBounds(X, Y, Control->GetWidth(), Control->GetHeight());
  // The anchor has to follow the new bounds, otherwise the next placement would go by the old
  // cell. The size of the control stays the same.
  h->SetAnchor(AnchorAt(*this, TPoint{X, Y}));
}

void TCustomKelGrid::RemoveUserControl(TWinControl* Control) {
  const Integer i = FindUserControl(Control);
  if (i < 0) return;
  TInnerControl* h = HolderAt(FControlList.get(), i);
  // As with containers, the entry is removed first and the holder freed after it.
  FControlList->Delete(i);
  delete h;
}

void TCustomKelGrid::ClearUserControl() {
  for (Integer i = FControlList->GetCount() - 1; i >= 0; --i) {
    TInnerControl* h = HolderAt(FControlList.get(), i);
    FControlList->Delete(i);
    delete h;
  }
  FControlList->Clear();
}

Integer TCustomKelGrid::FindUserControl(const TControl* Control) const {
  for (Integer i = FControlList->GetCount() - 1; i >= 0; --i)
    if (HolderAt(FControlList.get(), i)->GetControl() == Control) return i;
  return -1;
}

TWinControl* TCustomKelGrid::GetUserControl(Integer Index) const {
  if (Index < 0 || Index >= FControlList->GetCount()) return nullptr;
  return HolderAt(FControlList.get(), Index)->GetControl();
}

Integer TCustomKelGrid::GetUserControlCount() const { return FControlList->GetCount(); }

void TCustomKelGrid::FixUserControl(TWinControl* Control, Boolean Fix) {
  // An unknown control gives index -1, which the overload below ignores.
  FixUserControl(FindUserControl(Control), Fix);
}

void TCustomKelGrid::FixUserControl(Integer Index, Boolean Fix) {
  if (Index >= 0 && Index < FControlList->GetCount()) HolderAt(FControlList.get(), Index)->SetFixPosSize(Fix);
}

TWinControl* TCustomKelGrid::ActivedUserControl() const {
  const Integer i = ActivedUserControl2();
  return i < 0 ? nullptr : HolderAt(FControlList.get(), i)->GetControl();
}

Integer TCustomKelGrid::ActivedUserControl2() const {
  for (Integer i = 0; i < FControlList->GetCount(); ++i)
    if (HasFocus(HolderAt(FControlList.get(), i)->GetControl())) return i;
  return -1;
}

void TCustomKelGrid::EndUpdateUserControl() {
  for (Integer i = 0; i < FControlList->GetCount(); ++i) HolderAt(FControlList.get(), i)->GetControl()->Invalidate();
}

void TCustomKelGrid::AddControl(TWinControl* Control) {
  // A chart control comes only with the chart the grid made for it.
  if (!Control || dynamic_cast<TNewChart*>(Control)) return;
  // Position and size are fixed at run time but not while designing.
  InsertUserControlByPos(Control, Control->GetLeft(), Control->GetTop(), !HasState(csDesigning));
}

void TCustomKelGrid::UpdateUserControl() {
  const TRect r = CellRect(GetCurrentRow(), GetCurrentCol());
  // When the focus cell has no visible area, nothing can stand over it and no control is
  // repainted.
  if (r.IsEmpty()) return;
  for (Integer i = 0; i < FControlList->GetCount(); ++i) RefreshOver(HolderAt(FControlList.get(), i)->GetControl(), r);
  for (Integer i = 0; i < FChartList->GetCount(); ++i) RefreshOver(HolderAt(FChartList.get(), i)->GetControl(), r);
  if (CustomCopyPanelShowing()) RefreshOver(GetCustomCopyButton(), r);
}

// ---- all of them

void TCustomKelGrid::InsertOwnControl(TControl* Control) {
  // The phase lasts as long as this local, which covers the whole SetParent call. Code run by
  // SetParent can tell from it that the grid itself is inserting the control.
  const auto inserting = FPhase.Enter(TLifePhase::psInserting);
  Control->SetParent(this);
}

void TCustomKelGrid::UpdateOle() {
  const TRect r = CellRect(GetCurrentRow(), GetCurrentCol());
  if (r.IsEmpty()) return;
  for (Integer i = 0; i < FOleObjectList->GetCount(); ++i) RefreshOver(OleAt(FOleObjectList.get(), i), r);
}

void TCustomKelGrid::ControlChange() {
  // While the grid makes its strips they keep the order they are made in.
  if (!FLeftPanel || !FTopPanel) return;
  // The order matters: the top strip is raised last and so ends up in front of the left one.
  FLeftPanel->BringToFront();
  FTopPanel->BringToFront();
}

// True means that the name is in use, by a component of Owner or of any owner further up the
// chain.
Boolean TCustomKelGrid::ValidateName(TComponent* Owner, const String& Name) {
  for (TComponent* o = Owner; o; o = o->GetOwner())
    if (o->FindComponent(Name)) return true;
  return false;
}

void TCustomKelGrid::UpdateControlPos() {
  // During an assignment or while loading, the floated controls are not placed. The copy panel
  // below is placed in either case.
  if (!FPhase.Assigning() && !HasState(csLoading)) {
    for (Integer i = 0; i < FOleObjectList->GetCount(); ++i)
      if (OleAt(FOleObjectList.get(), i)->GetParent()) OleAt(FOleObjectList.get(), i)->SetPosition();
    for (TObjList* l : {FControlList.get(), FChartList.get()})
      for (Integer i = 0; i < l->GetCount(); ++i)
        if (HolderAt(l, i)->GetControl()->GetParent()) HolderAt(l, i)->SetPosition();
  }
  PlaceCustomCopyPanel();
}

void TCustomKelGrid::MovePlacedAnchors(Boolean IsRow, Integer Pos, Integer Count) {
  // Read after the sheet has changed, since MoveAnchor needs the new number of lines. With 10 rows
  // and the last one deleted, this is 9 and an anchor on row 9 goes to 8.
  const Integer lines = IsRow ? GetRows() : GetCols();
  for (Integer i = 0; i < FOleObjectList->GetCount(); ++i) {
    TCellAnchor a = OleAt(FOleObjectList.get(), i)->GetAnchor();
    MoveAnchor(a, IsRow, Pos, Count, lines);
    // Only the anchors change here; the controls themselves move at the next UpdateControlPos.
    OleAt(FOleObjectList.get(), i)->SetAnchor(a);
  }
  for (TObjList* l : {FControlList.get(), FChartList.get()})
    for (Integer i = 0; i < l->GetCount(); ++i) {
      TCellAnchor a = HolderAt(l, i)->GetAnchor();
      MoveAnchor(a, IsRow, Pos, Count, lines);
      HolderAt(l, i)->SetAnchor(a);
    }
}

void TCustomKelGrid::ForgetPlacedControl(TControl* Control) {
  // Both lists are walked backwards because entries are deleted on the way.
  for (TObjList* l : {FControlList.get(), FChartList.get()})
    for (Integer i = l->GetCount() - 1; i >= 0; --i)
      if (HolderAt(l, i)->GetControl() == Control) {
        TInnerControl* h = HolderAt(l, i);
        l->Delete(i);
        delete h;
      }
  const Integer i = FindOleObject(Control);
  // An embedded container only leaves the list and is not freed here, unlike in DeleteOleObject.
  // For the other two lists the holder is freed but the control is not deleted by this method.
  if (i >= 0) FOleObjectList->Delete(i);
}

// Paints one control at its own size onto a metafile canvas: a chart and
// a container draw themselves as vectors, any other control as the image
// its window shows.
void PaintPlacedControl(TWinControl* C, TCanvas* Canvas) {
  if (auto* chart = dynamic_cast<TCustomChart*>(C)) {
    chart->PaintTo(Canvas->GetHandle(), 0, 0);
    return;
  }
  if (auto* ole = dynamic_cast<TCustomOleContainer*>(C)) {
    ole->PaintOn(Canvas, TRect{0, 0, C->GetWidth(), C->GetHeight()});
    return;
  }
  QWidget* w = C->GetHostWidget();
  // A control without a host widget has no image to take, so nothing is painted for it.
  if (!w) return;
  TBitmap shot;
  // The grabbed image is converted to a format without transparency before it becomes the bitmap.
  shot.SetImage(w->grab().toImage().convertToFormat(QImage::Format_RGB32));
  Canvas->StretchDraw(TRect{0, 0, C->GetWidth(), C->GetHeight()}, &shot);
}

// X and Y are the sheet position of the picture's top left corner, and the margins are taken off
// as well. A control at Left 150 with X 100 and a left margin of 10 is drawn at 40.
void TCustomKelGrid::DrawPlacedControls(TCanvas* ACanvas, Integer AWidth, Integer AHeight, Integer X, Integer Y) {
  const TRect area{0, 0, AWidth, AHeight};
  auto draw = [&](TWinControl* c) {
    if (!c || !c->GetVisible() || c->GetWidth() <= 0 || c->GetHeight() <= 0) return;
    const Integer left = c->GetLeft() - X - FMargins.Left(), top = c->GetTop() - Y - FMargins.Top();
    const TRect at{left, top, left + c->GetWidth(), top + c->GetHeight()};
    // Controls that lie wholly outside the picture, or only touch its edge, are skipped before a
    // metafile is made for them.
    if (at.Right <= area.Left || at.Left >= area.Right || at.Bottom <= area.Top || at.Top >= area.Bottom) return;
    TMetafileEn picture;
    picture.SetWidth(c->GetWidth());
    picture.SetHeight(c->GetHeight());
    {
      // The inner block ends the life of the canvas before the picture is used, since a metafile
      // receives its recorded drawing when its canvas is destroyed.
      TMetafileCanvasEn mc(&picture, nullptr);
      PaintPlacedControl(c, &mc);
    }
    ACanvas->StretchDraw(at, &picture);
  };
  // Later lists paint over earlier ones: user controls first, then charts, then embedded
  // containers.
  for (Integer i = 0; i < FControlList->GetCount(); ++i) draw(HolderAt(FControlList.get(), i)->GetControl());
  for (Integer i = 0; i < FChartList->GetCount(); ++i) draw(HolderAt(FChartList.get(), i)->GetControl());
  for (Integer i = 0; i < FOleObjectList->GetCount(); ++i) draw(OleAt(FOleObjectList.get(), i));
}

}  // namespace kelbox
