// The column record: round trip, older "ACol" and shorter records, records
// of another kind, and damaged records.
#include <gtest/gtest.h>

#include <cstring>

#include "grid/cellmodel/FontBlock.h"
#include "tests/cellmodel/PersistFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace test;

// Bytes after field 80 (the barcode group) and after field 52 when every
// text of fields 53 to 80 is empty.
constexpr size_t BarcodeGroupSize = 38;
// The terms add up to 77, plus the 38 barcode bytes, so 115. An empty text counts as the four
// bytes of its length, so a column with any text set in fields 53 to 80 would put the cut in the
// middle of a field.
constexpr size_t AfterWidthsSize = 4 + 4 + 4 + 1 + 4 + 4 + 1 + 1 + 4 + 1 + 4 + 1 + 1 + 4 + 1 + 4 + 4 + 1 + 4 + 4 + 1 +
                                   1 + 1 + 4 + 8 + 1 + 4 + 1 + BarcodeGroupSize;

// The bytes begin with a four-byte length that doesn't count itself, followed by a four-byte
// signature at offset 4. The tests below patch both places directly.
Bytes ColumnRecord(TKelColumn* c) {
  TMemoryStream m;
  c->SaveToStream(&m);
  return Contents(m);
}

// Gives the column settings of many kinds, so that a field read at the wrong width or out of order
// shows up when records are compared.
void FormatColumn(TKelColumn* c) {
  c->GetTitle()->SetCaption(u"Amount");
  c->GetTitle()->SetAlignment(taRightJustify);
  c->GetTitle()->SetColor(0x00EEDDCC);
  c->GetTitle()->GetFont()->SetSize(12);
  c->SetReadOnly(true);
  c->SetAlignment(taCenter);
  c->SetBackColor(0x00ABCDEF);
  c->SetMask(u"##");
  c->SetCellType(ctCheckBox);
  c->GetItems()->SetText(u"a\r\nb\r\n");
  TBitmap bmp;
  bmp.SetSize(3, 2);
  c->GetGraphic()->SetGraphic(&bmp);
  c->SetValueType(vtCurrency);
  c->SetDigits(4);
  c->SetPasswordChar('#');
  c->SetBiasStyle(psDashDot);
  c->SetTextTMargin(6);
  c->SetGraphicRMargin(8);
  c->SetCursor(-12);
  c->SetHint(u"hint");
  c->SetIncrement(0.5);
  c->SetBrushStyle(bsFDiagonal);
  c->SetWidth(77);
  c->SetCustomFilter(fcContains, u"v1", true, fcEndsWith, u"v2", false);
  GridAccess::SetFilterType(c, ftCustom);
  c->SetTop10Filter(true, 5, true);
  GridAccess::SetColGrouped(c, true);
  c->SetTag(u"T");
  c->SetFormulaType(ftSum);
  c->SetValueChecked(u"yes");
  c->SetValueUnChecked(u"no");
  c->SetTrimZero(true);
  c->SetName(u"ColA");
  c->SetFontAngle(30);
  c->SetVerticalTextSpace(6);
  c->SetDropDownCount(11);
  c->SetCharCase(ecLowerCase);
  c->SetBarCode_Typ(bcCode39);
  c->SetBarCode_Ratio(3.0);
  c->SetBarCode_ShowText(false);
}

// Saving the loaded column again and comparing bytes covers every field in the record, including
// those without a getter check here. The position check shows that the reader stops exactly at the
// record's end.
TEST(PersistColumnStream, RoundTripsByteForByte) {
  TKelGrid a, b;
  FormatColumn(a.Columns(1));
  const Bytes first = ColumnRecord(a.Columns(1));
  TMemoryStream m;
  Fill(m, first);
  TKelColumn* c = b.Columns(1);
  c->LoadFromStream(&m);
  EXPECT_EQ(m.GetPosition(), m.GetSize());
  EXPECT_EQ(ColumnRecord(c), first);
  EXPECT_EQ(c->GetTitle()->GetCaption(), u"Amount");
  EXPECT_EQ(c->GetGraphic()->GetWidth(), 3);
  EXPECT_EQ(c->GetName(), u"ColA");
  EXPECT_EQ(c->GetCustomFilter().Value2, u"v2");
  EXPECT_EQ(c->GetWidth(), 77);
}

