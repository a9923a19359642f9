// The check tree view: a tree whose nodes carry a check box or a radio
// button as their state image. Checking a node checks its enabled children
// and recomputes its parents (grayed while the children disagree); radio
// nodes under one parent exclude each other. The kind and enabled flag of
// every node are kept with the form as "CheckNodesData"; the check states
// travel in the nodes' state indexes.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/controls/CheckBoxState.h"
#include "platform/controls/TreeView.h"

namespace kelbox {

enum TCheckKind : uint8_t { ckNone, ckCheck, ckRadio, ckGroup };
enum TCheckFlatness : uint8_t { cfAlwaysFlat, cfAlways3d, cfHotTrack };

class KELBOX_API ECheckTreeViewError : public Exception {
 public:
  using Exception::Exception;
};
class KELBOX_API EIndexError : public ECheckTreeViewError {
 public:
  using ECheckTreeViewError::ECheckTreeViewError;
};

class TCheckTreeView;

class KELBOX_API TCheckTreeNode : public TTreeNode {
 public:
  using TTreeNode::TTreeNode;

  TCheckKind GetCheckKind() const { return FCheckKind; }
  // ckNone drops the mark, ckGroup remembers the present state first;
  // ckCheck and ckRadio show the present state again and pass it on.
  void SetCheckKind(TCheckKind Value);
  bool GetChecked() const;
  // Sets checked or unchecked and passes it to children and parents.
  void SetChecked(bool Value);
  TCheckBoxState GetState() const;
  void SetState(TCheckBoxState Value);
  // Sets checked or unchecked on this node alone.
  void SetCheckedState(bool Value);
  bool GetEnabled() const { return FEnabled; }
  // The node and all its children.
  void SetEnabled(bool Value);
  // The node alone.
  void EnabledNode(bool Value);
  bool GetReflexChildren() const { return FReflexChildren; }
  void SetReflexChildren(bool Value);
  bool GetReflexParent() const { return FReflexParent; }
  void SetReflexParent(bool Value);
  // The index of the first checked radio child, -1 when none; setting it
  // checks that child (EIndexError for a bad index or a non-radio child).
  Integer GetItemIndex() const;
  void SetItemIndex(Integer Index);
  // The node loses its mark and its leaf children become radio buttons.
  void MakeRadioGroup();
  // Same text and same data.
  bool IsEqual(const TTreeNode* Other) const;

  bool GetTagBool() const { return FTagBool; }
  void SetTagBool(bool Value) { FTagBool = Value; }
  const String& GetTagText() const { return FTagText; }
  void SetTagText(const String& Value) { FTagText = Value; }
  Integer GetTagInt() const { return FTagInt; }
  void SetTagInt(Integer Value) { FTagInt = Value; }

  // The node's state, the reflex flags and the kind of another check node.
  void Assign(TPersistent* Source) override;
  // Shows the hot image (the mouse is over the node) or the plain one.
  virtual void UpdateHotTrack(bool Hot);

  String ClassName() const override { return u"TCheckTreeNode"; }

 private:
  friend class TCheckTreeView;
  TCheckTreeView* View() const;
  TCheckTreeNode* CheckParent() const;
  TCheckTreeNode* Child(Integer I) const;
  Integer BaseImage(TCheckBoxState State) const;
  bool Reflexive() const { return FCheckKind == ckCheck || FCheckKind == ckGroup; }
  void InternalSetState(TCheckBoxState State, bool PassDown, bool PassUp);
  void DoCheckChildren(TCheckBoxState State);
  void DoCheckParent(TCheckBoxState State);

  bool FReflexChildren = true;
  TCheckKind FCheckKind = ckCheck;
  TCheckBoxState FCache = cbUnchecked;  // the state of a ckGroup node
  bool FEnabled = true;
  bool FReflexParent = true;
  bool FTagBool = false;
  String FTagText;
  Integer FTagInt = 0;
  bool FAllCheck = false;  // scratch flag of CheckNodeState
};

using TToggleNodeEvent = std::function<void(TObject* Sender, TCheckTreeNode* Node)>;

class KELBOX_API TCheckTreeView : public TCustomTreeView {
 public:
  explicit TCheckTreeView(TComponent* AOwner);
  ~TCheckTreeView() override;

  bool GetDesignActive() const { return FDesignInteractive; }
  void SetDesignActive(bool Value) { FDesignInteractive = Value; }
  bool GetGrayedIsChecked() const { return FGrayedIsChecked; }
  void SetGrayedIsChecked(bool Value) { FGrayedIsChecked = Value; }
  TCheckFlatness GetFlatness() const { return FFlatness; }
  // Every node shows its state again in the new look.
  void SetFlatness(TCheckFlatness Value);
  void SetOnToggleNode(TToggleNodeEvent E) { FOnToggleNode = std::move(E); }

  // The node operations, node first.
  bool GetChecked(TTreeNode* Node) const { return AsCheck(Node)->GetChecked(); }
  void SetChecked(TTreeNode* Node, bool Value) { AsCheck(Node)->SetChecked(Value); }
  bool GetNodeEnabled(TTreeNode* Node) const { return AsCheck(Node)->GetEnabled(); }
  void SetNodeEnabled(TTreeNode* Node, bool Value) { AsCheck(Node)->SetEnabled(Value); }
  TCheckKind GetKind(TTreeNode* Node) const { return AsCheck(Node)->GetCheckKind(); }
  void SetKind(TTreeNode* Node, TCheckKind Kind) { AsCheck(Node)->SetCheckKind(Kind); }
  TCheckBoxState GetState(TTreeNode* Node) const { return AsCheck(Node)->GetState(); }
  void SetState(TTreeNode* Node, TCheckBoxState State) { AsCheck(Node)->SetState(State); }
  void SetCheckedState(TTreeNode* Node, bool Value) { AsCheck(Node)->SetCheckedState(Value); }
  void MakeRadioGroup(TTreeNode* Node) { AsCheck(Node)->MakeRadioGroup(); }

  // Makes parents agree with their children after nodes were set without
  // passing their state on.
  void CheckNodeState();
  // Toggles an enabled node as a click on its mark does.
  virtual void ToggleNode(TCheckTreeNode* Node);
  // The image list of the 16 marks; nullptr until Loaded.
  TCustomImageList* GetCheckImages() const { return FCheckImages.get(); }
  // Makes the marks and takes the look of a freshly loaded control; a
  // control made at run time is given its marks by calling this.
  void Loaded() override;

  String ClassName() const override { return u"TCheckTreeView"; }

 protected:
  friend class TCheckTreeNode;
  TTreeNode* CreateNode() override;
  void Added(TTreeNode* Node) override;
  void Deleting(TTreeNode* Node) override;
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void WMLButtonDblClk(TWMMouse& Message) override;
  void WMKeyDown(TWMKey& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMDesignHitTest(TMessage& Message) override;
  virtual void CreateCheckMarks();
  // The two bytes of every node: kind and enabled flag.
  void ReadCheckNodes(TStream* Stream);
  void WriteCheckNodes(TStream* Stream);

 private:
  static TCheckTreeNode* AsCheck(TTreeNode* Node) { return static_cast<TCheckTreeNode*>(Node); }
  bool OnStateIcon(Integer X, Integer Y);

  bool FDesignInteractive = true;
  bool FGrayedIsChecked = false;
  std::unique_ptr<TCustomImageList> FCheckImages;
  TCheckFlatness FFlatness = cfAlways3d;
  TToggleNodeEvent FOnToggleNode;
  TCheckTreeNode* FHoverCache = nullptr;
};

}  // namespace kelbox
