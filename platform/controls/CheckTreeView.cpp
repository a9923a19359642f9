// The check tree view and its nodes.
#include "platform/controls/CheckTreeView.h"

#include "platform/controls/Filer.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GDI.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/windows/Input.h"

namespace kelbox {

namespace {

// State images: 0 blank; 1-5 flat check (unchecked, checked, grayed) and
// radio (off, on); 6-10 the same in 3-D; 11-15 the same disabled. A node's
// image is its base (the flat one) plus 5 for 3-D (or hot), plus 10 when
// disabled.
constexpr Integer kOffset3d = 5;
// Added to the flat base in place of the 3-D offset, never on top of it: a disabled checked radio
// is 5 + 10 = 15, the last image.
constexpr Integer kOffsetDisabled = 10;

// The reverse of BaseImage plus its offsets, so a state can be read back whatever the look: 2, 7
// and 12 are all a checked box. Blank (0) and no image (-1) fall to the default and read as
// unchecked.
TCheckBoxState StateOfImage(Integer Index) {
  switch (Index) {
    case 2:
    case 5:
    case 7:
    case 10:
    case 12:
    case 15: return cbChecked;
    case 3:
    case 8:
    case 13: return cbGrayed;
    default: return cbUnchecked;
  }
}

}  // namespace

// ---------------------------------------------------------------- node

TCheckTreeView* TCheckTreeNode::View() const { return static_cast<TCheckTreeView*>(GetTreeView()); }
// The cast holds because CreateNode makes every node of the view a TCheckTreeNode. A top-level
// node gives nullptr.
TCheckTreeNode* TCheckTreeNode::CheckParent() const { return static_cast<TCheckTreeNode*>(GetParent()); }
TCheckTreeNode* TCheckTreeNode::Child(Integer I) const { return static_cast<TCheckTreeNode*>(GetItem(I)); }

// The arrays are indexed by the order of TCheckBoxState. A radio has no grayed image, so grayed
// becomes 4 (off) and reads back as unchecked. The 0 for ckNone and ckGroup tells InternalSetState
// to leave the image alone.
Integer TCheckTreeNode::BaseImage(TCheckBoxState State) const {
  static constexpr Integer kCheck[] = {1, 2, 3}, kRadio[] = {4, 5, 4};
  if (FCheckKind == ckCheck) return kCheck[State];
  if (FCheckKind == ckRadio) return kRadio[State];
  return 0;
}

// For every kind but ckGroup the image index is the only store of the state. A group shows no
// mark, so its state is kept in FCache.
TCheckBoxState TCheckTreeNode::GetState() const {
  return FCheckKind == ckGroup ? FCache : StateOfImage(GetStateIndex());
}

bool TCheckTreeNode::GetChecked() const {
  TCheckBoxState s = GetState();
  if (Reflexive()) return s == cbChecked || (s == cbGrayed && View() && View()->GetGrayedIsChecked());
  return s == cbChecked;
}

// Unlike SetState this does not compare first, so setting the present value again still pushes it
// to the children and parents.
void TCheckTreeNode::SetChecked(bool Value) { InternalSetState(Value ? cbChecked : cbUnchecked, true, true); }

void TCheckTreeNode::SetState(TCheckBoxState Value) {
  if (Value != GetState()) InternalSetState(Value, true, true);
}

void TCheckTreeNode::SetCheckedState(bool Value) {
  TCheckBoxState s = Value ? cbChecked : cbUnchecked;
  // Nothing goes to children or parents, but checking a radio here still unchecks its sibling
  // radios, because InternalSetState does that whatever the two flags say.
  if (s != GetState()) InternalSetState(s, false, false);
}

void TCheckTreeNode::SetCheckKind(TCheckKind Value) {
  if (Value == FCheckKind) return;
  switch (Value) {
    case ckNone:
      FCheckKind = Value;
      SetStateIndex(-1);
      break;
    case ckGroup:
      // Must run before the kind changes: once the node is a ckGroup, GetState returns FCache
      // itself, and the line after next wipes the image the state is read from.
      FCache = GetState();
      FCheckKind = Value;
      SetStateIndex(-1);
      break;
    case ckCheck:
    case ckRadio:
      // Read with the new kind: a node without an image comes up unchecked.
      FCheckKind = Value;
      // The image is rebuilt for the new kind: an enabled 3-D checked box (7) turned into a radio
      // becomes 5 + 5 = 10, and a grayed one (8) becomes 4 + 5 = 9, thus unchecked.
      InternalSetState(GetState(), true, true);
      break;
  }
}

void TCheckTreeNode::SetEnabled(bool Value) {
  EnabledNode(Value);
  // Recurses through the whole subtree even where a node already has the value, since a node
  // further down may differ.
  for (Integer i = 0; i < GetCount(); ++i) Child(i)->SetEnabled(Value);
}

void TCheckTreeNode::EnabledNode(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // Puts the same state back only to change the image, for instance 7 to 12 when a checked 3-D box
  // is disabled. FEnabled has to be set by then, as it picks the offset.
  InternalSetState(GetState(), false, false);
}

void TCheckTreeNode::SetReflexChildren(bool Value) {
  if (Value == FReflexChildren) return;
  FReflexChildren = Value;
  // Has an effect only when the flag was just turned on; turned off, DoCheckChildren returns at
  // once and the children keep their states.
  DoCheckChildren(GetState());
}

void TCheckTreeNode::SetReflexParent(bool Value) {
  if (Value == FReflexParent) return;
  FReflexParent = Value;
  DoCheckParent(GetState());
}

Integer TCheckTreeNode::GetItemIndex() const {
  for (Integer i = 0; i < GetCount(); ++i)
    if (Child(i)->FCheckKind == ckRadio && Child(i)->GetState() == cbChecked) return i;
  return -1;
}

void TCheckTreeNode::SetItemIndex(Integer Index) {
  if (Index < 0 || Index >= GetCount()) throw EIndexError(Format(u"Tree node index (%d) out of range", {Index}));
  TCheckTreeNode* c = Child(Index);
  if (c->FCheckKind != ckRadio) throw EIndexError(Format(u"Trying to set index (%d) of non-radio item", {Index}));
  // The other radio children are unchecked by InternalSetState. If the child is already checked,
  // SetState does nothing.
  c->SetState(cbChecked);
}

void TCheckTreeNode::MakeRadioGroup() {
  SetCheckKind(ckNone);
  // Runs from last to first so that the first checked child wins, since each one converted while
  // checked unchecks the radios made before it. With children 0 and 2 checked, 2 becomes the
  // checked radio, then 0 takes over.
  for (Integer i = GetCount(); i-- > 0;)
    if (!Child(i)->HasChildren()) Child(i)->SetCheckKind(ckRadio);
}

bool TCheckTreeNode::IsEqual(const TTreeNode* Other) const {
  return Other && GetText() == Other->GetText() && GetData() == Other->GetData();
}

void TCheckTreeNode::Assign(TPersistent* Source) {
  TTreeNode::Assign(Source);
  if (auto* n = dynamic_cast<TCheckTreeNode*>(Source)) {
    // Comes before the reflex flags because their setters, when a flag turns on, pass on the state
    // that is read from this image.
    SetStateIndex(n->GetStateIndex());
    SetReflexChildren(n->FReflexChildren);
    SetReflexParent(n->FReflexParent);
    // Set directly: SetCheckKind would rebuild or drop the image just copied and pass the state
    // on.
    FCheckKind = n->FCheckKind;
  }
}

void TCheckTreeNode::UpdateHotTrack(bool Hot) {
  TCheckTreeView* v = View();
  if (!FEnabled || (FCheckKind != ckCheck && FCheckKind != ckRadio)) return;
  if (v && v->GetFlatness() == cfAlways3d) return;
  Integer base = BaseImage(GetState());
  // The base is worked out from the state and not from the present image, so repeated calls do not
  // add up: a checked box goes between 2 and 7, both of which read as checked.
  SetStateIndex(Hot ? base + kOffset3d : base);
}

// Every change of state ends here. The order matters: the node's own image or cache first, then
// the sibling radios, then the children, then the parents, because the later steps read states
// back through GetState.
void TCheckTreeNode::InternalSetState(TCheckBoxState State, bool PassDown, bool PassUp) {
  TCheckTreeView* v = View();
  if (Integer base = BaseImage(State)) {
    if (!FEnabled) base += kOffsetDisabled;
    else if (!v || v->GetFlatness() == cfAlways3d) base += kOffset3d;
    SetStateIndex(base);
  }
  // Puts the hot image back if the mouse is over this node; otherwise the flat base set above
  // would drop the highlight until the mouse moved to another node.
  UpdateHotTrack(v && v->FHoverCache == this);
  if (FCheckKind == ckGroup) FCache = State;
  if (FCheckKind == ckRadio && State == cbChecked) {
    // Top-level radio nodes form one group too, as the children of an
    // invisible root would.
    TCheckTreeNode* p = CheckParent();
    Integer n = p ? p->GetCount() : GetOwner()->GetRootCount();
    TTreeNode* s = p ? p->GetFirstChild() : GetOwner()->GetFirstNode();
    for (Integer i = 0; i < n && s; ++i, s = s->GetNextSibling()) {
      auto* c = static_cast<TCheckTreeNode*>(s);
      // Unchecking does not enter this block again, so the recursion stops after one level.
      // Disabled siblings are unchecked as well.
      if (c != this && c->FCheckKind == ckRadio) c->InternalSetState(cbUnchecked, false, false);
    }
  }
  // The children go first because a disabled child can change this node's state again, and the
  // parents must be computed from the final one.
  if (PassDown) DoCheckChildren(State);
  if (PassUp) DoCheckParent(State);
}

void TCheckTreeNode::DoCheckChildren(TCheckBoxState State) {
  // Grayed only sums up children that disagree, so it is not handed down to them.
  if (!Reflexive() || !FReflexChildren || State == cbGrayed) return;
  TCheckTreeNode* lastDisabled = nullptr;
  for (Integer i = 0; i < GetCount(); ++i) {
    TCheckTreeNode* c = Child(i);
    // Not passed up, or this node would be recomputed after each child while the others still hold
    // their old states.
    if (c->FEnabled) c->InternalSetState(State, true, false);
    else lastDisabled = c;
  }
  // A disabled child keeps its state, so this node follows its children.
  if (lastDisabled) lastDisabled->DoCheckParent(lastDisabled->GetState());
}

void TCheckTreeNode::DoCheckParent(TCheckBoxState State) {
  (void)State;
  // The State argument is ignored: the result comes from a fresh scan of all the parent's check
  // and group children, so this node's new state must already be stored.
  TCheckTreeNode* p = CheckParent();
  if (!Reflexive() || !FReflexParent || !p) return;
  bool any = false, allChecked = true, allUnchecked = true;
  for (Integer i = 0; i < p->GetCount(); ++i) {
    TCheckTreeNode* c = p->Child(i);
    if (!c->Reflexive()) continue;
    any = true;
    TCheckBoxState s = c->GetState();
    if (s != cbChecked) allChecked = false;
    if (s != cbUnchecked) allUnchecked = false;
    // Both flags down already means grayed, whatever follows. One grayed child is enough, as it is
    // neither checked nor unchecked.
    if (!allChecked && !allUnchecked) break;
  }
  TCheckBoxState r = !any || allChecked ? cbChecked : allUnchecked ? cbUnchecked : cbGrayed;
  // Goes up but not down, or the result would overwrite the children it was computed from. The
  // chain ends at a parent that is neither check nor group, or whose FReflexParent is off.
  p->InternalSetState(r, false, true);
}

// ---------------------------------------------------------------- view

TCheckTreeView::TCheckTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}

