// A grid with filter buttons on a shown form, filter dialogs that answer
// as a test says, and the pop-up menu answered through the modal hook.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "grid/interaction/InnerPanel.h"
#include "platform/controls/Menus.h"
#include "platform/controls/MessageBoxHook.h"
#include "tests/interaction/NavFixture.h"

namespace kelbox::test {

// Records what the menu asked and answers with the test's choices.
struct FakeFilterDialogs : IFilterDialogs {
  bool Confirm = true;
  // Set, these replace what the dialog would give back.
  std::optional<TTop10Filter> Top10Answer;
  std::optional<TCustomFilter> CustomAnswer;
  std::function<void(std::vector<bool>&)> Untick;
  // What the menu handed over.
  std::vector<bool> Presets;
  std::vector<String> Captions;
  std::vector<bool> Shown;
  Integer Calls = 0;

  Boolean Top10(TComponent*, TTop10Filter& F, Boolean Preset) override {
    ++Calls;
    Presets.push_back(Preset);
    if (Confirm && Top10Answer) F = *Top10Answer;
    return Confirm;
  }
  Boolean Custom(TComponent*, TCustomFilter& F, Boolean Preset) override {
    ++Calls;
    Presets.push_back(Preset);
    if (Confirm && CustomAnswer) F = *CustomAnswer;
    return Confirm;
  }
  Boolean ByText(TComponent*, const std::vector<String>& C, std::vector<bool>& Checked) override {
    ++Calls;
    Captions = C;
    Shown = Checked;
    if (Confirm && Untick) Untick(Checked);
    return Confirm;
  }
};

// Installs the dialogs for the scope.
struct FilterDialogsScope {
  explicit FilterDialogsScope(IFilterDialogs* D) : Old(SetFilterDialogs(D)) {}
  ~FilterDialogsScope() { SetFilterDialogs(Old); }
  IFilterDialogs* Old;
};

struct FilterSheet : NavSheet {
  // Column 1 holds Values from row 0 down; the other columns are empty.
  explicit FilterSheet(const std::vector<String>& Values, Integer Cols = 4)
      : NavSheet(static_cast<Integer>(Values.size()), Cols, gtExcel) {
    TKelGridOptions o = G->GetOptions();
    o.Include(kgoShowFilter);
    o.Exclude(kgoSorting);
    o.Exclude(kgoColMoving);
    G->SetOptions(o);
    for (size_t r = 0; r < Values.size(); ++r)
      if (!Values[r].empty()) NavCellAt(*G, static_cast<Integer>(r), 1)->SetText(Values[r]);
    G->SetOnFiltered([this](TObject*) { ++Filtered; });
    Flush();
  }
  TInnerPanel* Strip() { return G->GetTopPanel(); }
  QWidget* Top() { return GetWindowWidget(Strip()->GetHandle()); }
  QPoint Button(Integer C) {
    const TRect r = Strip()->FilterButtonRect(C);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  QImage StripImage() { return GetWindowImage(Strip()->GetHandle())->copy(); }
  TKelColumn* Column(Integer C) { return G->Columns(C); }
  std::vector<bool> Visible() {
    std::vector<bool> v;
    for (Integer r = 0; r < G->GetRows(); ++r) v.push_back(G->GetRowVisible(r));
    return v;
  }
  // Clicks the filter button of column C; the menu picks the item at
  // Choice (-1: dismissed). OnMenu sees the menu while it is up.
  void ChooseFromMenu(Integer C, Integer Choice, std::function<void(TModalRequest&)> OnMenu = {}) {
    TModalHookScope hook([&](TModalRequest& R) -> Integer {
      if (R.Kind != mkPopupMenu) return 0;
      ++Menus;
      MenuPos = R.Pos;
      if (OnMenu) OnMenu(R);
      if (Choice >= 0) R.Chosen = R.Menu->GetItems()->GetItems(Choice);
      return 0;
    });
    QTest::mouseClick(Top(), Qt::LeftButton, Qt::NoModifier, Button(C));
    Flush();
  }
  Integer Filtered = 0;
  Integer Menus = 0;
  TPoint MenuPos{-1, -1};
};

}  // namespace kelbox::test
