// The cell record: exact bytes, round trips, older and shorter records, and
// damaged records, which must raise EReadError without touching the cell.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/rtl/SysUtils.h"
#include "tests/cellmodel/PersistFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using namespace test;

// Offsets in a record whose six texts and items are empty and which has no
// picture and no own font.
constexpr size_t PlainRecordSize = 327;
constexpr size_t TransparentEnd = 149;  // after field 65
constexpr size_t CharCaseEnd = 289;     // after field 103

TEST(PersistCellStream, RecordLessCellBytes) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 1, 2);
  GridAccess::SetStoredText(c, u"A");
  const Bytes b = Record(c);
  const Bytes head = {0x43, 0x65, 0x6C, 0x5F, 2, 0, 0, 0, 0x41, 0};
  ASSERT_GE(b.size(), head.size() + 24u);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
  for (size_t i = head.size(); i < head.size() + 24; ++i) EXPECT_EQ(b[i], 0) << i;  // five texts and the items
  EXPECT_EQ(GridAccess::Record(c), nullptr) << "writing creates nothing";

  GridAccess::SetStoredText(c, u"");
  const Bytes plain = Record(c);
  EXPECT_EQ(plain.size(), PlainRecordSize);
  // No own font: the name is empty and size and colour are the grid's.
  EXPECT_EQ(plain[36], 0);
  EXPECT_EQ(plain[40], static_cast<uint8_t>(g.GetFont()->GetSize()));
  c->CheckNil();
  const Bytes withRecord = Record(c);
  EXPECT_EQ(withRecord.size(), PlainRecordSize);
  EXPECT_EQ(withRecord[3], 'l') << "signature Cell";
  EXPECT_EQ(Bytes(withRecord.begin() + 4, withRecord.end()), Bytes(plain.begin() + 4, plain.end()))
      << "a fresh record holds the column's values, as the getters without one";
}

TEST(PersistCellStream, WriterReplacesTheStreamAndAsksOnGetTextForEmptyText) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  GridAccess::OnGetText(g) = [](TObject*, Integer Row, Integer Col, WideString& Text) {
    Text = u"R" + IntToStr(Row) + u"C" + IntToStr(Col);
  };
  CellAt(g, 2, 1);
  TMemoryStream m;
  m.WriteBuffer("junk junk junk", 14);
  FreshCell(g, 2, 1)->SaveToStream(&m);
  EXPECT_EQ(m.GetPosition(), 0);
  EXPECT_EQ(m.GetSize(), static_cast<int64_t>(PlainRecordSize + 8));
  const Bytes b = Contents(m);
  EXPECT_EQ(String(reinterpret_cast<const char16_t*>(&b[8]), 4), u"R2C1");
  c->SetText(u"own");
  c->SaveToStream(&m);
  EXPECT_EQ(m.GetSize(), static_cast<int64_t>(PlainRecordSize + 6)) << "the second record replaces the first";
}

TEST(PersistCellStream, FullyFormattedCellRoundTripsByteForByte) {
  TKelGrid a, b;
  for (TKelGrid* g : {&a, &b}) g->SetRows(6), g->SetCols(6);
  a.SetColWidth(2, 91);
  a.SetRowHeight(1, 33);
  TCellInfo* src = CellAt(a, 1, 2);
  FormatCell(src);
  src->SetRows(2);
  src->SetCols(2);
  const Bytes first = Record(src);

  TMemoryStream m;
  Fill(m, first);
  TCellInfo* dst = CellAt(b, 1, 2);
  dst->LoadFromStream(&m, true);
  EXPECT_EQ(Record(dst), first);
  EXPECT_EQ(b.GetColWidth(2), 91);
  EXPECT_EQ(b.GetRowHeight(1), a.GetRowHeight(1));
  EXPECT_EQ(dst->GetText(), src->GetText());
  EXPECT_EQ(dst->GetGraphic()->GetWidth(), 4);
  EXPECT_EQ(dst->GetFont()->GetName(), u"DejaVu Sans");
  EXPECT_EQ(dst->GetRows(), 2);
  EXPECT_EQ(GridAccess::UpdateCount(b), 0);
  EXPECT_FALSE(dst->GetLoading());

  // The grid stream's reader gives the same cell.
  TKelGrid c;
  c.SetRows(6);
  c.SetCols(6);
  c.SetColWidth(2, 91);
  c.SetRowHeight(1, a.GetRowHeight(1));
  Fill(m, first);
  CellAt(c, 1, 2)->InternalLoadFromStream2(&m, false);
  EXPECT_EQ(Record(CellAt(c, 1, 2)), first);
}

