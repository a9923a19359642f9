// The check tree view: state propagation, radio groups, looks, the stored
// node kinds, and the mouse and keyboard on a shown view.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/controls/CheckTreeView.h"
#include "platform/controls/Filer.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/Streams.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

struct CheckTree : ::testing::Test {
  TForm* Form = new TForm(nullptr);
  TCheckTreeView* View = new TCheckTreeView(Form);
  void SetUp() override {
    Form->SetBounds(0, 0, 300, 300);
    View->SetParent(Form);
    View->SetBounds(0, 0, 240, 260);
    View->Loaded();
  }
  void TearDown() override {
    delete Form;
    ProcessMessages();
  }
  TCheckTreeNode* Add(TTreeNode* Parent, const String& Text) {
    return static_cast<TCheckTreeNode*>(View->GetItems()->AddChild(Parent, Text));
  }
};

TEST_F(CheckTree, CheckingPassesDownToEnabledChildrenAndUpToTheRoot) {
  TCheckTreeNode* root = Add(nullptr, u"全部");
  TCheckTreeNode* p = Add(root, u"甲");
  TCheckTreeNode* a = Add(p, u"a");
  TCheckTreeNode* b = Add(p, u"b");
  TCheckTreeNode* q = Add(root, u"乙");
  EXPECT_EQ(a->GetStateIndex(), 6);  // new nodes: 3-D unchecked

  root->SetChecked(true);
  for (TCheckTreeNode* n : {root, p, a, b, q}) EXPECT_EQ(n->GetState(), cbChecked);
  EXPECT_EQ(a->GetStateIndex(), 7);
  // One child of two unchecked: its parent and the root turn grayed.
  a->SetChecked(false);
  EXPECT_EQ(p->GetState(), cbGrayed);
  EXPECT_EQ(root->GetState(), cbGrayed);
  EXPECT_EQ(p->GetStateIndex(), 8);
  // The last checked child unchecked: the parent is unchecked too.
  b->SetChecked(false);
  EXPECT_EQ(p->GetState(), cbUnchecked);
  EXPECT_EQ(root->GetState(), cbGrayed);  // q is still checked
  q->SetChecked(false);
  EXPECT_EQ(root->GetState(), cbUnchecked);

  // A grayed check node reads as checked only when the view says so.
  a->SetChecked(true);
  EXPECT_FALSE(p->GetChecked());
  View->SetGrayedIsChecked(true);
  EXPECT_TRUE(p->GetChecked());
  // Without propagation the parents stay as they were.
  b->SetCheckedState(true);
  EXPECT_EQ(p->GetState(), cbGrayed);
}

TEST_F(CheckTree, DisabledChildrenKeepTheirStateAndHoldTheParentGrayed) {
  TCheckTreeNode* p = Add(nullptr, u"p");
  TCheckTreeNode* a = Add(p, u"a");
  Add(p, u"b");
  TCheckTreeNode* off = Add(p, u"off");
  off->SetEnabled(false);
  EXPECT_EQ(off->GetStateIndex(), 11);
  p->SetChecked(true);
  EXPECT_EQ(off->GetState(), cbUnchecked);
  EXPECT_EQ(p->GetState(), cbGrayed);
  // Toggling the grayed parent: checking would leave it grayed, so it ends
  // unchecked.
  int toggles = 0;
  View->SetOnToggleNode([&](TObject*, TCheckTreeNode* n) {
    ++toggles;
    EXPECT_EQ(n, p);
  });
  View->ToggleNode(p);
  EXPECT_EQ(p->GetState(), cbUnchecked);
  EXPECT_EQ(a->GetState(), cbUnchecked);
  EXPECT_EQ(toggles, 1);
  // A disabled node does not toggle and fires nothing.
  View->ToggleNode(off);
  EXPECT_EQ(off->GetState(), cbUnchecked);
  EXPECT_EQ(toggles, 1);
  // Enabling again reaches the children.
  p->SetEnabled(false);
  EXPECT_FALSE(a->GetEnabled());
  p->SetEnabled(true);
  EXPECT_TRUE(a->GetEnabled() && off->GetEnabled());
}

