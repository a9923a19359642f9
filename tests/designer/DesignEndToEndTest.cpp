// One designer session from an empty sheet to paper and a workbook, as a
// person runs it, headless: New 20 × 8, values and formulas typed into the
// working grid, a block formatted through the formatting strip, a merged
// title, a title row and a footer band set on the report page, Save,
// reopen, Print to PDF and Export to .xlsx. The PDF is read back with
// pdftotext and the workbook with openpyxl: everything the run did must
// be in both.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <deque>
#include <functional>
#include <memory>

#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/inspector/Inspector.h"
#include "dialogs/SmallEditorForms.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ColorPalette.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/DropDownButton.h"
#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatEdit.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/controls/StdCtrls.h"
#include "platform/printing/Printers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Window.h"
#include "print/KelPrint.h"
#include "tests/designer/DesignConfigDir.h"
#include "tests/export/ExportOracles.h"

namespace kelbox::test {
namespace {
namespace KELBOX_UNITY_ID {

void EndToEndFlush() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

// The sheet the run types: a title, a caption row, five lines whose totals
// are formulas, and a sum under them.
struct EndToEndLine {
  const char* Item;
  const char* Qty;
  const char* Price;
};
constexpr EndToEndLine kEndToEndLines[] = {
    {"Lamp", "3", "24.5"}, {"Chair", "2", "189"}, {"Shelf", "4", "60"}, {"Stapler", "10", "8.25"}, {"Desk", "1", "310"},
};
constexpr const char* kEndToEndTitle = "Quarterly orders";
constexpr const char* kEndToEndFooter = "Printed by the end-to-end run";

class DesignEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    Hook = std::make_unique<TModalHookScope>([this](TModalRequest& R) { return Answer(R); });
    Open();
  }
  void TearDown() override {
    Close();
    Hook.reset();
  }
  // A new designer window, as the program shows it.
  void Open() {
    D = std::make_unique<TfrmDesign>(nullptr);
    D->SetInternalDesign(false);
    D->Show();
    EndToEndFlush();
    G = D->GetKelGrid1();
  }
  void Close() {
    if (D) D->Hide();
    D.reset();
    EndToEndFlush();
  }

  Integer Answer(TModalRequest& R) {
    switch (R.Kind) {
      case mkMessageBox: Asked.push_back(R.Text); return IDNO;
      case mkSaveDialog:
      case mkOpenDialog: {
        std::deque<String>& names = R.Kind == mkSaveDialog ? SaveNames : OpenNames;
        if (names.empty()) return IDCANCEL;
        R.FileNames = {names.front()};
        names.pop_front();
        return IDOK;
      }
      case mkModalForm:
        // The table size of New.
        if (auto* rc = dynamic_cast<TfrmTableRC*>(R.Form)) {
          rc->GetEdtRows()->SetText(u"20");
          rc->GetEdtCols()->SetText(u"8");
          return mrOk;
        }
        return mrCancel;
      default: return IDOK;
    }
  }

