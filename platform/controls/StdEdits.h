// The edit controls: TCustomEdit/TEdit (one line), TCustomMaskEdit/
// TMaskEdit (one line under an edit mask) and TCustomMemo/TMemo (several
// lines). Each is our window with a real Qt editing widget filling its
// client area, so input methods, selection, undo, the clipboard shortcuts
// and accessibility are Qt's own.
//
// Input still travels as messages, so a subclass (or a window procedure
// put in front) sees every key first: Qt key, input-method and mouse
// events reaching the widget become WM_KEYDOWN / WM_CHAR / WM_LBUTTONDOWN
// ... of the control's window, and only what reaches DefaultHandler is
// applied to the widget. The edit messages are answered as an edit control
// answers them (EM_GETSEL, EM_SETSEL, EM_CHARFROMPOS, EM_SETMARGINS,
// EM_SETRECTNP, EM_LIMITTEXT, EM_SETREADONLY, WM_PASTE, WM_CUT, WM_COPY,
// WM_CLEAR, WM_UNDO, WM_GETDLGCODE); each change of the text notifies the
// parent with WM_COMMAND / EN_CHANGE, which comes back to the control as
// CN_COMMAND and fires OnChange.
#pragma once

#include "platform/rtl/Export.h"

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/controls/ControlTypes.h"
#include "platform/controls/EditMask.h"
#include "platform/controls/WinControl.h"

class QWidget;
class QObject;
class QMenu;
class QPoint;

namespace kelbox {

// Edit styles and notifications.
enum : DWORD {
  ES_LEFT = 0x0000,
  ES_CENTER = 0x0001,
  ES_RIGHT = 0x0002,
  ES_MULTILINE = 0x0004,
  ES_UPPERCASE = 0x0008,
  ES_LOWERCASE = 0x0010,
  ES_PASSWORD = 0x0020,
  ES_AUTOVSCROLL = 0x0040,
  ES_AUTOHSCROLL = 0x0080,
  ES_NOHIDESEL = 0x0100,
  ES_READONLY = 0x0800,
  ES_WANTRETURN = 0x1000,
};
enum : WORD {
  EN_SETFOCUS = 0x0100,
  EN_KILLFOCUS = 0x0200,
  EN_CHANGE = 0x0300,
  EN_UPDATE = 0x0400,
  EN_MAXTEXT = 0x0501
};
enum : WPARAM { EC_LEFTMARGIN = 0x0001, EC_RIGHTMARGIN = 0x0002, EC_USEFONTINFO = 0xFFFF };

class TEditBridge;

class KELBOX_API TCustomEdit : public TWinControl {
 public:
  explicit TCustomEdit(TComponent* AOwner);
  ~TCustomEdit() override;

  // ---- text and selection (UTF-16 indexes; a memo counts a line break as
  // CR LF, two characters)
  String GetText() override;
  Integer GetSelStart();
  void SetSelStart(Integer Value);
  Integer GetSelLength();
  void SetSelLength(Integer Value);
  String GetSelText();
  void SetSelText(const String& Value);
  void SelectAll();
  void ClearSelection();
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();
  void Undo();
  bool GetModified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

