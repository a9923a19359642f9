// The common dialogs: open and save file, colour, font and printer set-up,
// as components that keep their settings between executions. Execute asks
// the modal hook when one is set (so tests and self-driving applications
// answer without a person), takes "cancelled" when no display can ask, and
// otherwise shows Qt's own dialog. Texts are Unicode throughout.
// The modeless find and replace dialogs are in DialogsFind.h.
#pragma once

#include "platform/rtl/Export.h"

#include <memory>
#include <vector>

#include "platform/controls/Component.h"
#include "platform/controls/MessageBoxHook.h"
#include "platform/graphics/Font.h"
#include "platform/rtl/Classes.h"

class QFileDialog;
class QWidget;

namespace kelbox {

class KELBOX_API TCustomDialog : public TComponent {
 public:
  explicit TCustomDialog(TComponent* AOwner);
  ~TCustomDialog() override;

  // True when the user confirmed.
  virtual bool Execute() = 0;

  bool GetCtl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  Integer GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  void SetOnShow(TNotifyEvent E) { FOnShow = std::move(E); }
  void SetOnClose(TNotifyEvent E) { FOnClose = std::move(E); }

  String ClassName() const override { return u"TCustomDialog"; }

 protected:
  virtual void DoShow();
  virtual void DoClose();
  // Asks the hook: DoShow, the hook, DoClose. True for IDOK.
  bool AskHook(TModalRequest& Request);
  // The window a Qt dialog is parented to: the window of the control
  // owning this component, else the active one, else the main form's.
  QWidget* OwnerWidget() const;

 public:
  // Places a dialog window about to show across the middle of the screen
  // of the window it serves (its parent's, else the active window's, else
  // the main form's; the first screen without one), at one third of the
  // free height.
  static void CenterDialog(QWidget* Dialog);

 protected:
 private:
  bool FCtl3D = true;
  Integer FHelpContext = 0;
  TNotifyEvent FOnShow, FOnClose;
};

// Open-file options; each is one bit of the options set.
enum TOpenOption : uint8_t {
  ofReadOnly,
  ofOverwritePrompt,
  ofHideReadOnly,
  ofNoChangeDir,
  ofShowHelp,
  ofNoValidate,
  ofAllowMultiSelect,
  ofExtensionDifferent,
  ofPathMustExist,
  ofFileMustExist,
  ofCreatePrompt,
  ofShareAware,
  ofNoReadOnlyReturn,
  ofNoTestFileCreate,
  ofNoNetworkButton,
  ofNoLongNames,
  ofOldStyleDialog,
  ofNoDereferenceLinks,
  ofEnableIncludeNotify,
  ofEnableSizing,
  ofDontAddToRecent,
  ofForceShowHidden
};
using TOpenOptions = uint32_t;
constexpr TOpenOptions OpenOpt(TOpenOption o) { return 1u << o; }
enum TOpenOptionEx : uint8_t { ofExNoPlacesBar };
using TOpenOptionsEx = uint8_t;
enum TFileEditStyle : uint8_t { fsEdit, fsComboBox };

class KELBOX_API TKelOpenDialog : public TCustomDialog {
 public:
  explicit TKelOpenDialog(TComponent* AOwner);
  ~TKelOpenDialog() override;

  bool Execute() override;

