// The form property "GridCells": stored with the form, applied in Loaded.
#include <gtest/gtest.h>

#include <vector>

#include "content/chart/KelChart.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/controls/Component.h"
#include "platform/controls/Filer.h"
#include "platform/data/DB.h"
#include "tests/data/TitledSheet.h"
#include "tests/dataaccess/MemDataSet.h"

using namespace kelbox;

namespace {
namespace KELBOX_UNITY_ID {

std::vector<uint8_t> Image(TCustomKelGrid& g) {
  TMemoryStream s;
  g.SaveToStream(&s, false, true);
  return std::vector<uint8_t>(s.Memory(), s.Memory() + s.GetSize());
}

TEST(GridFormProperty, TheGridTravelsWithTheFormAndLoadsOnlyInLoaded) {
  TComponent form(nullptr);
  auto* g = new TKelGrid(&form);
  g->SetName(u"Grid1");
  g->SetRows(5);
  g->SetCols(4);
  g->Cells(2, 3)->SetText(u"kept with the form");
  g->SetColWidth(1, 99);
  TMemoryStream stored;
  WriteComponentProperties(&form, &stored);

  TComponent form2(nullptr);
  auto* h = new TKelGrid(&form2);
  h->SetName(u"Grid1");
  // Read but not yet applied while the form loads.
  h->BeginLoading();
  TMemoryStream raw;
  g->WriteBinaryData(&raw);
  raw.SetPosition(0);
  h->ReadBinaryData(&raw);
  EXPECT_NE(h->GetRows(), 5);
  h->EndLoading();
  EXPECT_EQ(Image(*h), Image(*g));

  TComponent form3(nullptr);
  auto* k = new TKelGrid(&form3);
  k->SetName(u"Grid1");
  stored.SetPosition(0);
  ReadComponentProperties(&form3, &stored);
  EXPECT_EQ(k->Cells(2, 3)->GetText(), u"kept with the form");
  EXPECT_EQ(k->GetColWidth(1), 99);
  EXPECT_EQ(Image(*k), Image(*g));
}

TEST(GridFormProperty, DamagedDataLeavesTheGridAsItWas) {
  TKelGrid g;
  g.SetRows(3);
  g.SetCols(3);
  g.Cells(0, 0)->SetText(u"before");
  const auto before = Image(g);
  TMemoryStream junk;
  junk.WriteBuffer("\x05\x00\x00\x00KGRDjunk", 12);
  junk.SetPosition(0);
  g.BeginLoading();
  g.ReadBinaryData(&junk);
  g.EndLoading();  // the form still opens
  EXPECT_EQ(Image(g), before);
}

// A bound grid stores only its title and footer rows with the form; a grid
// whose dataset already holds records when the form finishes loading still
// takes them, and its body comes from the dataset again.
TEST(GridFormProperty, ABoundGridLoadsItsTitlesAndFootersAroundTheRecords) {
  auto data = kelbox::test::Numbers(10);
  TDataSource source;
  source.SetDataSet(data.get());
  data->Open();
  TKelGrid g;
  g.GetHandle();
  kelbox::test::TitleAndFooterOverIdAndName(g);
  g.SetDataSource(&source);
  ASSERT_EQ(g.GetRows(), 1 + 10 + 1);
  TMemoryStream stored;
  g.WriteBinaryData(&stored);

  TKelGrid h;
  h.BeginLoading();
  h.SetDataSource(&source);
  stored.SetPosition(0);
  h.ReadBinaryData(&stored);
  h.EndLoading();
  EXPECT_EQ(h.GetDataSource(), &source);
  ASSERT_EQ(h.GetRows(), 1 + 10 + 1);
  EXPECT_EQ(h.GetCellText(0, 0), u"Head");
  EXPECT_EQ(h.GetCellText(11, 1), u"Foot");
  EXPECT_EQ(h.GetCellText(3, 1), u"n3");
}

// A grid named Grid1 on a form of 500 x 400.
TKelGrid* FormGrid(TForm& Form) {
  Form.SetBounds(0, 0, 500, 400);
  auto* g = new TKelGrid(&Form);
  g->SetName(u"Grid1");
  g->SetParent(&Form);
  g->SetBounds(0, 0, 480, 380);
  return g;
}

TRect Bounds(const TKelChart& C) { return TRect{C.GetLeft(), C.GetTop(), C.GetWidth(), C.GetHeight()}; }

// Once the form has loaded, the grid has its window and a chart stored with
// it stands over its cell, as on the grid it was saved from.
TEST(GridFormProperty, LoadedGivesTheGridItsWindowAndPlacesItsCharts) {
  TForm form(nullptr);
  TKelGrid* g = FormGrid(form);
  g->SetRows(8);
  g->SetCols(5);
  g->SetRowHeight(1, 40);
  TKelChart* chart = g->InsertChart(u"Totals", 2, 1, false);
  ASSERT_NE(chart, nullptr);
  form.Show();
  ProcessMessages();
  TMemoryStream stored;
  WriteComponentProperties(&form, &stored);

  TForm form2(nullptr);
  TKelGrid* k = FormGrid(form2);
  stored.SetPosition(0);
  ReadComponentProperties(&form2, &stored);
  EXPECT_TRUE(k->HandleAllocated());
  TKelChart* loaded = k->GetChart(u"Totals");
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Bounds(*loaded), Bounds(*chart));
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
