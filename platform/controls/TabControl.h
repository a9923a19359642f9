// TTabControl: a strip of tabs, one of them chosen, over pages that its
// owner shows and hides as the choice changes. The user chooses a tab with
// a click, with the arrow keys while the strip has the keyboard (the strip
// is a tab stop), or from anywhere in its form with Ctrl+Tab or Ctrl+PgDn
// (the next tab, the first after the last) and Ctrl+Shift+Tab or Ctrl+PgUp
// (the previous one). Every way the user chooses runs OnChange once, just
// as a click does; a tab the program chooses runs nothing.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <vector>

#include "platform/controls/StdCtrls.h"

namespace kelbox {

class KELBOX_API TTabControl : public TWidgetControl {
 public:
  explicit TTabControl(TComponent* AOwner);
  void AddTab(const String& Caption);
  Integer GetTabCount() const { return static_cast<Integer>(FCaptions.size()); }
  const String& GetTabCaption(Integer Index) const { return FCaptions.at(static_cast<size_t>(Index)); }
  Integer GetTabIndex() const { return FTabIndex; }
  // The program's choice: shown at once, without OnChange. An index
  // outside the tabs is ignored.
  void SetTabIndex(Integer Index);
  // The next (GoForward) or previous tab, going round, chosen as the
  // user's keys choose it.
  void SelectNextTab(bool GoForward);
  // Runs with the index of the tab the user chose.
  void SetOnChange(std::function<void(Integer)> E) { FOnChange = std::move(E); }
  String ClassName() const override { return u"TTabControl"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp, offered by the
  // form whose control has the keyboard.
  void CMDialogKey(TWMKey& Message) override;
  // The user's choice, by mouse or key: shown, then OnChange; a keyboard
  // left on a page it hid comes to the strip.
  virtual void Change(Integer Index);

 private:
  // Whether this strip answers the page keys: it is shown and enabled, and
  // it has the keyboard or is the first strip of the closest control
  // around the keyboard that holds a strip.
  bool TakesPageKeys();
  std::vector<String> FCaptions;
  Integer FTabIndex = 0;
  std::function<void(Integer)> FOnChange;
};

}  // namespace kelbox