  TStrings* GetFiles() const { return FFiles.get(); }
  TStrings* GetHistoryList() const { return FHistoryList.get(); }
  void SetHistoryList(TStrings* Value) { FHistoryList->Assign(Value); }
  TOpenOptions GetOptions() const { return FOptions; }
  void SetOptions(TOpenOptions Value) { FOptions = Value; }
  bool HasOption(TOpenOption O) const { return (FOptions & OpenOpt(O)) != 0; }
  TOpenOptionsEx GetOptionsEx() const { return FOptionsEx; }
  void SetOptionsEx(TOpenOptionsEx Value) { FOptionsEx = Value; }
  // Pairs of description and pattern, all separated by "|"; a pattern may
  // list several masks separated by ";".
  const String& GetFilter() const { return FFilter; }
  void SetFilter(const String& Value) { FFilter = Value; }
  // 1-based; while the dialog is open, the filter chosen in it.
  Integer GetFilterIndex() const { return FOpen ? FCurrentFilterIndex : FFilterIndex; }
  void SetFilterIndex(Integer Value) { FFilterIndex = Value; }
  const String& GetInitialDir() const { return FInitialDir; }
  // A final "/" (or "\") is dropped, except from a root ("/", "C:\").
  void SetInitialDir(const String& Value);
  const String& GetTitle() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const String& GetDefaultExt() const { return FDefaultExt; }
  void SetDefaultExt(const String& Value) { FDefaultExt = Value; }
  // While Qt's dialog is open, the file it shows chosen now.
  String GetFileName() const;
  void SetFileName(const String& Value) { FFileName = Value; }
  TFileEditStyle GetFileEditStyle() const { return FFileEditStyle; }
  void SetFileEditStyle(TFileEditStyle Value) { FFileEditStyle = Value; }

  void SetOnCanClose(std::function<void(TObject*, bool&)> E) { FOnCanClose = std::move(E); }
  void SetOnSelectionChange(TNotifyEvent E) { FOnSelectionChange = std::move(E); }
  void SetOnFolderChange(TNotifyEvent E) { FOnFolderChange = std::move(E); }
  void SetOnTypeChange(TNotifyEvent E) { FOnTypeChange = std::move(E); }

  // The dialog's filter as Qt name filters ("Text (*.txt *.log)").
  std::vector<String> NameFilters() const;
  // Takes the names the user chose as the dialog's result and asks
  // OnCanClose; false (and Files empty) when it refuses.
  bool CanClose(const std::vector<String>& Names);
  // The dialog's notifications, for the Qt dialog and for hooks that act
  // out a session.
  virtual void DoSelectionChange();
  virtual void DoFolderChange();
  virtual void DoTypeChange(Integer NewFilterIndex);
  // The area a descendant may give its own controls, in the open dialog's
  // client coordinates: Qt's file dialog keeps no placeholder for them, so
  // this is its whole client area; (0, 0, 0, 0) while no dialog window is
  // shown.
  virtual TRect GetStaticRect() const;
  // Sets Qt's file dialog up as this dialog asks: title, mode, filters,
  // folder, name, the open read-only box (named "ReadOnly") unless it is
  // hidden, no places bar with ofExNoPlacesBar, and the notifications.
  void PrepareFileDialog(QFileDialog& Dialog, bool Save);

  String ClassName() const override { return u"TKelOpenDialog"; }

 protected:
  bool DoExecute(bool Save);
  virtual bool DoCanClose();

 private:
  void TakeFileNames(const std::vector<String>& Names);
  std::unique_ptr<TStringList> FHistoryList, FFiles;
  TOpenOptions FOptions = OpenOpt(ofHideReadOnly) | OpenOpt(ofEnableSizing);
  TOpenOptionsEx FOptionsEx = 0;
  String FFilter;
  Integer FFilterIndex = 1;
  Integer FCurrentFilterIndex = 1;
  String FInitialDir, FTitle, FDefaultExt, FFileName;
  TFileEditStyle FFileEditStyle = fsEdit;
  bool FOpen = false;
  // Qt's dialog while it is open.
  QFileDialog* FShowing = nullptr;
  std::function<void(TObject*, bool&)> FOnCanClose;
  TNotifyEvent FOnSelectionChange, FOnFolderChange, FOnTypeChange;
};

class KELBOX_API TKelSaveDialog : public TKelOpenDialog {
 public:
  using TKelOpenDialog::TKelOpenDialog;
  bool Execute() override;
  String ClassName() const override { return u"TKelSaveDialog"; }
};

// When set, an open or save dialog without InitialDir starts in the
// current directory.
KELBOX_API extern bool ForceCurrentDirectory;

enum TKelColorDialogOption : uint8_t { cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor };
using TKelColorDialogOptions = uint8_t;

class KELBOX_API TKelColorDialog : public TCustomDialog {
 public:
  explicit TKelColorDialog(TComponent* AOwner);
  ~TKelColorDialog() override;

