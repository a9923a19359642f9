// Update batches left by an exception: whatever raises between the start and
// the end of a batch (an event handler, a picture that fails to copy, the
// batch's own closing steps, a paint callback), the grid is not left locked
// and paints again afterwards. Only the grid's public members are used.
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/controls/Application.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/windows/Paint.h"
#include "tests/cellmodel/ScrollSheet.h"

namespace kelbox {
namespace {
namespace KELBOX_UNITY_ID {

// What the raising callbacks share: armed, they raise (after letting
// `Allow` calls pass), and they note whether a batch was open when they did.
struct TRaiser {
  bool Armed = false;
  int Allow = 0;
  int Raised = 0;
  bool LockedWhenRaised = false;
  void Hit(const TCustomKelGrid* Grid) {
    if (!Armed) return;
    if (Allow > 0) {
      --Allow;
      return;
    }
    ++Raised;
    if (Raised == 1 && Grid) LockedWhenRaised = Grid->GetLocking();
    throw std::runtime_error("raised on purpose");
  }
};

TRaiser* gRaiser = nullptr;
const TCustomKelGrid* gGrid = nullptr;

// A bitmap kind whose copies fail while the raiser is armed: the picture of
// a cell or column copied inside a batch raises there.
class TRaisingBitmap : public TBitmap {
 public:
  void Assign(TPersistent* Source) override {
    if (gRaiser) gRaiser->Hit(gGrid);
    TBitmap::Assign(Source);
  }
  String ClassName() const override { return u"TRaisingBitmap"; }
};

// Registers the raising kind with the picture class for one test.
class RaisingKind {
 public:
  RaisingKind() {
    TPicture::RegisterFileFormat(u"raisetest", u"raising test bitmap", GraphicClassOf<TRaisingBitmap>());
  }
  ~RaisingKind() { TPicture::UnregisterGraphicClass(GraphicClassOf<TRaisingBitmap>()); }
};

// Gives a picture a small raising bitmap (copied in while disarmed).
void GiveRaisingPicture(TPicture* Picture) {
  TRaisingBitmap bmp;
  bmp.SetSize(4, 4);
  Picture->SetGraphic(&bmp);
}

// Paints the grid's whole window now and answers its backing image.
QImage PaintNow(TCustomKelGrid& g) {
  g.CalViewRegion();
  InvalidateRect(g.GetHandle(), nullptr, 0);
  UpdateWindow(g.GetHandle());
  return GetWindowImage(g.GetHandle())->copy();
}

bool Shows(const QImage& img, TColor c) {
  const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
  return false;
}

// The grid is not locked, and after a change of colour an invalidate leads
// to a paint that shows it, around the sheet and in the cells. The change
// itself opens no batch (a batch's end would switch window redraw back on
// and hide the fault).
void ExpectPaintsAgain(TKelGrid& g) {
  EXPECT_FALSE(g.GetLocking());
  constexpr TColor outside = 0x2050A0, cells = 0x10C0E0;
  ASSERT_FALSE(Shows(PaintNow(g), outside));
  g.SetBackColor(outside);
  g.SetOnDrawCellColor([](TObject*, Integer, Integer, TColor& Color) { Color = cells; });
  const QImage after = PaintNow(g);
  EXPECT_TRUE(Shows(after, outside)) << "the space around the sheet is repainted";
  EXPECT_TRUE(Shows(after, cells)) << "the cells are repainted";
}

// A sheet scrolled to its last row, so that a change of heights or a scroll
// back moves the first row in view (and calls OnLeftTopChange).
void ScrolledToEnd(TKelGrid& g, Integer Rows = 200, Integer Cols = 4) {
  g.SetScrollBars(ssBoth);
  g.SetRows(Rows);
  g.SetCols(Cols);
  g.ShowCell(Rows - 1, Cols - 1);
  EXPECT_GT(g.Position(Cols > 10 ? sbHorizontal : sbVertical), 0) << "the sheet is scrolled";
}

void RaiseOnLeftTopChange(TKelGrid& g, TRaiser& r) {
  g.SetOnLeftTopChange([&r, &g](TObject*) { r.Hit(&g); });
}

void RaiseOnGetText(TKelGrid& g, TRaiser& r) {
  g.Columns(0)->SetAutoHeight(true);
  g.Cells(1, 0)->SetText(u"some text to measure");
  g.SetOnGetText([&r, &g](TObject*, Integer, Integer, WideString&) { r.Hit(&g); });
}

struct BatchCase {
  std::string Name;
  // The raise comes while the batch is open (else from its closing steps or
  // outside any batch).
  bool InsideBatch;
  std::function<void(TKelGrid&, TRaiser&)> Arrange;
  std::function<void(TKelGrid&)> Act;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.Name; }

const std::vector<BatchCase>& Cases() {
  static const std::vector<BatchCase> cases = {
      // Batches that repaint at their end.
      {"ScrollBarsChangeScrollsBackToTheTop", true,
       [](TKelGrid& g, TRaiser& r) {
         ScrolledToEnd(g);
         RaiseOnLeftTopChange(g, r);
       },
       [](TKelGrid& g) { g.SetScrollBars(ssVertical); }},
      {"DefaultRowHeightMovesTheView", true,
       [](TKelGrid& g, TRaiser& r) {
         ScrolledToEnd(g);
         RaiseOnLeftTopChange(g, r);
       },
       [](TKelGrid& g) { g.SetDefaultRowHeight(40); }},
      {"DefaultColWidthMovesTheView", true,
       [](TKelGrid& g, TRaiser& r) {
         ScrolledToEnd(g, 10, 60);
         RaiseOnLeftTopChange(g, r);
       },
       [](TKelGrid& g) { g.SetDefaultColWidth(200); }},
      {"AutoHeightOfAllRowsAsksForText", true, RaiseOnGetText, [](TKelGrid& g) { g.CalAutoHeight(); }},
      {"ColumnPicturePushedToItsCells", true,
       [](TKelGrid& g, TRaiser& r) {
         for (Integer row = 0; row < 3; ++row) GiveRaisingPicture(g.Cells(row, 0)->GetGraphic());
         r.Allow = 2;  // the column's own copy and the first cell's pass
       },
       [](TKelGrid& g) { GiveRaisingPicture(g.Columns(0)->GetGraphic()); }},
      {"AppendRowsCopyingTheFormatMidWay", true,
       [](TKelGrid& g, TRaiser& r) {
         g.Cells(g.GetRows() - 1, 1)->SetBackColor(0x00FF00);
         GiveRaisingPicture(g.Cells(g.GetRows() - 1, 1)->GetGraphic());
         r.Allow = 1;  // the first new row gets its copy
       },
       [](TKelGrid& g) { g.AppendRow(3, true); }},
      {"InsertRowsCopyingTheFormatMidWay", true,
       [](TKelGrid& g, TRaiser& r) {
         g.Cells(0, 2)->SetBackColor(0x00FF00);
         GiveRaisingPicture(g.Cells(0, 2)->GetGraphic());
         r.Allow = 1;
       },
       [](TKelGrid& g) { g.InsertRow(1, 3, true); }},
      {"ClosingStepsOfABatchMoveTheView", false,
       [](TKelGrid& g, TRaiser& r) {
         ScrolledToEnd(g);
         g.BeginUpdate();
         g.SetRowHeight(0, 400);
         RaiseOnLeftTopChange(g, r);
       },
       [](TKelGrid& g) { g.EndUpdate(); }},
      // Quiet batches: only the update count.
      {"AutoHeightOfOneColumnAsksForText", true, RaiseOnGetText, [](TKelGrid& g) { g.CalAutoHeight_Col(0); }},
      {"ColumnAssignPushesItsPicture", true,
       [](TKelGrid& g, TRaiser& r) {
         GiveRaisingPicture(g.Columns(1)->GetGraphic());
         g.Cells(2, 0)->GetGraphic();
         GiveRaisingPicture(g.Cells(2, 0)->GetGraphic());
         r.Allow = 1;  // the column's own copy
       },
       [](TKelGrid& g) { g.Columns(0)->Assign(g.Columns(1)); }},
      {"CellAssignCopiesItsPicture", true,
       [](TKelGrid& g, TRaiser&) {
         g.Cells(0, 0)->SetBackColor(0x00FF00);
         g.Cells(0, 0)->SetText(u"source");
         GiveRaisingPicture(g.Cells(0, 0)->GetGraphic());
       },
       [](TKelGrid& g) { g.Cells(1, 1)->Assign(g.Cells(0, 0)); }},
      // No batch: a paint callback raising in the middle of a paint.
      {"PaintCallbackRaises", false,
       [](TKelGrid& g, TRaiser& r) {
         g.SetOnDrawCell([&r, &g](TObject*, Integer, Integer, TCanvas*, const TRect&, Boolean&) { r.Hit(&g); });
       },
       [](TKelGrid& g) { PaintNow(g); }},
  };
  return cases;
}

class UpdateBatchTest : public ::testing::TestWithParam<BatchCase> {};

// An exception raised inside a window procedure (a scroll or paint message)
// is reported by the application, as the framework does, rather than
// reaching the caller; either way counts as raised.
class ReportedExceptions {
 public:
  ReportedExceptions() {
    if (Application) Application->SetOnException([this](TObject*, const std::exception&) { ++Count; });
  }
  ~ReportedExceptions() {
    if (Application) Application->SetOnException(nullptr);
  }
  int Count = 0;
};

TEST_P(UpdateBatchTest, GridPaintsAgainAfterAnExceptionInsideABatch) {
  const BatchCase& c = GetParam();
  RaisingKind kind;
  ReportedExceptions reported;
  // A grid shown on a form, so that its scroll bars follow the sheet.
  test::ScrollSheet sheet(gtInvoice, 4, 4, 500, 300);
  TKelGrid& g = *sheet.G;
  TRaiser raiser;
  gRaiser = &raiser;
  gGrid = &g;
  struct TReset {
    ~TReset() {
      gRaiser = nullptr;
      gGrid = nullptr;
    }
  } reset;
  c.Arrange(g, raiser);
  raiser.Armed = true;
  int thrown = 0;
  try {
    c.Act(g);
  } catch (const std::runtime_error&) {
    ++thrown;
  }
  ASSERT_GE(raiser.Raised, 1) << "the case raises";
  EXPECT_EQ(thrown + reported.Count, 1) << "one exception reaches the caller or the application";
  if (c.InsideBatch) {
    EXPECT_TRUE(raiser.LockedWhenRaised) << "the raise came from inside the batch";
  }
  raiser.Armed = false;
  ExpectPaintsAgain(g);
}

INSTANTIATE_TEST_SUITE_P(Batches, UpdateBatchTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return info.param.Name; });

// Batches nest, and a scope closes its own batch only: an exception from an
// inner scope leaves the outer batch open until the outer scope ends.
TEST(UpdateBatchNestingTest, CallerBatchStaysOpenAroundARaisingOne) {
  TKelGrid g;
  g.SetBounds(0, 0, 500, 300);
  TRaiser raiser;
  RaiseOnGetText(g, raiser);
  raiser.Armed = true;
  g.BeginUpdate();
  EXPECT_THROW(g.CalAutoHeight(), std::runtime_error);
  EXPECT_TRUE(g.GetLocking()) << "the caller's batch is still open";
  raiser.Armed = false;
  g.EndUpdate();
  ExpectPaintsAgain(g);
}

// Window redraw switched off by the start of a batch comes back on at its
// end even when the grid was hidden in between; shown again, it paints.
TEST(UpdateBatchNestingTest, GridHiddenInsideABatchPaintsWhenShownAgain) {
  TKelGrid g;
  g.SetBounds(0, 0, 500, 300);
  g.BeginUpdate();
  g.SetVisible(false);
  g.EndUpdate();
  g.SetVisible(true);
  ExpectPaintsAgain(g);
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox
