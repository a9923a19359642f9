// The font combo box: the installed families as Qt knows them from
// fontconfig, scalable ones marked with a small picture.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QWidget>

#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatDraw.h"
#include "platform/graphics/Brush.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Pen.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/MessageQueue.h"

namespace kelbox {

TKelFlatFontComboBox::TKelFlatFontComboBox(TComponent* AOwner) : TKelFlatCustomComboBox(AOwner) {
  try {
    auto bmp = std::make_unique<TBitmap>();
    bmp->LoadFromResourceName(u"TrueType");
    FTrueTypeBMP = std::move(bmp);
  } catch (const Exception&) {
    // Without the picture the list shows no marks.
  }
  FDropDownCount = 12;
  SetWidth(150);
  SetReadOnly(true);
  FItems->SetSorted(true);
  Init();
}

uint32_t TKelFlatFontComboBox::GetFontFlags(Integer Index) const {
  if (Index < 0 || Index >= FItems->GetCount()) return 0;
  auto it = FFlags.find(FItems->Get(Index));
  return it == FFlags.end() ? 0 : it->second;
}

namespace {

// Qt names a family that several foundries supply "Family [foundry]", once
// per foundry; the list and the font it is picked for want the family alone.
QString PlainFamily(const QString& Family) {
  const qsizetype open = Family.lastIndexOf(u" [");
  if (open <= 0 || !Family.endsWith(u']')) return Family;
  return Family.left(open);
}

}  // namespace

void TKelFlatFontComboBox::PopulateList() {
  if (!HandleAllocated() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  const String text = GetText();
  FItems->BeginUpdate();
  FItems->Clear();
  FFlags.clear();
  // The printer draws with the same fontconfig families as the screen, so
  // one list serves both.
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family)) continue;
    const String name = PlainFamily(family).toStdU16String();
    if (FItems->IndexOf(name) >= 0) continue;
    uint32_t flags = QFontDatabase::isScalable(family) ? ffScalable : 0;
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) flags |= ffNotSymbol;
    FFlags[name] = flags;
    FItems->Add(name);
  }
  FItems->EndUpdate();
  FItemIndex = FItems->IndexOf(text);
}

void TKelFlatFontComboBox::Reset() {
  if (HasState(csDesigning)) return;
  FUpdate = true;
  PopulateList();
  if (FItems->IndexOf(GetText()) == -1) SetItemIndex(0);
  FUpdate = false;
}

void TKelFlatFontComboBox::Loaded() {
  TKelFlatCustomComboBox::Loaded();
  Reset();
}

void TKelFlatFontComboBox::CreateWnd() {
  TKelFlatCustomComboBox::CreateWnd();
  PopulateList();
  // Fonts installed or removed while the program runs reach the list.
  if (FWidget)
    QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, FWidget, [this] {
      if (HandleAllocated()) Perform(CM_FONTCHANGE, 0, 0);
    });
}

void TKelFlatFontComboBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_FONTCHANGE) {
    Reset();
    return;
  }
  TKelFlatCustomComboBox::Dispatch(Message);
}

void TKelFlatFontComboBox::CMFontChanged(TMessage& Message) {
  TKelFlatCustomComboBox::CMFontChanged(Message);
  Init();
}

void TKelFlatFontComboBox::Init() {
  const Integer text = flat::TextHeight(FFont);
  const Integer mark = FTrueTypeBMP ? FTrueTypeBMP->GetHeight() : 0;
  FItemHeight = std::max<Integer>(1, mark >= text ? mark + 1 : text);
}

void TKelFlatFontComboBox::Click() {
  if (FUpdate || HasState(csLoading)) return;
  TKelFlatCustomComboBox::Click();
}

void TKelFlatFontComboBox::DropDown() {
  TKelFlatCustomComboBox::DropDown();
  if (!GetDroppedDown() || GetItemIndex() >= 5) return;
  // Posted: the list marks the chosen item first, and this comes after.
  if (HWND list = GetListHandle()) PostMessage(list, LB_SETCURSEL, 0, 0);
}

void TKelFlatFontComboBox::DrawItem(TCanvas* Canvas, Integer Index, const TRect& Rect, TFlatItemState State) {
  if (FOnDrawItem) {
    TKelFlatCustomComboBox::DrawItem(Canvas, Index, Rect, State);
    return;
  }
  const bool selected = (State & fisSelected) != 0;
  Canvas->GetBrush()->SetStyle(bsSolid);
  Canvas->GetBrush()->SetColor(selected ? clHighlight : FColor);
  Canvas->FillRect(Rect);
  Integer w = 15;
  if ((GetFontFlags(Index) & ffScalable) && FTrueTypeBMP) {
    TBitmap* bmp = FTrueTypeBMP.get();
    w = bmp->GetWidth();
    const TRect dest =
        Bounds(Rect.Left + 1, (Rect.Top + Rect.Bottom - bmp->GetHeight()) / 2, bmp->GetWidth(), bmp->GetHeight());
    Canvas->BrushCopy(dest, bmp, TRect{0, 0, bmp->GetWidth(), bmp->GetHeight()}, bmp->GetTransparentColor());
  }
  TRect r = Rect;
  r.Left += w + 2;
  const String name = FItems->Get(Index).substr(0, 255);
  Canvas->GetFont()->SetColor(selected ? clHighlightText : FFont.GetColor());
  Canvas->GetBrush()->SetStyle(bsClear);
  DrawText(Canvas->GetHandle(), name, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  Canvas->GetBrush()->SetStyle(bsSolid);
  // The line under the recently used families.
  auto separator = [&](Integer Y) {
    Canvas->GetPen()->SetColor(clBtnShadow);
    Canvas->MoveTo(0, Y);
    Canvas->LineTo(FWidth, Y);
  };
  if (Index == FNumused) separator(Rect.Bottom - 2);
  if (FNumused != -1 && Index == FNumused + 1) separator(Rect.Top);
}

}  // namespace kelbox
