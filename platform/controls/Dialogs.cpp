// The modal common dialogs over the hook or Qt's dialogs.
#include "platform/controls/Dialogs.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "platform/controls/Application.h"
#include "platform/controls/FontDialogBox.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ServedWindow.h"
#include "platform/rtl/SysUtils.h"

namespace kelbox {

// Runs the modal open, save, colour and font dialogs and carries the answer back into the
// component's settings. Each Execute works on local copies and takes one of three paths: the modal
// hook when one is set, a plain "cancelled" when no display can ask, or a Qt dialog built on the
// stack. The chosen colour or font and the options are written to the fields only after a
// confirmed answer. File dialogs go further: every selection passes through CanClose before it
// counts, and the flags FOpen and FShowing let event handlers read the live state while the dialog
// is up.
bool ForceCurrentDirectory = false;

namespace {

QString Q(const String& S) { return QString::fromStdU16String(S); }
String FromQ(const QString& S) { return S.toStdU16String(); }

// Splits on one character, keeping empty pieces.
std::vector<String> SplitOn(const String& S, char16_t Sep) {
  std::vector<String> out;
  size_t start = 0;
  for (;;) {
    size_t p = S.find(Sep, start);
    out.push_back(S.substr(start, p == String::npos ? String::npos : p - start));
    if (p == String::npos) break;
    start = p + 1;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------- base

TCustomDialog::TCustomDialog(TComponent* AOwner) : TComponent(AOwner) {}
TCustomDialog::~TCustomDialog() = default;

void TCustomDialog::DoShow() {
  if (FOnShow) FOnShow(this);
}

void TCustomDialog::DoClose() {
  if (FOnClose) FOnClose(this);
}

// The hook is called without a check, so callers test GetModalHook() first. The request is passed
// by reference, and the callers read the hook's answer out of the same object afterwards.
bool TCustomDialog::AskHook(TModalRequest& Request) {
  Request.Dialog = this;
  DoShow();
  Integer answer = GetModalHook()(Request);
  DoClose();
  return answer == IDOK;
}

QWidget* TCustomDialog::OwnerWidget() const { return ServedWindow(GetOwner()); }

void TCustomDialog::CenterDialog(QWidget* Dialog) {
  if (!Dialog) return;
  QScreen* screen = nullptr;
  QWidget* served = Dialog->parentWidget() ? Dialog->parentWidget()->window() : ServedWindow(nullptr, Dialog);
  if (served) screen = served->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // Polishing and sizing come before the size is read, since a dialog that has not been shown has
  // no settled size yet.
  Dialog->ensurePolished();
  Dialog->adjustSize();
  const QRect m = screen->geometry();
  const QSize s = Dialog->frameGeometry().size();
  // Adding the screen's left and top keeps the dialog on the right monitor when several are
  // joined. On a screen 1080 high, a dialog 480 high starts (1080 - 480) / 3 = 200 below the top
  // edge.
  Dialog->move(m.left() + (m.width() - s.width()) / 2, m.top() + (m.height() - s.height()) / 3);
}

// ---------------------------------------------------------------- open and save

TKelOpenDialog::TKelOpenDialog(TComponent* AOwner)
    : TCustomDialog(AOwner), FHistoryList(std::make_unique<TStringList>()), FFiles(std::make_unique<TStringList>()) {}

TKelOpenDialog::~TKelOpenDialog() = default;

// Removes at most one final delimiter: "/home/" becomes "/home", while "C:\" stays because a colon
// precedes the delimiter.
void TKelOpenDialog::SetInitialDir(const String& Value) {
  String v = Value;
  // A root keeps its delimiter: "/" (one character) and "C:\".
  if (v.size() > 1 && (v.back() == u'/' || v.back() == u'\\') && v[v.size() - 2] != u':') v.pop_back();
  FInitialDir = v;
}

// Yields one entry for each description, in order, so that a 1-based filter index maps straight
// onto the list. "Text|*.txt; *.log" becomes "Text (*.txt *.log)". Blank masks are dropped, and a
// description without a pattern gets empty brackets.
std::vector<String> TKelOpenDialog::NameFilters() const {
  std::vector<String> out;
  if (FFilter.empty()) return out;
  std::vector<String> parts = SplitOn(FFilter, u'|');
  for (size_t i = 0; i < parts.size(); i += 2) {
    String masks = i + 1 < parts.size() ? parts[i + 1] : String();
    String list;
    for (const String& m : SplitOn(masks, u';')) {
      String t = Trim(m);
      if (t.empty()) continue;
      if (!list.empty()) list += u' ';
      list += t;
    }
    out.push_back(parts[i] + u" (" + list + u")");
  }
  return out;
}

String TKelOpenDialog::GetFileName() const {
  // While Qt's dialog is up its current selection wins; with nothing selected, or on the hook
  // path, the stored name is the answer.
  if (FShowing) {
    const QStringList chosen = FShowing->selectedFiles();
    if (!chosen.isEmpty()) return FromQ(chosen.first());
  }
  return FFileName;
}

TRect TKelOpenDialog::GetStaticRect() const {
  if (!FShowing) return TRect{0, 0, 0, 0};
  const QRect r = FShowing->contentsRect();
  return TRect{0, 0, r.width(), r.height()};
}

// Replaces Files and makes its first entry the file name. An empty Names clears Files but leaves
// the former FFileName standing.
void TKelOpenDialog::TakeFileNames(const std::vector<String>& Names) {
  FFiles->Clear();
  // Only a multi-selection dialog hands back more than one name.
  size_t n = HasOption(ofAllowMultiSelect) ? Names.size() : std::min<size_t>(Names.size(), 1);
  for (size_t i = 0; i < n; ++i) FFiles->Add(Names[i]);
  if (FFiles->GetCount() > 0) FFileName = FFiles->Get(0);
}

// Puts the candidate names in place only so that an OnCanClose handler can read them from Files
// and the file name. Files is cleared again either way; DoExecute fills it once more after
// acceptance. A refusal also restores the former file name, so a later cancel leaves it unchanged.
bool TKelOpenDialog::CanClose(const std::vector<String>& Names) {
  String keep = FFileName;
  TakeFileNames(Names);
  bool ok = DoCanClose();
  FFiles->Clear();
  if (!ok) FFileName = keep;
  return ok;
}

bool TKelOpenDialog::DoCanClose() {
  bool ok = true;
  if (FOnCanClose) FOnCanClose(this, ok);
  return ok;
}

void TKelOpenDialog::DoSelectionChange() {
  if (FOnSelectionChange) FOnSelectionChange(this);
}
void TKelOpenDialog::DoFolderChange() {
  if (FOnFolderChange) FOnFolderChange(this);
}
void TKelOpenDialog::DoTypeChange(Integer NewFilterIndex) {
  if (NewFilterIndex == FCurrentFilterIndex) return;
  // Stored before the event fires, so a handler calling GetFilterIndex while the dialog is open
  // gets the new index.
  FCurrentFilterIndex = NewFilterIndex;
  if (FOnTypeChange) FOnTypeChange(this);
}

namespace {

// Qt's file dialog, asking OnCanClose before it accepts.
class TQtFileDialog : public QFileDialog {
 public:
  TQtFileDialog(QWidget* Parent, TKelOpenDialog* Owner) : QFileDialog(Parent), FOwner(Owner) {}
  void accept() override {
    std::vector<String> names;
    for (const QString& f : selectedFiles()) names.push_back(FromQ(f));
    // Returning without the base accept() leaves exec() running, which is what keeps the dialog
    // open after a refusal.
    if (!FOwner->CanClose(names)) return;
    QFileDialog::accept();
  }

 private:
  TKelOpenDialog* FOwner;
};

}  // namespace

// The signals are connected last, so the set-up calls above them cannot reach the event handlers.
// The handlers capture this object, so it must outlive the dialog.
void TKelOpenDialog::PrepareFileDialog(QFileDialog& dlg, bool Save) {
  const String dir = FInitialDir.empty() && ForceCurrentDirectory ? String(u".") : FInitialDir;
  dlg.setWindowTitle(Q(FTitle));
  dlg.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (Save) dlg.setFileMode(QFileDialog::AnyFile);
  else if (HasOption(ofAllowMultiSelect)) dlg.setFileMode(QFileDialog::ExistingFiles);
  else dlg.setFileMode(HasOption(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt's option is the negative of ours: without ofOverwritePrompt the question is switched off.
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !HasOption(ofOverwritePrompt));
  // Qt's own dialog (not the desktop's) has the widgets these change.
  if (!Save && !HasOption(ofHideReadOnly)) {
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // If the layout is not a grid, no box is added, and DoExecute then keeps the read-only state
    // it started with.
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout())) {
      auto* box = new QCheckBox(QStringLiteral("Open as &read-only"), &dlg);
      box->setObjectName(QStringLiteral("ReadOnly"));
      box->setChecked(HasOption(ofReadOnly));
      // Row rowCount() is the first one below the existing rows, and the box spans all columns.
      grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
    }
  }
  if (FOptionsEx & (1u << ofExNoPlacesBar)) {
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (auto* places = dlg.findChild<QWidget*>(QStringLiteral("sidebar"))) places->hide();
  }
  QStringList filters;
  for (const String& f : NameFilters()) filters << Q(f);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // The index is 1-based, so 2 selects filters[1]. A value outside the list leaves Qt's own
    // choice.
    if (FFilterIndex >= 1 && FFilterIndex <= filters.size()) dlg.selectNameFilter(filters[FFilterIndex - 1]);
  }
  if (!dir.empty()) dlg.setDirectory(Q(dir));
  if (!FFileName.empty()) dlg.selectFile(Q(FFileName));
  if (!FDefaultExt.empty()) dlg.setDefaultSuffix(Q(FDefaultExt));
  QObject::connect(&dlg, &QFileDialog::currentChanged, [this](const QString&) { DoSelectionChange(); });
  QObject::connect(&dlg, &QFileDialog::directoryEntered, [this](const QString&) { DoFolderChange(); });
  // The list is captured by copy because the local one is gone by the time the signal arrives. The
  // first filter reports 1, and a text not in the list reports 0.
  QObject::connect(&dlg, &QFileDialog::filterSelected,
                   [this, filters](const QString& f) { DoTypeChange(static_cast<Integer>(filters.indexOf(f)) + 1); });
}

// Shared by open and save. A cancelled run returns early, before the filter index and the options
// are written back.
bool TKelOpenDialog::DoExecute(bool Save) {
  FFiles->Clear();
  FCurrentFilterIndex = FFilterIndex;
  std::vector<String> chosen;
  bool ok = false;
  // An open dialog offers "open read-only" unless asked to hide it; the
  // answer becomes ofReadOnly.
  const bool offerReadOnly = !Save && !HasOption(ofHideReadOnly);
  bool readOnly = HasOption(ofReadOnly);
  FOpen = true;
  // Resets FOpen on every way out, exceptions included; otherwise GetFilterIndex would go on
  // reporting the dialog's index after it closed.
  struct TClosing {
    bool& Open;
    ~TClosing() { Open = false; }
  } closing{FOpen};
  if (GetModalHook()) {
    std::vector<String> refused;
    bool wasRefused = false;
    for (;;) {
      TModalRequest r;
      r.Kind = Save ? mkSaveDialog : mkOpenDialog;
      r.Caption = FTitle;
      if (!FFileName.empty()) r.FileNames.push_back(FFileName);
      r.FilterIndex = FCurrentFilterIndex;
      r.ReadOnly = readOnly;
      if (!AskHook(r)) return false;
      // The hook's read-only answer counts only when the box would have been offered; otherwise
      // the option keeps its value.
      if (offerReadOnly) readOnly = r.ReadOnly;
      DoTypeChange(r.FilterIndex);
      // A refused selection keeps the dialog open and the hook is asked
      // again; the same selection offered again ends the dialog as
      // cancelled, so a hook that knows no other answer cannot loop.
      if (wasRefused && r.FileNames == refused) return false;
      if (!CanClose(r.FileNames)) {
        refused = r.FileNames;
        wasRefused = true;
        continue;
      }
      chosen = r.FileNames;
      ok = true;
      break;
    }
  } else if (NoDisplayToAsk()) {
    return false;
  } else {
    TQtFileDialog dlg(OwnerWidget(), this);
    PrepareFileDialog(dlg, Save);
    CenterDialog(&dlg);
    FShowing = &dlg;
    // Declared after dlg and so destroyed before it: FShowing is null again by the time the dialog
    // dies, and GetFileName never follows a dangling pointer.
    struct TShown {
      QFileDialog*& Showing;
      ~TShown() { Showing = nullptr; }
    } shown{FShowing};
    DoShow();
    // By the time this reports Accepted, TQtFileDialog::accept has already asked CanClose, so it
    // is not asked again here.
    ok = dlg.exec() == QDialog::Accepted;
    DoClose();
    if (!ok) return false;
    for (const QString& f : dlg.selectedFiles()) chosen.push_back(FromQ(f));
    // Found by the object name that PrepareFileDialog gives it; with no box, readOnly stays as it
    // was.
    if (auto* box = dlg.findChild<QCheckBox*>(QStringLiteral("ReadOnly"))) readOnly = box->isChecked();
  }
  TakeFileNames(chosen);
  FFilterIndex = FCurrentFilterIndex;
  FOptions = readOnly ? FOptions | OpenOpt(ofReadOnly) : FOptions & ~OpenOpt(ofReadOnly);
  // The extension differs when a default one is set and the name has
  // another.
  if (!FDefaultExt.empty() && !FFileName.empty()) {
    String ext = ExtractFileExt(FFileName);
    // ExtractFileExt returns the dot too, so it is cut off before comparing: ".TXT" matches a
    // default of "txt", as CompareText ignores case. A name without extension does not count as
    // different.
    bool differs = !ext.empty() && CompareText(ext.substr(1), FDefaultExt) != 0;
    FOptions = differs ? FOptions | OpenOpt(ofExtensionDifferent) : FOptions & ~OpenOpt(ofExtensionDifferent);
  }
  return ok;
}

bool TKelOpenDialog::Execute() { return DoExecute(false); }
bool TKelSaveDialog::Execute() { return DoExecute(true); }

// ---------------------------------------------------------------- colour

namespace {
// The name of custom colour slot I (0..15): "ColorA" .. "ColorP".
String ColorSlotName(Integer I) { return String(u"Color") + static_cast<char16_t>(u'A' + I); }
}  // namespace

TKelColorDialog::TKelColorDialog(TComponent* AOwner)
    : TCustomDialog(AOwner), FCustomColors(std::make_unique<TStringList>()) {}

TKelColorDialog::~TKelColorDialog() = default;

bool TKelColorDialog::Execute() {
  std::vector<TColor> slotColors(16);
  for (Integer i = 0; i < 16; ++i) {
    String v = FCustomColors->GetValues(ColorSlotName(i));
    // -1 marks an empty slot. The "$" prefix makes StrToInt read hexadecimal, and a malformed
    // value raises here, before any dialog is shown.
    slotColors[i] = v.empty() ? static_cast<TColor>(-1) : static_cast<TColor>(StrToInt(u"$" + v));
  }
  TColor chosen = FColor;
  if (GetModalHook()) {
    TModalRequest r;
    r.Kind = mkColorDialog;
    r.Color = static_cast<TColor>(ColorToRGB(FColor));
    r.CustomColors = slotColors;
    if (!AskHook(r)) return false;
    chosen = r.Color;
    // Bounded on both sides, as the hook may hand back a list of another length; slots it leaves
    // out keep their former colour.
    for (size_t i = 0; i < 16 && i < r.CustomColors.size(); ++i) slotColors[i] = r.CustomColors[i];
  } else if (NoDisplayToAsk()) {
    return false;
  } else {
    auto toQ = [](TColor c) {
      COLORREF rgb = ColorToRGB(c);
      // A COLORREF holds red in its low byte, so 0x0000FF becomes QColor(255, 0, 0).
      return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
    };
    // Qt keeps its custom colours for the whole process rather than for each dialog, so the slots
    // are loaded before it opens and read back after it is accepted. Empty slots are shown as
    // white.
    for (Integer i = 0; i < 16 && i < QColorDialog::customCount(); ++i)
      QColorDialog::setCustomColor(i, slotColors[i] == -1 ? QColor(Qt::white) : toQ(slotColors[i]));
    QColorDialog dlg(toQ(FColor), OwnerWidget());
    CenterDialog(&dlg);
    DoShow();
    bool ok = dlg.exec() == QDialog::Accepted;
    DoClose();
    if (!ok) return false;
    QColor c = dlg.selectedColor();
    chosen = static_cast<TColor>(RGB(c.red(), c.green(), c.blue()));
    for (Integer i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
      QColor s = QColorDialog::customColor(i);
      slotColors[i] = static_cast<TColor>(RGB(s.red(), s.green(), s.blue()));
    }
  }
  FColor = chosen;
  // Six digits keep the leading zeros: pure red, 0xFF, is stored as "0000FF".
  for (Integer i = 0; i < 16; ++i) FCustomColors->SetValues(ColorSlotName(i), IntToHex(slotColors[i], 6));
  return true;
}

// ---------------------------------------------------------------- font

TKelFontDialog::TKelFontDialog(TComponent* AOwner) : TCustomDialog(AOwner) {}
TKelFontDialog::~TKelFontDialog() = default;

bool TKelFontDialog::SizeLimited() const {
  // With both limits at 0 this holds when fdLimitSize is set, and Execute then treats the maximum
  // of 0 as no upper bound. A minimum of 8 with a maximum of 0 fails the test, so neither limit
  // applies.
  return (FOptions & (1u << fdLimitSize)) != 0 && FMinFontSize <= FMaxFontSize;
}

// Copies property by property instead of assigning the whole font, so that charset and colour can
// be left alone when the user did not change them.
void TKelFontDialog::UpdateFromFont(const TFont& Chosen, bool CharsetModified, bool ColorModified) {
  FFont.SetName(Chosen.GetName());
  FFont.SetHeight(Chosen.GetHeight());
  if (CharsetModified) FFont.SetCharset(Chosen.GetCharset());
  FFont.SetStyle(Chosen.GetStyle());
  if (ColorModified) FFont.SetColor(Chosen.GetColor());
}

// Writes to the dialog's font at once, so an applied font stays even if the dialog is cancelled
// afterwards. Exceptions are caught here because Qt does not support them passing through its
// event handling.
void TKelFontDialog::DoApply(const TFont& Current, HWND Wnd) {
  try {
    UpdateFromFont(Current,
                   CompareText(Current.GetName(), FFont.GetName()) != 0 || Current.GetCharset() != FFont.GetCharset(),
                   Current.GetColor() != FFont.GetColor());
    Apply(Wnd);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TKelFontDialog::Apply(HWND Wnd) {
  if (FOnApply) FOnApply(this, Wnd);
}

bool TKelFontDialog::Execute() {
  TFont chosen;
  // A copy, so that a cancel leaves the component's font untouched. The hook edits this copy in
  // place through the request's pointer.
  chosen.Assign(FFont);
  if (GetModalHook()) {
    TModalRequest r;
    r.Kind = mkFontDialog;
    r.Font = &chosen;
    if (!AskHook(r)) return false;
  } else if (NoDisplayToAsk()) {
    return false;
  } else {
    TKelFontDialogBox dlg(this, OwnerWidget());
    CenterDialog(&dlg);
    DoShow();
    bool ok = dlg.exec() == QDialog::Accepted;
    DoClose();
    if (!ok) return false;
    dlg.CurrentFont(chosen);
  }
  // Another face brings its own script, so its charset is taken over.
  bool charsetModified =
      CompareText(chosen.GetName(), FFont.GetName()) != 0 || chosen.GetCharset() != FFont.GetCharset();
  // Both flags compare with FFont and so must be worked out before UpdateFromFont overwrites it.
  bool colorModified = chosen.GetColor() != FFont.GetColor();
  if (SizeLimited()) {
    // Clamps before UpdateFromFont, which copies the height from this font. With limits 8 and 24,
    // a size of 30 becomes 24 and 6 becomes 8.
    Integer size = chosen.GetSize();
    if (size < FMinFontSize) chosen.SetSize(FMinFontSize);
    if (FMaxFontSize > 0 && size > FMaxFontSize) chosen.SetSize(FMaxFontSize);
  }
  UpdateFromFont(chosen, charsetModified, colorModified);
  return true;
}

}  // namespace kelbox