  // EConvertError when a custom colour's value is not hexadecimal.
  bool Execute() override;

  TColor GetColor() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TKelColorDialogOptions GetOptions() const { return FOptions; }
  void SetOptions(TKelColorDialogOptions Value) { FOptions = Value; }
  // "ColorA=RRGGBB" .. "ColorP=..." in hexadecimal of the colour value
  // (blue in the high byte); a missing or empty value is an empty slot.
  TStrings* GetCustomColors() const { return FCustomColors.get(); }
  void SetCustomColors(TStrings* Value) { FCustomColors->Assign(Value); }

  String ClassName() const override { return u"TKelColorDialog"; }

 private:
  TColor FColor = clBlack;
  TKelColorDialogOptions FOptions = 0;
  std::unique_ptr<TStringList> FCustomColors;
};

enum TKelFontDialogDevice : uint8_t { fdScreen, fdPrinter, fdBoth };
enum TKelFontDialogOption : uint8_t {
  fdAnsiOnly,
  fdTrueTypeOnly,
  fdEffects,
  fdFixedPitchOnly,
  fdForceFontExist,
  fdNoFaceSel,
  fdNoOEMFonts,
  fdNoSimulations,
  fdNoSizeSel,
  fdNoStyleSel,
  fdNoVectorFonts,
  fdShowHelp,
  fdWysiwyg,
  fdLimitSize,
  fdScalableOnly,
  fdApplyButton
};
using TKelFontDialogOptions = uint32_t;
using TFDApplyEvent = std::function<void(TObject* Sender, HWND Wnd)>;

class KELBOX_API TKelFontDialog : public TCustomDialog {
 public:
  explicit TKelFontDialog(TComponent* AOwner);
  ~TKelFontDialog() override;

  // The modal hook answers with the font; else Qt's font dialog with a
  // colour button (fdEffects) and an Apply button (fdApplyButton or an
  // OnApply handler): TKelFontDialogBox.
  bool Execute() override;
  // Takes the font shown in the open dialog and fires OnApply.
  void DoApply(const TFont& Current, HWND Wnd);

  TFont* GetFont() { return &FFont; }
  void SetFont(const TFont& Value) { FFont.Assign(Value); }
  TKelFontDialogDevice GetDevice() const { return FDevice; }
  void SetDevice(TKelFontDialogDevice Value) { FDevice = Value; }
  TKelFontDialogOptions GetOptions() const { return FOptions; }
  void SetOptions(TKelFontDialogOptions Value) { FOptions = Value; }
  Integer GetMinFontSize() const { return FMinFontSize; }
  void SetMinFontSize(Integer Value) { FMinFontSize = Value; }
  Integer GetMaxFontSize() const { return FMaxFontSize; }
  void SetMaxFontSize(Integer Value) { FMaxFontSize = Value; }
  // The size limit applies only when asked for and when min <= max.
  bool SizeLimited() const;
  void SetOnApply(TFDApplyEvent E) { FOnApply = std::move(E); }
  bool HasOnApply() const { return static_cast<bool>(FOnApply); }

  String ClassName() const override { return u"TKelFontDialog"; }

 protected:
  virtual void Apply(HWND Wnd);

 private:
  // Takes the chosen font; its charset only when the face changed or the
  // user picked another script, its colour only when the user picked one.
  void UpdateFromFont(const TFont& Chosen, bool CharsetModified, bool ColorModified);
  TFont FFont;
  TKelFontDialogDevice FDevice = fdScreen;
  TKelFontDialogOptions FOptions = 1u << fdEffects;
  Integer FMinFontSize = 0, FMaxFontSize = 0;
  TFDApplyEvent FOnApply;
};

// The printer set-up dialog, TKelPrinterSetupDialog, stands beside the
// printer it sets up: platform/printing/PrinterSetupDialog.h.

}  // namespace kelbox
