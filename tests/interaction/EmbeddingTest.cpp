// The README's snippet that puts a grid into a Qt layout, compiled as it
// stands there (the build takes it out of README.md): the grid shows in the
// Qt window without further calls, and goes with its host.
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/Component.h"
#include "platform/controls/ControlHost.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

// Counts the components it is told are going.
class TGoneWatch : public TComponent {
 public:
  TGoneWatch() : TComponent(nullptr) {}
  int Gone = 0;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) ++Gone;
  }
};

TEST(EmbeddingTest, TheReadmeSnippetShowsTheGridInAQtWindowThatOwnsIt) {
  TGoneWatch watch;
  {
    QWidget window;
    QWidget* parentWidget = &window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);

#include "ReadmeEmbedding.inc"

    grid->FreeNotification(&watch);
    grid->SetRows(6);
    grid->SetCols(4);
    TCellInfo* cell = grid->Cells(2, 1);
    cell->SetText(u"shown");
    cell->SetBackColor(clRed);
    window.resize(400, 300);
    window.show();
    QCoreApplication::processEvents();
    ProcessMessages();
    EXPECT_EQ(host->Control(), grid);
    EXPECT_EQ(grid->GetWidth(), 400) << "the grid follows the layout";

    // The red cell is painted where the window shows it (away from its
    // text and its lines).
    const TRect r = grid->CellRect(2, 1);
    const QPoint inside = host->mapTo(&window, QPoint(r.Left + 3, r.Top + 3));
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.rect().contains(inside));
    EXPECT_EQ(QColor(shot.pixel(inside)), QColor(Qt::red));
    EXPECT_EQ(watch.Gone, 0);
  }
  EXPECT_EQ(watch.Gone, 1) << "the host freed the grid it was given";
}

// Settings whose frame or bars come with a new window leave the grid shown
// in its host.
TEST(EmbeddingTest, AGridInAHostStaysShownWhenItsWindowIsMadeAgain) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* grid = new TKelGrid(nullptr);
  layout->addWidget(new TControlHost(grid, &window));
  grid->SetRows(6);
  grid->SetCols(4);
  grid->Cells(2, 1)->SetBackColor(clRed);
  window.resize(400, 300);
  window.show();
  const std::function<void()> changes[] = {[&] { grid->SetBorderStyle(bsNone); }, [&] { grid->SetScrollBars(ssNone); }};
  for (const auto& change : changes) {
    change();
    QCoreApplication::processEvents();
    ProcessMessages();
    EXPECT_TRUE(grid->GetShowing());
    const TRect r = grid->GetCellRect(2, 1);
    EXPECT_EQ(QColor(window.grab().toImage().pixel(r.Left + 3, r.Top + 3)), QColor(Qt::red));
  }
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
