// The tree view and its nodes.
#include "platform/controls/TreeView.h"

#include <algorithm>
#include <functional>

#include "platform/controls/Filer.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Streams.h"
#include "platform/windows/Input.h"
#include "platform/windows/ScrollBars.h"

namespace kelbox {

namespace {
// Deeper stored trees are refused: the reader recurses once per level.
constexpr Integer kMaxStoredDepth = 256;
// Paint, DisplayRect and GetHitTestInfoAt each reserve this width before the text and must agree,
// or clicks would miss what is drawn. It is also the least content height of a row.
constexpr Integer kStateImageWidth = 16;
}  // namespace

// ---------------------------------------------------------------- node

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}
TTreeNode::~TTreeNode() = default;

// Null for a node without a list or a list without a view, so callers test the result before
// notifying.
TCustomTreeView* TTreeNode::GetTreeView() const { return FOwner ? FOwner->GetOwner() : nullptr; }

// The vector that owns this node: the parent's children, or the list's roots for a top-level node.
// FIndex is the node's place in it.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNode::Siblings() const {
  return FParent ? FParent->FItems : FOwner->FRoots;
}

void TTreeNode::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  if (TCustomTreeView* v = GetTreeView()) v->NodesChanged();
}

void TTreeNode::SetStateIndex(Integer Value) {
  if (FStateIndex == Value) return;
  FStateIndex = Value;
  if (TCustomTreeView* v = GetTreeView()) v->NodesChanged();
}

TTreeNode* TTreeNode::GetItem(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) throw EListError("Tree node index out of range");
  return FItems[static_cast<size_t>(Index)].get();
}

// Counts depth first from the first root, including nodes inside collapsed branches, so the cost
// grows with the index.
Integer TTreeNode::GetAbsoluteIndex() const {
  Integer n = 0;
  for (TTreeNode* p = FOwner->GetFirstNode(); p; p = p->GetNext(), ++n)
    if (p == this) return n;
  return -1;
}

Integer TTreeNode::GetLevel() const {
  Integer l = 0;
  for (TTreeNode* p = FParent; p; p = p->FParent) ++l;
  return l;
}

