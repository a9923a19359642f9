// TComponent: ownership, names and free notification.
#include "platform/controls/Component.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

namespace kelbox {

TComponent::TComponent(TComponent* AOwner) {
  // The owner's Notification runs while only the TComponent part of this object exists, so a
  // handler of opInsert must not rely on the derived class yet. Without an owner, the creator has
  // to delete the component.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The whole owned tree is marked first, so the handlers called below can already see
  // csDestroying.
  Destroying();
  // Partners forget this component before it goes.
  std::vector<TComponent*> partners;
  // Taking the list away first keeps the loop steady: RemoveNotification calls made by handlers
  // then work on an empty member, not on the vector being walked.
  partners.swap(FFreeNotifies);
  for (TComponent* c : partners) {
    auto& v = c->FFreeNotifies;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The derived parts of this object are already destroyed, so a partner may compare the pointer
    // but not use it as its former class.
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  // When DestroyComponents deletes this object, FOwner is already null and this step is skipped.
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::GetComponents(Integer Index) const {
  if (Index < 0 || Index >= GetComponentCount())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FComponents[static_cast<size_t>(Index)];
}

Integer TComponent::GetComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : static_cast<Integer>(it - v.begin());
}

// Searches direct children only, ignoring letter case. An empty name finds nothing, since several
// components may be unnamed.
TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (SameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // Checked before anything changes, so a name clash throws with the component still at its old
  // owner. The empty current name keeps ValidateRename from taking the name as unchanged.
  ValidateRename(AComponent, String(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (HasState(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  // Notified while still in the list, so the leaving component hears of its own removal too.
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

// Insert and Remove keep the owner's list and the child's FOwner in step and notify no one; their
// callers do that.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::DestroyComponents() {
  // Each one leaves the list as it goes; the last added goes first.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // Detaching before the delete clears FOwner, so the child's destructor does not call back into
    // RemoveComponent. Reading back() afresh each round allows for children that delete their
    // siblings.
    Remove(c);
    delete c;
  }
}

void TComponent::Destroying() {
  // Stops a second walk when a child marked through its owner later runs its own destructor.
  if (FComponentState & csDestroying) return;
  FComponentState |= csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::SetName(const String& NewName) {
  if (NewName == FName) return;
  if (FOwner) FOwner->ValidateRename(this, FName, NewName);
  FName = NewName;
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName) {
  // A change of letter case alone, such as Edit1 to EDIT1, passes here, and SetName still stores
  // the new spelling.
  if (NewName.empty() || SameText(CurName, NewName)) return;
  TComponent* other = FindComponent(NewName);
  if (other && other != AComponent)
    throw EComponentError(u"A component named " + NewName + u" already exists");
}

void TComponent::SetDesigning(bool Value) {
  if (Value) FComponentState |= csDesigning;
  else FComponentState &= ~static_cast<TComponentState>(csDesigning);
  for (TComponent* c : FComponents) c->SetDesigning(Value);
}

void TComponent::EndLoading() {
  // Makes Loaded run once per loading: the flag is cleared before the call, so a nested EndLoading
  // returns here.
  if (!(FComponentState & csLoading)) return;
  FComponentState &= ~static_cast<TComponentState>(csLoading);
  Loaded();
}

void TComponent::Loaded() { FComponentState &= ~static_cast<TComponentState>(csLoading); }

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Both sides know each other, so whichever goes first tells the other.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
    FFreeNotifies.push_back(AComponent);
  auto& v = AComponent->FFreeNotifies;
  if (std::find(v.begin(), v.end(), this) == v.end()) v.push_back(this);
}

// Undoes both halves of FreeNotification; a partner left on one side would later be notified
// through a stale pointer.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Being removed from the owner does not end the partnership; going away
  // does, and every owned component hears of it too.
  if (Operation == opRemove && AComponent) RemoveNotification(AComponent);
  // Passes the news down the whole owned tree, so an override must call the inherited method to
  // keep it going. Handlers must not add or remove children of this component during the loop,
  // which would invalidate its iterators.
  for (TComponent* c : FComponents) c->Notification(AComponent, Operation);
}

}  // namespace kelbox
