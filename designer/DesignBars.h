// The designer's command surfaces: actions (menu items that also carry a
// shortcut, a glyph and a toolbar style), a menu bar and a toolbar that
// show a tree of actions through Qt's own menu bar and tool bar, and a
// plain panel that groups controls. The actions keep the state (caption,
// hint, enabled, visible, checked); the bars show it and are brought up to
// date by Sync, so the state can be set before any window exists.
#pragma once

#include "platform/rtl/Export.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <map>

#include "platform/controls/CustomControl.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

class QAction;
class QMenu;

namespace kelbox {

enum class TDesignButtonStyle : uint8_t { Button, DropDown, Check, Separator };

class KELBOX_API TDesignAction : public TMenuItem {
 public:
  explicit TDesignAction(TComponent* AOwner) : TMenuItem(AOwner) {}
  // In the form Qt reads ("Ctrl+O", "F11"); empty for none.
  const String& GetShortCut() const { return FShortCut; }
  void SetShortCut(const String& Value) { FShortCut = Value; }
  // The glyph's index in the designer's image list; -1 for none.
  Integer GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  TDesignButtonStyle GetStyle() const { return FStyle; }
  void SetStyle(TDesignButtonStyle Value) { FStyle = Value; }
  // The menu a drop-down button opens from its arrow.
  TPopupMenu* GetDropDownMenu() const { return FDropDownMenu; }
  void SetDropDownMenu(TPopupMenu* Value) { FDropDownMenu = Value; }
  String ClassName() const override { return u"TDesignAction"; }

 private:
  String FShortCut;
  Integer FImageIndex = -1;
  TDesignButtonStyle FStyle = TDesignButtonStyle::Button;
  TPopupMenu* FDropDownMenu = nullptr;
};

// The shortcut of an item: a design action's own, empty for other items.
KELBOX_API String ShortCutOf(const TMenuItem* Item);
KELBOX_API Integer ImageIndexOf(const TMenuItem* Item);

// The image list's red letter that the font colour button shows.
constexpr Integer kGlyphFontColor = 26;

// Glyphs of the formatting strip, after the image list's own.
enum : Integer {
  kGlyphBold = 100,
  kGlyphItalic,
  kGlyphUnderline,
  kGlyphAlignLeft,
  kGlyphAlignCenter,
  kGlyphAlignRight
};

// The glyph of an image index of the designer's image list (17 × 17 in the
// layout; drawn at 16 × 16 here), an empty icon for an index without one.
KELBOX_API QIcon DesignGlyph(Integer ImageIndex);

// A menu bar over the items of Root (its items are the menus, theirs the
// entries, and so on down).
class KELBOX_API TDesignMenuBar : public TWidgetControl {
 public:
  explicit TDesignMenuBar(TComponent* AOwner) : TWidgetControl(AOwner) {}
  void SetItems(TMenuItem* Root);
  TMenuItem* GetItems() const { return FRoot; }
  // Brings every entry up to its item's state.
  void Sync();
  // The Qt action showing Item (null before the window exists).
  QAction* ActionOf(TMenuItem* Item) const;
  // The entries that have a shortcut (none before the window exists).
  QList<QAction*> ShortcutActions() const;
  String ClassName() const override { return u"TDesignMenuBar"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override { Sync(); }

 private:
  void Fill(QMenu* Menu, TMenuItem* Item);
  TMenuItem* FRoot = nullptr;
  std::map<TMenuItem*, QPointer<QAction>> FActions;
};

// A flat tool bar of buttons, each an action, left to right.
class KELBOX_API TDesignToolBar : public TWidgetControl {
 public:
  explicit TDesignToolBar(TComponent* AOwner) : TWidgetControl(AOwner) {}
  void Add(TDesignAction* Button);
  Integer GetButtonCount() const { return static_cast<Integer>(FButtons.size()); }
  TDesignAction* GetButton(Integer Index) const { return FButtons.at(static_cast<size_t>(Index)); }
  void Sync();
  QAction* ActionOf(TMenuItem* Item) const;
  String ClassName() const override { return u"TDesignToolBar"; }

 protected:
  QWidget* MakeWidget(QWidget* Parent) override;
  void SyncWidget() override { Sync(); }

 private:
  std::vector<TDesignAction*> FButtons;
  std::map<TMenuItem*, QPointer<QAction>> FActions;
};

// A panel in the button face colour that other controls sit on.
class KELBOX_API TDesignPanel : public TCustomControl {
 public:
  explicit TDesignPanel(TComponent* AOwner);
  String ClassName() const override { return u"TDesignPanel"; }

 protected:
  void Paint() override;
};

}  // namespace kelbox