TTreeNode* TTreeNode::GetNextSibling() const {
  const auto& s = Siblings();
  Integer i = GetIndex();
  return i >= 0 && static_cast<size_t>(i) + 1 < s.size() ? s[static_cast<size_t>(i) + 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const {
  Integer i = GetIndex();
  return i > 0 ? Siblings()[static_cast<size_t>(i) - 1].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const {
  if (!FItems.empty()) return FItems.front().get();
  // With no children, the search starts at the node itself and climbs until some level has a
  // following sibling. With roots A (children A1, A2) and B, A1 leads to A2, and A2 climbs to A
  // and leads to B. The last node gives null.
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetNextVisible() const {
  // Unlike GetNext, this passes over the children of a collapsed node. It expects to start from a
  // visible node: inside a collapsed branch it would return a sibling that is hidden as well.
  if (FExpanded && !FItems.empty()) return FItems.front().get();
  for (const TTreeNode* n = this; n; n = n->FParent)
    if (TTreeNode* s = n->GetNextSibling()) return s;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const {
  // Reverses GetNextVisible: a first child goes back to its parent, and any other node goes to the
  // deepest last child showing under the previous sibling, or to that sibling itself.
  TTreeNode* p = GetPrevSibling();
  if (!p) return FParent;
  while (p->FExpanded && !p->FItems.empty()) p = p->FItems.back().get();
  return p;
}

// Looks only at the ancestors' expanded flags. A node scrolled out of the window still counts as
// visible.
bool TTreeNode::IsVisible() const {
  for (TTreeNode* p = FParent; p; p = p->FParent)
    if (!p->FExpanded) return false;
  return true;
}

void TTreeNode::SetExpanded(bool Value) {
  if (FExpanded == Value) return;
  // The flag changes before the selection moves, because SetSelected scrolls by counting visible
  // rows and must see the branch already closed. It expands only the ancestors of this node, so it
  // does not undo the collapse.
  FExpanded = Value;
  TCustomTreeView* v = GetTreeView();
  // A selection inside a collapsed branch moves up to the branch.
  if (!Value && v && v->FSelected && v->FSelected != this) {
    for (TTreeNode* p = v->FSelected->FParent; p; p = p->FParent)
      if (p == this) {
        v->SetSelected(this);
        break;
      }
  }
  if (v) v->NodesChanged();
}

void TTreeNode::Expand(bool Recurse) {
  SetExpanded(true);
  if (Recurse)
    for (auto& c : FItems) c->Expand(true);
}

void TTreeNode::Collapse(bool Recurse) {
  // Closing the outer branch first lifts a selection inside it straight to this node, rather than
  // one level at a time with a change event for each.
  SetExpanded(false);
  if (Recurse)
    for (auto& c : FItems) c->Collapse(true);
}

bool TTreeNode::GetSelected() const {
  TCustomTreeView* v = GetTreeView();
  return v && v->GetSelected() == this;
}

void TTreeNode::SetSelected(bool Value) {
  TCustomTreeView* v = GetTreeView();
  if (!v) return;
  if (Value) v->SetSelected(this);
  else if (v->GetSelected() == this) v->SetSelected(nullptr);
}

void TTreeNode::Delete() {
  TCustomTreeView* v = GetTreeView();
  // The view is told while the parent links are still whole, since it climbs them to learn whether
  // the selection lies in this branch.
  if (v) v->Deleting(this);
  auto& s = Siblings();
  const size_t at = static_cast<size_t>(FIndex);
  if (at >= s.size() || s[at].get() != this) return;
  // Counts the node with its whole subtree, because FCount covers nested nodes too: a branch with
  // two leaves takes 3 off the total.
  std::function<Integer(const TTreeNode*)> size = [&](const TTreeNode* n) {
    Integer k = 1;
    for (const auto& c : n->FItems) k += size(c.get());
    return k;
  };
  const Integer gone = size(this);
  // Ownership moves to a local so that this object outlives its removal from the list; FOwner is
  // still read after the erase. Once keep is reset the object is gone, and only locals may be
  // used.
  std::unique_ptr<TTreeNode> keep = std::move(s[at]);
  s.erase(s.begin() + static_cast<std::ptrdiff_t>(at));
  FOwner->Reshaped(s, at, -gone);
  keep.reset();
  if (v) v->NodesChanged();
}

// Copies the node's own values but not its children or its expanded flag.
void TTreeNode::Assign(TPersistent* Source) {
  auto* n = dynamic_cast<TTreeNode*>(Source);
  if (!n) {
    TPersistent::Assign(Source);
    return;
  }
  FText = n->FText;
  FData = n->FData;
  FImageIndex = n->FImageIndex;
  SetStateIndex(n->FStateIndex);
  // SetStateIndex reports only a changed state index, so the other copied fields need this notice.
  if (TCustomTreeView* v = GetTreeView()) v->NodesChanged();
}

// ---------------------------------------------------------------- node list

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}
TTreeNodes::~TTreeNodes() = default;

// Must run after each change to a sibling list. It renumbers from the first shifted position,
// adjusts the total by all nodes gained or lost, and drops the remembered node, which may have
// moved or been destroyed.
void TTreeNodes::Reshaped(std::vector<std::unique_ptr<TTreeNode>>& List, size_t From, Integer Delta) {
  for (size_t i = From; i < List.size(); ++i) List[i]->FIndex = static_cast<Integer>(i);
  FCount += Delta;
  FLastItem = nullptr;
  FLastIndex = -1;
}

TTreeNode* TTreeNodes::GetItem(Integer Index) const {
  if (Index < 0 || Index >= FCount) throw EListError("Tree node index out of range");
  TTreeNode* p = GetFirstNode();
  Integer i = 0;
  // Resuming from the last node found makes a loop over rising indexes cost one step each. With
  // index 5 remembered, 7 takes two steps, while 3 starts again from the first node.
  if (FLastItem && FLastIndex <= Index) {
    p = FLastItem;
    i = FLastIndex;
  }
  for (; p && i < Index; ++i) p = p->GetNext();
  if (!p) throw EListError("Tree node index out of range");
  FLastItem = p;
  FLastIndex = Index;
  return p;
}

// The adding methods here all end in this one. A null Parent means a root.
TTreeNode* TTreeNodes::InsertNode(TTreeNode* Parent, size_t Position, const String& S, void* Ptr) {
  std::unique_ptr<TTreeNode> node(FOwner ? FOwner->CreateNode() : new TTreeNode(this));
  node->FParent = Parent;
  node->FText = S;
  node->FData = Ptr;
  TTreeNode* raw = node.get();
  auto& list = Parent ? Parent->FItems : FRoots;
  // Callers pass SIZE_MAX to append; it is cut down to the end of the list.
  const size_t at = std::min(Position, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  Reshaped(list, at, 1);
  if (FOwner) {
    // The hook runs once the node's links, index and the total are in place, so it sees a
    // consistent tree.
    FOwner->Added(raw);
    FOwner->NodesChanged();
  }
  return raw;
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const String& S, void* Ptr) {
  // Sibling only names the level: the new node goes to the end of that level, not next to Sibling.
  TTreeNode* parent = Sibling ? Sibling->FParent : nullptr;
  return InsertNode(parent, SIZE_MAX, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const String& S, void* Ptr) {
  return InsertNode(Parent, SIZE_MAX, S, Ptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const String& S) {
  if (!Sibling) return InsertNode(nullptr, SIZE_MAX, S, nullptr);
  // The new node takes Sibling's index and pushes it one place on. Without a sibling, the node
  // becomes the last root.
  return InsertNode(Sibling->FParent, static_cast<size_t>(Sibling->GetIndex()), S, nullptr);
}

void TTreeNodes::Clear() {
  if (FOwner) {
    // The selection is dropped directly, not through SetSelected, so no change event runs.
    FOwner->FSelected = nullptr;
    // Each node is announced while the whole tree still stands, because GetNext needs the parents
    // and siblings to find its way.
    for (TTreeNode* p = GetFirstNode(); p; p = p->GetNext()) FOwner->Deleting(p);
  }
  FRoots.clear();
  Reshaped(FRoots, 0, -FCount);
  if (FOwner) FOwner->NodesChanged();
}

void TTreeNodes::BeginUpdate() { ++FUpdateCount; }

void TTreeNodes::EndUpdate() {
  // Updates nest: only the call that brings the count back to zero notifies the view, and a
  // surplus call does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FOwner) FOwner->NodesChanged();
}

// ---------------------------------------------------------------- view

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TCustomControl(AOwner),
      FItems(std::make_unique<TTreeNodes>(this)),
      FStateChangeLink(std::make_unique<TChangeLink>()) {
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetBounds(0, 0, 121, 97);
  FStateChangeLink->SetOnChange([this](TObject* S) { ImagesChanged(S); });
}

TCustomTreeView::~TCustomTreeView() {
  // Takes the link off the image list before the link itself is destroyed, so the list keeps no
  // pointer to it.
  SetStateImages(nullptr);
  // Nodes go before the view's fields they may call back into.
  FSelected = nullptr;
  FItems.reset();
}

TTreeNode* TCustomTreeView::CreateNode() { return new TTreeNode(FItems.get()); }

// Clears the selection when Node is the selected node or one of its ancestors, which would
// otherwise leave FSelected pointing at freed memory. No change event runs.
void TCustomTreeView::Deleting(TTreeNode* Node) {
  if (!FSelected) return;
  for (TTreeNode* p = FSelected; p; p = p->GetParent())
    if (p == Node) {
      FSelected = nullptr;
      return;
    }
}

void TCustomTreeView::Change(TTreeNode* Node) {
  if (FOnChange) FOnChange(this, Node);
}

void TCustomTreeView::NodesChanged() {
  // During an update nothing happens here; the closing EndUpdate calls again. FItems is null while
  // the view is being taken down.
  if (!FItems || FItems->Updating()) return;
  // The scroll bar is only marked, and the next Paint recounts the rows, so a run of changes costs
  // one count.
  FScrollDirty = true;
  Invalidate();
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (FSelected == Value) return;
  FSelected = Value;
  if (Value) {
    // The ancestors open first because MakeVisible finds a node only among the visible rows.
    for (TTreeNode* p = Value->GetParent(); p; p = p->GetParent()) p->SetExpanded(true);
    MakeVisible(Value);
  }
  Invalidate();
  // Also runs with null when the selection is cleared.
  Change(Value);
}

void TCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (FStateImages == Value) return;
  // The same link serves each list in turn, so it leaves the old one before joining the new.
  if (FStateImages) FStateImages->UnRegisterChanges(FStateChangeLink.get());
  FStateImages = Value;
  if (FStateImages) FStateImages->RegisterChanges(FStateChangeLink.get());
  NodesChanged();
}

void TCustomTreeView::ImagesChanged(TObject*) { NodesChanged(); }

void TCustomTreeView::SetIndent(Integer Value) {
  FIndent = std::max(0, Value);
  NodesChanged();
}

// Leaves the control's font set on the canvas. A text height of 13 gives 16 + 2 = 18, and one of
// 20 gives 22. The result is at least 18, so dividing by it is sound.
Integer TCustomTreeView::GetRowHeight() {
  FCanvas->SetFont(*GetFont());
  return std::max(kStateImageWidth, FCanvas->TextHeight(u"Ag")) + 2;
}

Integer TCustomTreeView::VisibleRowCount() {
  Integer n = 0;
  for (TTreeNode* p = FItems->GetFirstNode(); p; p = p->GetNextVisible()) ++n;
  return n;
}

// Counts whole rows only, but at least one, so that paging still moves in a very low window: 60
// pixels at 18 a row give 3.
Integer TCustomTreeView::ClientRows() { return std::max(1, GetClientHeight() / GetRowHeight()); }

TTreeNode* TCustomTreeView::VisibleNodeAtRow(Integer Row) {
  if (Row < 0) return nullptr;
  TTreeNode* p = FItems->GetFirstNode();
  for (Integer i = 0; p && i < Row; ++i) p = p->GetNextVisible();
  return p;
}

// Returns -1 for null and for a node inside a collapsed branch, since the walk passes only visible
// rows.
Integer TCustomTreeView::RowOfNode(TTreeNode* Node) {
  Integer i = 0;
  for (TTreeNode* p = FItems->GetFirstNode(); p; p = p->GetNextVisible(), ++i)
    if (p == Node) return i;
  return -1;
}

void TCustomTreeView::SetTopRow(Integer Value) {
  // The last page stays full: with 10 rows of which 4 fit, the top row is at most 6. If all rows
  // fit, it is 0.
  Integer top = std::clamp(Value, 0, std::max(0, VisibleRowCount() - ClientRows()));
  if (top == FTopRow) return;
  FTopRow = top;
  UpdateScrollBar();
  Invalidate();
}

void TCustomTreeView::MakeVisible(TTreeNode* Node) {
  Integer row = RowOfNode(Node);
  // Scrolls no further than needed. With 4 rows fitting and the top at 0, row 9 becomes the bottom
  // row by making 6 the top.
  if (row < 0) return;
  if (row < FTopRow) SetTopRow(row);
  else if (row >= FTopRow + ClientRows()) SetTopRow(row - ClientRows() + 1);
}

void TCustomTreeView::FullExpand() {
  // Bundles the notices of all the nodes into one. The walk uses GetNext, so it also reaches nodes
  // inside branches that were closed.
  FItems->BeginUpdate();
  for (TTreeNode* p = FItems->GetFirstNode(); p; p = p->GetNext()) p->SetExpanded(true);
  FItems->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
  FItems->BeginUpdate();
  for (TTreeNode* p = FItems->GetFirstNode(); p; p = p->GetNext()) p->SetExpanded(false);
  FItems->EndUpdate();
}

void TCustomTreeView::UpdateScrollBar() {
  FScrollDirty = false;
  if (!HandleAllocated()) return;
  Integer rows = VisibleRowCount();
  // Sets the field directly, because SetTopRow would call back into this method.
  FTopRow = std::clamp(FTopRow, 0, std::max(0, rows - ClientRows()));
  SCROLLINFO si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  // The range ends at the last row's index, and the page size holds back the rest: 10 rows and a
  // page of 4 let the thumb reach 9 - 4 + 1 = 6, the same limit as in SetTopRow.
  si.nMax = std::max(0, rows - 1);
  si.nPage = static_cast<UINT>(ClientRows());
  si.nPos = FTopRow;
  SetScrollInfo(GetHandle(), SB_VERT, &si, 1);
}

TRect TCustomTreeView::DisplayRect(TTreeNode* Node, bool TextOnly) {
  Integer row = RowOfNode(Node);
  // A node hidden by a collapsed ancestor has no row and gets an empty rectangle.
  if (row < 0) return TRect{};
  Integer h = GetRowHeight();
  // Relative to the scrolled view, so rows above it get a negative top: row 2 with top row 5 and a
  // height of 18 lies at -54.
  Integer top = (row - FTopRow) * h;
  if (!TextOnly) return Rect(0, top, GetClientWidth(), top + h);
  FCanvas->SetFont(*GetFont());
  // The text starts after one indent for each level and one more for the button. With an indent of
  // 20, level 2 starts at 60, or at 76 with a state image.
  Integer x = (Node->GetLevel() + 1) * FIndent;
  if (FStateImages && Node->GetStateIndex() >= 0) x += kStateImageWidth;
  return Rect(x, top, x + FCanvas->TextWidth(Node->GetText()) + 4, top + h);
}

TTreeNode* TCustomTreeView::GetNodeAt(Integer X, Integer Y) {
  (void)X;
  // Needed because integer division rounds towards zero: -5 / 18 would count as the first row.
  if (Y < 0) return nullptr;
  return VisibleNodeAtRow(FTopRow + Y / GetRowHeight());
}

// Tests the outside first, vertical before horizontal, so a point above and to the left is only
// htAbove. Inside, it goes through the columns from left to right, with the same widths that Paint
// uses.
THitTests TCustomTreeView::GetHitTestInfoAt(Integer X, Integer Y) {
  if (Y < 0) return HitBit(htAbove);
  if (Y >= GetClientHeight()) return HitBit(htBelow);
  if (X < 0) return HitBit(htToLeft);
  if (X >= GetClientWidth()) return HitBit(htToRight);
  TTreeNode* n = GetNodeAt(X, Y);
  if (!n) return HitBit(htNowhere);
  Integer level = n->GetLevel();
  Integer buttonLeft = level * FIndent;
  if (X < buttonLeft) return HitBit(htOnIndent);
  // A leaf has no box, so its button column counts as indent.
  if (X < buttonLeft + FIndent) return n->HasChildren() ? HitBit(htOnButton) : HitBit(htOnIndent);
  Integer x = buttonLeft + FIndent;
  if (FStateImages && n->GetStateIndex() >= 0) {
    if (X < x + kStateImageWidth) return HitBit(htOnStateIcon);
    x += kStateImageWidth;
  }
  TRect text = DisplayRect(n, true);
  // X is already known to lie right of the icon column, so only the right edge needs testing.
  if (X < text.Right) return static_cast<THitTests>(HitBit(htOnItem) | HitBit(htOnLabel));
  return HitBit(htOnRight);
}

void TCustomTreeView::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
}

void TCustomTreeView::Paint() {
  // Must come first: it can move FTopRow, which decides the first row drawn.
  if (FScrollDirty) UpdateScrollBar();
  TCanvas* c = FCanvas.get();
  c->GetBrush()->SetColor(GetColor());
  c->FillRect(GetClientRect());
  c->SetFont(*GetFont());
  Integer h = GetRowHeight();
  // One more than the whole rows, for the part of a row at the bottom: a height of 60 at 18 a row
  // shows 3 rows and 6 pixels of a fourth.
  Integer rows = ClientRows() + 1;
  TTreeNode* n = VisibleNodeAtRow(FTopRow);
  for (Integer r = 0; n && r < rows; ++r, n = n->GetNextVisible()) {
    Integer top = r * h;
    Integer x = n->GetLevel() * FIndent;
    if (n->HasChildren()) {
      // A 9 x 9 box with a minus, and a plus when collapsed.
      Integer bx = x + (FIndent - 9) / 2, by = top + (h - 9) / 2;
      c->GetPen()->SetColor(clGray);
      c->GetBrush()->SetColor(clWindow);
      c->Rectangle(bx, by, bx + 9, by + 9);
      c->GetPen()->SetColor(clWindowText);
      c->MoveTo(bx + 2, by + 4);
      c->LineTo(bx + 7, by + 4);
      if (!n->GetExpanded()) {
        c->MoveTo(bx + 4, by + 2);
        c->LineTo(bx + 4, by + 7);
      }
    }
    x += FIndent;
    // A state index of 0, or one past the last image, draws nothing but still takes up the column,
    // which keeps the text in line with the other rows. A negative index takes no space.
    if (FStateImages && n->GetStateIndex() >= 0) {
      if (n->GetStateIndex() > 0 && n->GetStateIndex() < FStateImages->GetCount())
        FStateImages->Draw(c, x, top + (h - FStateImages->GetHeight()) / 2, n->GetStateIndex());
      x += kStateImageWidth;
    }
    TRect text = Rect(x, top, x + c->TextWidth(n->GetText()) + 4, top + h);
    bool selected = n == FSelected;
    // Without the focus, the selection shows in the button colour instead of the highlight.
    c->GetBrush()->SetColor(selected ? (Focused() ? clHighlight : clBtnFace) : GetColor());
    c->GetFont()->SetColor(selected && Focused() ? clHighlightText : GetFont()->GetColor());
    c->TextRect(text, text.Left + 2, top + (h - c->TextHeight(n->GetText())) / 2, n->GetText());
    if (selected && Focused()) c->DrawFocusRect(text);
    // Keeps the highlight text colour from staying on the canvas after the selected row.
    c->GetFont()->SetColor(GetFont()->GetColor());
  }
}

void TCustomTreeView::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The second press of a double click is left to WMLButtonDblClk; handling it here as well would
  // toggle a branch twice.
  if (Button == mbLeft && !(Shift & ssDouble)) {
    THitTests hit = GetHitTestInfoAt(X, Y);
    TTreeNode* n = GetNodeAt(X, Y);
    // A click on the box opens or closes the branch without selecting its node.
    if (n && (hit & HitBit(htOnButton))) n->SetExpanded(!n->GetExpanded());
    else if (n && (hit & (HitBit(htOnItem) | HitBit(htOnStateIcon) | HitBit(htOnRight) | HitBit(htOnIndent))))
      SetSelected(n);
    if (CanFocus() && !Focused()) SetFocus();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomTreeView::WMLButtonDblClk(TWMMouse& Message) {
  TCustomControl::WMLButtonDblClk(Message);
  THitTests hit = GetHitTestInfoAt(Message.XPos(), Message.YPos());
  TTreeNode* n = GetNodeAt(Message.XPos(), Message.YPos());
  // On the box, this makes the second of two quick clicks count like the first. On the label, the
  // first press has already selected the node.
  if (n && (hit & (HitBit(htOnItem) | HitBit(htOnButton)))) n->SetExpanded(!n->GetExpanded());
}

void TCustomTreeView::KeyDown(Word& Key, TShiftState Shift) {
  // The inherited handling goes first and may change Key: a key set to 0 falls through to the
  // default case. The selection is read afterwards, in case a handler moved it.
  TCustomControl::KeyDown(Key, Shift);
  TTreeNode* s = FSelected;
  TTreeNode* to = nullptr;
  switch (Key) {
    // With nothing selected, Down and Up both choose the first node. At either end the target is
    // null and the selection stays.
    case VK_DOWN: to = s ? s->GetNextVisible() : FItems->GetFirstNode(); break;
    case VK_UP: to = s ? s->GetPrevVisible() : FItems->GetFirstNode(); break;
    case VK_HOME: to = FItems->GetFirstNode(); break;
    case VK_END:
      for (TTreeNode* p = FItems->GetFirstNode(); p; p = p->GetNextVisible()) to = p;
      break;
    case VK_RIGHT:
      // The first press opens the branch and the next one steps to its first child.
      if (s && s->HasChildren()) {
        if (!s->GetExpanded()) s->SetExpanded(true);
        else to = s->GetFirstChild();
      }
      break;
    case VK_LEFT:
      if (s) {
        // The mirror of Right: an open branch closes first, then the selection climbs to the
        // parent. A closed root stays where it is.
        if (s->GetExpanded() && s->HasChildren()) s->SetExpanded(false);
        else to = s->GetParent();
      }
      break;
    case VK_ADD:
      if (s) s->SetExpanded(true);
      break;
    case VK_SUBTRACT:
      if (s) s->SetExpanded(false);
      break;
    default: return;
  }
  if (to) SetSelected(to);
  // Marks the key as used, even when the selection had nowhere to go. Keys not listed above return
  // earlier and keep their value.
  Key = 0;
}

// Tab is not asked for, so it stays free for moving between controls.
void TCustomTreeView::WMGetDlgCode(TWMGetDlgCode& Message) { Message.SetResult(DLGC_WANTARROWS | DLGC_WANTCHARS); }

void TCustomTreeView::WMVScroll(TWMScroll& Message) {
  switch (Message.ScrollCode()) {
    case SB_LINEUP: SetTopRow(FTopRow - 1); break;
    case SB_LINEDOWN: SetTopRow(FTopRow + 1); break;
    // Steps may overshoot either end, as SetTopRow clamps them.
    case SB_PAGEUP: SetTopRow(FTopRow - ClientRows()); break;
    case SB_PAGEDOWN: SetTopRow(FTopRow + ClientRows()); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO si;
      // The position is read from the scroll bar because the message carries only 16 bits of it.
      si.fMask = SIF_TRACKPOS;
      GetScrollInfo(GetHandle(), SB_VERT, &si);
      SetTopRow(si.nTrackPos);
      break;
    }
    default: break;
  }
}

void TCustomTreeView::WMSize(TWMSize& Message) {
  TCustomControl::WMSize(Message);
  // A taller window fits more rows, so the page size changes and the top row may have to move
  // back.
  UpdateScrollBar();
}

bool TCustomTreeView::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  // The wheel is reported as handled whatever the inherited method returns.
  return true;
}

bool TCustomTreeView::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Scrolls three rows unless the inherited method has already handled the turn.
  if (!TCustomControl::DoMouseWheelDown(Shift, MousePos)) SetTopRow(FTopRow + 3);
  return true;
}

bool TCustomTreeView::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!TCustomControl::DoMouseWheelUp(Shift, MousePos)) SetTopRow(FTopRow - 3);
  return true;
}

// ---------------------------------------------------------------- stored nodes
//
// "Data": i32 root count, then each node depth first: i32 state index, i32
// image index, u8 expanded, i32 text length in UTF-16 units, the text, i32
// child count, the children.

void TCustomTreeView::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  // The last argument keeps an empty tree from being stored.
  Filer->DefineBinaryProperty(
      u"Data", [this](TStream* S) { ReadNodeData(S); }, [this](TStream* S) { WriteNodeData(S); },
      FItems->GetFirstNode() != nullptr);
}

