// Ownership, names and free notification of components.
#include <cstdint>
#include <gtest/gtest.h>

#include <vector>

#include "platform/controls/Component.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Records the notifications it receives and its own destruction.
struct Probe : TComponent {
  std::vector<std::pair<TComponent*, TOperation>>* Log;
  // The pointers recorded here belong to freed probes by the time a test reads them, so they may
  // be compared as addresses but not followed.
  std::vector<Probe*>* Freed;
  TComponent* Partner = nullptr;
  Probe(TComponent* owner, std::vector<std::pair<TComponent*, TOperation>>* log, std::vector<Probe*>* freed)
      : TComponent(owner), Log(log), Freed(freed) {}
  ~Probe() override { if (Freed) Freed->push_back(this); }
  void Notification(TComponent* c, TOperation op) override {
    TComponent::Notification(c, op);
    if (Log) Log->push_back({c, op});
    // Without this reset Partner would keep pointing at a component that has been freed.
    if (op == opRemove && c == Partner) Partner = nullptr;
  }
};

TEST(Component, OwnerFreesOwnedComponentsLastFirstAndPartnersHear) {
  std::vector<Probe*> freed;
  std::vector<std::pair<TComponent*, TOperation>> partnerLog;
  Probe outsider(nullptr, &partnerLog, nullptr);
  auto* owner = new Probe(nullptr, nullptr, &freed);
  auto* a = new Probe(owner, nullptr, &freed);
  auto* b = new Probe(owner, nullptr, &freed);
  EXPECT_EQ(owner->GetComponentCount(), 2);
  EXPECT_EQ(b->GetComponentIndex(), 1);
  outsider.Partner = a;
  // The outsider belongs to no owner, so this registration is what brings it the opRemove when a
  // is freed along with its owner.
  a->FreeNotification(&outsider);
  delete owner;
  ASSERT_EQ(freed.size(), 3u);
  EXPECT_EQ(freed[0], owner);  // the destructor body runs first...
  EXPECT_EQ(freed[1], b);      // ...then the owned ones go, last added first
  EXPECT_EQ(freed[2], a);
  EXPECT_EQ(outsider.Partner, nullptr);
  ASSERT_FALSE(partnerLog.empty());
  EXPECT_EQ(partnerLog.back().second, opRemove);
}

TEST(Component, PartnershipWorksBothWaysAndCanBeEnded) {
  std::vector<std::pair<TComponent*, TOperation>> logA, logB;
  auto* a = new Probe(nullptr, &logA, nullptr);
  auto* b = new Probe(nullptr, &logB, nullptr);
  // b and c write to the same log, so an entry in logB does not tell which of them heard it.
  auto* c = new Probe(nullptr, &logB, nullptr);
  a->FreeNotification(b);
  a->FreeNotification(c);
  a->RemoveFreeNotification(c);
  // compared as an address: b is gone when the log is read
  const auto bAddress = reinterpret_cast<std::uintptr_t>(b);
  delete b;  // a hears of b
  ASSERT_EQ(logA.size(), 1u);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(logA[0].first), bAddress);
  // Drops whatever b's deletion wrote, so that the emptiness check below speaks of a's deletion
  // alone. With b gone, c is the one probe left that could write here.
  logB.clear();
  delete a;  // c no longer hears of a
  EXPECT_TRUE(logB.empty());
  delete c;
}

TEST(Component, InsertAndRemoveNotifyTheOwnerAndNamesAreUniquePerOwner) {
  std::vector<std::pair<TComponent*, TOperation>> log;
  Probe owner(nullptr, &log, nullptr);
  auto* a = new TComponent(&owner);
  a->SetName(u"Grid1");
  // The single entry comes from a's construction under this owner; giving it a name sends no
  // notification.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].second, opInsert);
  EXPECT_EQ(owner.FindComponent(u"grid1"), a);
  TComponent b(&owner);
  // Names clash without regard to case: "GRID1" meets "Grid1" of the same owner. The refused name
  // is not stored, so b stays unnamed.
  EXPECT_THROW(b.SetName(u"GRID1"), EComponentError);
  EXPECT_TRUE(b.GetName().empty());
  owner.RemoveComponent(&b);
  EXPECT_EQ(b.GetOwner(), nullptr);
  EXPECT_EQ(log.back().first, &b);
  EXPECT_EQ(log.back().second, opRemove);
  EXPECT_EQ(owner.GetComponentCount(), 1);
  // Only a is left, at index 0, so index 1 is already out of range.
  EXPECT_THROW(owner.GetComponents(1), EListError);
}

TEST(Component, DesigningAndLoadingStates) {
  struct Loader : TComponent {
    int Loads = 0;
    using TComponent::TComponent;
    void Loaded() override { TComponent::Loaded(); ++Loads; }
  };
  TComponent owner(nullptr);
  auto* child = new Loader(&owner);
  owner.SetDesigning(true);
  EXPECT_TRUE(child->HasState(csDesigning));
  // The state reaches components already owned when it is set, and one inserted later takes it
  // over from its owner.
  auto* late = new TComponent(&owner);
  EXPECT_TRUE(late->HasState(csDesigning));
  child->BeginLoading();
  EXPECT_TRUE(child->HasState(csLoading));
  child->EndLoading();
  // The second call finds loading already ended and must not run Loaded again: Loads stays 1.
  child->EndLoading();
  EXPECT_EQ(child->Loads, 1);
  EXPECT_FALSE(child->HasState(csLoading));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
