// The tree view: a self-drawn list of nodes with expand buttons, state
// images (from an image list: check marks and the like) and text, keyboard
// and mouse navigation and a vertical scroll bar. Nodes live in TTreeNodes
// and are made by the view's CreateNode, so a subclass brings its own node
// class. Nodes are numbered in index order: depth first, parents before
// their children.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/controls/CustomControl.h"

namespace kelbox {

class TCustomTreeView;
class TTreeNodes;
class TCustomImageList;
class TChangeLink;

class KELBOX_API TTreeNode : public TPersistent {
 public:
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;

  TTreeNodes* GetOwner() const { return FOwner; }
  TCustomTreeView* GetTreeView() const;
  TTreeNode* GetParent() const { return FParent; }
  const String& GetText() const { return FText; }
  void SetText(const String& Value);
  void* GetData() const { return FData; }
  void SetData(void* Value) { FData = Value; }
  // -1: no state image; 0: a blank one.
  Integer GetStateIndex() const { return FStateIndex; }
  void SetStateIndex(Integer Value);
  Integer GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }

  Integer GetCount() const { return static_cast<Integer>(FItems.size()); }
  // EListError for an index out of range.
  TTreeNode* GetItem(Integer Index) const;
  bool HasChildren() const { return !FItems.empty(); }
  // The index among the siblings, and in the whole tree.
  Integer GetIndex() const { return FIndex; }
  Integer GetAbsoluteIndex() const;
  Integer GetLevel() const;
  TTreeNode* GetFirstChild() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  TTreeNode* GetLastChild() const { return FItems.empty() ? nullptr : FItems.back().get(); }
  TTreeNode* GetNextSibling() const;
  TTreeNode* GetPrevSibling() const;
  // The next node in index order, nullptr after the last.
  TTreeNode* GetNext() const;
  // The next and previous nodes whose parents are all expanded.
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool IsVisible() const;

  bool GetExpanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  bool GetSelected() const;
  void SetSelected(bool Value);
  // Removes the node and its children from the tree and frees them.
  void Delete();

  // Text, data, state and image index from another node.
  void Assign(TPersistent* Source) override;
  String ClassName() const override { return u"TTreeNode"; }

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  std::vector<std::unique_ptr<TTreeNode>>& Siblings() const;

  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<std::unique_ptr<TTreeNode>> FItems;  // the children, owned
  Integer FIndex = 0;                              // the place in the parent's FItems (or the roots)
  String FText;
  void* FData = nullptr;
  Integer FStateIndex = -1;
  Integer FImageIndex = -1;
  bool FExpanded = false;
};

class KELBOX_API TTreeNodes : public TPersistent {
 public:
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;

  TCustomTreeView* GetOwner() const { return FOwner; }
  // The node count of the whole tree.
  Integer GetCount() const { return FCount; }
  // The node with that index in index order; EListError when out of range.
  TTreeNode* GetItem(Integer Index) const;
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front().get(); }
  Integer GetRootCount() const { return static_cast<Integer>(FRoots.size()); }

  // A new last sibling of Sibling (a root when Sibling is nullptr).
  TTreeNode* Add(TTreeNode* Sibling, const String& S) { return AddObject(Sibling, S, nullptr); }
  TTreeNode* AddObject(TTreeNode* Sibling, const String& S, void* Ptr);
  // A new last child of Parent (a root when Parent is nullptr).
  TTreeNode* AddChild(TTreeNode* Parent, const String& S) { return AddChildObject(Parent, S, nullptr); }
  TTreeNode* AddChildObject(TTreeNode* Parent, const String& S, void* Ptr);
  // A new node just before Sibling.
  TTreeNode* Insert(TTreeNode* Sibling, const String& S);
  void Delete(TTreeNode* Node) { Node->Delete(); }
  void Clear();

  // Repaints wait until the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }

  String ClassName() const override { return u"TTreeNodes"; }

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InsertNode(TTreeNode* Parent, size_t Position, const String& S, void* Ptr);
  // The list changed shape: sibling indexes from From on, the count by
  // Delta, and the walk cache of GetItem.
  void Reshaped(std::vector<std::unique_ptr<TTreeNode>>& List, size_t From, Integer Delta);
  TCustomTreeView* FOwner;
  std::vector<std::unique_ptr<TTreeNode>> FRoots;
  Integer FUpdateCount = 0;
  Integer FCount = 0;
  // GetItem walks on from the node it found last, so a loop over all
  // indexes stays linear.
  mutable TTreeNode* FLastItem = nullptr;
  mutable Integer FLastIndex = -1;
};

