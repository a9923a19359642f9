// The scoped phases of the grid's work and the phases' invariant.
#include "grid/core/LifePhase.h"

namespace kelbox {

TLifePhase::TScope::TScope(TLifePhase& Phase, TScoped Which)
    : FPhase(Phase), FWhich(Which), FOld(Phase.FScoped[Which]) {
  FPhase.FScoped[FWhich] = true;
  ++FPhase.FOpenScopes;
}

TLifePhase::TScope::~TScope() {
  --FPhase.FOpenScopes;
  FPhase.FScoped[FWhich] = FOld;
}

std::string TLifePhase::CheckInvariants() const {
  if (FOpenScopes < 0) return "a phase scope ended twice";
  if (FOpenScopes == 0)
    for (const Boolean raised : FScoped)
      if (raised) return "a scoped phase up with no scope open";
  return {};
}

}  // namespace kelbox