  // ---- properties
  Integer GetMaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer Value);
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  Char GetPasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(Char Value);
  TEditCharCase GetCharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value) { FCharCase = Value; }
  bool GetAutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  bool GetHideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value) { FHideSelection = Value; }
  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  void SetOnChange(TNotifyEvent E) { FOnChange = std::move(E); }

  // The Qt widget doing the editing (nullptr before the window exists);
  // tests and accessibility reach it here.
  QWidget* GetEditWidget() const;

  String ClassName() const override { return u"TCustomEdit"; }

 protected:
  friend class TEditBridge;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void DefaultHandler(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void SetTextValue(const String& Value) override;
  void CMColorChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  virtual void Change();
  virtual void CNCommand(TWMCommand& Message);
  // The clipboard and clear messages; a subclass refuses one by not
  // calling the inherited handler.
  virtual void WMPaste(TMessage& Message);
  virtual void WMCut(TMessage& Message);
  virtual void WMClear(TMessage& Message);
  void DoEnter() override;

  // The default reactions a subclass reaches by calling the inherited
  // handler: a key's action (caret moves, Delete, undo ...), a typed
  // character, the clipboard.
  virtual void DefaultKeyDown(Word Key, TShiftState Shift);
  virtual void DefaultChar(Char Key);
  virtual void DefaultPaste();
  virtual void DefaultCut();
  virtual void DefaultClear();

  // ---- the widget behind the control
  virtual bool IsMultiLine() const { return false; }
  virtual QWidget* MakeWidget(QWidget* Parent);
  virtual String WidgetText() const;
  virtual void WidgetSetText(const String& Value);
  // Selection as edit-control indexes, caret at End.
  virtual void WidgetGetSel(Integer& Start, Integer& End) const;
  virtual void WidgetSetSel(Integer Start, Integer End);
  // Replaces the selection, as one step of the widget's undo.
  virtual void WidgetReplaceSel(const String& Value);
  virtual Integer WidgetCharFromPos(const TPoint& P) const;
  virtual void WidgetSetMargins(Integer Left, Integer Top, Integer Right);
  virtual void WidgetApplyProps();
  // Where the widget lies in the client area: all of it, unless the
  // control keeps a frame of its own painting around it.
  virtual TRect WidgetRect();
  // Lays the widget over WidgetRect (after a new window or size).
  void PlaceWidget();
  // The context menu: undo, cut, copy, paste, delete and select all, each
  // sent to the control as its message.
  QMenu* MakeContextMenu(const QPoint& Pos);
  Integer TextLength() { return static_cast<Integer>(GetText().size()); }
  // A one-line widget in a window of multi-line style (the grid's cell
  // editor) keeps the line breaks of its text instead of cutting it at the
  // first one.
  bool KeepsLineBreaks();
  // The text with the characters the case setting changes.
  String ApplyCase(const String& S) const;
  // Can the text be changed by the user now?
  bool UserCanEdit() const { return !FReadOnly && GetEnabled(); }

  // Lies in the window's client widget and dies with it.
  QPointer<QWidget> FWidget;
  Integer FMaxLength = 0;
  bool FReadOnly = false;
  Char FPasswordChar = 0;
  TEditCharCase FCharCase = ecNormal;
  bool FAutoSelect = true, FHideSelection = true, FModified = false;
  TBorderStyle FBorderStyle = bsSingle;
  TAlignment FAlignment = taLeftJustify;
  Integer FMarginLeft = 0, FMarginTop = 0, FMarginRight = 0;
  TNotifyEvent FOnChange;
  // While a new window takes over the text: no EN_CHANGE, as a window
  // made with its text reports no change.
  bool FQuietChange = false;

 private:
  std::unique_ptr<TEditBridge> FBridge;
  // While the control itself writes into the widget.
  bool FSettingText = false;
};

class KELBOX_API TEdit : public TCustomEdit {
 public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  String ClassName() const override { return u"TEdit"; }
};

// One line under an edit mask (see EditMask.h). The text keeps its length:
// typing overwrites the input position at the caret (literals are skipped),
// Backspace and Delete blank positions, and a character the position
// refuses is dropped with a beep. EditText is the text with literals and
// blanks; Text follows the mask's save-literals field.
class KELBOX_API TCustomMaskEdit : public TCustomEdit {
 public:
  explicit TCustomMaskEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
  String GetEditMask() const { return FMask.GetMask(); }
  void SetEditMask(const String& Value);
  bool IsMasked() const { return FMask.IsMasked(); }
  const TEditMask& GetMask() const { return FMask; }
  String GetEditText();
  void SetEditText(const String& Value);
  String GetText() override;
  // EDBEditError-like check: false (and the caret on the first gap) when a
  // required position is empty.
  bool ValidateEdit();
  String ClassName() const override { return u"TCustomMaskEdit"; }

 protected:
  void SetTextValue(const String& Value) override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  void DefaultChar(Char Key) override;
  void DefaultPaste() override;
  void DefaultCut() override;
  void DefaultClear() override;
  // Blanks the input positions in [Start, End).
  void BlankRange(Integer Start, Integer End);
  // Puts C at the first input position from Pos on; false when refused.
  bool TypeAt(Integer Pos, Char C);

  TEditMask FMask;
};

class KELBOX_API TMaskEdit : public TCustomMaskEdit {
 public:
  explicit TMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {}
  String ClassName() const override { return u"TMaskEdit"; }
};

// Several lines; the text separates them with CR LF.
class KELBOX_API TCustomMemo : public TCustomEdit {
 public:
  explicit TCustomMemo(TComponent* AOwner);
  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TScrollStyle GetScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool GetWantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool GetWantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  String ClassName() const override { return u"TCustomMemo"; }

 protected:
  void DefaultChar(Char Key) override;
  void DefaultKeyDown(Word Key, TShiftState Shift) override;
  // Tab types a tab only with WantTabs; else it moves the focus on.
  void WMGetDlgCode(TWMGetDlgCode& Message) override;
  bool IsMultiLine() const override { return true; }
  QWidget* MakeWidget(QWidget* Parent) override;
  String WidgetText() const override;
  void WidgetSetText(const String& Value) override;
  void WidgetGetSel(Integer& Start, Integer& End) const override;
  void WidgetSetSel(Integer Start, Integer End) override;
  void WidgetReplaceSel(const String& Value) override;
  Integer WidgetCharFromPos(const TPoint& P) const override;
  void WidgetSetMargins(Integer Left, Integer Top, Integer Right) override;
  void WidgetApplyProps() override;

  bool FWordWrap = true, FWantReturns = true, FWantTabs = false;
  TScrollStyle FScrollBars = ssNone;
};

class KELBOX_API TMemo : public TCustomMemo {
 public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
  String ClassName() const override { return u"TMemo"; }
};

}  // namespace kelbox
