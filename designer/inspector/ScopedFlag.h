// A re-entry flag set for a scope: the previous value comes back however
// the scope ends, so an exception never leaves a control deaf.
#pragma once

namespace kelbox {

class TScopedFlag {
 public:
  TScopedFlag(bool& Flag, bool Value) : FFlag(Flag), FOld(Flag) { FFlag = Value; }
  ~TScopedFlag() { FFlag = FOld; }
  TScopedFlag(const TScopedFlag&) = delete;
  TScopedFlag& operator=(const TScopedFlag&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

}  // namespace kelbox
