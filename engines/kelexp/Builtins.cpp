// Name lookup of the built-in library.
#include <string_view>
#include <unordered_map>

#include "engines/kelexp/ExpBuiltins.h"
#include "engines/kelexp/KelExp.h"

namespace kelbox {

namespace {

// Built at the first call and kept from then on; initialisation of a local static is thread-safe.
// The keys are views of the entries' Name texts, so those texts must live as long as the table.
const std::unordered_map<std::string_view, const kelexp::TBuiltinEntry*>& Table() {
  static const auto table = [] {
    std::unordered_map<std::string_view, const kelexp::TBuiltinEntry*> t;
    // emplace keeps the entry already there, so a name present in both groups would resolve to the
    // math one.
    for (auto* group : {kelexp::MathBuiltins(), kelexp::TextBuiltins()})
      for (auto* e = group; e->Name != nullptr; ++e) t.emplace(e->Name, e);
    return t;
  }();
  return table;
}

}  // namespace

// Value is written only when the call is made; on false it keeps what the caller put there.
bool EvaluateBuiltin(const AnsiString& UpperName, const std::vector<Variant>& Args, Variant& Value) {
  auto it = Table().find(UpperName);
  if (it == Table().end()) return false;
  // extra arguments are ignored; too few leave the name unhandled
  if (static_cast<int32_t>(Args.size()) < it->second->MinArgs) return false;
  Value = it->second->Fn(Args);
  return true;
}

// -1 marks an unknown name, since 0 could be a real minimum.
int32_t BuiltinMinArgs(const AnsiString& UpperName) {
  auto it = Table().find(UpperName);
  return it == Table().end() ? -1 : it->second->MinArgs;
}

}  // namespace kelbox