// Where a point lies relative to the nodes.
enum THitTest : uint8_t {
  htAbove,
  htBelow,
  htNowhere,
  htOnItem,
  htOnButton,
  htOnIcon,
  htOnIndent,
  htOnLabel,
  htOnRight,
  htOnStateIcon,
  htToLeft,
  htToRight
};
using THitTests = uint16_t;
constexpr THitTests HitBit(THitTest H) { return static_cast<THitTests>(1u << H); }

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

class KELBOX_API TCustomTreeView : public TCustomControl {
 public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  TTreeNodes* GetItems() const { return FItems.get(); }
  TTreeNode* GetSelected() const { return FSelected; }
  void SetSelected(TTreeNode* Value);
  // Not owned; the view follows the list's changes.
  TCustomImageList* GetStateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);
  bool GetHotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  Integer GetIndent() const { return FIndent; }
  void SetIndent(Integer Value);

  // The node on the row at Y (whatever X), nullptr below the last one.
  TTreeNode* GetNodeAt(Integer X, Integer Y);
  THitTests GetHitTestInfoAt(Integer X, Integer Y);
  // The row of a visible node, or only its text.
  TRect DisplayRect(TTreeNode* Node, bool TextOnly);
  Integer GetRowHeight();
  // The first row shown (0-based among the visible nodes).
  Integer GetTopRow() const { return FTopRow; }
  void SetTopRow(Integer Value);
  void MakeVisible(TTreeNode* Node);
  void FullExpand();
  void FullCollapse();

  void SetOnChange(TTVChangedEvent E) { FOnChange = std::move(E); }

  String ClassName() const override { return u"TCustomTreeView"; }

 protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  // Makes the node object of this view's kind.
  virtual TTreeNode* CreateNode();
  // A node was added to the tree.
  virtual void Added(TTreeNode* Node) { (void)Node; }
  // A node is about to go.
  virtual void Deleting(TTreeNode* Node);
  // The selection moved to Node.
  virtual void Change(TTreeNode* Node);
  // Something shown changed: repaint, and fit the scroll bar before the
  // next paint (adding many nodes one by one stays linear).
  void NodesChanged();

  void Paint() override;
  void CreateParams(TCreateParams& Params) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void WMLButtonDblClk(TWMMouse& Message) override;
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  void WMVScroll(TWMScroll& Message) override;
  void WMSize(TWMSize& Message) override;
  // Every turn over the control is its own; a whole notch scrolls three
  // lines.
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  // The tree's nodes (text, data, state, image, expanded, children) as the
  // "Data" binary property.
  void DefineProperties(TFiler* Filer) override;
  void ReadNodeData(TStream* Stream);
  void WriteNodeData(TStream* Stream);

 private:
  Integer VisibleRowCount();
  Integer ClientRows();
  TTreeNode* VisibleNodeAtRow(Integer Row);
  Integer RowOfNode(TTreeNode* Node);
  void UpdateScrollBar();
  void ImagesChanged(TObject* Sender);

  std::unique_ptr<TTreeNodes> FItems;
  TTreeNode* FSelected = nullptr;
  TCustomImageList* FStateImages = nullptr;
  std::unique_ptr<TChangeLink> FStateChangeLink;
  bool FScrollDirty = false;
  bool FHotTrack = false;
  Integer FIndent = 19;
  Integer FTopRow = 0;
  TTVChangedEvent FOnChange;
};

class KELBOX_API TTreeView : public TCustomTreeView {
 public:
  using TCustomTreeView::TCustomTreeView;
  String ClassName() const override { return u"TTreeView"; }
};

}  // namespace kelbox