TEST(PersistCellStream, SideTextsRoundTrip) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetLeftText(u"L");
  c->SetRightText(u"R");
  const Bytes b = Record(c);
  TMemoryStream m;
  Fill(m, b);
  TCellInfo* d = CellAt(g, 3, 0);
  d->LoadFromStream(&m, false);
  EXPECT_EQ(d->GetLeftText(), u"L");
  EXPECT_EQ(d->GetRightText(), u"R");
  EXPECT_EQ(Record(d), b);
}

// The writer gathers fields in a buffer of its own and hands it on when it
// fills: a tag of every length up to past the buffer's size moves the
// point where it fills over every field behind it, and a long hint comes
// where the buffer cannot hold it. Each record keeps every byte and reads
// back into the same record.
TEST(PersistCellStream, RecordsFilledPastTheWritersBufferAnywhereReadBackWhole) {
  TKelGrid a, b;
  for (TKelGrid* g : {&a, &b}) g->SetRows(6), g->SetCols(6);
  TCellInfo* c = CellAt(a, 1, 2);
  FormatCell(c);
  c->SetHint(String(400, u'h'));
  const size_t base = Record(c).size() - c->GetTag().size() * 2;
  for (size_t n = 0; n <= 600; ++n) {
    const String tag(n, u't');
    c->SetTag(tag);
    const Bytes record = Record(c);
    ASSERT_EQ(record.size(), base + 2 * n) << n;
    TMemoryStream m;
    Fill(m, record);
    TCellInfo* d = CellAt(b, 1, 2);
    d->LoadFromStream(&m, true);
    ASSERT_EQ(d->GetTag(), tag) << n;
    ASSERT_EQ(d->GetHint(), c->GetHint()) << n;
    ASSERT_EQ(Record(d), record) << n;
  }
}

TEST(PersistCellStream, RecordLessSourceIntoRecordLessCell) {
  TKelGrid g;
  TCellInfo* src = CellAt(g, 0, 1);
  GridAccess::SetStoredText(src, u"plain");
  const Bytes b = Record(src);
  TMemoryStream m;

  // The full reader gives the cell a record (spans and frames create one)
  // but no attribute of it changes.
  Fill(m, b);
  TCellInfo* full = CellAt(g, 2, 1);
  full->LoadFromStream(&m, false);
  EXPECT_NE(GridAccess::Record(full), nullptr);
  const Bytes after = Record(full);
  EXPECT_EQ(Bytes(after.begin() + 4, after.end()), Bytes(b.begin() + 4, b.end()));

  // The grid stream's reader keeps it without one, unless a text setter
  // made one.
  const Bytes empty = Record(CellAt(g, 0, 2));
  Fill(m, empty);
  TCellInfo* plain = CellAt(g, 3, 1);
  plain->InternalLoadFromStream2(&m, false);
  EXPECT_EQ(GridAccess::Record(plain), nullptr);
  Fill(m, b);
  plain->InternalLoadFromStream2(&m, false);
  EXPECT_EQ(plain->GetText(), u"plain");
}

TEST(PersistCellStream, OldStreamsHoldAnsiTexts) {
  TKelGrid g;
  const Bytes empty = Record(CellAt(g, 0, 0));
  // "Cel_", then Text as the ANSI block 03 00 00 00 "ABC", then the rest of
  // an empty record.
  Bytes old = {0x43, 0x65, 0x6C, 0x5F, 3, 0, 0, 0, 'A', 'B', 'C'};
  old.insert(old.end(), empty.begin() + 8, empty.end());
  TMemoryStream m;
  {
    StreamVersion v(8);
    Fill(m, old);
    TCellInfo* c = CellAt(g, 1, 1);
    c->InternalLoadFromStream2(&m, false);
    EXPECT_EQ(c->GetText(), u"ABC");
    EXPECT_EQ(m.GetPosition(), m.GetSize()) << "the whole record was read";
  }
  // Read as UTF-16 the same bytes are one code unit and the rest is out of
  // step: the record is damaged.
  Fill(m, old);
  TCellInfo* c = CellAt(g, 2, 2);
  EXPECT_THROW(c->LoadFromStream(&m, false), EReadError);
  EXPECT_EQ(c->GetText(), u"");
}

