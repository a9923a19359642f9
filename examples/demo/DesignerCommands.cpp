// The demo's designer commands.
#include "DesignerCommands.h"

#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "DemoSheet.h"
#include "ReportSheet.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/KelGridReg.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/FlatCombo.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace demo {

namespace {

// Lets the designer's window, its queued start and its inspector window
// come up and paint.
void SettleDesigner(TfrmDesign& D) {
  // Handling one event can queue others, so several passes are made before the repaint is
  // requested and a few more to let it happen.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  D.GetKelGrid1()->Invalidate();
  D.GetInspForm()->Invalidate();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Runs one designer session on Sheet: Work drives the designer; questions
// are answered with Answer.
bool DesignSession(TCustomKelGrid* Sheet, Integer Answer, const std::function<void(TfrmDesign&)>& Work) {
  // The hook is asked in place of showing a modal window, so Work runs inside DesignCells while
  // the designer form exists. Work has to finish with the OK or Cancel click, as that decides what
  // DesignCells answers. The hook lasts until this function returns.
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) return Answer;
    auto* d = R.Kind == mkModalForm ? dynamic_cast<TfrmDesign*>(R.Form) : nullptr;
    if (d) {
      SettleDesigner(*d);
      Work(*d);
    }
    // The same 0 is returned whether Work accepted or cancelled, so the outcome does not come from
    // here.
    return 0;
  });
  return Sheet->DesignCells(true, u"");
}

}  // namespace

// Without a file name the designer works on Sheet itself; with one it works on the file, and Sheet
// is reloaded only when the work was kept. The answer tells whether it was.
bool RunDesigner(TCustomKelGrid* Sheet, const char* FileName) {
  RegisterKelboxDesigner();
  const bool file = FileName != nullptr;
  const String name = file ? Utf8ToString(FileName) : String();
  const bool kept = Sheet->DesignCells(!file, name);
  // The file has the work now; the form shows it.
  if (kept && file) Sheet->LoadFromFile(name);
  std::printf("designer %s\n", kept ? (file ? "saved the file" : "applied its work") : "left without changes");
  return kept;
}

// Two sessions run on the same sheet: the first must bring its changes over, the second must
// discard them. The second relies on the column width of 133 that the first leaves behind. Returns
// 0 when both hold.
int DesignerCheck(TCustomKelGrid* Sheet) {
  RegisterKelboxDesigner();
  const Integer row = FirstItemRow, col = ColItem;
  // A page handler's work: the working grid's setters, the design marked
  // changed.
  const bool applied = DesignSession(Sheet, IDNO, [&](TfrmDesign& D) {
    TKelGrid* w = D.GetKelGrid1();
    w->SetRow(row);
    w->SetCol(col);
    TFont font;
    // The font is copied, changed and set as a whole, so the attributes not touched here keep the
    // cell's values.
    font.Assign(*w->Cells(row, col)->GetFont());
    font.SetSize(15);
    font.SetStyle({fsItalic});
    w->Cells(row, col)->SetFont(font);
    w->SetColWidth(ColCategory, 133);
    D.SetModifiedTrue();
    D.btnOKClick();
  });
  // The result is read from Sheet and not from the designer's working grid, which shows that the
  // work was really carried over.
  TFont* f = Sheet->Cells(row, col)->GetFont();
  const bool first =
      applied && f->GetSize() == 15 && f->GetStyle().Contains(fsItalic) && Sheet->GetColWidth(ColCategory) == 133;
  std::printf("designer OK: %s\n", first ? "the sheet has the new font and width" : "the work did not arrive");

  const bool left = DesignSession(Sheet, IDNO, [&](TfrmDesign& D) {
    D.GetKelGrid1()->SetRow(row);
    D.GetKelGrid1()->SetCol(col);
    // The width must differ from 133, or a change that slipped through would go unnoticed.
    D.GetKelGrid1()->SetColWidth(ColCategory, 40);
    // The design counts as changed, so leaving it raises the question that the hook answers with
    // IDNO.
    D.SetModifiedTrue();
    D.btnCancelClick();
  });
  const bool second = !left && Sheet->GetColWidth(ColCategory) == 133;
  std::printf("designer Exit, No: %s\n", second ? "the sheet kept what it had" : "the sheet changed");
  return first && second ? 0 : 1;
}

