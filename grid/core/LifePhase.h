// TLifePhase: the phases of the grid's life (designing, creating,
// destroying, loaded) and of the work that loads, copies and edits its
// cells. They change only through the verbs below; a phase that brackets a
// piece of work is raised by a scoped TScope, which puts back what it found
// however the work ends.
//
// - Designing: the grid is the designer's working copy (a mode, switched).
// - Creating: from construction until the grid is first shown (Created).
// - Destroying: from the destructor on (BeginDestroying); never lowered.
// - Loaded: the form reader has finished with the grid (MarkLoaded).
// - StreamLoading: records are read from a stream; the stream reader's scope
//   object raises it with Assigning and lowers both (BeginStreamLoad /
//   EndStreamLoad).
// - Assigning: a bulk copy stores cells and columns without their events
//   and repaints; a public switch of the grid (SetAssigning), also used by
//   scope objects that copy.
// - Scoped (TScope): psLoadText (the grid writes a cell or an editor's text,
//   not the user), psOnlyStyle (a copy takes only the cells' styles),
//   psInserting (the grid inserts a control of its own), psChanging (the
//   editor's text is being committed), psEditChanging (a data link change
//   of state opens or closes the editor), psFreeingStaged (cells that are
//   not the grid's own, a staged sheet's, are freed as the destructor frees
//   the grid's: without the merge and formula upkeep; Destroying reads it).
//
// Invariant (CheckInvariants): a scoped phase is up only while a scope is
// open (scopes end in the reverse order of their start, each restoring what
// it found). Nothing binds the other flags to each other: a grid destroyed
// before it was first shown is creating and destroying at once, and a bulk
// copy inside a stream load may lower Assigning while StreamLoading is up.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

class KELBOX_API TLifePhase {
 public:
  enum TScoped { psLoadText, psOnlyStyle, psInserting, psChanging, psEditChanging, psFreeingStaged, psCount };

  // Raises a scoped phase for the life of the object and puts back what it
  // found at its end.
  class [[nodiscard]] TScope {
   public:
    TScope(TLifePhase& Phase, TScoped Which);
    ~TScope();
    TScope(const TScope&) = delete;
    TScope& operator=(const TScope&) = delete;

   private:
    TLifePhase& FPhase;
    TScoped FWhich;
    Boolean FOld;
  };

  // --- the verbs
  [[nodiscard]] TScope Enter(TScoped Which) { return TScope(*this, Which); }
  void SetDesigning(Boolean On) { FDesigning = On; }
  void Created() { FCreating = false; }
  void BeginDestroying() { FDestroying = true; }
  void MarkLoaded() { FLoaded = true; }
  // The stream reader's scope object (begun in its constructor, ended in its
  // destructor) is this pair.
  void BeginStreamLoad() { FStreamLoading = FAssigning = true; }
  void EndStreamLoad() { FStreamLoading = FAssigning = false; }
  void SetAssigning(Boolean On) { FAssigning = On; }

  // --- the readers
  Boolean Designing() const { return FDesigning; }
  Boolean Creating() const { return FCreating; }
  Boolean Destroying() const { return FDestroying || FScoped[psFreeingStaged]; }
  Boolean Loaded() const { return FLoaded; }
  Boolean StreamLoading() const { return FStreamLoading; }
  Boolean Assigning() const { return FAssigning; }
  Boolean Raised(TScoped Which) const { return FScoped[Which]; }
  Boolean LoadText() const { return FScoped[psLoadText]; }
  Boolean OnlyStyle() const { return FScoped[psOnlyStyle]; }
  Boolean Inserting() const { return FScoped[psInserting]; }
  Boolean Changing() const { return FScoped[psChanging]; }
  Boolean EditChanging() const { return FScoped[psEditChanging]; }

  // The first broken invariant, described, or empty when all hold.
  std::string CheckInvariants() const;

 private:
  Boolean FDesigning = false, FCreating = true, FDestroying = false, FLoaded = false;
  Boolean FStreamLoading = false, FAssigning = false;
  std::array<Boolean, psCount> FScoped{};
  Integer FOpenScopes = 0;
};

}  // namespace kelbox
