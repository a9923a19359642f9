// The application, the screen and the mouse.
#include "platform/controls/Application.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTranslator>
#include <cstdio>

#include "platform/controls/Forms.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/rtl/SysUtils.h"
#include "platform/windows/Cursor.h"
#include "platform/windows/Input.h"
#include "platform/windows/Metrics.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/Window.h"

namespace {

// What a person reads is in the language of the resource tables (Chinese):
// Qt's own texts too, the standard buttons of the message boxes and the
// file, colour and font dialogs. Qt ships their translations; without
// them installed its texts stay in English.
void LoadQtTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return;
  // The application owns the translator, which must outlive this function because Qt keeps using
  // it once installed. One that fails to load is deleted at once.
  auto* texts = new QTranslator(app);
  if (texts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(texts);
  else delete texts;
}

}  // namespace

// Runs when the program makes its application object (at once when it
// already has one).
Q_COREAPP_STARTUP_FUNCTION(LoadQtTexts)

namespace kelbox {

// These three are built during static initialization, before main, when there may be no Qt
// application yet. That is why many methods below test for one first.
TApplication* Application = new TApplication(nullptr);  // lives as long as the process
TScreen* Screen = new TScreen(nullptr);
TMouse* Mouse = new TMouse();

// ---- TApplication --------------------------------------------------------------

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The pointer is dropped as the window goes away, so that no later hint uses a destroyed object.
  // A hint is likewise cancelled when its control goes.
  if (AComponent == FHintWindow) FHintWindow = nullptr;
  if (AComponent == FHintControl) CancelHint();
}

String TApplication::GetExeName() const {
  if (!QCoreApplication::instance()) return String();
  return QCoreApplication::applicationFilePath().toStdU16String();
}

// A main form is optional. The flag is tested between messages, so after Terminate the current
// HandleMessage still finishes, its idle call included.
void TApplication::Run() {
  if (FMainForm) FMainForm->Show();
  while (!FTerminated) HandleMessage();
}

void TApplication::ProcessMessages() { ::kelbox::ProcessMessages(); }

void TApplication::HandleMessage() {
  // Blocks until Qt has an event, then the platform's own message queue is emptied and the idle
  // handler runs once. Without the wait the loop in Run would spin.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  ::kelbox::ProcessMessages();
  Idle();
}

void TApplication::Idle() {
  bool done = true;
  if (FOnIdle) FOnIdle(this, done);
}

void TApplication::Terminate() {
  FTerminated = true;
  // Wakes a loop waiting for events.
  PostQuitMessage(0);
}

// Takes one of three routes: the modal hook, a line on stderr when nothing can be shown, or a Qt
// message box. Each returns a button id such as IDOK.
Integer TApplication::MessageBox(const String& Text, const String& Caption, UINT Flags, HWND Owner) {
  // The hook comes before the display test, so it can answer even in a program without a screen.
  if (const TModalHook& hook = GetModalHook()) {
    TModalRequest r;
    r.Kind = mkMessageBox;
    r.Text = Text;
    r.Caption = Caption;
    r.Flags = Flags;
    r.Owner = Owner;
    return hook(r);
  }
  // A QMessageBox needs a GUI application, so without one the text is printed and the default
  // button counts as the answer.
  if (NoDisplayToAsk() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "%s: %s\n", StringToUtf8(Caption).c_str(), StringToUtf8(Text).c_str());
    return DefaultMessageBoxAnswer(Flags);
  }
  QWidget* owner = Owner ? GetWindowWidget(Owner) : nullptr;
  // The box belongs to the top-level window around the owner, which may itself be just a control
  // inside it.
  QMessageBox box(owner ? owner->window() : nullptr);
  if (Flags & MB_RTLREADING) box.setLayoutDirection(Qt::RightToLeft);
  box.setWindowTitle(QString::fromStdU16String(Caption.empty() ? FTitle : Caption));
  box.setText(QString::fromStdU16String(Text));
  // Flags packs several choices into one number: the second hex digit is the icon, the lowest the
  // button set. MB_YESNO with MB_ICONQUESTION is 0x24, giving 0x20 here and 4 in the switch below.
  switch (Flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  // Pairs a Qt button with the id returned to the caller, so one table serves to build the box and
  // to translate its answer.
  struct B { QMessageBox::StandardButton Qt; Integer Id; };
  std::vector<B> buttons;
  switch (Flags & 0xF) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons all;
  for (const B& b : buttons) all |= b.Qt;
  box.setStandardButtons(all);
  Integer def = DefaultMessageBoxAnswer(Flags);
  for (const B& b : buttons)
    if (b.Id == def) box.setDefaultButton(b.Qt);
  int answer = box.exec();
  for (const B& b : buttons)
    if (b.Qt == answer) return b.Id;
  // Closed without a choice: Cancel when there is one, else the default.
  for (const B& b : buttons)
    if (b.Id == IDCANCEL) return IDCANCEL;
  return def;
}

void TApplication::ShowException(const std::exception& E) {
  String text;
  // The library's own exceptions carry their message as a String; the text of others is converted
  // from UTF-8.
  if (auto* k = dynamic_cast<const Exception*>(&E)) text = k->Message();
  else text = Utf8ToString(E.what());
  MessageBox(text, FTitle, MB_OK | MB_ICONSTOP);
}

