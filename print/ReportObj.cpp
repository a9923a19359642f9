/*
 * Copies, checks and streams the settings of a printed report. Each band class handles its own
 * fields and calls its base class first, so a page header record is built in layers: colour and
 * band font, then alignment and title text, then three texts and the detail font. Reads must
 * mirror writes step by step, since nothing in the stream marks where a field begins. Assign
 * follows the same chain, and a source of a less derived band type fills only the layers it has.
 */
#include "print/ReportObj.h"

#include "grid/cellmodel/FontBlock.h"
#include "grid/cellmodel/TextBlocks.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

namespace {
void ResetToBandFont(TFont* Font) {
  Font->SetName(u"Arial");
  Font->SetSize(8);
}

template <class T>
T* As(TPersistent* Source) {
  return dynamic_cast<T*>(Source);
}
}  // namespace

// ---- margins

void TPageMargins::Assign(TPersistent* Source) {
  if (auto* m = As<TPageMargins>(Source)) {
    // The values skip Checked because the source's own setters have already held them in range.
    FLeft = m->FLeft;
    FTop = m->FTop;
    FRight = m->FRight;
    FBottom = m->FBottom;
    return;
  }
  TPersistent::Assign(Source);
}

Integer TPageMargins::Checked(Integer Value) {
  // Both ends are allowed: 0 and 1000 pass, -1 and 1001 throw. The throw comes before the setter
  // stores anything, which is how the old margin survives.
  if (Value < 0 || Value > kMaxPageMargin)
    throw EInvalidOperation(u"A page margin must be 0 to " + IntToStr(kMaxPageMargin) + u" millimetres, not " +
                            IntToStr(Value));
  return Value;
}

void TPageMargins::SetMarginsAdapter(std::shared_ptr<IMarginsAdapter> Adapter) {
  // The old adapter is detached before the new one is attached, so setting the same adapter again
  // detaches and reattaches it. Null just removes the current one.
  if (FMarginsAdapter) FMarginsAdapter->Detach();
  FMarginsAdapter = std::move(Adapter);
  if (FMarginsAdapter) FMarginsAdapter->Attach(this);
}

// ---- section

TSectionParams::TSectionParams() : FFont(std::make_unique<TFont>()) { ResetToBandFont(FFont.get()); }

TSectionParams::~TSectionParams() = default;

void TSectionParams::Assign(TPersistent* Source) {
  if (auto* s = As<TSectionParams>(Source)) {
    // The font's contents are copied into the existing object, so pointers handed out by GetFont
    // stay valid. The adapter is not copied.
    FFont->Assign(*s->FFont);
    FColor = s->FColor;
    return;
  }
  TPersistent::Assign(Source);
}

void TSectionParams::SetFont(TFont* Value) {
  // A null font is ignored and the current one stays.
  if (Value) FFont->Assign(*Value);
}

void TSectionParams::SetParamsAdapter(std::shared_ptr<ISectionParams> Adapter) {
  if (FParamsAdapter) FParamsAdapter->Detach();
  FParamsAdapter = std::move(Adapter);
  if (FParamsAdapter) FParamsAdapter->Attach(this);
}

void TSectionParams::LoadBandFont(TFont* Font, TStream* Stream) {
  LoadFontFromStream(Font, Stream);
  // The replacement happens in memory, so the next save writes Arial.
  if (Font->GetName() == u"MS Sans Serif") Font->SetName(u"Arial");
}

void TSectionParams::SaveToStream(TStream* Stream) const {
  Stream->WriteValue<int32_t>(FColor);
  SaveFontToStream(FFont.get(), Stream);
}

void TSectionParams::LoadFromStream(TStream* Stream, Integer) {
  FColor = Stream->ReadValue<int32_t>();
  LoadBandFont(FFont.get(), Stream);
}

// ---- the three texts

void TBandTexts::AssignTexts(const TBandTexts& Source) {
  FLeftText = Source.FLeftText;
  FMiddleText = Source.FMiddleText;
  FRightText = Source.FRightText;
}

void TBandTexts::SaveTexts(TStream* Stream) const {
  // The order is left, middle, right, unlike the order in which the fields are declared; LoadTexts
  // depends on it.
  SaveTextToStream(Stream, FLeftText);
  SaveTextToStream(Stream, FMiddleText);
  SaveTextToStream(Stream, FRightText);
}

void TBandTexts::LoadTexts(TStream* Stream, Integer Version) {
  FLeftText = LoadTextFromStream2(Stream, Version);
  FMiddleText = LoadTextFromStream2(Stream, Version);
  FRightText = LoadTextFromStream2(Stream, Version);
}

// ---- title

void TTitleParams::Assign(TPersistent* Source) {
  TSectionParams::Assign(Source);
  // A plain section as source has already given its font and colour above; alignment and text then
  // keep their values.
  if (auto* t = As<TTitleParams>(Source)) {
    FAlign = t->FAlign;
    FText = t->FText;
  }
}

void TTitleParams::SaveToStream(TStream* Stream) const {
  TSectionParams::SaveToStream(Stream);
  Stream->WriteValue<uint8_t>(static_cast<uint8_t>(FAlign));
  SaveTextToStream(Stream, FText);
}

void TTitleParams::LoadFromStream(TStream* Stream, Integer Version) {
  TSectionParams::LoadFromStream(Stream, Version);
  const uint8_t align = Stream->ReadValue<uint8_t>();
  // Only the three alignments exist; any other byte is damage.
  if (align > taCenter) throw EReadError(u"Invalid alignment in the report settings");
  // A bad byte throws before this point, but the colour and font have already been replaced.
  FAlign = static_cast<TAlignment>(align);
  FText = LoadTextFromStream2(Stream, Version);
}

// ---- page header

TPageHeaderParams::TPageHeaderParams() : FDetailFont(std::make_unique<TFont>()) { ResetToBandFont(FDetailFont.get()); }

TPageHeaderParams::~TPageHeaderParams() = default;

void TPageHeaderParams::Assign(TPersistent* Source) {
  TTitleParams::Assign(Source);
  if (auto* h = As<TPageHeaderParams>(Source)) {
    FDetailFont->Assign(*h->FDetailFont);
    AssignTexts(*h);
  }
}

void TPageHeaderParams::SetDetailFont(TFont* Value) {
  if (Value) FDetailFont->Assign(*Value);
}

void TPageHeaderParams::SaveToStream(TStream* Stream) const {
  TTitleParams::SaveToStream(Stream);
  SaveTexts(Stream);
  SaveFontToStream(FDetailFont.get(), Stream);
}

void TPageHeaderParams::LoadFromStream(TStream* Stream, Integer Version) {
  TTitleParams::LoadFromStream(Stream, Version);
  LoadTexts(Stream, Version);
  LoadBandFont(FDetailFont.get(), Stream);
}

// ---- footer

void TFooterParams::Assign(TPersistent* Source) {
  TSectionParams::Assign(Source);
  // A page header as source fails this cast, so its three texts are not copied although it has
  // them too.
  if (auto* f = As<TFooterParams>(Source)) AssignTexts(*f);
}

void TFooterParams::SaveToStream(TStream* Stream) const {
  TSectionParams::SaveToStream(Stream);
  SaveTexts(Stream);
}

void TFooterParams::LoadFromStream(TStream* Stream, Integer Version) {
  TSectionParams::LoadFromStream(Stream, Version);
  LoadTexts(Stream, Version);
}

}  // namespace kelbox
