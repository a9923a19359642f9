// The tab strip over a Qt tab bar.
#include "platform/controls/TabControl.h"

#include <QTabBar>

#include "platform/windows/Input.h"
#include "platform/windows/Window.h"

namespace kelbox {

TTabControl::TTabControl(TComponent* AOwner) : TWidgetControl(AOwner) { SetTabStop(true); }

void TTabControl::AddTab(const String& Caption) {
  FCaptions.push_back(Caption);
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) {
    FSyncing = true;
    bar->addTab(QString::fromStdU16String(Caption));
    bar->setCurrentIndex(FTabIndex);
    FSyncing = false;
  }
}

void TTabControl::SetTabIndex(Integer Index) {
  if (Index < 0 || Index >= GetTabCount()) return;
  FTabIndex = Index;
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) {
    FSyncing = true;
    bar->setCurrentIndex(Index);
    FSyncing = false;
  }
}

void TTabControl::SelectNextTab(bool GoForward) {
  const Integer n = GetTabCount();
  if (n < 2) return;
  const Integer next = (FTabIndex + (GoForward ? 1 : n - 1)) % n;
  // Through the bar, so the choice takes the very way of a click.
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) bar->setCurrentIndex(next);
  else Change(next);
}

void TTabControl::Change(Integer Index) {
  FTabIndex = Index;
  if (FOnChange) FOnChange(Index);
  // The keyboard on a page turned away comes to the strip, where the user
  // sees it and the arrow keys go on turning.
  TWinControl* focused = FindControl(GetFocus());
  if (focused && focused != this && !focused->IsShowing() && CanFocus()) SetFocus();
}

QWidget* TTabControl::MakeWidget(QWidget* Parent) {
  auto* bar = new QTabBar(Parent);
  bar->setDrawBase(false);
  for (const String& c : FCaptions) bar->addTab(QString::fromStdU16String(c));
  bar->setCurrentIndex(FTabIndex);
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int Index) {
    if (FSyncing || Index < 0) return;
    Change(Index);
  });
  return bar;
}

bool TTabControl::TakesPageKeys() {
  if (!GetShowing() || !GetEnabled()) return false;
  TWinControl* focused = FindControl(GetFocus());
  if (focused == this) return true;
  // The strip nearest the keyboard: the first one among the children of
  // the closest control around the focus that holds any.
  for (TWinControl* around = focused; around; around = around->GetParent()) {
    for (Integer i = 0; i < around->GetControlCount(); ++i) {
      auto* strip = dynamic_cast<TTabControl*>(around->GetControls(i));
      if (strip && strip->GetShowing() && strip->GetEnabled()) return strip == this;
    }
  }
  return false;
}

void TTabControl::CMDialogKey(TWMKey& Message) {
  const Word key = Message.CharCode();
  const bool ctrlOnly = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool page = key == VK_TAB || ((key == VK_NEXT || key == VK_PRIOR) && !shift);
  if (ctrlOnly && page && TakesPageKeys()) {
    SelectNextTab(key == VK_TAB ? !shift : key == VK_NEXT);
    Message.SetResult(1);
    return;
  }
  TWidgetControl::CMDialogKey(Message);
}

}  // namespace kelbox
