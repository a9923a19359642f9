// Cells given plain values through the public setters, and cells read from
// a file, share their column's start record instead of holding one each;
// what they answer and store is what a cell with a record of its own would.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "grid/cellmodel/KelColumn.h"
#include "platform/rtl/SmallBlocks.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

using test::CellAt;

std::vector<uint8_t> StoredBytes(TCellInfo* c) {
  std::vector<uint8_t> out;
  c->SaveToBytes(out);
  return out;
}

// A cell of the same column given the same text, with a record of its own
// made the way every cell got one before (the record made from the column's
// defaults, then the text).
TCellInfo* OwnRecordTwin(TKelGrid& g, Integer Row, Integer Col, const String& Text) {
  TCellInfo* c = CellAt(g, Row, Col);
  c->CheckNil();
  GridAccess::SetStoredText(c, Text);
  return c;
}

struct TPlainSetter {
  const char* Name;
  std::function<void(TCellInfo*)> Set;
};

TEST(CellSharedRecordTest, PlainValueSettersShareTheColumnRecordAndAnswerAsAnOwnRecord) {
  const std::vector<TPlainSetter> setters = {
      {"SetText", [](TCellInfo* c) { c->SetText(u"abc"); }},
      {"SetAsInteger", [](TCellInfo* c) { c->SetAsInteger(42); }},
      {"SetAsFloat", [](TCellInfo* c) { c->SetAsFloat(2.5); }},
      {"SetAsCurrency", [](TCellInfo* c) { c->SetAsCurrency(Currency::FromRaw(12345)); }},
      {"SetAsBoolean", [](TCellInfo* c) { c->SetAsBoolean(true); }},
      {"SetAsDateTime", [](TCellInfo* c) { c->SetAsDateTime(45000.5); }},
  };
  for (const TPlainSetter& s : setters) {
    SCOPED_TRACE(s.Name);
    TKelGrid g;
    g.SetRows(4);
    g.SetCols(3);
    TKelColumn* col = g.Columns(1);
    col->SetBackColor(clYellow);
    col->SetAlignment(taRightJustify);
    col->SetHint(u"column hint");
    TCellInfo* a = CellAt(g, 1, 1);
    TCellInfo* b = CellAt(g, 2, 1);
    s.Set(a);
    s.Set(b);
    EXPECT_FALSE(GridAccess::OwnsRecord(a));
    EXPECT_TRUE(GridAccess::SharesRecord(a));
    EXPECT_EQ(a->Side(), nullptr) << "no font, items or other side storage either";
    EXPECT_EQ(a->Rec(), b->Rec()) << "cells with the same values hold one record";

    // Every stored attribute (the record writes them all through their
    // getters) equals a twin's whose record is its own.
    TCellInfo* twin = OwnRecordTwin(g, 3, 1, a->GetText());
    twin->SetNumber(a->GetIsNumber());
    EXPECT_EQ(StoredBytes(a), StoredBytes(twin));
    EXPECT_EQ(a->GetBackColor(), clYellow);
    EXPECT_EQ(a->GetHint(), u"column hint");
    EXPECT_EQ(a->GetSelected(), twin->GetSelected());
    EXPECT_EQ(a->GetDisplayText(), twin->GetDisplayText());
  }
}

TEST(CellSharedRecordTest, TheGridsTextSetterAndALoadedSheetShareRecordsToo) {
  TKelGrid g;
  g.SetRows(20);
  g.SetCols(3);
  for (Integer r = 0; r < 20; ++r)
    for (Integer c = 0; c < 3; ++c) g.SetCellText(r, c, u"t" + IntToStr(r * 3 + c));
  g.Cells(5, 2)->SetBackColor(clRed);
  for (Integer r = 0; r < 20; ++r)
    for (Integer c = 0; c < 3; ++c) EXPECT_EQ(GridAccess::OwnsRecord(g.Cells(r, c)), r == 5 && c == 2);

  TMemoryStream saved;
  g.SaveToStream(&saved);
  TKelGrid loaded;
  saved.SetPosition(0);
  loaded.LoadFromStream(&saved);
  Integer own = 0;
  for (Integer r = 0; r < 20; ++r)
    for (Integer c = 0; c < 3; ++c) {
      EXPECT_EQ(loaded.Cells(r, c)->GetText(), g.Cells(r, c)->GetText());
      EXPECT_EQ(StoredBytes(loaded.Cells(r, c)), StoredBytes(g.Cells(r, c)));
      own += GridAccess::OwnsRecord(loaded.Cells(r, c)) ? 1 : 0;
    }
  // The first cell of each format in a column is read field by field and
  // keeps its own record; the rest share.
  EXPECT_LE(own, 4);
  TMemoryStream again;
  loaded.SaveToStream(&again);
  ASSERT_EQ(again.GetSize(), saved.GetSize());
  EXPECT_EQ(0, std::memcmp(again.Memory(), saved.Memory(), static_cast<size_t>(saved.GetSize())));
}

