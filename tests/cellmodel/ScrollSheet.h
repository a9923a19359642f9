// A grid shown on a form, sized and scrolled through its real window
// messages.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Forms.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Paint.h"
#include "platform/windows/ScrollBars.h"
#include "tests/cellmodel/GridFixture.h"

namespace kelbox::test {

// Frames on all four sides of a cell, Width pixels wide in Color, with
// Style on the left and top ones.
inline void FrameAround(TCellInfo* C, Integer Width, TColor Color = clBlack, TPenStyle Style = psSolid) {
  C->SetLeftFrame(true);
  C->SetTopFrame(true);
  C->SetRightFrame(true);
  C->SetBottomFrame(true);
  C->SetLeftFrameWidth(Width);
  C->SetTopFrameWidth(Width);
  C->SetRightFrameWidth(Width);
  C->SetBottomFrameWidth(Width);
  C->SetLeftFrameColor(Color);
  C->SetTopFrameColor(Color);
  C->SetRightFrameColor(Color);
  C->SetBottomFrameColor(Color);
  C->SetLeftFrameStyle(Style);
  C->SetTopFrameStyle(Style);
}

struct ScrollSheet {
  TForm Form{nullptr};
  TKelGrid* G = nullptr;

  // A grid of Rows x Cols (row height 18, column width 60 unless changed)
  // in a window of W x H pixels.
  ScrollSheet(TGridType Type, Integer Rows, Integer Cols, Integer W = 400, Integer H = 300) {
    Form.SetBounds(0, 0, 1000, 800);
    G = new TKelGrid(&Form);
    G->SetParent(&Form);
    G->SetBorderStyle(bsNone);
    G->SetGridType(Type);
    G->SetRows(Rows);
    G->SetCols(Cols);
    G->SetBounds(0, 0, W, H);
    Form.Show();
    ProcessMessages();
    G->UpdateScrollRange();
  }

  HWND Handle() { return G->GetHandle(); }
  Integer VPos() { return GetScrollPos(Handle(), SB_VERT); }
  Integer HPos() { return GetScrollPos(Handle(), SB_HORZ); }
  Integer VMax() {
    int lo = 0, hi = 0;
    GetScrollRange(Handle(), SB_VERT, &lo, &hi);
    return hi;
  }
  Integer HMax() {
    int lo = 0, hi = 0;
    GetScrollRange(Handle(), SB_HORZ, &lo, &hi);
    return hi;
  }
  void V(WORD Code, WORD Pos = 0) { SendMessage(Handle(), WM_VSCROLL, MAKEWPARAM(Code, Pos), 0); }
  void H(WORD Code, WORD Pos = 0) { SendMessage(Handle(), WM_HSCROLL, MAKEWPARAM(Code, Pos), 0); }
  // The first row (column) whose cell begins at or after the first
  // scrolling pixel.
  Integer TopRow() { return GridAccess::InternalFirstCell(*G, G->GetTSpace(), false, 0, -1); }
  // The header strips that show (a gtInvoice grid keeps them at size 0).
  std::vector<TInnerPanel*> Strips() {
    std::vector<TInnerPanel*> out;
    for (TInnerPanel* p : {G->GetLeftPanel(), G->GetTopPanel()})
      if (p != nullptr && p->GetWidth() > 0 && p->GetHeight() > 0) out.push_back(p);
    return out;
  }
  // Paints what is invalid now and answers what the window shows: the
  // grid's image with its header strips on top.
  QImage Painted() {
    UpdateWindow(Handle());
    QImage shown = GetWindowImage(Handle())->copy();
    QPainter painter(&shown);
    for (TInnerPanel* p : Strips()) {
      UpdateWindow(p->GetHandle());
      painter.drawImage(p->GetLeft(), p->GetTop(), *GetWindowImage(p->GetHandle()));
    }
    return shown;
  }
};

}  // namespace kelbox::test
