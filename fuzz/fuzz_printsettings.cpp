// Any bytes read as a print settings record, at the version the first byte
// picks: the component takes the whole record or raises and keeps what it
// had, never a crash, a read outside the input or an allocation the input
// cannot justify. A record it took writes itself again as it reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzGrid.h"
#include "platform/rtl/Exceptions.h"
#include "print/KelPrint.h"

using namespace kelbox;

namespace {

TKelPrint* Print() {
  static TKelPrint* print = [] {
    delete SetPrinter(new TPrinter(tpkNone));
    return new TKelPrint(nullptr);
  }();
  return print;
}

std::vector<uint8_t> Saved(TKelPrint* P) {
  TMemoryStream s;
  P->SaveToStream(&s);
  return {s.Memory(), s.Memory() + s.GetSize()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  Print();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  TKelPrint* p = Print();
  // Versions around the two that change how the record reads: single-byte
  // texts below 9, DirectToPrinter from 14.
  static constexpr Integer kVersions[] = {8, 9, 13, 14, 15};
  p->SetVersion(kVersions[data[0] % 5]);
  const std::vector<uint8_t> before = Saved(p);
  TMemoryStream s;
  s.WriteBuffer(data + 1, static_cast<int64_t>(size - 1));
  s.SetPosition(0);
  try {
    p->LoadFromStream(&s);
  } catch (const Exception&) {
    if (Saved(p) != before) std::abort();
    return 0;
  }
  const std::vector<uint8_t> after = Saved(p);
  TMemoryStream again;
  again.WriteBuffer(after.data(), static_cast<int64_t>(after.size()));
  again.SetPosition(0);
  p->SetVersion(15);
  p->LoadFromStream(&again);
  if (Saved(p) != after) std::abort();
  return 0;
}
