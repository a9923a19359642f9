// TComponent: the owned, named building block of the framework. An owner
// frees the components it owns when it goes; components that asked for free
// notification of each other hear when one of them goes (Notification with
// opRemove) and drop their references to it.
#pragma once

#include "platform/rtl/Export.h"

#include <vector>

#include "platform/controls/ControlTypes.h"
#include "platform/rtl/Classes.h"

namespace kelbox {

class TComponent;
class TFiler;
enum TOperation : uint8_t { opInsert, opRemove };

class KELBOX_API TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* AOwner);
  // Tells the owner and the notification partners, then frees the owned
  // components (last added first).
  ~TComponent() override;

  TComponent* GetOwner() const { return FOwner; }
  Integer GetComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // EListError for an index out of range.
  TComponent* GetComponents(Integer Index) const;
  Integer GetComponentIndex() const;
  // The owned component with that name (case-insensitive), nullptr if none.
  TComponent* FindComponent(const String& AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Frees every owned component.
  void DestroyComponents();

  const String& GetName() const { return FName; }
  // EComponentError when a sibling of the same owner has the name already.
  virtual void SetName(const String& NewName);
  LONG_PTR GetTag() const { return FTag; }
  void SetTag(LONG_PTR Value) { FTag = Value; }
  TComponentState GetComponentState() const { return FComponentState; }
  bool HasState(TComponentState S) const { return (FComponentState & S) != 0; }
  // Marks (or unmarks) the component and those it owns as being designed.
  void SetDesigning(bool Value);
  // Brackets a load: csLoading until Loaded runs.
  void BeginLoading() { FComponentState |= csLoading; }
  void EndLoading();
  // Sets csDestroying here and in the owned components.
  void Destroying();

  // AComponent will tell this one when it goes (and the other way round).
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  String ClassName() const override { return u"TComponent"; }

 protected:
  // AComponent is inserted into or removed from this owner, or (opRemove) a
  // notification partner is going away.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called once the load that BeginLoading opened is complete.
  virtual void Loaded();
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  // Names the binary properties the component keeps with its form
  // (Filer.h); none by default.
  virtual void DefineProperties(TFiler* Filer) { (void)Filer; }
  friend void WriteComponentProperties(TComponent* Root, TStream* Stream);
  friend void ReadComponentProperties(TComponent* Root, TStream* Stream);

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  String FName;
  LONG_PTR FTag = 0;
  TComponentState FComponentState = 0;
};

class KELBOX_API EComponentError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace kelbox