// The nodes are cleared while this class still exists, since a call from the base destructor would
// no longer reach the Deleting override. The image list is detached because FCheckImages is
// destroyed before the base class, which would be left with a dangling pointer.
TCheckTreeView::~TCheckTreeView() {
  FHoverCache = nullptr;
  GetItems()->Clear();
  SetStateImages(nullptr);
}

TTreeNode* TCheckTreeView::CreateNode() { return new TCheckTreeNode(GetItems()); }

void TCheckTreeView::Added(TTreeNode* Node) {
  TCustomTreeView::Added(Node);
  // 1 + 5, the unchecked 3-D box, which fits a new node's defaults: ckCheck and enabled.
  Node->SetStateIndex(6);
}

void TCheckTreeView::Deleting(TTreeNode* Node) {
  TCustomTreeView::Deleting(Node);
  // Walks up from the hovered node, so the cache is also dropped when an ancestor of that node is
  // deleted; otherwise the next mouse move would use a freed node.
  for (TTreeNode* p = FHoverCache; p; p = p->GetParent())
    if (p == Node) {
      FHoverCache = nullptr;
      break;
    }
}

void TCheckTreeView::CreateParams(TCreateParams& Params) {
  TCustomTreeView::CreateParams(Params);
  Params.Style |= 0x0100;  // the tree's check-box style
}