TEST(PersistColumnStream, RecordOfAnotherKindIsSkippedWhole) {
  TKelGrid a, b;
  FormatColumn(a.Columns(0));
  Bytes other = ColumnRecord(a.Columns(0));
  // Only the signature changes. The length in front stays true, which is what lets a reader step
  // over a body it doesn't take.
  std::memcpy(&other[4], "Cell", 4);
  a.Columns(2)->SetHint(u"second");
  const Bytes second = ColumnRecord(a.Columns(2));
  TMemoryStream m;
  m.WriteBuffer(other.data(), static_cast<int64_t>(other.size()));
  m.WriteBuffer(second.data(), static_cast<int64_t>(second.size()));
  m.SetPosition(0);
  TKelColumn* c = b.Columns(0);
  const Bytes before = ColumnRecord(c);
  c->LoadFromStream(&m);
  EXPECT_EQ(ColumnRecord(c), before);
  EXPECT_EQ(m.GetPosition(), static_cast<int64_t>(other.size()));
  // Reads on from where the skip stopped, so this load succeeds only if the first one consumed
  // exactly one record.
  c->LoadFromStream(&m);
  EXPECT_EQ(c->GetHint(), u"second");
}

TEST(PersistColumnStream, OldRecordsStoreTheTagAsANumber) {
  TKelGrid a, b;
  TKelColumn* src = a.Columns(0);
  src->SetFieldName(u"MARK");
  Bytes rec = ColumnRecord(src);
  // Field 66 follows FieldName ("MARK"), ColGrouped and GroupedASC; as an
  // empty text it is four zero bytes, as in an "ACol" record a number.
  const char16_t mark[] = u"MARK";
  // Searches for the 8 bytes of the four UTF-16 units, without the terminating zero.
  auto at = std::search(rec.begin(), rec.end(), reinterpret_cast<const uint8_t*>(mark),
                        reinterpret_cast<const uint8_t*>(mark) + 8);
  ASSERT_NE(at, rec.end());
  // Steps over the 8 text bytes and the two one-byte flags: a name found at 200 puts the tag at
  // 210.
  const size_t tag = static_cast<size_t>(at - rec.begin()) + 8 + 2;
  PutI32(rec, tag, 7);
  // The number takes the same four bytes as the empty text's length did, so the record's own
  // length needs no change.
  std::memcpy(&rec[4], "ACol", 4);
  TMemoryStream m;
  Fill(m, rec);
  b.Columns(0)->LoadFromStream(&m);
  EXPECT_EQ(b.Columns(0)->GetTag(), u"7");
  EXPECT_EQ(b.Columns(0)->GetFieldName(), u"MARK");
}

TEST(PersistColumnStream, ShorterRecordsKeepTheLaterSettings) {
  TKelGrid a, b;
  TKelColumn* src = a.Columns(0);
  src->GetTitle()->SetCaption(u"Cap");
  src->SetWidth(90);
  src->SetReadOnly(true);
  const Bytes full = ColumnRecord(src);
  ASSERT_GT(full.size(), AfterWidthsSize + 4);

  // Drops bytes from the end and rewrites the length to match, so the result is a complete short
  // record and not a damaged one. For example, 115 bytes off a 400-byte record leave 285, with 281
  // as the length.
  auto cut = [&](size_t drop) {
    Bytes r(full.begin(), full.end() - static_cast<std::ptrdiff_t>(drop));
    PutI32(r, 0, static_cast<int32_t>(r.size() - 4));
    return r;
  };
  TKelColumn* c = b.Columns(0);
  // These values differ from what the record holds, so a kept setting can be told from a loaded
  // one.
  GridAccess::SetFilterType(c, ftBlanks);
  c->SetTag(u"keep");
  c->SetBarCode_Modul(5);
  c->SetDropDownCount(2);
  TMemoryStream m;
  Fill(m, cut(AfterWidthsSize));
  c->LoadFromStream(&m);
  EXPECT_EQ(c->GetTitle()->GetCaption(), u"Cap");
  EXPECT_TRUE(c->GetReadOnly());
  EXPECT_EQ(c->GetWidth(), 90);
  EXPECT_EQ(c->GetFilterType(), ftBlanks);
  EXPECT_EQ(c->GetTag(), u"keep");
  EXPECT_EQ(c->GetDropDownCount(), 2);

  // Only the barcode group is missing now, so fields 53 to 80 are read and replace the values that
  // survived the first load.
  Fill(m, cut(BarcodeGroupSize));
  c->LoadFromStream(&m);
  EXPECT_EQ(c->GetFilterType(), ftAll);
  EXPECT_EQ(c->GetTag(), u"");
  EXPECT_EQ(c->GetDropDownCount(), 7);
  EXPECT_EQ(c->GetBarCode_Modul(), 5) << "the barcode settings stay";
}

