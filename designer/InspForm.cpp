// The inspector window: its pages, its kept place, the wheel and the
// commit on deactivation.
#include "designer/InspForm.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "designer/DesignGrid.h"
#include "designer/inspector/Inspector.h"
#include "platform/controls/Application.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Messages.h"
#include "platform/windows/Window.h"
#include "resources/DesignFormStrings.h"

namespace kelbox {

namespace {

// Watches the Qt side of the window: losing activation, and the wheel over
// the object box (which would otherwise step through its entries).
class TInspFormFilter : public QObject {
 public:
  // The filter starts with no widgets set; CreateWnd fills in Frame and ObjectBox once they exist,
  // and until then no event matches.
  TInspFormFilter(TfrmInspForm* Form, QObject* Parent) : QObject(Parent), FForm(Form) {}
  QWidget* Frame = nullptr;
  QWidget* ObjectBox = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Watched == Frame && Event->type() == QEvent::WindowActivate) FForm->FormActivate();
    if (Watched == Frame && Event->type() == QEvent::WindowDeactivate) FForm->FormDeactivate();
    // The box's child widgets count as the box. A watched object that is no widget casts to null,
    // which isAncestorOf answers with false.
    if (Event->type() == QEvent::Wheel && ObjectBox &&
        (Watched == ObjectBox || ObjectBox->isAncestorOf(qobject_cast<QWidget*>(Watched)))) {
      const auto* wheel = static_cast<QWheelEvent*>(Event);
      TShiftState shift = 0;
      if (wheel->modifiers() & Qt::ShiftModifier) shift |= ssShift;
      if (wheel->modifiers() & Qt::ControlModifier) shift |= ssCtrl;
      const QPoint at = wheel->globalPosition().toPoint();
      FForm->ForwardWheel(shift, wheel->angleDelta().y(), Point(at.x(), at.y()));
      // Returning true ends the event here, so the box keeps its entry while the page shown
      // scrolls.
      return true;
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  TfrmInspForm* FForm;
};

// A plain filled panel, used both as the window's client area and as the area of each page.
class TInspClientPanel : public TCustomControl {
 public:
  explicit TInspClientPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clBtnFace); }

 protected:
  void Paint() override {
    GetCanvas()->GetBrush()->SetColor(clBtnFace);
    GetCanvas()->FillRect(GetClientRect());
  }
};

// A value read from the settings: the number kept under Key, or Default
// when there is none or it is not a whole number.
// A kept value that is missing or no whole number is the settings error:
// the four are always written together, so the record is not ours.
Integer KeptValue(const QSettings& Settings, const char* Key) {
  const QVariant v = Settings.value(QLatin1String(Key));
  bool ok = false;
  // An absent key leaves ok false, just as bad text does: " 12 " reads as 12, while "12.5" and an
  // empty value end in the exception.
  const int n = v.isValid() ? v.toString().trimmed().toInt(&ok) : 0;
  if (!ok) throw ERegistryException(u"Invalid data type for '" + Utf8ToString(Key) + u"'");
  return n;
}

}  // namespace

// ---- tabs

void TInspectorTabs::SetTabIndex(Integer Index) {
  // An index outside the tabs is ignored: with four tabs, -1 and 4 change nothing and raise no
  // OnChange.
  if (Index < 0 || Index >= GetTabCount()) return;
  const bool changed = Index != FCurrent;
  FCurrent = Index;
  if (auto* bar = qobject_cast<QTabBar*>(FWidget)) {
    // setCurrentIndex makes the bar emit currentChanged. The flag makes the handler from
    // MakeWidget return at once, so OnChange comes only from the end of this method and not twice.
    FSyncing = true;
    bar->setCurrentIndex(Index);
    FSyncing = false;
  }
  // FCurrent is already the new index here, so a handler that asks GetTabIndex sees the new page.
  // Choosing the current tab again reports nothing.
  if (changed && FOnChange) FOnChange(Index);
}

// Builds the bar from the captions gathered so far; AddTab only extends that list, so tabs have to
// be added before the widget is made.
QWidget* TInspectorTabs::MakeWidget(QWidget* Parent) {
  auto* bar = new QTabBar(Parent);
  bar->setDrawBase(false);
  bar->setExpanding(false);
  for (const String& c : FCaptions) bar->addTab(QString::fromStdU16String(c));
  bar->setCurrentIndex(FCurrent);
  // Connected after the bar is filled, since adding the first tab and setting the index would
  // otherwise report changes. Qt passes -1 when the bar has no current tab, which is ignored.
  QObject::connect(bar, &QTabBar::currentChanged, bar, [this](int Index) {
    if (FSyncing || Index < 0) return;
    FCurrent = Index;
    if (FOnChange) FOnChange(Index);
  });
  return bar;
}

// ---- the kept place

String TInspectorLayout::FileName() {
  // The generic location holds no application name, so every program the user runs with the
  // designer shares one kept place.
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return QDir(dir).filePath(QStringLiteral("Kelbox/Designer.ini")).toStdU16String();
}