TEST(PersistCellStream, OnlyStyleKeepsTheTexts) {
  TKelGrid g;
  TCellInfo* src = CellAt(g, 0, 0);
  src->SetText(u"new");
  src->SetTag(u"newtag");
  src->SetMask(u"00");
  src->SetHint(u"hint");
  src->SetAlignment(taCenter);
  const Bytes b = Record(src);
  TCellInfo* c = CellAt(g, 1, 0);
  c->SetText(u"old");
  c->SetTag(u"oldtag");
  {
    const auto onlyStyle = GridAccess::Phase(g).Enter(TLifePhase::psOnlyStyle);
    TMemoryStream m;
    Fill(m, b);
    c->LoadFromStream(&m, false);
  }
  EXPECT_EQ(c->GetText(), u"old");
  EXPECT_EQ(c->GetTag(), u"oldtag");
  EXPECT_EQ(c->GetMask(), u"00");
  EXPECT_EQ(c->GetHint(), u"hint");
  EXPECT_EQ(c->GetAlignment(), taCenter);
}

TEST(PersistCellStream, SizesFollowApplySizesAndTheUnit) {
  TKelGrid a;
  a.SetColWidth(1, 120);
  a.SetRowHeight(1, 40);
  const Bytes b = Record(CellAt(a, 1, 1));
  TMemoryStream m;
  {
    TKelGrid g;
    const Integer w = g.GetColWidth(1), h = g.GetRowHeight(1);
    Fill(m, b);
    CellAt(g, 1, 1)->LoadFromStream(&m, false);
    EXPECT_EQ(g.GetColWidth(1), w);
    EXPECT_EQ(g.GetRowHeight(1), h);
    Fill(m, b);
    CellAt(g, 1, 1)->LoadFromStream(&m, true);
    EXPECT_EQ(g.GetColWidth(1), 120);
    EXPECT_EQ(g.GetRowHeight(1), 40);
    // Sizes no grid can hold are damage and are left out.
    Bytes huge = b;
    PutI32(huge, 149, 0x7FFFFFFF);
    PutI32(huge, 153, -5);
    Fill(m, huge);
    CellAt(g, 1, 1)->LoadFromStream(&m, true);
    EXPECT_EQ(g.GetColWidth(1), 120);
    EXPECT_EQ(g.GetRowHeight(1), 40);
  }
  {
    // In millimetres the physical sizes come later and win: patch them.
    Bytes patched = b;
    const double mm = 50.0;
    std::memcpy(&patched[259], &mm, 8);
    TKelGrid g;
    g.SetUnitType(utMillimeter);
    Fill(m, patched);
    CellAt(g, 1, 1)->LoadFromStream(&m, true);
    EXPECT_NEAR(g.GetPhyColWidth(1), 50.0, 0.3);
    EXPECT_NE(g.GetColWidth(1), 120);
    EXPECT_NEAR(g.GetPhyRowHeight(1), a.PixelToPhyY(40), 0.3);
  }
}

TEST(PersistCellStream, ShorterRecordsEndWhereOlderOnesDid) {
  TKelGrid g;
  TCellInfo* src = CellAt(g, 0, 0);
  src->SetAlignment(taCenter);
  src->SetTransparent(true);
  src->SetIncrement(3.0);
  src->SetCharCase(ecLowerCase);
  src->SetBarCode_Modul(3);
  const Bytes full = Record(src);
  ASSERT_EQ(full.size(), PlainRecordSize);
  TMemoryStream m;

  // Ends right after Transparent: read up to there, cleanly.
  Fill(m, Bytes(full.begin(), full.begin() + TransparentEnd));
  TCellInfo* c = CellAt(g, 1, 0);
  EXPECT_NO_THROW(c->LoadFromStream(&m, false));
  EXPECT_EQ(c->GetAlignment(), taCenter);
  EXPECT_TRUE(c->GetTransparent());
  EXPECT_EQ(c->GetIncrement(), 1.0);

  // Ends after CharCase: only the barcode settings are lost.
  Fill(m, Bytes(full.begin(), full.begin() + CharCaseEnd));
  c = CellAt(g, 2, 0);
  c->LoadFromStream(&m, false);
  EXPECT_EQ(c->GetCharCase(), ecLowerCase);
  EXPECT_EQ(c->GetIncrement(), 3.0);
  EXPECT_EQ(c->GetBarCode_Modul(), 1);

  Fill(m, full);
  CellAt(g, 3, 0)->LoadFromStream(&m, false);
  EXPECT_EQ(CellAt(g, 3, 0)->GetBarCode_Modul(), 3);
}