// A record read into another grid (or another place) brings the running
// total of the grid it was written in; the totals follow this grid's widths.
TEST(PersistColumnStream, LoadedWidthKeepsTheRunningTotals) {
  TKelGrid a, b;
  // Makes the total stored with column 1 depend on a width that grid b doesn't share.
  a.SetColWidth(0, 10);
  a.Columns(1)->SetWidth(77);
  TMemoryStream m;
  Fill(m, ColumnRecord(a.Columns(1)));
  b.Columns(1)->LoadFromStream(&m);
  EXPECT_EQ(b.Columns(1)->GetWidth(), 77);
  EXPECT_EQ(b.Columns(1)->GetTotalWidth(), b.GetColWidth(0) + 77);
  // A later column is checked too, because a new width in column 1 moves the totals behind it.
  EXPECT_EQ(b.Columns(2)->GetTotalWidth(), b.GetColWidth(0) + 77 + b.GetColWidth(2));
  EXPECT_EQ(b.CheckInvariants(), "");
}

TEST(PersistColumnStream, TitleFontAndEmptyPicture) {
  TKelGrid a, b;
  TKelColumn* src = a.Columns(0);
  src->GetTitle()->GetFont()->SetName(u"MS Sans Serif");
  const Bytes rec = ColumnRecord(src);
  TKelColumn* c = b.Columns(0);
  TBitmap bmp;
  bmp.SetSize(2, 2);
  // The target needs a picture beforehand, otherwise a null graphic after loading would prove
  // nothing.
  c->GetGraphic()->SetGraphic(&bmp);
  TMemoryStream m;
  Fill(m, rec);
  c->LoadFromStream(&m);
  EXPECT_EQ(c->GetTitle()->GetFont()->GetName(), u"Arial");
  EXPECT_EQ(c->GetGraphic()->GetGraphic(), nullptr) << "an empty picture block clears the picture";
}

TEST(PersistColumnStream, DamagedRecordsRaiseAndChangeNothing) {
  TKelGrid a, b;
  FormatColumn(a.Columns(0));
  const Bytes full = ColumnRecord(a.Columns(0));
  TKelColumn* c = b.Columns(3);
  TMemoryStream m;
  int raised = 0;
  // Every cut of the body, with the length telling the truth.
  for (size_t n = 4; n < full.size(); ++n) {
    Bytes r(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    // With the length matching the cut, a failure comes from a field that ends early and not from
    // a length past the stream's end.
    PutI32(r, 0, static_cast<int32_t>(n - 4));
    Fill(m, r);
    // Taken again in every round, because a cut that reads without an error may change the column.
    const Bytes before = ColumnRecord(c);
    try {
      c->LoadFromStream(&m);
      EXPECT_EQ(m.GetPosition(), m.GetSize()) << n;
    } catch (const EReadError&) {
      ++raised;
      EXPECT_EQ(ColumnRecord(c), before) << n;
    }
    if (HasFailure()) break;
    c->SetName(u"");  // a name taken over from a complete read stays unique
  }
  EXPECT_GT(raised, 0);
  // A length beyond the stream, or negative.
  for (int32_t n : {static_cast<int32_t>(full.size()), 0x7FFFFFFF, -4}) {
    Bytes r = full;
    PutI32(r, 0, n);
    Fill(m, r);
    EXPECT_THROW(b.Columns(2)->LoadFromStream(&m), EReadError) << n;
  }
  // Two bytes can't even hold the length.
  Fill(m, Bytes{1, 0});
  EXPECT_THROW(b.Columns(2)->LoadFromStream(&m), EReadError);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
