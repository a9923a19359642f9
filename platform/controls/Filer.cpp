// The form's binary properties: written per component, read back whole.
#include "platform/controls/Filer.h"

#include <string>
#include <vector>

#include "platform/controls/Component.h"
#include "platform/rtl/Exceptions.h"

namespace kelbox {

namespace {

[[noreturn]] void Damaged(const std::string& What) { throw EReadError("Form properties: " + What); }

// The length is in bytes, not characters: "ab" is stored as 4 followed by four bytes.
void WriteText(TStream* s, const String& t) {
  s->WriteValue<int32_t>(static_cast<int32_t>(t.size() * 2));
  if (!t.empty()) s->WriteBuffer(t.data(), static_cast<int64_t>(t.size() * 2));
}

// One stored property, held in memory between the stream and the component. An empty Component
// stands for the root.
struct TEntry {
  String Component, Property;
  std::vector<uint8_t> Bytes;
};

// Collects what a component's DefineProperties offers for writing.
class TWriterFiler : public TFiler {
 public:
  TWriterFiler(const String& Component, std::vector<TEntry>& Out) : FComponent(Component), FOut(Out) {}
  void DefineBinaryProperty(const String& Name, const TStreamProc&, const TStreamProc& WriteData,
                            bool HasData) override {
    // A property skipped here leaves no entry, so loading that stream does not call its ReadData.
    if (!HasData || !WriteData) return;
    // The handler writes to a stream of its own, so the size is known before the bytes go out and
    // the entry holds exactly what this property wrote.
    TMemoryStream m;
    WriteData(&m);
    FOut.push_back({FComponent, Name, std::vector<uint8_t>(m.Memory(), m.Memory() + m.GetSize())});
  }

 private:
  String FComponent;
  std::vector<TEntry>& FOut;
};

// Hands one stored property to the component's handler of that name.
class TReaderFiler : public TFiler {
 public:
  // Keeps a reference, so the entry must outlive the filer.
  explicit TReaderFiler(const TEntry& Entry) : FEntry(Entry) {}
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc&, bool) override {
    // DefineProperties offers all of a component's properties on each call; only the one this
    // entry names gets its data.
    if (Name != FEntry.Property || !ReadData) return;
    TMemoryStream m;
    if (!FEntry.Bytes.empty()) m.WriteBuffer(FEntry.Bytes.data(), static_cast<int64_t>(FEntry.Bytes.size()));
    // Writing left the position at the end, so without this the handler would find nothing to
    // read. A property stored with no bytes still has its handler called, on an empty stream.
    m.SetPosition(0);
    ReadData(&m);
  }

 private:
  const TEntry& FEntry;
};

int64_t Remaining(TStream* s) { return s->GetSize() - s->GetPosition(); }

int32_t ReadI32(TStream* s, const char* What) {
  // Checking first makes a short stream end in the same EReadError as other damage.
  if (Remaining(s) < 4) Damaged(std::string(What) + " is cut short");
  int32_t v;
  s->ReadBuffer(&v, 4);
  return v;
}

String ReadText(TStream* s, const char* What) {
  const int32_t n = ReadI32(s, What);
  // UTF-16 text has an even byte count. The comparison with the remaining bytes comes before the
  // string is allocated, so a damaged length cannot ask for a huge one.
  if (n < 0 || n % 2 != 0 || n > Remaining(s))
    Damaged(std::string(What) + " has a length of " + std::to_string(n) + " bytes");
  String t(static_cast<size_t>(n / 2), u'\0');
  if (n > 0) s->ReadBuffer(t.data(), n);
  return t;
}

}  // namespace

void WriteComponentProperties(TComponent* Root, TStream* Stream) {
  std::vector<TEntry> entries;
  {
    TWriterFiler filer(String(), entries);
    Root->DefineProperties(&filer);
  }
  for (Integer i = 0; i < Root->GetComponentCount(); ++i) {
    TComponent* c = Root->GetComponents(i);
    if (c->GetName().empty()) continue;  // a component without a name cannot be found again
    TWriterFiler filer(c->GetName(), entries);
    c->DefineProperties(&filer);
  }
  Stream->WriteValue<int32_t>(static_cast<int32_t>(entries.size()));
  for (const TEntry& e : entries) {
    WriteText(Stream, e.Component);
    WriteText(Stream, e.Property);
    Stream->WriteValue<int32_t>(static_cast<int32_t>(e.Bytes.size()));
    if (!e.Bytes.empty()) Stream->WriteBuffer(e.Bytes.data(), static_cast<int64_t>(e.Bytes.size()));
  }
}

void ReadComponentProperties(TComponent* Root, TStream* Stream) {
  // The count is checked before the entries are allocated: 3 entries need at least 36 bytes after
  // it.
  const int32_t count = ReadI32(Stream, "the entry count");
  // Each entry takes at least its three 4-byte lengths.
  if (count < 0 || count > Remaining(Stream) / 12)
    Damaged(std::to_string(count) + " entries announced, only " + std::to_string(Remaining(Stream)) + " bytes follow");
  std::vector<TEntry> entries(static_cast<size_t>(count));
  for (TEntry& e : entries) {
    e.Component = ReadText(Stream, "a component name");
    e.Property = ReadText(Stream, "a property name");
    const int32_t size = ReadI32(Stream, "a property size");
    if (size < 0 || size > Remaining(Stream))
      Damaged("property \"" + StringToUtf8(e.Property) + "\" announces " + std::to_string(size) + " bytes");
    e.Bytes.resize(static_cast<size_t>(size));
    if (size > 0) Stream->ReadBuffer(e.Bytes.data(), size);
  }
  // Root goes first in the list, which the guard below relies on to end its load last.
  std::vector<TComponent*> loading{Root};
  for (Integer i = 0; i < Root->GetComponentCount(); ++i) loading.push_back(Root->GetComponents(i));
  for (TComponent* c : loading) c->BeginLoading();
  // Every component ends its load, also when a handler raises.
  struct TEndLoading {
    std::vector<TComponent*>& List;
    // Destructors are noexcept by default, so an exception from EndLoading would terminate the
    // program; with noexcept(false) it can reach the caller after a normal hand-over.
    ~TEndLoading() noexcept(false) {
      // The test compares before it decrements, so index 0 is left out: with three components the
      // order is 2, 1 and then 0, the root.
      for (size_t i = List.size(); i-- > 1;) List[i]->EndLoading();
      List[0]->EndLoading();
    }
  } end{loading};
  for (const TEntry& e : entries) {
    TComponent* target = e.Component.empty() ? Root : Root->FindComponent(e.Component);
    if (!target) continue;
    TReaderFiler filer(e);
    target->DefineProperties(&filer);
  }
}

}  // namespace kelbox