TEST(PersistCellStream, EveryTruncationReadsCleanlyOrRaisesWithoutChangingTheCell) {
  TKelGrid a;
  a.SetRows(5);
  a.SetCols(5);
  FormatCell(CellAt(a, 1, 1));
  const Bytes full = Record(CellAt(a, 1, 1));
  TKelGrid g;
  g.SetRows(5);
  g.SetCols(5);
  TMemoryStream m;
  int raised = 0, clean = 0;
  for (size_t n = 0; n < full.size(); ++n) {
    TCellInfo* c = FreshCell(g, 3, 3);
    c->SetText(u"before");
    const Bytes before = Record(c);
    Fill(m, Bytes(full.begin(), full.begin() + n));
    try {
      c->LoadFromStream(&m, false);
      ++clean;
      EXPECT_LE(m.GetPosition(), m.GetSize());
    } catch (const EReadError& e) {
      ++raised;
      EXPECT_FALSE(e.Message().empty());
      EXPECT_EQ(Record(c), before) << "cut at " << n;
    }
    EXPECT_EQ(GridAccess::UpdateCount(g), 0) << n;
    EXPECT_FALSE(c->GetLoading()) << n;
  }
  EXPECT_GT(raised, 0);
  EXPECT_GT(clean, 0);
}

TEST(PersistCellStream, LengthsPastTheEndRaise) {
  TKelGrid g;
  TCellInfo* src = CellAt(g, 0, 0);
  src->EnsureRichStream()->WriteBuffer("rich", 4);
  const Bytes b = Record(src);
  // Name length at 16, the picture length at 32, the rich-text length at
  // 219 (no texts, no picture, no own font).
  for (size_t at : {size_t{16}, size_t{32}, size_t{219}}) {
    for (int32_t n : {0x7FFFFFF0, static_cast<int32_t>(b.size())}) {
      Bytes bad = b;
      PutI32(bad, at, n);
      TMemoryStream m;
      Fill(m, bad);
      TCellInfo* c = FreshCell(g, 2, 2);
      EXPECT_THROW(c->LoadFromStream(&m, false), EReadError) << at;
      EXPECT_EQ(GridAccess::Record(c), nullptr);
      Fill(m, bad);
      EXPECT_THROW(c->InternalLoadFromStream2(&m, false), EReadError) << at;
    }
  }
  // A negative picture or rich-text length is an empty block.
  Bytes neg = b;
  PutI32(neg, 32, -5);
  TMemoryStream m;
  Fill(m, neg);
  EXPECT_NO_THROW(FreshCell(g, 2, 2)->LoadFromStream(&m, false));
}