void TCheckTreeView::Loaded() {
  if (!FCheckImages) {
    FCheckImages = std::make_unique<TCustomImageList>(16, 16);
    SetStateImages(FCheckImages.get());
    CreateCheckMarks();
  }
  FDesignInteractive = true;
  // Set on each call, so a flatness chosen before Loaded is lost; choose it afterwards.
  FFlatness = cfAlways3d;
  TCustomTreeView::Loaded();
}

void TCheckTreeView::CreateCheckMarks() {
  if (!FCheckImages) return;
  GetItems()->BeginUpdate();
  // Ends the update on every way out, also when drawing throws.
  struct TEnd {
    TTreeNodes* Items;
    ~TEnd() { Items->EndUpdate(); }
  } end{GetItems()};
  FCheckImages->Clear();
  TBitmap image, mask;
  image.SetSize(16, 16);
  mask.SetSize(16, 16);
  auto paint = [](TBitmap& B, UINT State) {
    TCanvas* c = B.GetCanvas();
    c->GetBrush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 16, 16));
    // -1 stands for the blank image: only the white background is painted, which masking then
    // makes fully transparent.
    if (State == UINT(-1)) return;
    TRect r = Rect(2, 2, 15, 15);
    DrawFrameControl(c->GetHandle(), &r, DFC_BUTTON, State);
  };
  paint(image, UINT(-1));
  FCheckImages->AddMasked(&image, clWhite);
  // Flat, 3-D and disabled sets, each with three check boxes and two radios.
  const UINT looks[] = {DFCS_FLAT, 0, DFCS_INACTIVE};
  // The order of adding fixes the indexes that BaseImage and StateOfImage rely on: a blank, then
  // three looks of five. The checked radio of the second look is 1 + 5 + 4 = 10. Changing either
  // loop means changing both functions.
  for (UINT look : looks) {
    const UINT checks[] = {0, DFCS_CHECKED, DFCS_CHECKED | DFCS_BUTTON3STATE};
    for (UINT c : checks) {
      paint(image, DFCS_BUTTONCHECK | c | look);
      FCheckImages->AddMasked(&image, clWhite);
    }
    for (UINT on : {0u, static_cast<UINT>(DFCS_CHECKED)}) {
      paint(image, DFCS_BUTTONRADIOIMAGE | on | look);
      // A radio gets a drawn mask of its own, since keying on white would also cut out white
      // inside the circle.
      paint(mask, DFCS_BUTTONRADIOMASK | on | look);
      FCheckImages->Add(&image, &mask);
    }
  }
}

