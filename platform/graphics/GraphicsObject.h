// TGraphicsObject: the common base of fonts, pens and brushes. Each one
// describes a drawing object whose handle is made on demand; users (a
// canvas) hear of every change through OnChange before the old handle goes.
#pragma once

#include "platform/rtl/Export.h"

#include "platform/rtl/Classes.h"

namespace kelbox {

class KELBOX_API TGraphicsObject : public TPersistent {
 public:
  const TNotifyEvent& GetOnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
  // Marks the object as in use by a drawing thread; the layer draws on one
  // thread, so this only counts.
  void Lock() { ++FLockCount; }
  void Unlock() { if (FLockCount > 0) --FLockCount; }
  Integer GetLockCount() const { return FLockCount; }

 protected:
  virtual void Changed();

 private:
  TNotifyEvent FOnChange;
  Integer FLockCount = 0;
};

}  // namespace kelbox