int DesignerPng(TCustomKelGrid* Sheet, const char* Png) {
  RegisterKelboxDesigner();
  // This stays false when the designer never comes up, so that case is reported as a failed write
  // too.
  bool written = false;
  DesignSession(Sheet, IDNO, [&](TfrmDesign& D) {
    // A cell among the lines is current, and the inspector window stands
    // in the lower right corner, clear of the sheet's chart.
    TKelGrid* w = D.GetKelGrid1();
    // Smaller sheets keep their current cell, since row 5 and column 1 might not exist there.
    if (w->GetRows() > 6 && w->GetCols() > 2) {
      w->SetRow(5);
      w->SetCol(1);
    }
    TfrmInspForm* insp = D.GetInspForm();
    // The window keeps its size and stands 12 pixels from both edges: in a client area 1000 wide,
    // an inspector 250 wide starts at 738.
    insp->SetBounds(D.GetClientWidth() - insp->GetWidth() - 12, D.GetClientHeight() - insp->GetHeight() - 12,
                    insp->GetWidth(), insp->GetHeight());
    // The session settled before Work began, so the moved inspector and the new current cell need
    // another round to be painted before the snapshot.
    SettleDesigner(D);
    const QImage picture = D.Snapshot();
    // The format is named, so the picture is a PNG whatever the file's extension.
    written = !picture.isNull() && picture.save(QString::fromLocal8Bit(Png), "PNG");
    D.btnCancelClick();
  });
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", Png);
    return 1;
  }
  std::printf("wrote %s\n", Png);
  return 0;
}

int RunDesignerApp(TCustomKelGrid* Sheet, const char* FileName) {
  RegisterKelboxDesigner();
  const String name = FileName ? Utf8ToString(FileName) : String();
  // The check comes before the designer opens, so a mistyped name ends with a message and 1 and
  // not with an empty design.
  if (FileName && !FileExists(name)) {
    std::fprintf(stderr, "cannot open %s: no such file\n", FileName);
    return 1;
  }
  Sheet->DesignCells(false, name);
  return 0;
}

// Builds the sales report in Sheet, opens the designer the way the application does and compares
// the working grid with Sheet. Failures are collected by name and not returned at the first, so
// one run lists them all.
int DesignerOpenCheck(TKelGrid* Sheet) {
  RegisterKelboxDesigner();
  BuildReport(Sheet);
  std::vector<std::string> missing;
  const auto want = [&missing](bool Ok, const char* What) {
    if (!Ok) missing.emplace_back(What);
  };
  bool shown = false;
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) return IDNO;
    auto* d = R.Kind == mkModalForm ? dynamic_cast<TfrmDesign*>(R.Form) : nullptr;
    if (!d) return 0;
    shown = true;
    SettleDesigner(*d);
    TKelGrid* w = d->GetKelGrid1();
    want(!d->GetInternalDesign(), "file design");
    want(w->GetRows() == ReportTotalRow + 1 && w->GetCols() == ReportColCount, "the report's size");
    want(w->GetCellText(ReportTitleRow, 0) == Sheet->GetCellText(ReportTitleRow, 0), "the title");
    // A cell covered by a merge is not drawn itself, so this tells that the merge reached the
    // working grid.
    const TCellInfo* merged = w->Cells(ReportTitleRow, RepNet);
    want(merged && !merged->GetNeedDraw(), "the merged title");
    want(w->GetFixRowCount() == 2, "the frozen title rows");
    const double net = w->Cells(ReportTotalRow, RepNet)->GetFormulaValue().AsDouble();
    // Requiring a positive value keeps two totals that were both left at zero from passing as
    // equal.
    want(net > 0 && net == Sheet->Cells(ReportTotalRow, RepNet)->GetFormulaValue().AsDouble(), "the totals");
    want(w->FindChart(u"RegionChart") >= 0, "the chart");
    want(d->GetInspForm()->GetVisible(), "the inspector window");
    want(d->GetMenuBar()->GetItems()->GetCount() == 5, "the menus");
    want(d->FindAction(u"btnBold")->GetEnabled() && d->GetFontSizeBox()->GetEnabled(), "the formatting strip");
    d->btnCancelClick();
    return 0;
  });
  // The hook above is still in force here, so the call returns once the checks have run and Cancel
  // was clicked.
  RunDesignerApp(Sheet, nullptr);
  // If the designer never appeared, none of the checks in the hook ran and the list would be
  // empty; this entry keeps that from counting as success.
  want(shown, "the designer window");
  for (const std::string& m : missing) std::printf("designer open: %s is missing\n", m.c_str());
  if (missing.empty()) std::printf("designer open: the sales report is in the designer\n");
  return missing.empty() ? 0 : 1;
}

}  // namespace demo
