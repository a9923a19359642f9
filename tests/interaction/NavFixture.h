// A grid on a shown form, driven through its host widget with QTest's key
// and mouse events, and recording the focus events in order.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "grid/core/KelGrid.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/Window.h"
#include "tests/common/KelGridTestAccess.h"

namespace kelbox::test {

using GridAccess = TKelGridTestAccess;

// A grid whose message boxes are answered and whose hyperlinks are
// recorded instead of opened.
class NavGrid : public TKelGrid {
 public:
  explicit NavGrid(TComponent* Owner) : TKelGrid(Owner) {}
  Integer MessageBox(const String& Text, const String&, Integer) override {
    Questions.push_back(Text);
    return Answer;
  }
  void OpenHyperLink(const WideString& Target) override { Links.push_back(Target); }
  Integer Answer = IDOK;
  std::vector<String> Questions;
  std::vector<WideString> Links;
};

struct NavSheet {
  TForm Form{nullptr};
  NavGrid* G;
  // "leave r,c", "before r,c", "after r,c", in order.
  std::vector<std::string> Log;
  // OnBeforeEnterCell refuses these cells (row * 1000 + col).
  std::vector<Integer> Refused;

  explicit NavSheet(Integer Rows = 12, Integer Cols = 6, TGridType Type = gtInvoice, Integer ColWidth = 60,
                    Integer RowHeight = 22) {
    Form.SetBounds(0, 0, 800, 600);
    G = new NavGrid(&Form);
    G->SetParent(&Form);
    G->SetGridType(Type);
    G->SetRows(Rows);
    G->SetCols(Cols);
    for (Integer c = 0; c < Cols; ++c) G->SetColWidth(c, ColWidth);
    for (Integer r = 0; r < Rows; ++r) G->SetRowHeight(r, RowHeight);
    G->SetBounds(0, 0, 600, 400);
    Form.Show();
    ProcessMessages();
    G->UpdateScrollRange();
    G->CalViewRegion();
    G->SetFocus();
    // The first picture was painted before the view was laid out.
    G->Invalidate();
    auto tag = [](const char* What, Integer R, Integer C) {
      return std::string(What) + " " + std::to_string(R) + "," + std::to_string(C);
    };
    G->SetOnLeaveCell([this, tag](TObject*, Integer R, Integer C) { Log.push_back(tag("leave", R, C)); });
    G->SetOnBeforeEnterCell([this, tag](TObject*, Integer R, Integer C, Boolean& Can) {
      Log.push_back(tag("before", R, C));
      for (Integer x : Refused)
        if (x == R * 1000 + C) Can = false;
    });
    G->SetOnAfterEnterCell([this, tag](TObject*, Integer R, Integer C) { Log.push_back(tag("after", R, C)); });
    Flush();
  }

  void Flush() {
    ProcessMessages();
    UpdateWindow(G->GetHandle());
  }
  QWidget* W() { return GetWindowWidget(G->GetHandle()); }
  QPoint Center(Integer R, Integer C) {
    const TRect r = G->CellRect(R, C);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Focus (r, c) quietly: the log starts empty after it.
  void Focus(Integer R, Integer C) {
    G->SetFocusCell(R, C);
    Flush();
    Log.clear();
  }
  void Click(Integer R, Integer C, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::mouseClick(W(), Qt::LeftButton, Mods, Center(R, C));
    Flush();
  }
  void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
    QTest::keyClick(W(), static_cast<Qt::Key>(K), Mods);
    Flush();
  }
  std::pair<Integer, Integer> At() const { return {G->GetCurrentRow(), G->GetCurrentCol()}; }
  TCellArea Sel() const { return G->GetSelectionArea(); }
  QImage Image() { return GetWindowImage(G->GetHandle())->copy(); }
  // The region waiting for WM_PAINT (its bounding rectangle; empty: none).
  TRect Pending() {
    TRect r{};
    if (!GetUpdateRect(G->GetHandle(), &r, 0)) return TRect{};
    return r;
  }
};

inline bool SameArea(const TCellArea& A, const TCellArea& B) {
  return A.Row1 == B.Row1 && A.Col1 == B.Col1 && A.Row2 == B.Row2 && A.Col2 == B.Col2;
}

// The cell object at (Row, Col), made when missing.
inline TCellInfo* NavCellAt(TCustomKelGrid& G, Integer Row, Integer Col) { return G.Cells(Row, Col); }

}  // namespace kelbox::test