bool TInspectorLayout::Read(TInspectorLayout& Current, Integer ScreenWidth, Integer ScreenHeight) {
  const QString name = QString::fromStdU16String(FileName());
  if (!QFileInfo::exists(name)) return false;
  QSettings s(name, QSettings::IniFormat);
  if (s.status() != QSettings::NoError) return false;
  s.beginGroup(QStringLiteral("Inspector"));
  // A file without this group, or with an empty one, counts as no kept record and not as a broken
  // one.
  if (s.childKeys().isEmpty()) return false;
  Current.Left = KeptValue(s, "Left");
  Current.Top = KeptValue(s, "Top");
  Current.Width = KeptValue(s, "Width");
  Current.Height = KeptValue(s, "Height");
  // The size is taken as kept; only an edge off the screen is moved in.
  if (Current.Left < 0 || Current.Left > ScreenWidth - 10) Current.Left = 10;
  // On a screen 600 high a top of 580 stays and 581 becomes 30. Both edges are checked only after
  // all four values were read, so a record that throws leaves them unchecked.
  if (Current.Top < 0 || Current.Top > ScreenHeight - 20) Current.Top = 30;
  return true;
}

bool TInspectorLayout::Write() const {
  const QString name = QString::fromStdU16String(FileName());
  // QSettings is given a path in a directory that may not exist yet on first use.
  QDir().mkpath(QFileInfo(name).absolutePath());
  QSettings s(name, QSettings::IniFormat);
  s.beginGroup(QStringLiteral("Inspector"));
  s.setValue(QStringLiteral("Left"), Left);
  s.setValue(QStringLiteral("Top"), Top);
  s.setValue(QStringLiteral("Width"), Width);
  s.setValue(QStringLiteral("Height"), Height);
  s.endGroup();
  // sync writes the file now; without it the status below could not tell whether the write
  // succeeded.
  s.sync();
  return s.status() == QSettings::NoError;
}

// ---- the window

TfrmInspForm::TfrmInspForm(TComponent* AOwner, HWND ParentHandle) : TForm(AOwner), FParentHandle(ParentHandle) {
  SetBorderStyle(bsSizeToolWin);
  SetBounds(0, 0, 223, 390);
  pnlClient = new TInspClientPanel(this);
  pnlClient->SetParent(this);
  cbbObject = new TComboBox(this);
  cbbObject->SetParent(pnlClient);
  PageControl1 = new TInspectorTabs(this);
  PageControl1->SetParent(pnlClient);
  // The captions must stand in the order of TPage, because a tab's index is used directly as the
  // page number in FPages and GetActivePage.
  for (const char16_t* caption : {u"Cell", u"Column", u"Grid", u"Report"}) PageControl1->AddTab(caption);
  for (auto*& page : FPages) {
    page = new TInspClientPanel(this);
    page->SetParent(pnlClient);
  }
  PageControl1->SetOnChange([this](Integer) {
    LayoutPages();
    if (FOnTabChange) FOnTabChange(this);
  });

  // The pages, in the order grid, cell, column, report, each filling its
  // tab's area.
  auto make = [this](TPage Page) {
    auto* i = new TInspector(this);
    i->SetParent(FPages[Page]);
    return i;
  };
  FGridInspector = make(pgGrid);
  FCellInspector = make(pgCell);
  FColumnInspector = make(pgColumn);
  FReportInspector = make(pgReport);
  // The cell tab is already index 0, so this raises no OnChange; the LayoutPages call at the end
  // of the constructor is what first shows its page.
  PageControl1->SetTabIndex(pgCell);
  SetOnMouseWheelDown([this](TObject*, TShiftState Shift, TPoint MousePos, bool& Handled) {
    FormMouseWheel(true, Shift, MousePos, Handled);
  });
  SetOnMouseWheelUp([this](TObject*, TShiftState Shift, TPoint MousePos, bool& Handled) {
    FormMouseWheel(false, Shift, MousePos, Handled);
  });

  TFont* f = GetFont();
  f->SetName(SInspectorFormFontName);
  f->SetSize(StrToIntDef(SInspectorFormFontSize, 8));
  f->SetCharset(String(SInspectorFormFontName) == u"宋体" ? GB2312_CHARSET : DEFAULT_CHARSET);
  LayoutPages();
}

TfrmInspForm::~TfrmInspForm() {
  SaveLayout();
  // The filter has no Qt parent, so the form owns it. It holds a bare pointer to the form and must
  // not outlive it; Qt drops a deleted filter from the widgets it watched.
  delete FEventFilter;
}

TInspector* TfrmInspForm::ActiveInspector() const {
  switch (GetActivePage()) {
    case pgCell: return FCellInspector;
    case pgGrid: return FGridInspector;
    case pgColumn: return FColumnInspector;
    default: return FReportInspector;
  }
}