void TApplication::HandleException(TObject* Sender) {
  try {
    // Rethrows the exception being handled so that the clauses below can sort it by type. This may
    // only be called from within a catch block: with no current exception the bare throw ends the
    // program.
    throw;
  } catch (const EAbort&) {
    // Silent by design.
  } catch (const std::exception& e) {
    // A handler set by the host replaces the message box, and an exception it throws is not caught
    // here.
    if (FOnException) FOnException(Sender, e);
    else ShowException(e);
  } catch (...) {
    MessageBox(u"Unknown exception", FTitle, MB_OK | MB_ICONSTOP);
  }
}

// ---- TScreen -----------------------------------------------------------------------

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}
TScreen::~TScreen() = default;

// Keeps a single override cursor for any value but the default. Going from default to hourglass
// sets it, from hourglass to cross changes it, and back to default restores it, so Qt's cursor
// stack does not grow.
void TScreen::SetCursor(TCursor Value) {
  if (Value == FCursor) return;
  // Must be read before FCursor is overwritten, as it tells whether an override is already in
  // place.
  bool had = FCursor != crDefault;
  FCursor = Value;
  // Without a GUI application the value is only remembered.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (Value == crDefault) {
    if (had) QGuiApplication::restoreOverrideCursor();
    return;
  }
  QCursor c = CursorOf(GetCursors(Value));
  if (had) QGuiApplication::changeOverrideCursor(c);
  else QGuiApplication::setOverrideCursor(c);
}

HCURSOR TScreen::GetCursors(Integer Index) {
  // A registered cursor comes before the built-in ones, so SetCursors can also replace a standard
  // shape.
  auto it = FCursors.find(Index);
  if (it != FCursors.end()) return it->second;
  uintptr_t id = IDC_ARROW;
  switch (Index) {
    case crNone: return nullptr;
    case crCross: id = IDC_CROSS; break;
    case crIBeam: id = IDC_IBEAM; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crVSplit:
    case crSizeNS: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    // The split cursors of sizing edges show the desktop's sizing arrows;
    // the arrow would not tell the user that the edge can be dragged.
    case crHSplit:
    case crSizeWE: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crHourGlass:
    case crSQLWait: id = IDC_WAIT; break;
    case crNo:
    case crNoDrop: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    default: id = IDC_ARROW; break;
  }
  return LoadCursor(nullptr, id);
}

void TScreen::SetCursors(Integer Index, HCURSOR Handle) {
  // A null handle removes the registration, and the index falls back to its built-in shape, or to
  // the arrow if it has none.
  if (Handle) FCursors[Index] = Handle;
  else FCursors.erase(Index);
  // A cursor being shown right now is swapped at once. The default has no override, so there is
  // nothing to change for it.
  if (Index == FCursor && FCursor != crDefault && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    QGuiApplication::changeOverrideCursor(CursorOf(GetCursors(Index)));
}

TStringList* TScreen::GetFonts() {
  // The names are gathered on the first call and kept, so later changes to the installed fonts do
  // not appear. The list is set to sorted before filling, so each name lands in its place.
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    FFonts->SetSorted(true);
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      for (const QString& f : QFontDatabase::families()) FFonts->Add(f.toStdU16String());
  }
  return FFonts.get();
}

Integer TScreen::GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
Integer TScreen::GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }

Integer TScreen::GetMonitorCount() const {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1;
  // Reports at least one monitor, even while Qt lists no screens.
  return std::max<Integer>(1, static_cast<Integer>(QGuiApplication::screens().size()));
}

TCustomForm* TScreen::GetActiveForm() const {
  // The form that has the focus, or contains the control that has it, comes first. Otherwise the
  // visible form added last is taken, and null is returned when none is visible.
  HWND focus = GetFocus();
  for (TCustomForm* f : FForms)
    if (focus && f->HandleAllocated() && (f->GetHandle() == focus || IsChild(f->GetHandle(), focus))) return f;
  for (auto it = FForms.rbegin(); it != FForms.rend(); ++it)
    if ((*it)->GetVisible()) return *it;
  return nullptr;
}

TWinControl* TScreen::GetActiveControl() const { return FindControl(GetFocus()); }

TCustomForm* TScreen::GetForms(Integer Index) const {
  // Valid indexes run from 0 to the count less one: with two forms, index 2 throws.
  if (Index < 0 || Index >= GetFormCount()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FForms[static_cast<size_t>(Index)];
}

Integer TScreen::IndexOfForm(TCustomForm* Form) const {
  auto it = std::find(FForms.begin(), FForms.end(), Form);
  return it == FForms.end() ? -1 : static_cast<Integer>(it - FForms.begin());
}

void TScreen::AddForm(TCustomForm* Form) {
  // Adding a form twice keeps its first place, which matters to GetActiveForm, as it searches by
  // order.
  if (IndexOfForm(Form) < 0) FForms.push_back(Form);
}

void TScreen::RemoveForm(TCustomForm* Form) {
  // Only the entry is removed; the form is not deleted. The others keep their order, and an
  // unknown form changes nothing.
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
}

// ---- TMouse ------------------------------------------------------------------------

TPoint TMouse::GetCursorPos() const {
  TPoint p;
  ::kelbox::GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(const TPoint& Value) { ::kelbox::SetCursorPos(Value.X, Value.Y); }

// The full qualification is needed: a plain GetCapture would find this method and call itself
// without end.
HWND TMouse::GetCapture() const { return ::kelbox::GetCapture(); }

}  // namespace kelbox