TEST_F(CheckTree, RadioNodesExcludeEachOtherButNotCheckBoxes) {
  TCheckTreeNode* g = Add(nullptr, u"g");
  TCheckTreeNode* r0 = Add(g, u"r0");
  TCheckTreeNode* r1 = Add(g, u"r1");
  TCheckTreeNode* box = Add(g, u"box");
  TCheckTreeNode* sub = Add(g, u"sub");
  Add(sub, u"leaf");
  g->MakeRadioGroup();
  EXPECT_EQ(g->GetCheckKind(), ckNone);
  EXPECT_EQ(g->GetStateIndex(), -1);
  EXPECT_EQ(box->GetCheckKind(), ckRadio);
  EXPECT_EQ(sub->GetCheckKind(), ckCheck);  // it has children of its own
  box->SetCheckKind(ckCheck);
  box->SetChecked(true);
  EXPECT_EQ(g->GetItemIndex(), -1);
  r0->SetChecked(true);
  g->SetItemIndex(1);
  EXPECT_EQ(g->GetItemIndex(), 1);
  EXPECT_EQ(r0->GetState(), cbUnchecked);
  EXPECT_EQ(r1->GetStateIndex(), 10);
  EXPECT_TRUE(box->GetChecked());
  // A radio node is never grayed, whatever the view says.
  View->SetGrayedIsChecked(true);
  r0->SetState(cbGrayed);
  EXPECT_FALSE(r0->GetChecked());

  struct Bad {
    Integer Index;
    const char* Message;
  };
  for (Bad bad : {Bad{5, "Tree node index (5) out of range"}, Bad{-1, "Tree node index (-1) out of range"},
                  Bad{2, "Trying to set index (2) of non-radio item"}}) {
    try {
      g->SetItemIndex(bad.Index);
      ADD_FAILURE() << bad.Index;
    } catch (const EIndexError& e) {
      EXPECT_EQ(e.Message(), Utf8ToString(bad.Message));
    }
  }
  EXPECT_EQ(g->GetItemIndex(), 1);
}

TEST_F(CheckTree, KindChangesAndLooks) {
  TCheckTreeNode* n = Add(nullptr, u"n");
  n->SetChecked(true);
  n->SetCheckKind(ckGroup);
  EXPECT_EQ(n->GetStateIndex(), -1);
  EXPECT_EQ(n->GetState(), cbChecked);  // remembered
  n->SetCheckKind(ckCheck);
  EXPECT_EQ(n->GetState(), cbUnchecked);  // from no image: unchecked
  n->SetChecked(true);
  TCheckTreeNode* off = Add(nullptr, u"off");
  off->SetEnabled(false);
  EXPECT_EQ(n->GetStateIndex(), 7);
  View->SetFlatness(cfAlwaysFlat);
  EXPECT_EQ(n->GetStateIndex(), 2);
  EXPECT_EQ(off->GetStateIndex(), 11);
  View->SetFlatness(cfAlways3d);
  EXPECT_EQ(n->GetStateIndex(), 7);
}

TEST_F(CheckTree, CheckNodeStateMakesParentsAgree) {
  TCheckTreeNode* p = Add(nullptr, u"p");
  TCheckTreeNode* a = Add(p, u"a");
  TCheckTreeNode* b = Add(p, u"b");
  TCheckTreeNode* q = Add(nullptr, u"q");
  TCheckTreeNode* c = Add(q, u"c");
  a->SetCheckedState(true);
  c->SetCheckedState(true);
  (void)b;
  View->CheckNodeState();
  EXPECT_EQ(p->GetState(), cbGrayed);
  EXPECT_EQ(q->GetState(), cbChecked);
}