  // Runs a command from its menu item or tool button.
  void Click(const char16_t* Name) {
    TDesignAction* a = D->FindAction(Name);
    ASSERT_NE(a, nullptr) << StringToUtf8(Name);
    ASSERT_TRUE(a->GetEnabled()) << StringToUtf8(Name);
    a->Click();
    EndToEndFlush();
  }
  QWidget* W(TWinControl* C) { return GetWindowWidget(C->GetHandle()); }
  // Types Text into cell (Row, Col) of the working grid and keeps it with
  // Enter, as a person does.
  void Type(Integer Row, Integer Col, const char* Text) {
    G->SetFocus();
    G->SetRow(Row);
    G->SetCol(Col);
    EndToEndFlush();
    QTest::keyClicks(W(G), QString::fromUtf8(Text));
    // The first character opened the cell's editor, which has the rest.
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClick(editor ? editor : W(G), Qt::Key_Return);
    EndToEndFlush();
  }
  void ClickTool(const char16_t* Name) {
    QAction* a = D->GetFormatBar()->ActionOf(D->FindAction(Name));
    ASSERT_NE(a, nullptr);
    for (QObject* o : a->associatedObjects())
      if (auto* b = qobject_cast<QToolButton*>(o)) {
        QTest::mouseClick(b, Qt::LeftButton);
        EndToEndFlush();
        return;
      }
    FAIL() << "no tool button";
  }
  void TypeInto(TCustomEdit* E, const char* Text) {
    auto* line = qobject_cast<QLineEdit*>(E->GetEditWidget());
    ASSERT_NE(line, nullptr);
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, QString::fromUtf8(Text));
    QTest::keyClick(line, Qt::Key_Return);
    EndToEndFlush();
  }
  void ChooseColor(TColorButton* B, Integer Swatch) {
    QTest::mousePress(W(B), Qt::LeftButton, {}, QPoint(B->GetWidth() - 4, 10));
    QTest::mouseRelease(W(B), Qt::LeftButton, {}, QPoint(B->GetWidth() - 4, 10));
    EndToEndFlush();
    TfrmColor* palette = B->GetColorForm();
    ASSERT_TRUE(palette->GetVisible());
    TControl* s = palette->GetSwatch(Swatch);
    QTest::mouseClick(W(palette), Qt::LeftButton, {}, QPoint(s->GetLeft() + 9, s->GetTop() + 9));
    EndToEndFlush();
  }
  // The report page shown, as a person opens it in the inspector window.
  TInspector* ReportPage() {
    D->GetInspForm()->Show();
    D->GetInspForm()->SetActivePage(TfrmInspForm::pgReport);
    EndToEndFlush();
    return D->GetInspForm()->GetReportInspector();
  }
  // Opens the report page's composite row Name with a click on its glyph,
  // the wheel bringing it into view first.
  void OpenGroup(const String& Name) {
    TInspector* page = ReportPage();
    const Integer i = page->IndexOfName(Name);
    ASSERT_GE(i, 0) << StringToUtf8(Name);
    if (page->GetProp(i)->GetState() == ssOpen) return;
    const auto y = [&] { return page->GetTopOff() + i * page->GetRowHeight() + 8; };
    for (int n = 0; n < 100 && y() > page->GetClientHeight() - page->GetRowHeight(); ++n)
      page->DoMouseWheelDown({}, TPoint{});
    // The whole row comes into view, so the press does not scroll it.
    for (int n = 0; n < 100 && y() < 8; ++n) page->DoMouseWheelUp({}, TPoint{});
    EndToEndFlush();
    QTest::mouseClick(W(page), Qt::LeftButton, {}, QPoint(7, y()));
    EndToEndFlush();
    ASSERT_EQ(page->GetProp(page->IndexOfName(Name))->GetState(), ssOpen) << StringToUtf8(Name);
  }
  // Commits Value in the report page's row Name as the inspector does
  // when a person edits it.
  void ReportRow(const String& Name, const String& Value) {
    TInspector* page = ReportPage();
    const Integer at = page->IndexOfName(Name);
    ASSERT_GE(at, 0) << "no report row " << StringToUtf8(Name);
    page->SetItemIndex(at);
    page->SetItemValue(Value);
    EndToEndFlush();
  }
  String Path(const char* Name) const { return Dir.filePath(Name).toStdU16String(); }
  static QString Run(const QString& Program, const QStringList& Args) {
    QProcess p;
    p.start(Program, Args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  QTemporaryDir Dir;
  std::unique_ptr<TModalHookScope> Hook;
  std::unique_ptr<TfrmDesign> D;
  TKelGrid* G = nullptr;
  std::vector<String> Asked;
  std::deque<String> SaveNames, OpenNames;
};

TEST_F(DesignEndToEnd, NewTypeFormatMergeReportSaveReopenPrintAndExport) {
  for (const char* tool : {"pdftotext", "pdfinfo"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " (poppler-utils) is not installed";
  if (!HavePython("openpyxl")) GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed";

  // New 20 × 8.
  Click(u"menFileNew");
  ASSERT_EQ(G->GetRows(), 20);
  ASSERT_EQ(G->GetCols(), 8);

  // Values and formulas typed into the working grid.
  Type(0, 0, kEndToEndTitle);
  for (const auto& [col, caption] : {std::pair{0, "Item"}, {1, "Qty"}, {2, "Price"}, {3, "Total"}})
    Type(1, col, caption);
  Integer row = 2;
  for (const EndToEndLine& l : kEndToEndLines) {
    Type(row, 0, l.Item);
    Type(row, 1, l.Qty);
    Type(row, 2, l.Price);
    const std::string n = std::to_string(row + 1);
    Type(row, 3, ("=B" + n + "*C" + n).c_str());
    ++row;
  }
  Type(row, 0, "Sum");
  Type(row, 3, "=SUM(D3:D7)");
  const Integer sumRow = row;
  EXPECT_EQ(VarToStr(G->Cells(2, 3)->GetFormulaValue()), u"73.5");
  EXPECT_EQ(VarToStr(G->Cells(sumRow, 3)->GetFormulaValue()), u"1084");

  // The caption row formatted through the strip: bold, centred, filled;
  // the lines made tall enough to need a second page.
  G->SelectCells(1, 0, 1, 3);
  EndToEndFlush();
  ClickTool(u"btnBold");
  ClickTool(u"btnCenter");
  ChooseColor(D->GetBackColorButton(), 22);
  G->SelectCells(2, 0, 19, 3);
  EndToEndFlush();
  TypeInto(D->GetRowHeightBox(), "70");
  for (Integer c = 0; c <= 3; ++c) {
    EXPECT_TRUE(G->Cells(1, c)->GetFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(G->Cells(1, c)->GetAlignment(), taCenter);
    EXPECT_EQ(G->Cells(1, c)->GetBackColor(), static_cast<TColor>(0xFF6633));
  }
  EXPECT_EQ(G->GetRowHeight(10), 70);

  // The title merged over the table.
  G->SelectCells(0, 0, 0, 3);
  EndToEndFlush();
  Click(u"btnMerge");
  EXPECT_FALSE(G->Cells(0, 3)->GetNeedDraw());

  // The report page: the title and caption rows on every page, a footer.
  ReportRow(u"TitleRows", u"2");
  OpenGroup(u"Footer");
  ReportRow(u"Footer_MiddleText", Utf8ToString(kEndToEndFooter));
  EXPECT_EQ(D->GetKelPrint()->GetTitleRows(), 2);
  EXPECT_EQ(D->GetKelPrint()->GetFooter()->GetMiddleText(), Utf8ToString(kEndToEndFooter));
  EXPECT_TRUE(D->GetModified());

  // Save, and open the file in a new designer.
  const String file = Path("run.kld");
  SaveNames = {file};
  Click(u"btnSave");
  ASSERT_TRUE(FileExists(file));
  EXPECT_FALSE(D->GetModified());
  Close();
  Open();
  OpenNames = {file};
  Click(u"btnOpen");
  ASSERT_EQ(D->GetFileName(), file);
  ASSERT_EQ(G->GetRows(), 20);
  EXPECT_EQ(G->GetCellText(2, 3), u"=B3*C3");
  EXPECT_EQ(VarToStr(G->Cells(sumRow, 3)->GetFormulaValue()), u"1084");
  EXPECT_TRUE(G->Cells(1, 1)->GetFont()->GetStyle().Contains(fsBold));
  EXPECT_EQ(D->GetKelPrint()->GetTitleRows(), 2);
  EXPECT_EQ(D->GetKelPrint()->GetFooter()->GetMiddleText(), Utf8ToString(kEndToEndFooter));

  // Print to PDF.
  const QString pdf = Dir.filePath("run.pdf");
  auto* printer = new TPrinter(tpkNone);
  printer->SetOutputFileName(pdf.toStdU16String());
  delete SetPrinter(printer);
  D->GetKelPrint()->SetShowProgress(false);
  Click(u"menPrint");
  ASSERT_TRUE(QFile::exists(pdf)) << StringToUtf8(D->GetKelPrint()->GetJobError());
  const QString info = Run("pdfinfo", {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+[2-9]"))) << info.toStdString();
  const QString page1 = Run("pdftotext", {"-layout", "-f", "1", "-l", "1", pdf, "-"});
  const QString page2 = Run("pdftotext", {"-layout", "-f", "2", "-l", "2", pdf, "-"});
  for (const QString& page : {page1, page2}) {
    EXPECT_TRUE(page.contains(kEndToEndTitle)) << "the title row on every page:\n" << page.toStdString();
    EXPECT_TRUE(page.contains("Price")) << "the caption row on every page";
  }
  const QString all = Run("pdftotext", {"-layout", pdf, "-"});
  EXPECT_TRUE(all.contains(kEndToEndFooter)) << "the footer band";
  for (const EndToEndLine& l : kEndToEndLines) EXPECT_TRUE(all.contains(l.Item)) << l.Item;
  EXPECT_TRUE(all.contains("73.5")) << "a line's total";
  EXPECT_TRUE(all.contains("1084")) << "the sum";

  // Export, read back by openpyxl.
  const String xlsx = Path("run.xlsx");
  SaveNames = {xlsx};
  Click(u"btnExport");
  ASSERT_TRUE(FileExists(xlsx)) << StringToUtf8(G->GetExportError());
  const auto got = Probe(QString::fromStdU16String(xlsx));
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"merges", "A1:D1"},   {"A1.value", kEndToEndTitle}, {"B2.value", "Qty"},    {"A3.value", "Lamp"},
      {"B3.value", "3"},     {"C3.value", "24.5"},         {"D3.value", "=B3*C3"}, {"D8.value", "=SUM(D3:D7)"},
      {"A2.fill", "3366FF"},
  };
  for (const auto& [key, value] : expected) {
    const auto it = got.find(key);
    if (it == got.end()) {
      ADD_FAILURE() << key << " missing from the workbook";
      continue;
    }
    EXPECT_EQ(it->second, value) << key;
  }
  // 70 pixels are 52.5 points; the workbook may round them.
  ASSERT_TRUE(got.count("row.3.height"));
  EXPECT_NEAR(std::stod(got.at("row.3.height")), 52.5, 0.5);
  const auto font = got.find("B2.font");
  ASSERT_NE(font, got.end());
  EXPECT_NE(font->second.find("|b"), std::string::npos) << font->second;
  EXPECT_EQ(got.at("B2.align").substr(0, 6), "center");
}

}  // namespace KELBOX_UNITY_ID
}  // namespace
}  // namespace kelbox::test
