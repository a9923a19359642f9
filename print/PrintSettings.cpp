// The "PrnD" record: all of a print component's report settings in one
// little-endian record with no length of its own, placed in the grid file
// or alone in a file.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "grid/cellmodel/TextBlocks.h"
#include "platform/rtl/AtomicSave.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "print/KelPrint.h"

namespace kelbox {

namespace {
constexpr char kMagic[4] = {'P', 'r', 'n', 'D'};
// From this version on the record's DirectToPrinter is taken as stored;
// older settings never print directly.
constexpr Integer kDirectToPrinterVersion = 14;

// A one-byte flag that is not 0 or 1 is damage, not a setting.
Boolean ReadFlag(TStream* Stream) {
  const uint8_t b = Stream->ReadValue<uint8_t>();
  if (b > 1) throw EReadError(u"Invalid flag in the print settings");
  return b != 0;
}

void WriteFlag(TStream* Stream, Boolean Value) { Stream->WriteValue<uint8_t>(Value ? 1 : 0); }

// A count of repeated rows or columns, or a width of paper, below nothing
// is damage: no setter takes one.
Integer ReadCount(TStream* Stream, const char16_t* What) {
  const Integer value = Stream->ReadValue<int32_t>();
  if (value < 0) throw EReadError(String(u"Invalid ") + What + u" in the print settings");
  return value;
}
}  // namespace

void TKelPrint::AssignSettings(const TKelPrint& Source) {
  FpgSize = Source.FpgSize;
  FpgWidth = Source.FpgWidth;
  FpgHeight = Source.FpgHeight;
  FPageMargins->Assign(Source.FPageMargins.get());
  FOrientation = Source.FOrientation;
  FTitle->Assign(Source.FTitle.get());
  FPageHeader->Assign(Source.FPageHeader.get());
  FPageFooter->Assign(Source.FPageFooter.get());
  FFooter->Assign(Source.FFooter.get());
  FSummary->Assign(Source.FSummary.get());
  FTitleRows = Source.FTitleRows;
  FFooterRows = Source.FFooterRows;
  FHorzAutoCenter = Source.FHorzAutoCenter;
  FVertAutoCenter = Source.FVertAutoCenter;
  FColorPrinter = Source.FColorPrinter;
  FDocumentName = Source.FDocumentName;
  FShowProgress = Source.FShowProgress;
  FModalPreview = Source.FModalPreview;
  FDisablePrint = Source.FDisablePrint;
  FHorzSpaceToBreak = Source.FHorzSpaceToBreak;
  FVertSpaceToBreak = Source.FVertSpaceToBreak;
  FPageColumns = Source.FPageColumns;
  FTitleColumns = Source.FTitleColumns;
  FFooterColumns = Source.FFooterColumns;
  FDirectToPrinter = Source.FDirectToPrinter;
  FDrawGridLine = Source.FDrawGridLine;
  FAutoFillPageFooter = Source.FAutoFillPageFooter;
}

void TKelPrint::SaveToStream(TStream* Stream) {
  Stream->WriteBuffer(kMagic, sizeof kMagic);
  Stream->WriteValue<int32_t>(FpgSize);
  Stream->WriteValue<int32_t>(FpgWidth);
  Stream->WriteValue<int32_t>(FpgHeight);
  Stream->WriteValue<int32_t>(FPageMargins->GetLeft());
  Stream->WriteValue<int32_t>(FPageMargins->GetTop());
  Stream->WriteValue<int32_t>(FPageMargins->GetRight());
  Stream->WriteValue<int32_t>(FPageMargins->GetBottom());
  Stream->WriteValue<uint8_t>(FOrientation);
  FTitle->SaveToStream(Stream);
  FPageHeader->SaveToStream(Stream);
  FPageFooter->SaveToStream(Stream);
  FFooter->SaveToStream(Stream);
  FSummary->SaveToStream(Stream);
  Stream->WriteValue<int32_t>(FTitleRows);
  Stream->WriteValue<int32_t>(FFooterRows);
  WriteFlag(Stream, FHorzAutoCenter);
  WriteFlag(Stream, FVertAutoCenter);
  WriteFlag(Stream, FColorPrinter);
  SaveTextToStream(Stream, FDocumentName);
  WriteFlag(Stream, FShowProgress);
  WriteFlag(Stream, FModalPreview);
  WriteFlag(Stream, FDisablePrint);
  Stream->WriteValue<int32_t>(FHorzSpaceToBreak);
  Stream->WriteValue<int32_t>(FVertSpaceToBreak);
  Stream->WriteValue<int32_t>(FPageColumns);
  Stream->WriteValue<int32_t>(FTitleColumns);
  Stream->WriteValue<int32_t>(FFooterColumns);
  WriteFlag(Stream, FDirectToPrinter);
  Stream->WriteValue<int32_t>(FPrintZoom);
  WriteFlag(Stream, FDrawGridLine);
  WriteFlag(Stream, FAutoFillPageFooter);
}

void TKelPrint::LoadFromStream(TStream* Stream) {
  char magic[4];
  Stream->ReadBuffer(magic, sizeof magic);
  if (std::memcmp(magic, kMagic, sizeof kMagic) != 0) return;
  // Everything goes into a scratch component first, so a record that
  // breaks off half-way changes nothing here.
  TKelPrint read(nullptr, false);
  // The paper number is the printer's own: one beyond those the record can
  // name here (a driver's paper) prints on the printer's paper, which is
  // what "none chosen" says. A number no printer gives, or a paper size
  // below nothing or beyond ten metres, is damage.
  read.FpgSize = Stream->ReadValue<int32_t>();
  if (read.FpgSize < 0 || read.FpgSize > INT16_MAX) throw EReadError(u"Invalid paper number in the print settings");
  if (read.FpgSize > kMaxPaperNumber) read.FpgSize = 0;
  const auto paper = [Stream] {
    const Integer mm = Stream->ReadValue<int32_t>();
    if (mm < 0 || mm > kMaxPaperMillimetres) throw EReadError(u"Invalid paper size in the print settings");
    return mm;
  };
  read.FpgWidth = paper();
  read.FpgHeight = paper();
  // Files written before margins were range-checked may hold any margin:
  // such a file still loads, with the margin brought into the range.
  const auto margin = [Stream] {
    return std::clamp<Integer>(Stream->ReadValue<int32_t>(), 0, TPageMargins::kMaxPageMargin);
  };
  read.FPageMargins->SetLeft(margin());
  read.FPageMargins->SetTop(margin());
  read.FPageMargins->SetRight(margin());
  read.FPageMargins->SetBottom(margin());
  const uint8_t orientation = Stream->ReadValue<uint8_t>();
  if (orientation > poLandscape) throw EReadError(u"Invalid orientation in the print settings");
  read.FOrientation = static_cast<TPrinterOrientation>(orientation);
  read.FTitle->LoadFromStream(Stream, FVersion);
  read.FPageHeader->LoadFromStream(Stream, FVersion);
  read.FPageFooter->LoadFromStream(Stream, FVersion);
  read.FFooter->LoadFromStream(Stream, FVersion);
  read.FSummary->LoadFromStream(Stream, FVersion);
  read.FTitleRows = ReadCount(Stream, u"number of title rows");
  read.FFooterRows = ReadCount(Stream, u"number of footer rows");
  read.FHorzAutoCenter = ReadFlag(Stream);
  read.FVertAutoCenter = ReadFlag(Stream);
  read.FColorPrinter = ReadFlag(Stream);
  read.FDocumentName = LoadTextFromStream(Stream);
  read.FShowProgress = ReadFlag(Stream);
  read.FModalPreview = ReadFlag(Stream);
  read.FDisablePrint = ReadFlag(Stream);
  // Any space reads back as it was set, a negative one too.
  read.FHorzSpaceToBreak = Stream->ReadValue<int32_t>();
  read.FVertSpaceToBreak = Stream->ReadValue<int32_t>();
  // Pages side by side: fewer than one prints one, as pagination takes
  // it; more than a sheet can hold is damage.
  read.FPageColumns = std::max<Integer>(Stream->ReadValue<int32_t>(), 1);
  if (read.FPageColumns > kMaxPageColumns) throw EReadError(u"Invalid page column count in the print settings");
  read.FTitleColumns = ReadCount(Stream, u"number of title columns");
  read.FFooterColumns = ReadCount(Stream, u"number of footer columns");
  read.FDirectToPrinter = ReadFlag(Stream) && FVersion >= kDirectToPrinterVersion;
  Integer zoom = Stream->ReadValue<int32_t>();
  // A zoom of nothing or less loads as the setter takes it. A record
  // written before the zoom was range-checked may hold a larger one than
  // the setter takes: it loads, with the zoom brought into the range, and the
  // settings are taken only when nothing is left that could refuse them.
  zoom = std::min(zoom, kMaxPrintZoom);
  read.FDrawGridLine = ReadFlag(Stream);
  read.FAutoFillPageFooter = ReadFlag(Stream);
  AssignSettings(read);
  SetPrintZoom(zoom);
}

void TKelPrint::SaveToFile(const String& FileName) {
  AtomicSaveToFile(FileName, [&](TStream& file) { SaveToStream(&file); });
}

void TKelPrint::LoadFromFile(const String& FileName) {
  if (!FileExists(FileName)) return;
  TFileStream file(FileName, fmOpenRead | fmShareDenyNone);
  LoadFromStream(&file);
}

void TKelPrint::SetVersion(Integer Version) { FVersion = Version; }

}  // namespace kelbox