void TCheckTreeView::SetFlatness(TCheckFlatness Value) {
  if (Value == FFlatness) return;
  FFlatness = Value;
  GetItems()->BeginUpdate();
  for (TTreeNode* p = GetItems()->GetFirstNode(); p; p = p->GetNext())
    AsCheck(p)->InternalSetState(AsCheck(p)->GetState(), false, false);
  GetItems()->EndUpdate();
}

void TCheckTreeView::ToggleNode(TCheckTreeNode* Node) {
  // Callers pass the result of GetNodeAt or GetSelected unchecked, so nullptr must be accepted
  // here.
  if (!Node || !Node->FEnabled) return;
  switch (Node->FCheckKind) {
    case ckCheck: {
      TCheckBoxState before = Node->GetState();
      // Grayed counts as not yet checked, so a click on a grayed node tries checked first.
      if (before == cbChecked) {
        Node->InternalSetState(cbUnchecked, true, true);
      } else {
        Node->InternalSetState(cbChecked, true, true);
        // Disabled children can hold the node where it was (grayed): then
        // the click unchecks instead.
        if (Node->GetState() == before) Node->InternalSetState(cbUnchecked, true, true);
      }
      break;
    }
    // A click never unchecks a radio; only checking a sibling does.
    case ckRadio: Node->InternalSetState(cbChecked, true, true); break;
    default: break;
  }
  // Fires for any enabled node, even if nothing changed, as with a ckGroup node or a radio that
  // was already checked.
  if (FOnToggleNode) FOnToggleNode(this, Node);
}