TEST(CellSharedRecordTest, TextCellsTakeNoRecordMemoryOfTheirOwn) {
  TKelGrid g;
  g.SetRows(1000);
  g.SetCols(2);
  const size_t before = SmallBlockUsage().BlockBytes;
  for (Integer r = 0; r < 1000; ++r) g.Cells(r, 0)->SetText(u"x");
  const size_t grown = SmallBlockUsage().BlockBytes - before;
  // The cell object and its text block (and the row's upkeep): far below
  // what a record of each cell's own would add.
  EXPECT_LE(grown, 1000 * (sizeof(TCellInfo) + 24));
  EXPECT_LT(grown, 1000 * sizeof(TCellRec));
}

TEST(CellSharedRecordTest, AWriteGivesOneCellItsOwnRecordAndLeavesTheOthers) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(2);
  TCellInfo* a = CellAt(g, 0, 0);
  TCellInfo* b = CellAt(g, 1, 0);
  a->SetText(u"a");
  b->SetText(u"b");
  const std::vector<uint8_t> before = StoredBytes(a);
  const TColor back = a->GetBackColor();

  a->SetBackColor(clRed);
  EXPECT_TRUE(GridAccess::OwnsRecord(a));
  EXPECT_EQ(a->GetBackColor(), clRed);
  EXPECT_EQ(b->GetBackColor(), back) << "the shared record is not written";
  EXPECT_TRUE(GridAccess::SharesRecord(b));

  a->SetBackColor(back);
  EXPECT_EQ(StoredBytes(a), before) << "set then cleared: stored as before";

  // A repaint mark that does not change leaves the record shared.
  b->SetLeftLineR(false);
  b->DrawOutCell();
  EXPECT_TRUE(GridAccess::SharesRecord(b));
  b->SetTopLineR(true);
  EXPECT_TRUE(GridAccess::OwnsRecord(b));
  EXPECT_TRUE(b->GetTopLineR());
}

TEST(CellSharedRecordTest, ColumnDefaultsReachSharedCellsAsTheyReachOwnRecords) {
  TKelGrid g;
  g.SetRows(6);
  g.SetCols(2);
  TKelColumn* col = g.Columns(0);
  for (Integer r = 0; r < 5; ++r) CellAt(g, r, 0)->SetText(u"v");
  TCellInfo* own = OwnRecordTwin(g, 5, 0, u"v");

  // A pushed default reaches every record; the shared cells stay shared.
  col->SetBackColor(clLime);
  col->SetWordWrap(true);
  col->SetCellType(ctCombo);
  for (Integer r = 0; r < 5; ++r) {
    TCellInfo* c = CellAt(g, r, 0);
    EXPECT_TRUE(GridAccess::SharesRecord(c));
    EXPECT_EQ(c->GetBackColor(), clLime);
    EXPECT_TRUE(c->GetWordWrap());
    EXPECT_EQ(c->GetCellType(), ctCombo);
    EXPECT_EQ(StoredBytes(c), StoredBytes(own));
  }
  EXPECT_EQ(CellAt(g, 0, 0)->Rec(), CellAt(g, 4, 0)->Rec());

  // A default the column keeps without pushing it leaves records as they
  // were, shared or not; a new text cell starts from the new one.
  col->SetAutoHeight(true);
  EXPECT_FALSE(CellAt(g, 0, 0)->GetAutoHeight());
  EXPECT_FALSE(own->GetAutoHeight());
  TCellInfo* fresh = CellAt(g, 0, 1);
  g.Columns(1)->SetAutoHeight(true);
  fresh->SetText(u"new");
  EXPECT_TRUE(fresh->GetAutoHeight());
}

TEST(CellSharedRecordTest, CopiesAndClearedCellsKeepTheirValues) {
  TKelGrid g;
  g.SetRows(4);
  g.SetCols(2);
  g.Columns(1)->SetBackColor(clAqua);
  TCellInfo* source = CellAt(g, 0, 0);
  source->SetAsFloat(1.5);
  TCellInfo* copy = CellAt(g, 0, 1);
  copy->Assign(source);
  EXPECT_EQ(copy->GetText(), source->GetText());
  EXPECT_TRUE(copy->GetIsNumber());
  // A copy takes the source's record, made from the source's column.
  EXPECT_EQ(copy->GetBackColor(), source->GetBackColor());
  EXPECT_TRUE(source->GetIsNumber());

  source->SetText(u"plain");
  EXPECT_FALSE(source->GetIsNumber());
  EXPECT_TRUE(GridAccess::SharesRecord(source));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