TEST_F(CheckTree, CheckNodesDataHoldsKindAndEnabledPerNode) {
  TCheckTreeNode* a = Add(nullptr, u"a");
  TCheckTreeNode* b = Add(nullptr, u"b");
  TCheckTreeNode* c = Add(nullptr, u"c");
  b->SetCheckKind(ckRadio);
  c->SetCheckKind(ckRadio);
  c->SetEnabled(false);
  b->SetChecked(true);
  View->SetName(u"Tree");
  TMemoryStream stored;
  WriteComponentProperties(Form, &stored);

  // The bytes of the property, found through a reader that records them.
  struct Grab : TFiler {
    std::vector<uint8_t> Bytes;
    void DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& Write, bool) override {
      if (Name != u"CheckNodesData") return;
      TMemoryStream m;
      Write(&m);
      Bytes.assign(m.Memory(), m.Memory() + m.GetSize());
    }
  };
  struct Access : TCheckTreeView {
    static void Define(TCheckTreeView* V, TFiler* F) { (V->*(&Access::DefineProperties))(F); }
  };
  Grab g;
  Access::Define(View, &g);
  EXPECT_EQ(g.Bytes, (std::vector<uint8_t>{1, 1, 2, 1, 2, 0}));

  // Loaded back into an empty view: nodes, states, kinds and flags.
  View->GetItems()->Clear();
  stored.SetPosition(0);
  ReadComponentProperties(Form, &stored);
  ASSERT_EQ(View->GetItems()->GetCount(), 3);
  auto* b2 = static_cast<TCheckTreeNode*>(View->GetItems()->GetItem(1));
  auto* c2 = static_cast<TCheckTreeNode*>(View->GetItems()->GetItem(2));
  EXPECT_EQ(b2->GetText(), u"b");
  EXPECT_EQ(b2->GetCheckKind(), ckRadio);
  EXPECT_TRUE(b2->GetChecked());
  EXPECT_FALSE(c2->GetEnabled());
  EXPECT_EQ(c2->GetStateIndex(), 14);
  (void)a;
}

TEST_F(CheckTree, StoredKindsOfAnotherTreeOrUnknownKindsAreIgnored) {
  Add(nullptr, u"a");
  Add(nullptr, u"b");
  struct Access : TCheckTreeView {
    static void Read(TCheckTreeView* V, std::vector<uint8_t> Bytes) {
      TMemoryStream m;
      if (!Bytes.empty()) m.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
      m.SetPosition(0);
      (V->*(&Access::ReadCheckNodes))(&m);
    }
  };
  auto kinds = [&] {
    std::vector<int> k;
    for (Integer i = 0; i < View->GetItems()->GetCount(); ++i)
      k.push_back(View->GetKind(View->GetItems()->GetItem(i)) * 10 +
                  View->GetNodeEnabled(View->GetItems()->GetItem(i)));
    return k;
  };
  const std::vector<std::pair<std::vector<uint8_t>, std::vector<int>>> cases = {
      {{2, 1, 3, 0}, {21, 30}},        // read
      {{2, 1}, {11, 11}},              // one node short: another tree
      {{2, 1, 2, 1, 2, 1}, {11, 11}},  // one node too many
      {{}, {11, 11}},
      {{9, 0, 255, 1}, {10, 11}},  // unknown kinds keep the node's own
  };
  for (const auto& [bytes, expected] : cases) {
    for (Integer i = 0; i < 2; ++i) {
      View->SetKind(View->GetItems()->GetItem(i), ckCheck);
      View->SetNodeEnabled(View->GetItems()->GetItem(i), true);
    }
    Access::Read(View, bytes);
    EXPECT_EQ(kinds(), expected) << bytes.size();
  }
}

