#include "grid/core/HintPanel.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"
#include "platform/windows/Window.h"

namespace kelbox {

THintPanel::THintPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  GetFont()->SetName(u"Tahoma");
  SetVisible(false);
}

void THintPanel::SetMsgHint(const WideString& Text) {
  FHint = Text;
  // Measured off screen: the window has no pixels before its first size.
  TBitmap measure;
  measure.SetSize(1, 1);
  measure.GetCanvas()->GetFont()->Assign(*GetFont());
  const TSize size = measure.GetCanvas()->TextExtent(Text);
  SetBounds(GetLeft(), GetTop(), size.cx + 20, size.cy + 4);
  if (HandleAllocated() && IsWindowVisible(GetHandle())) Invalidate();
}

void THintPanel::ShowMsgHint(const WideString& Text, const TPoint& Point) {
  if (!Text.empty()) SetMsgHint(Text);
  if (GetParent() == nullptr && GetParentWindow() == nullptr) return;
  if (HandleAllocated() && IsWindowVisible(GetHandle())) return;
  SetWindowPos(GetHandle(), HWND_TOP(), Point.X, Point.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  // The control counts as shown too, so that hiding it with SetVisible(false)
  // hides the window and the next message is placed anew.
  SetVisible(true);
}

void THintPanel::Paint() {
  TCanvas* c = GetCanvas();
  const TRect r = GetClientRect();
  c->GetBrush()->SetStyle(bsSolid);
  c->GetBrush()->SetColor(clInfoBk);
  c->FillRect(r);
  TPen* pen = c->GetPen();
  pen->SetStyle(psSolid);
  pen->SetWidth(1);
  pen->SetMode(pmCopy);
  pen->SetColor(static_cast<TColor>(0xC8D0D4));
  c->MoveTo(r.Left, r.Bottom - 1);
  c->LineTo(r.Left, r.Top);
  c->LineTo(r.Right - 1, r.Top);
  pen->SetColor(clBlack);
  c->LineTo(r.Right - 1, r.Bottom - 1);
  c->LineTo(r.Left, r.Bottom - 1);
  c->GetBrush()->SetStyle(bsClear);
  c->GetFont()->Assign(*GetFont());
  c->TextOut(r.Left + 10, r.Top + 2, FHint);
}

}  // namespace kelbox