// A number format code is the record's last field, written only when the
// cell has one: records without it keep their bytes, and a record ending
// before it leaves the cell without one.
TEST(PersistCellStream, NumberFormatCodeIsTheLastFieldOnlyWhenSet) {
  TKelGrid g;
  TCellInfo* src = CellAt(g, 0, 0);
  FormatCell(src);
  // Written as its three decimals show it, so that no mark of a text kept
  // whole follows the code.
  src->SetText(u"45351.000");
  const Bytes without = Record(src);
  const String code = u"d-mmm-yy;@";
  src->SetNumberFormat(code);
  const Bytes with = Record(src);
  Bytes expected = without;
  expected.resize(without.size() + 4);
  PutI32(expected, without.size(), static_cast<int32_t>(code.size() * 2));
  const auto* units = reinterpret_cast<const uint8_t*>(code.data());
  expected.insert(expected.end(), units, units + code.size() * 2);
  EXPECT_EQ(with, expected);

  TMemoryStream m;
  Fill(m, with);
  TCellInfo* dst = FreshCell(g, 2, 2);
  dst->LoadFromStream(&m, false);
  EXPECT_EQ(dst->GetNumberFormat(), code);
  const Bytes again = Record(dst);
  const size_t tail = with.size() - without.size();
  ASSERT_GT(again.size(), tail);
  EXPECT_EQ(Bytes(again.end() - static_cast<std::ptrdiff_t>(tail), again.end()),
            Bytes(with.end() - static_cast<std::ptrdiff_t>(tail), with.end()));
  Fill(m, without);
  dst->LoadFromStream(&m, false);
  EXPECT_EQ(dst->GetNumberFormat(), u"");

  // A code's length past the record's end is damage.
  Bytes bad = with;
  PutI32(bad, without.size(), 0x7FFFFFF0);
  Fill(m, bad);
  EXPECT_THROW(FreshCell(g, 3, 3)->LoadFromStream(&m, false), EReadError);

  // A grid file keeps it, and one without codes keeps its bytes.
  TKelGrid plain;
  plain.SetRows(3);
  plain.SetCols(3);
  CellAt(plain, 1, 1)->SetText(u"0.5");
  TMemoryStream before;
  plain.SaveToStream(&before, false, true);
  CellAt(plain, 1, 1)->SetNumberFormat(u"h:mm");
  TMemoryStream coded;
  plain.SaveToStream(&coded, false, true);
  coded.SetPosition(0);
  TKelGrid back;
  back.LoadFromStream(&coded);
  EXPECT_EQ(back.Cells(1, 1)->GetNumberFormat(), u"h:mm");
  EXPECT_EQ(back.Cells(1, 1)->GetText(), u"0.5");
  CellAt(back, 1, 1)->SetNumberFormat(u"");
  TMemoryStream resaved;
  back.SaveToStream(&resaved, false, true);
  EXPECT_EQ(Contents(resaved), Contents(before));
}

// A number kept whole under decimals that show fewer of it (as an import
// leaves a workbook's number) comes back whole, though setting the decimals
// rounds a text: its record marks the text, after an empty code when the
// cell has none. A record without the mark, as every older one, is read as
// before (the cells here are of a column with 2 decimals, so other counts
// rewrite); a text the decimals would give back unchanged adds no mark.
TEST(PersistCellStream, ANumberKeptWholeUnderFewerDecimalsComesBackWhole) {
  TKelGrid g;
  const struct {
    TValueType Type;
    Integer Digits;
    const char16_t* Text;
    const char16_t* Rounded;  // what a record without the mark leaves
  } cases[] = {{vtFloat, 3, u"1234.5678", u"1234.568"},
               {vtFloat, 0, u"0.5", u"1"},
               {vtCurrency, 1, u"19.96", u"20.0"},
               {vtFloat, 3, u"7", u"7.000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Text));
    TCellInfo* src = FreshCell(g, 0, 0);
    src->SetValueType(c.Type);
    src->SetDigits(c.Digits);
    src->SetText(c.Text);
    const Bytes whole = Record(src);
    TMemoryStream m;
    Fill(m, whole);
    TCellInfo* dst = FreshCell(g, 2, 2);
    dst->LoadFromStream(&m, false);
    EXPECT_EQ(dst->GetText(), c.Text);
    EXPECT_EQ(Record(dst), whole);

    // The same record as it was written before: without the empty code
    // and the mark.
    ASSERT_GT(whole.size(), 5u);
    EXPECT_EQ(Bytes(whole.end() - 5, whole.end()), (Bytes{0, 0, 0, 0, 1}));
    Fill(m, Bytes(whole.begin(), whole.end() - 5));
    dst = FreshCell(g, 2, 2);
    dst->LoadFromStream(&m, false);
    EXPECT_EQ(dst->GetText(), c.Rounded);

    // A copy of the formats alone does not take the text.
    Fill(m, whole);
    dst = FreshCell(g, 3, 3);
    dst->SetText(u"kept");
    {
      const auto onlyStyle = GridAccess::Phase(g).Enter(TLifePhase::psOnlyStyle);
      dst->LoadFromStream(&m, false);
    }
    EXPECT_NE(dst->GetText(), c.Text);
  }
  // Shown as its decimals write it, the text needs no mark.
  TCellInfo* plain = FreshCell(g, 0, 0);
  plain->SetValueType(vtFloat);
  plain->SetDigits(3);
  plain->SetText(u"12.500");
  const Bytes shown = Record(plain);
  plain->SetText(u"12.5000");
  EXPECT_EQ(Record(plain).size(), shown.size() + 2 + 5);
}

TEST(PersistCellStream, PictureBlocksTooShortForAnyPictureRaise) {
  TKelGrid g;
  const Bytes plain = Record(CellAt(g, 0, 0));
  struct Case {
    Bytes Picture;
    bool Raises;
  };
  const Case cases[] = {
      {{'x'}, true},
      {{'x', 'y', 'z', 'w', 'v'}, true},
      {{0xFF, 0xD8, 0xFF}, false},              // taken for a JPEG, which cannot load: ignored
      {{'x', 'y', 'z', 'w', 'v', 'u'}, false},  // long enough for the icon test: no type, ignored
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Picture.size());
    // The picture's length is at 32 in a record without texts.
    Bytes b = plain;
    PutI32(b, 32, static_cast<int32_t>(k.Picture.size()));
    b.insert(b.begin() + 36, k.Picture.begin(), k.Picture.end());
    TMemoryStream m;
    for (bool internal : {false, true}) {
      TCellInfo* c = FreshCell(g, 2, 2);
      c->SetText(u"before");
      Fill(m, b);
      auto load = [&] { internal ? c->InternalLoadFromStream2(&m, false) : c->LoadFromStream(&m, false); };
      if (k.Raises) {
        EXPECT_THROW(load(), EReadError);
        EXPECT_EQ(c->GetText(), u"before");
      } else {
        EXPECT_NO_THROW(load());
        EXPECT_EQ(c->GetText(), u"");
      }
      EXPECT_FALSE(c->GetLoading());
      EXPECT_EQ(GridAccess::UpdateCount(g), 0);
    }
  }
}