void TCheckTreeView::CheckNodeState() {
  for (TTreeNode* p = GetItems()->GetFirstNode(); p; p = p->GetNext()) {
    TCheckTreeNode* n = AsCheck(p);
    // Means that no unchecked child has been met so far. The walk reaches a parent before its
    // children, so the flag is fresh when they test it.
    n->FAllCheck = true;
    TCheckTreeNode* parent = n->CheckParent();
    if (!parent) continue;
    auto grayUp = [](TCheckTreeNode* From) {
      // Grays every ancestor up to the root, as a mixed branch makes all those above it mixed too.
      // Nodes without a mark on the way do not stop it.
      for (TCheckTreeNode* a = From; a; a = a->CheckParent()) a->InternalSetState(cbGrayed, false, false);
    };
    if (n->GetChecked()) {
      // An unchecked sibling came earlier, so the children disagree. With children unchecked then
      // checked, the first clears FAllCheck and the second grays the parent here; in the opposite
      // order the branch below does it.
      if (!parent->FAllCheck) grayUp(parent);
      else if (parent->GetState() == cbUnchecked) parent->InternalSetState(cbChecked, false, false);
    } else if (parent->FAllCheck) {
      parent->FAllCheck = false;
      if (parent->GetChecked()) grayUp(parent);
    }
  }
}

bool TCheckTreeView::OnStateIcon(Integer X, Integer Y) { return (GetHitTestInfoAt(X, Y) & HitBit(htOnStateIcon)) != 0; }

void TCheckTreeView::WndProc(TMessage& Message) {
  // Caught before the inherited handling, which would otherwise still see the click; the test in
  // ToggleNode only protects the mark.
  if (Message.Msg == WM_LBUTTONDOWN && !HasState(csDesigning)) {
    TWMMouse m(Message);
    // A click on the mark of a disabled node does nothing at all.
    if (OnStateIcon(m.XPos(), m.YPos())) {
      auto* n = AsCheck(GetNodeAt(m.XPos(), m.YPos()));
      if (n && !n->FEnabled) return;
    }
  }
  TCustomTreeView::WndProc(Message);
}

void TCheckTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The toggle comes before the inherited handling, which therefore sees the new state.
  if (Button == mbLeft && !(Shift & ssDouble) && OnStateIcon(X, Y)) ToggleNode(AsCheck(GetNodeAt(X, Y)));
  TCustomTreeView::MouseDown(Button, Shift, X, Y);
}

void TCheckTreeView::WMLButtonDblClk(TWMMouse& Message) {
  // A quick second click on the mark neither expands nor collapses.
  if (OnStateIcon(Message.XPos(), Message.YPos())) return;
  TCustomTreeView::WMLButtonDblClk(Message);
}

