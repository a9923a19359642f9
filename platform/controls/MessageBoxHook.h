// The one place where message boxes, modal forms and popup menus ask the
// user. A test (or an application that drives itself) sets a hook that
// answers instead, so nothing ever waits for a person. Without a hook, and
// with no display to ask on (the offscreen platform), the default answer is
// taken at once.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <vector>

#include "platform/controls/ControlTypes.h"
#include "platform/graphics/Colors.h"

namespace kelbox {

class TCustomForm;
class TPopupMenu;
class TMenuItem;
class TComponent;
class TFont;

// New kinds go at the end: hooks compare against these values.
enum TModalKind : uint8_t {
  mkMessageBox,
  mkModalForm,
  mkPopupMenu,
  mkOpenDialog,
  mkSaveDialog,
  mkColorDialog,
  mkFontDialog,
  // A printer's own settings dialog: the hook changes the printer as the
  // user would and answers IDOK (anything else cancels).
  mkPrintDialog,
  mkPrinterSetupDialog,
  // The paste-special dialog (TPasteSpecialDialog in Dialog): the hook
  // picks the form to paste with SetSelected and answers IDOK.
  mkPasteSpecialDialog
};

struct KELBOX_API TModalRequest {
  TModalKind Kind = mkMessageBox;
  // Message box: its text, caption and MB_ flags, and the window it
  // belongs to (null: none).
  String Text;
  String Caption;
  UINT Flags = 0;
  HWND Owner = nullptr;
  // Modal form: the form, shown while the hook runs.
  TCustomForm* Form = nullptr;
  // Popup menu: the menu, the screen point, and the item the hook picks.
  TPopupMenu* Menu = nullptr;
  TPoint Pos;
  TMenuItem* Chosen = nullptr;
  // Common dialogs: the dialog component asking. The dialog fills in what
  // it would show; the hook changes it to what the user chose and answers
  // IDOK (anything else cancels).
  TComponent* Dialog = nullptr;
  // Open and save: the chosen files (full paths) and the filter, 1-based.
  std::vector<String> FileNames;
  Integer FilterIndex = 0;
  // Open: whether "open read-only" is ticked; the box is offered (and its
  // answer taken) only when the dialog does not hide it.
  bool ReadOnly = false;
  // Colour: the colour and the 16 custom colours (-1 for an empty slot).
  TColor Color = 0;
  std::vector<TColor> CustomColors;
  // Font: a working copy of the dialog's font.
  TFont* Font = nullptr;
};

// Returns the answer: an ID code for a message box, a modal result for a
// form (0: the form's own ModalResult, or mrCancel), ignored for a menu,
// IDOK to confirm a common dialog.
using TModalHook = std::function<Integer(TModalRequest& Request)>;

// Installs the hook and returns the one it replaces.
KELBOX_API TModalHook SetModalHook(TModalHook Hook);
KELBOX_API const TModalHook& GetModalHook();
// True when no one can answer a window (the offscreen or minimal platform).
KELBOX_API bool NoDisplayToAsk();

// Sets a hook for a scope and puts the previous one back.
class KELBOX_API TModalHookScope {
 public:
  explicit TModalHookScope(TModalHook Hook) : FOld(SetModalHook(std::move(Hook))) {}
  ~TModalHookScope() { SetModalHook(std::move(FOld)); }
  TModalHookScope(const TModalHookScope&) = delete;
  TModalHookScope& operator=(const TModalHookScope&) = delete;

 private:
  TModalHook FOld;
};

// The answer of the default button (MB_DEFBUTTONn) of a message box with
// these flags: what a box answers when no one can be asked.
KELBOX_API Integer DefaultMessageBoxAnswer(UINT Flags);

}  // namespace kelbox