TEST_F(CheckTree, DamagedNodeDataIsRefusedAndLeavesNoHalfTree) {
  Add(Add(nullptr, u"a"), u"b");
  View->SetName(u"Tree");
  TMemoryStream stored;
  WriteComponentProperties(Form, &stored);
  // Cut the "Data" property short inside its bytes (the first entry), and
  // fix the entry's size so the outer reader accepts it.
  std::vector<uint8_t> bytes(stored.Memory(), stored.Memory() + stored.GetSize());
  // Layout: count, name, property name, size, bytes.
  size_t pos = 4;
  auto text = [&] {
    int32_t n;
    memcpy(&n, &bytes[pos], 4);
    pos += 4 + static_cast<size_t>(n);
  };
  text();
  text();
  int32_t size;
  memcpy(&size, &bytes[pos], 4);
  ASSERT_GT(size, 20);
  int32_t root = 999;  // more roots than the bytes can hold
  memcpy(&bytes[pos + 4], &root, 4);
  TMemoryStream damaged;
  damaged.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  damaged.SetPosition(0);
  EXPECT_THROW(ReadComponentProperties(Form, &damaged), EReadError);
  EXPECT_EQ(View->GetItems()->GetCount(), 0);
}

TEST_F(CheckTree, NodeListKeepsIndexOrderThroughInsertsAndDeletes) {
  TTreeNodes* items = View->GetItems();
  TCheckTreeNode* a = Add(nullptr, u"a");
  TCheckTreeNode* b = Add(nullptr, u"b");
  Add(a, u"a1");
  TCheckTreeNode* a2 = Add(a, u"a2");
  Add(a2, u"a2x");
  items->Insert(a2, u"a1.5");
  auto texts = [&] {
    String all;
    for (Integer i = 0; i < items->GetCount(); ++i) all += items->GetItem(i)->GetText() + u" ";
    return all;
  };
  EXPECT_EQ(texts(), u"a a1 a1.5 a2 a2x b ");
  EXPECT_EQ(a2->GetIndex(), 2);
  EXPECT_EQ(a2->GetAbsoluteIndex(), 3);
  EXPECT_EQ(a2->GetLevel(), 1);
  View->SetSelected(items->GetItem(4));
  a2->Delete();  // with its child, which was selected
  EXPECT_EQ(texts(), u"a a1 a1.5 b ");
  EXPECT_EQ(items->GetCount(), 4);
  EXPECT_EQ(View->GetSelected(), nullptr);
  EXPECT_EQ(b->GetIndex(), 1);
  EXPECT_THROW(items->GetItem(4), EListError);
  EXPECT_THROW(a->GetItem(2), EListError);
  // Many siblings added one by one, then walked by index: each step is
  // short, so this stays quick even under the sanitizers.
  for (int i = 0; i < 30000; ++i) items->AddChild(b, u"v");
  EXPECT_EQ(items->GetCount(), 30004);
  Integer seen = 0;
  for (Integer i = 0; i < items->GetCount(); ++i) seen += items->GetItem(i)->GetParent() == b;
  EXPECT_EQ(seen, 30000);
  EXPECT_EQ(b->GetLastChild()->GetIndex(), 29999);
  b->SetChecked(true);
  EXPECT_TRUE(static_cast<TCheckTreeNode*>(b->GetLastChild())->GetChecked());
  items->Clear();
  EXPECT_EQ(items->GetCount(), 0);
}

// ---------------------------------------------------------------- input and pictures