void TCustomTreeView::WriteNodeData(TStream* Stream) {
  // Writes a node and then its children. The order of the fields must match the reads in
  // ReadNodeData exactly, since nothing in the data marks where a field begins.
  std::function<void(TTreeNode*)> one = [&](TTreeNode* n) {
    Stream->WriteValue<int32_t>(n->FStateIndex);
    Stream->WriteValue<int32_t>(n->FImageIndex);
    Stream->WriteValue<uint8_t>(n->FExpanded ? 1 : 0);
    Stream->WriteValue<int32_t>(static_cast<int32_t>(n->FText.size()));
    // The length above counts UTF-16 units, but the buffer is measured in bytes, hence the factor
    // of two.
    Stream->WriteBuffer(n->FText.data(), static_cast<int64_t>(n->FText.size() * 2));
    Stream->WriteValue<int32_t>(n->GetCount());
    for (auto& c : n->FItems) one(c.get());
  };
  Stream->WriteValue<int32_t>(FItems->GetRootCount());
  for (auto& r : FItems->FRoots) one(r.get());
}

// Replaces the whole tree with the stored one. On damaged data it throws and leaves no nodes.
void TCustomTreeView::ReadNodeData(TStream* Stream) {
  // Every count is checked against the bytes left (a node takes at least
  // 17), so a damaged count cannot ask for more memory than the data holds.
  constexpr int64_t kMinNode = 17;
  // Reads a count and refuses it if that many items of unit bytes cannot follow. With 40 bytes
  // left, 2 nodes pass (34 bytes) and 3 do not. Dividing the bytes left, rather than multiplying
  // the count, avoids overflow.
  auto count = [&](int64_t unit) {
    int32_t n = Stream->ReadValue<int32_t>();
    if (n < 0 || n > Stream->Remaining() / unit) throw EReadError("Tree node data is damaged");
    return n;
  };
  FItems->BeginUpdate();
  // Ends the update from a destructor, so the update count is restored when a read throws as well.
  struct TEnd {
    TTreeNodes* Items;
    ~TEnd() { Items->EndUpdate(); }
  } end{FItems.get()};
  FItems->Clear();
  std::function<void(TTreeNode*, Integer)> one = [&](TTreeNode* parent, Integer depth) {
    // Roots are depth 0, so depth 256 is still read and 257 is refused.
    if (depth > kMaxStoredDepth) throw EReadError("Tree node data is nested too deeply");
    int32_t state = Stream->ReadValue<int32_t>();
    int32_t image = Stream->ReadValue<int32_t>();
    bool expanded = Stream->ReadValue<uint8_t>() != 0;
    String text(static_cast<size_t>(count(2)), u'\0');
    Stream->ReadBuffer(text.data(), static_cast<int64_t>(text.size() * 2));
    TTreeNode* n = FItems->AddChild(parent, text);
    // The fields are set directly, since the view is told about the whole tree when the update
    // ends.
    n->FStateIndex = state;
    n->FImageIndex = image;
    n->FExpanded = expanded;
    int32_t children = count(kMinNode);
    for (int32_t i = 0; i < children; ++i) one(n, depth + 1);
  };
  try {
    int32_t roots = count(kMinNode);
    for (int32_t i = 0; i < roots; ++i) one(nullptr, 0);
  } catch (...) {
    // Half a tree is no tree: a damaged property leaves the view empty.
    FItems->Clear();
    // The caller still learns of the failure, and the update ends as the exception leaves.
    throw;
  }
}

}  // namespace kelbox