TEST(PersistCellStream, UnknownSignatureReadsNothing) {
  TKelGrid g;
  TCellInfo* c = CellAt(g, 0, 0);
  c->SetText(u"kept");
  Bytes b = Record(CellAt(g, 1, 1));
  b[3] = 'x';
  TMemoryStream m;
  Fill(m, b);
  c->LoadFromStream(&m, false);
  EXPECT_EQ(c->GetText(), u"kept");
  EXPECT_EQ(m.GetPosition(), 4);
}

TEST(PersistCellStream, RichTextBlockReplacesOrClears) {
  TKelGrid g;
  TCellInfo* with = CellAt(g, 0, 0);
  with->EnsureRichStream()->WriteBuffer("abc", 3);
  const Bytes rich = Record(with);
  const Bytes none = Record(CellAt(g, 0, 1));
  TCellInfo* c = CellAt(g, 2, 2);
  c->EnsureRichStream()->WriteBuffer("0123456789", 10);
  TMemoryStream m;
  Fill(m, rich);
  c->LoadFromStream(&m, false);
  EXPECT_EQ(c->GetRichStream()->GetSize(), 3);
  EXPECT_EQ(std::memcmp(c->GetRichStream()->Memory(), "abc", 3), 0);
  Fill(m, none);
  c->LoadFromStream(&m, false);
  ASSERT_NE(c->GetRichStream(), nullptr);
  EXPECT_EQ(c->GetRichStream()->GetSize(), 0);
}

TEST(PersistCellStream, CopyTextReadsOnlyTheTexts) {
  TKelGrid g;
  TCellInfo* src = CellAt(g, 0, 0);
  src->SetRightText(u"right");
  src->SetAlignment(taCenter);
  Bytes b = Record(src);
  TCellInfo* c = CellAt(g, 1, 1);
  c->SetText(u"x");
  GridAccess::RowHeights(g)[1].Caled = true;
  TMemoryStream m;
  Fill(m, b);
  c->CopyTextFromStream(&m);
  EXPECT_EQ(c->GetText(), u"");
  EXPECT_EQ(c->GetRightText(), u"right");
  EXPECT_EQ(c->GetAlignment(), taLeftJustify);
  EXPECT_FALSE(GridAccess::RowHeights(g)[1].Caled);
  EXPECT_EQ(GridAccess::UpdateCount(g), 0);

  // A record cut inside the Text length stops before anything is applied.
  Fill(m, Bytes(b.begin(), b.begin() + 6));
  c->SetText(u"kept");
  c->CopyTextFromStream(&m);
  EXPECT_EQ(c->GetText(), u"kept");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