void SendMouse(TWinControl* c, QEvent::Type t, QPoint p) {
  QWidget* w = GetWindowWidget(c->GetHandle());
  Qt::MouseButtons held = t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  Qt::MouseButton b = t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  if (t == QEvent::MouseMove) held = Qt::NoButton;
  QMouseEvent e(t, QPointF(p), QPointF(w->mapToGlobal(p)), b, held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

void Click(TWinControl* c, QPoint p) {
  SendMouse(c, QEvent::MouseButtonPress, p);
  SendMouse(c, QEvent::MouseButtonRelease, p);
}

QPoint MarkOf(TCustomTreeView* v, TTreeNode* n) {
  TRect r = v->DisplayRect(n, false);
  return QPoint((n->GetLevel() + 1) * v->GetIndent() + 8, r.Top + r.Height() / 2);
}

TEST_F(CheckTree, ClickAndSpaceToggleDoubleClickOnTheMarkDoesNotFold) {
  Form->Show();
  TCheckTreeNode* p = Add(nullptr, u"p");
  TCheckTreeNode* a = Add(p, u"a");
  TCheckTreeNode* off = Add(p, u"off");
  off->SetEnabled(false);
  p->Expand(false);
  ProcessMessages();
  Click(View, MarkOf(View, a));
  EXPECT_EQ(a->GetState(), cbChecked);
  EXPECT_EQ(p->GetState(), cbGrayed);
  EXPECT_EQ(View->GetSelected(), a);
  // The mark of a disabled node swallows the click: no toggle, no selection.
  Click(View, MarkOf(View, off));
  EXPECT_EQ(off->GetState(), cbUnchecked);
  EXPECT_EQ(View->GetSelected(), a);
  // A double click on the parent's mark toggles once and keeps the branch
  // open.
  QPoint pm = MarkOf(View, p);
  TCheckBoxState was = p->GetState();
  Click(View, pm);
  TCheckBoxState toggled = p->GetState();
  EXPECT_NE(toggled, was);
  SendMouse(View, QEvent::MouseButtonDblClick, pm);
  SendMouse(View, QEvent::MouseButtonRelease, pm);
  EXPECT_EQ(p->GetState(), toggled);
  EXPECT_TRUE(p->GetExpanded());
  // A double click on the text folds.
  TRect text = View->DisplayRect(p, true);
  QPoint tp(text.Left + 3, text.Top + 3);
  Click(View, tp);
  EXPECT_TRUE(p->GetExpanded());
  SendMouse(View, QEvent::MouseButtonDblClick, tp);
  SendMouse(View, QEvent::MouseButtonRelease, tp);
  EXPECT_FALSE(p->GetExpanded());
  // Two clicks in quick succession without Qt's double click are clicks:
  // the mark toggles twice.
  Click(View, pm);
  Click(View, pm);
  EXPECT_EQ(p->GetState(), toggled);
  // Space toggles the selected node; arrows move.
  TCheckBoxState before = p->GetState();
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QCoreApplication::sendEvent(GetWindowWidget(View->GetHandle()), &space);
  EXPECT_NE(p->GetState(), before);
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QCoreApplication::sendEvent(GetWindowWidget(View->GetHandle()), &right);
  EXPECT_TRUE(p->GetExpanded());
}

TEST_F(CheckTree, ArrowKeysWalkTheVisibleNodes) {
  Form->Show();
  TCheckTreeNode* a = Add(nullptr, u"a");
  TCheckTreeNode* a1 = Add(a, u"a1");
  TCheckTreeNode* b = Add(nullptr, u"b");
  ProcessMessages();
  View->SetFocus();
  View->SetSelected(a);
  struct Step {
    Qt::Key Key;
    TTreeNode* Selected;
    bool AExpanded;
  };
  const Step steps[] = {
      {Qt::Key_Down, b, false}, {Qt::Key_Up, a, false},   {Qt::Key_Right, a, true}, {Qt::Key_Right, a1, true},
      {Qt::Key_Down, b, true},  {Qt::Key_Home, a, true},  {Qt::Key_End, b, true},   {Qt::Key_Up, a1, true},
      {Qt::Key_Left, a, true},  {Qt::Key_Left, a, false}, {Qt::Key_Down, b, false},
  };
  for (const Step& s : steps) {
    QKeyEvent e(QEvent::KeyPress, s.Key, Qt::NoModifier);
    QCoreApplication::sendEvent(GetWindowWidget(View->GetHandle()), &e);
    EXPECT_EQ(View->GetSelected(), s.Selected) << s.Key;
    EXPECT_EQ(a->GetExpanded(), s.AExpanded) << s.Key;
  }
}

TEST_F(CheckTree, TheSelectionIsScrolledIntoView) {
  Form->Show();
  for (int i = 0; i < 40; ++i) Add(nullptr, u"n");
  ProcessMessages();
  const Integer rows = View->GetClientHeight() / View->GetRowHeight();
  ASSERT_LT(rows, 40);
  View->SetSelected(View->GetItems()->GetItem(39));
  EXPECT_EQ(View->GetTopRow(), 40 - rows);
  EXPECT_EQ(View->GetNodeAt(5, View->DisplayRect(View->GetSelected(), false).Top + 1), View->GetSelected());
  View->Perform(WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_EQ(View->GetTopRow(), std::max(0, 40 - 2 * rows));
  View->SetSelected(View->GetItems()->GetItem(0));
  EXPECT_EQ(View->GetTopRow(), 0);
}

TEST_F(CheckTree, HotTrackingShowsTheHotImageUnderTheMouse) {
  Form->Show();
  TCheckTreeNode* a = Add(nullptr, u"a");
  TCheckTreeNode* b = Add(nullptr, u"b");
  View->SetHotTrack(true);
  View->SetFlatness(cfHotTrack);
  EXPECT_EQ(a->GetStateIndex(), 1);
  SendMouse(View, QEvent::MouseMove, MarkOf(View, a));
  EXPECT_EQ(a->GetStateIndex(), 6);
  SendMouse(View, QEvent::MouseMove, MarkOf(View, b));
  EXPECT_EQ(a->GetStateIndex(), 1);
  EXPECT_EQ(b->GetStateIndex(), 6);
  View->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(b->GetStateIndex(), 1);
  // Deleting the hovered node leaves nothing dangling.
  SendMouse(View, QEvent::MouseMove, MarkOf(View, b));
  b->Delete();
  View->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(a->GetStateIndex(), 1);
}

// The dark pixels of the box interior (3..13 inside the 16 x 16 image).
int DarkInside(const QImage& img, QPoint origin) {
  int n = 0;
  for (int y = 4; y < 13; ++y)
    for (int x = 4; x < 13; ++x)
      if (qGray(img.pixel(origin.x() + x, origin.y() + y)) < 100) ++n;
  return n;
}

TEST_F(CheckTree, MarksAreDrawnFromTheStateImages) {
  ASSERT_NE(View->GetCheckImages(), nullptr);
  EXPECT_EQ(View->GetCheckImages()->GetCount(), 16);
  Form->Show();
  TCheckTreeNode* un = Add(nullptr, u"unchecked");
  TCheckTreeNode* on = Add(nullptr, u"checked");
  TCheckTreeNode* gray = Add(nullptr, u"grayed");
  TCheckTreeNode* radio = Add(nullptr, u"radio");
  on->SetChecked(true);
  gray->SetState(cbGrayed);
  radio->SetCheckKind(ckRadio);
  radio->SetChecked(true);
  ProcessMessages();
  const QImage* img = GetWindowImage(View->GetHandle());
  ASSERT_NE(img, nullptr);
  auto origin = [&](TTreeNode* n) {
    TRect r = View->DisplayRect(n, false);
    return QPoint(View->GetIndent(), r.Top + (r.Height() - 16) / 2);
  };
  EXPECT_EQ(DarkInside(*img, origin(un)), 0);
  int checkInk = DarkInside(*img, origin(on));
  EXPECT_GT(checkInk, 5);
  // Grayed: the mark in grey, not black.
  EXPECT_EQ(DarkInside(*img, origin(gray)), 0);
  QPoint g = origin(gray);
  bool greyMark = false;
  for (int y = 4; y < 13 && !greyMark; ++y)
    for (int x = 4; x < 13; ++x) {
      QRgb p = img->pixel(g.x() + x, g.y() + y);
      if (qGray(p) >= 100 && qGray(p) < 200) greyMark = true;
    }
  EXPECT_TRUE(greyMark);
  EXPECT_GT(DarkInside(*img, origin(radio)), 0);  // the dot
  // Outside the box nothing of the mark spills: the corners stay window white.
  QPoint o = origin(on);
  EXPECT_EQ(img->pixel(o.x(), o.y()) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img->pixel(o.x() + 15, o.y() + 15) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
