// Any bytes read as a check tree view's stored nodes ("Data") and their
// kinds ("CheckNodesData"): the reader ends with a tree or an EReadError,
// never a crash or a read outside the bytes; kinds it does not know are
// ignored. A tree that was read writes itself back the same way, and the
// check operations work on whatever states and kinds it holds.
#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/FuzzQt.h"
#include "platform/controls/CheckTreeView.h"
#include "platform/controls/Filer.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Streams.h"

using namespace kelbox;

namespace {

void PutText(TMemoryStream& S, const String& T) {
  S.WriteValue<int32_t>(static_cast<int32_t>(T.size() * 2));
  S.WriteBuffer(T.data(), static_cast<int64_t>(T.size() * 2));
}

void PutEntry(TMemoryStream& S, const String& Property, const uint8_t* Data, size_t Size) {
  PutText(S, u"Tree");
  PutText(S, Property);
  S.WriteValue<int32_t>(static_cast<int32_t>(Size));
  if (Size) S.WriteBuffer(Data, static_cast<int64_t>(Size));
}

std::vector<uint8_t> Stored(TComponent* Root) {
  TMemoryStream m;
  WriteComponentProperties(Root, &m);
  return {m.Memory(), m.Memory() + m.GetSize()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::StartHeadless(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 2) return 0;
  // The first two bytes split the rest into the two properties.
  size_t split = (static_cast<size_t>(Data[0]) | static_cast<size_t>(Data[1]) << 8) % (Size - 1);
  const uint8_t* body = Data + 2;
  size_t bodySize = Size - 2;
  split = std::min(split, bodySize);
  TMemoryStream input;
  input.WriteValue<int32_t>(2);
  PutEntry(input, u"Data", body, split);
  PutEntry(input, u"CheckNodesData", body + split, bodySize - split);
  input.SetPosition(0);

  TComponent root(nullptr);
  auto* view = new TCheckTreeView(&root);
  view->SetName(u"Tree");
  try {
    ReadComponentProperties(&root, &input);
  } catch (const EReadError&) {
    if (view->GetItems()->GetCount() != 0) abort();  // a refused tree leaves none behind
    return 0;
  }
  // Written back and read again, the tree stores the same bytes.
  std::vector<uint8_t> first = Stored(&root);
  TComponent again(nullptr);
  auto* copy = new TCheckTreeView(&again);
  copy->SetName(u"Tree");
  TMemoryStream m;
  m.WriteBuffer(first.data(), static_cast<int64_t>(first.size()));
  m.SetPosition(0);
  ReadComponentProperties(&again, &m);
  if (Stored(&again) != first) abort();

  // The check operations on whatever was read.
  view->CheckNodeState();
  view->SetFlatness(cfAlwaysFlat);
  int budget = 2000;
  for (TTreeNode* n = view->GetItems()->GetFirstNode(); n && budget-- > 0; n = n->GetNext()) {
    auto* c = static_cast<TCheckTreeNode*>(n);
    view->ToggleNode(c);
    (void)c->GetItemIndex();
    (void)c->GetChecked();
  }
  return 0;
}
