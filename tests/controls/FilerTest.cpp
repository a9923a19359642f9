// A form's binary properties: written per component, handed back to the
// component of the same name, Loaded after all of them, damage refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/controls/Component.h"
#include "platform/controls/Filer.h"
#include "platform/rtl/Exceptions.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

// Keeps one binary property "Data"; records what reached it and when.
class TKeeper : public TComponent {
 public:
  // Log is borrowed and has to outlive the component. With null, Loaded records nothing.
  explicit TKeeper(TComponent* Owner, std::vector<String>* Log = nullptr) : TComponent(Owner), FLog(Log) {}
  // Data is what gets written and Read is what came back. Keeping them apart means a component
  // that received nothing shows an empty Read.
  std::vector<uint8_t> Data, Read;
  bool Store = true;
  bool LoadingWhenRead = false;

 protected:
  // One definition serves both directions: the filer calls the first function when reading and the
  // second when writing, and Store tells it whether there is anything to write.
  void DefineProperties(TFiler* Filer) override {
    Filer->DefineBinaryProperty(
        u"Data",
        [this](TStream* s) {
          LoadingWhenRead = HasState(csLoading);
          // The stream's size is taken as the size of this property alone, so the reader needs no
          // length of its own.
          Read.resize(static_cast<size_t>(s->GetSize()));
          if (!Read.empty()) s->ReadBuffer(Read.data(), static_cast<int32_t>(Read.size()));
        },
        [this](TStream* s) {
          if (!Data.empty()) s->WriteBuffer(Data.data(), static_cast<int32_t>(Data.size()));
        },
        Store);
  }
  void Loaded() override {
    TComponent::Loaded();
    if (FLog) FLog->push_back(GetName());
  }

 private:
  std::vector<String>* FLog;
};

std::vector<uint8_t> Written(TComponent* Root) {
  TMemoryStream s;
  WriteComponentProperties(Root, &s);
  // The bytes are copied out because the stream and its memory end with this function.
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

void ReadBack(TComponent* Root, const std::vector<uint8_t>& b) {
  TMemoryStream s;
  if (!b.empty()) s.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
  // Writing leaves the position at the end, so without this the reader would find no data.
  s.SetPosition(0);
  ReadComponentProperties(Root, &s);
}

TEST(Filer, PropertiesReturnToTheComponentsOfTheSameName) {
  TKeeper form(nullptr);
  auto* a = new TKeeper(&form);
  a->SetName(u"A");
  auto* b = new TKeeper(&form);
  b->SetName(u"B");
  auto* gone = new TKeeper(&form);
  // form2 has no component of this name, so the reader has to pass over these bytes and still
  // deliver the rest.
  gone->SetName(u"Gone");
  form.Data = {9};
  a->Data = {1, 2, 3};
  b->Store = false;  // writes nothing
  gone->Data = {4};
  const auto bytes = Written(&form);

  std::vector<String> log;
  TKeeper form2(nullptr, &log);
  // The written root was never named, yet form2 receives its {9}: the root is not matched by name
  // as its children are.
  form2.SetName(u"Form");
  auto* a2 = new TKeeper(&form2, &log);
  a2->SetName(u"A");
  auto* b2 = new TKeeper(&form2, &log);
  b2->SetName(u"B");
  // A is made before B but the log reads B, A, Form, so the children hear Loaded in reverse order
  // of creation.
  ReadBack(&form2, bytes);
  EXPECT_EQ(form2.Read, (std::vector<uint8_t>{9}));
  EXPECT_EQ(a2->Read, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_TRUE(a2->LoadingWhenRead);
  EXPECT_TRUE(b2->Read.empty());
  // Loaded after every property is in, the root last.
  EXPECT_EQ(log, (std::vector<String>{u"B", u"A", u"Form"}));
  EXPECT_FALSE(a2->HasState(csLoading));
}

TEST(Filer, DamagedStreamsRaiseBeforeAnyComponentHears) {
  TKeeper form(nullptr);
  auto* a = new TKeeper(&form);
  a->SetName(u"A");
  a->Data = {1, 2, 3, 4};
  const auto bytes = Written(&form);
  std::vector<String> log;
  TKeeper form2(nullptr, &log);
  auto* a2 = new TKeeper(&form2, &log);
  a2->SetName(u"A");
  // Each shorter prefix is tried, from no bytes up to all but the last. form2 is reused
  // throughout, so a single early delivery would still show in the checks at the end.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_THROW(
        ReadBack(&form2, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))),
        EReadError)
        << cut;
  }
  for (int32_t count : {-1, 0x7FFFFFFF}) {
    auto bad = bytes;
    // The stream begins with a 32-bit count. A negative one and one far beyond the data both have
    // to be refused.
    std::memcpy(bad.data(), &count, 4);
    EXPECT_THROW(ReadBack(&form2, bad), EReadError);
  }
  auto odd = bytes;
  const int32_t three = 3;
  std::memcpy(odd.data() + 4, &three, 4);  // a name length that is no UTF-16
  EXPECT_THROW(ReadBack(&form2, odd), EReadError);
  EXPECT_TRUE(a2->Read.empty());
  EXPECT_TRUE(log.empty());
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
