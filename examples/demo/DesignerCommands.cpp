// The demo's designer commands.
#include "DesignerCommands.h"

#include <QCoreApplication>
#include <QImage>
#include <cstdio>
#include <functional>

#include "DemoSheet.h"
#include "designer/DesignGrid.h"
#include "designer/InspForm.h"
#include "designer/KelGridReg.h"
#include "grid/cellmodel/CellInfo.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/ControlTypes.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/SysUtils.h"

using namespace kelbox;

namespace demo {

namespace {

// Lets the designer's window, its queued start and its inspector window
// come up and paint.
void SettleDesigner(TfrmDesign& D) {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  D.GetKelGrid1()->Invalidate();
  D.GetInspForm()->Invalidate();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Runs one designer session on Sheet: Work drives the designer; questions
// are answered with Answer.
bool DesignSession(TCustomKelGrid* Sheet, Integer Answer, const std::function<void(TfrmDesign&)>& Work) {
  TModalHookScope hook([&](TModalRequest& R) -> Integer {
    if (R.Kind == mkMessageBox) return Answer;
    auto* d = R.Kind == mkModalForm ? dynamic_cast<TfrmDesign*>(R.Form) : nullptr;
    if (d) {
      SettleDesigner(*d);
      Work(*d);
    }
    return 0;
  });
  return Sheet->DesignCells(true, u"");
}

}  // namespace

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
    font.Assign(*w->Cells(row, col)->GetFont());
    font.SetSize(15);
    font.SetStyle({fsItalic});
    w->Cells(row, col)->SetFont(font);
    w->SetColWidth(ColCategory, 133);
    D.SetModifiedTrue();
    D.btnOKClick();
  });
  TFont* f = Sheet->Cells(row, col)->GetFont();
  const bool first =
      applied && f->GetSize() == 15 && f->GetStyle().Contains(fsItalic) && Sheet->GetColWidth(ColCategory) == 133;
  std::printf("designer OK: %s\n", first ? "the sheet has the new font and width" : "the work did not arrive");

  const bool left = DesignSession(Sheet, IDNO, [&](TfrmDesign& D) {
    D.GetKelGrid1()->SetRow(row);
    D.GetKelGrid1()->SetCol(col);
    D.GetKelGrid1()->SetColWidth(ColCategory, 40);
    D.SetModifiedTrue();
    D.btnCancelClick();
  });
  const bool second = !left && Sheet->GetColWidth(ColCategory) == 133;
  std::printf("designer Exit, No: %s\n", second ? "the sheet kept what it had" : "the sheet changed");
  return first && second ? 0 : 1;
}

int DesignerPng(TCustomKelGrid* Sheet, const char* Png) {
  RegisterKelboxDesigner();
  bool written = false;
  DesignSession(Sheet, IDNO, [&](TfrmDesign& D) {
    const QImage picture = D.Snapshot();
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

}  // namespace demo