void TCheckTreeView::WMKeyDown(TWMKey& Message) {
  if (Message.CharCode() == VK_SPACE) {
    // The key is used up even when nothing is selected or the node is disabled, so the inherited
    // handling never sees a space.
    ToggleNode(AsCheck(GetSelected()));
    Message.SetResult(0);
    return;
  }
  TCustomTreeView::WMKeyDown(Message);
}

void TCheckTreeView::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (GetHotTrack() && FFlatness == cfHotTrack) {
    auto* n = AsCheck(GetNodeAt(X, Y));
    // Images change only when the mouse reaches another node, not on every move. Over empty space
    // n is nullptr, which just clears the old highlight.
    if (n != FHoverCache) {
      TCheckTreeNode* old = FHoverCache;
      FHoverCache = n;
      if (old) old->UpdateHotTrack(false);
      if (n) n->UpdateHotTrack(true);
    }
  }
  TCustomTreeView::MouseMove(Shift, X, Y);
}

void TCheckTreeView::CMMouseLeave(TMessage& Message) {
  // No mouse move arrives after the mouse has left, so the last hot node would keep its 3-D image
  // without this.
  if (TCheckTreeNode* old = FHoverCache) {
    FHoverCache = nullptr;
    old->UpdateHotTrack(false);
  }
  TCustomTreeView::CMMouseLeave(Message);
}

void TCheckTreeView::CMDesignHitTest(TMessage& Message) {
  Message.Result = 0;
  if (!FDesignInteractive) return;
  TWMMouse m(Message);
  TTreeNode* n = GetNodeAt(m.XPos(), m.YPos());
  // Takes in everything left of the end of the node's text, so the mark and the indent react in
  // the designer too.
  if (n && m.XPos() < DisplayRect(n, true).Right) Message.Result = 1;
}

// ---------------------------------------------------------------- stored kinds

void TCheckTreeView::DefineProperties(TFiler* Filer) {
  TCustomTreeView::DefineProperties(Filer);
  // The last argument says whether there is anything to store: an empty tree writes no property.
  Filer->DefineBinaryProperty(
      u"CheckNodesData", [this](TStream* S) { ReadCheckNodes(S); }, [this](TStream* S) { WriteCheckNodes(S); },
      GetItems()->GetFirstNode() != nullptr);
}

void TCheckTreeView::WriteCheckNodes(TStream* Stream) {
  // Both directions walk the nodes with GetNext, so the position alone links a pair to its node.
  // Any change of order or size here must be made in ReadCheckNodes too.
  for (TTreeNode* p = GetItems()->GetFirstNode(); p; p = p->GetNext()) {
    Stream->WriteValue<uint8_t>(AsCheck(p)->FCheckKind);
    Stream->WriteValue<uint8_t>(AsCheck(p)->FEnabled ? 1 : 0);
  }
}

void TCheckTreeView::ReadCheckNodes(TStream* Stream) {
  // The pairs belong to the nodes by position: data of another tree (a
  // different node count) would give nodes foreign kinds, so it is left
  // unread and the nodes keep theirs.
  Integer count = GetItems()->GetCount();
  // Three nodes need exactly 6 bytes. The cast comes before the multiplication so that the product
  // cannot overflow an Integer.
  if (Stream->Remaining() != static_cast<int64_t>(count) * 2) return;
  for (TTreeNode* p = GetItems()->GetFirstNode(); p; p = p->GetNext()) {
    // Both bytes are read before either is judged, so an unknown kind does not shift the pairs
    // that follow.
    uint8_t kind = Stream->ReadValue<uint8_t>();
    uint8_t enabled = Stream->ReadValue<uint8_t>();
    // Stored without recomputing images: the state indexes came with the
    // nodes. A kind this version does not know leaves the node's own.
    if (kind <= ckGroup) AsCheck(p)->FCheckKind = static_cast<TCheckKind>(kind);
    AsCheck(p)->FEnabled = enabled != 0;
  }
}

}  // namespace kelbox
