// TfrmInspForm: the designer's floating tool window holding its four
// property pages ("Cell", "Column", "Grid", "Report"), one inspector each,
// under an object box that names what the cell and column pages edit. It
// keeps its place and size per user in the configuration directory, passes
// the mouse wheel to the page shown, and commits a pending edit of that page
// when it loses activation. Closing it from its frame only hides it.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>

#include "platform/controls/CustomControl.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"

class QObject;

namespace kelbox {

class TInspector;
class TfrmInspForm;

// The page tabs: one caption each, the chosen one reported by OnChange.
class KELBOX_API TInspectorTabs : public TWidgetControl {
 public:
  explicit TInspectorTabs(TComponent* AOwner) : TWidgetControl(AOwner) {}
  void AddTab(const String& Caption) { FCaptions.push_back(Caption); }
  Integer GetTabCount() const { return static_cast<Integer>(FCaptions.size()); }
  const String& GetTabCaption(Integer Index) const { return FCaptions.at(static_cast<size_t>(Index)); }
  Integer GetTabIndex() const { return FCurrent; }
  // Chooses a tab as a click does, with OnChange.
  void SetTabIndex(Integer Index);
  void SetOnChange(std::function<void(Integer)> E) { FOnChange = std::move(E); }
  String ClassName() const override { return u"TInspectorTabs"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;

 private:
  std::vector<String> FCaptions;
  Integer FCurrent = 0;
  std::function<void(Integer)> FOnChange;
};

// Where the window's place is kept and how it is read back. A kept record
// with a value missing or not a whole number raises ERegistryException;
// the size is taken as kept; a left edge that is negative or beyond the
// screen's width − 10 becomes 10, a top edge that is negative or beyond
// the screen's height − 20 becomes 30.
struct KELBOX_API TInspectorLayout {
  Integer Left = 0, Top = 0, Width = 235, Height = 370;
  // The settings file in the user's configuration directory.
  static String FileName();
  // Reads the kept values over Current, the edges kept on a screen of
  // ScreenWidth × ScreenHeight; true when there was a kept record at all.
  // On ERegistryException Current holds the values read before it.
  static bool Read(TInspectorLayout& Current, Integer ScreenWidth, Integer ScreenHeight);
  // Writes the four values together; false when they could not be written.
  bool Write() const;
};

class KELBOX_API TfrmInspForm : public TForm {
 public:
  // Page indexes in tab order.
  enum TPage : Integer { pgCell = 0, pgColumn = 1, pgGrid = 2, pgReport = 3 };

  // ParentHandle: the window the inspector window stays above.
  TfrmInspForm(TComponent* AOwner, HWND ParentHandle);
  ~TfrmInspForm() override;
  String ClassName() const override { return u"TfrmInspForm"; }

  void SaveLayout();
  void Localize();

  TInspector* GetCellInspector() const { return FCellInspector; }
  TInspector* GetColumnInspector() const { return FColumnInspector; }
  TInspector* GetGridInspector() const { return FGridInspector; }
  TInspector* GetReportInspector() const { return FReportInspector; }
  // The inspector of the page shown.
  TInspector* ActiveInspector() const;
  TComboBox* GetObjectBox() const { return cbbObject; }
  TInspectorTabs* GetPageControl() const { return PageControl1; }
  TPage GetActivePage() const { return static_cast<TPage>(PageControl1->GetTabIndex()); }
  void SetActivePage(TPage Page) { PageControl1->SetTabIndex(Page); }
  // The page's area (each inspector fills its own).
  TWinControl* GetPageArea(TPage Page) const { return FPages[Page]; }

  // The page control's OnChange and the window's hide event, set by the
  // designer.
  void SetOnTabChange(TNotifyEvent E) { FOnTabChange = std::move(E); }
  void SetOnFormHide(TNotifyEvent E) { FOnFormHide = std::move(E); }

  // Activation: the page shown gives its editor the focus, so typing goes
  // on in the value being edited.
  void FormActivate();
  // Loss of activation: the page shown ends and commits its edit.
  void FormDeactivate();
  // The wheel turned over the window: each whole notch scrolls the page
  // shown a line.
  void ForwardWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos);

 protected:
  void CreateWnd() override;
  void DoShow() override;
  void DoHide() override;
  void DoClose(TCloseAction& Action) override;
  void Resize() override;

 private:
  void LayoutPages();
  // The window's wheel notches (down or up): the page shown scrolls a
  // line, and the notch is handled.
  void FormMouseWheel(bool Down, TShiftState Shift, TPoint MousePos, bool& Handled);
  HWND FParentHandle = nullptr;
  TCustomControl* pnlClient = nullptr;
  TInspectorTabs* PageControl1 = nullptr;
  TComboBox* cbbObject = nullptr;
  TCustomControl* FPages[4] = {};
  TInspector *FGridInspector = nullptr, *FCellInspector = nullptr, *FColumnInspector = nullptr,
             *FReportInspector = nullptr;
  TNotifyEvent FOnTabChange, FOnFormHide;
  QObject* FEventFilter = nullptr;
};

}  // namespace kelbox