// Does the work that needs real widgets, so it runs again whenever the window is created anew.
void TfrmInspForm::CreateWnd() {
  TForm::CreateWnd();
  QWidget* client = GetWindowWidget(GetHandle());
  if (!client) return;
  QWidget* frame = client->window();
  // A tool window of the designer's: above it, and gone with it.
  frame->setWindowFlag(Qt::Tool, true);
  if (QWidget* owner = FParentHandle ? GetWindowWidget(FParentHandle) : nullptr) {
    // winId forces the native window into being; before that windowHandle can be null and there
    // would be nothing to tie to the owner.
    frame->winId();
    if (frame->windowHandle() && owner->window()->windowHandle())
      frame->windowHandle()->setTransientParent(owner->window()->windowHandle());
  }
  // A filter left from an earlier window goes first, so activation is not handled twice.
  delete FEventFilter;
  auto* filter = new TInspFormFilter(this, nullptr);
  filter->Frame = frame;
  frame->installEventFilter(filter);
  cbbObject->HandleNeeded();
  filter->ObjectBox = cbbObject->GetWidget();
  if (filter->ObjectBox) {
    filter->ObjectBox->installEventFilter(filter);
    // Qt sends a wheel event first to the child under the pointer, so a filter on the box alone
    // could miss it.
    for (QWidget* w : filter->ObjectBox->findChildren<QWidget*>()) w->installEventFilter(filter);
  }
  FEventFilter = filter;
}

// The kept place is applied before the base class shows the window, and it is read again at each
// show.
void TfrmInspForm::DoShow() {
  Localize();
  TForm::DoShow();
}

void TfrmInspForm::DoHide() {
  TForm::DoHide();
  if (FOnFormHide) FOnFormHide(this);
}

void TfrmInspForm::DoClose(TCloseAction& Action) {
  SaveLayout();
  TForm::DoClose(Action);
  // Set after the base call, so hiding wins over whatever action that call chose and the form can
  // be shown again.
  Action = caHide;
}

void TfrmInspForm::Localize() {
  // Starts from the present bounds, so without a kept record the window stays where it is.
  TInspectorLayout l{GetLeft(), GetTop(), GetWidth(), GetHeight()};
  const Integer sw = Screen ? Screen->GetWidth() : 800, sh = Screen ? Screen->GetHeight() : 600;
  try {
    if (TInspectorLayout::Read(l, sw, sh)) SetBounds(l.Left, l.Top, l.Width, l.Height);
  } catch (const ERegistryException&) {
    // The values are taken in the order Left, Top, Width, Height: those
    // read before the broken one are the window's already.
    SetBounds(l.Left, l.Top, l.Width, l.Height);
    throw;
  }
}

void TfrmInspForm::SaveLayout() {
  const TInspectorLayout l{GetLeft(), GetTop(), GetWidth(), GetHeight()};
  l.Write();
}

void TfrmInspForm::Resize() {
  TForm::Resize();
  LayoutPages();
}

void TfrmInspForm::LayoutPages() {
  // A call that comes before the constructor has made the panel has nothing to lay out.
  if (!pnlClient) return;
  const TRect r = GetClientRect();
  pnlClient->SetBounds(0, 0, r.Width(), r.Height());
  cbbObject->SetBounds(1, 7, std::max(0, r.Width() - 2), 22);
  // The pages fill the window below the object box.
  const Integer top = 32, tabs = 22;
  PageControl1->SetBounds(0, top, r.Width(), tabs);
  // With a client height of 390 this gives 390 + 2 - 32 - 22 = 338, so a page runs from 54 to 392,
  // two pixels past the lower edge. A very low window gives 0, not a negative height.
  const Integer pageHeight = std::max(0, r.Height() + 2 - top - tabs);
  for (Integer p = 0; p < 4; ++p) {
    FPages[p]->SetBounds(0, top + tabs, r.Width(), pageHeight);
    FPages[p]->SetVisible(p == PageControl1->GetTabIndex());
  }
  // All four are sized, hidden ones too, so a tab change finds its inspector fitted. They are null
  // while the constructor is still making them.
  for (TInspector* i : {FGridInspector, FCellInspector, FColumnInspector, FReportInspector})
    if (i) i->SetBounds(0, 0, r.Width(), pageHeight);
}

void TfrmInspForm::FormActivate() {
  if (TInspector* i = ActiveInspector()) i->Perform(CM_ACTIVATE, 0, 0);
}

void TfrmInspForm::FormDeactivate() {
  if (TInspector* i = ActiveInspector()) i->Perform(CM_DEACTIVATE, 0, 0);
}

void TfrmInspForm::ForwardWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  // Added up with the window's other turns: a whole notch scrolls a line.
  DoMouseWheel(Shift, WheelDelta, MousePos);
}

// Reached through the two wheel events set in the constructor. The page shown gets the notch
// wherever the pointer is, and Handled is set in every case so the notch goes no further.
void TfrmInspForm::FormMouseWheel(bool Down, TShiftState Shift, TPoint MousePos, bool& Handled) {
  if (TInspector* i = ActiveInspector()) {
    if (Down) i->DoMouseWheelDown(Shift, MousePos);
    else i->DoMouseWheelUp(Shift, MousePos);
  }
  Handled = true;
}

}  // namespace kelbox
