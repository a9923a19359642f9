// The designer's menu bar, tool bars and panels over Qt's widgets.
#include "designer/DesignBars.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "platform/graphics/Colors.h"

namespace kelbox {

namespace {

QString BarText(const String& S) { return QString::fromStdU16String(S); }

// A small sheet of 3 × 3 cells, the common ground of the grid commands'
// glyphs; Mark paints what the command does on it.
template <class F>
QIcon SheetGlyph(F&& Mark) {
  // The outer frame spans x 1 to 14 and y 2 to 14. Cell interiors start at x 2, 6 and 10 and at y
  // 3, 7 and 11, which is where the rectangles passed as Mark begin.
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.fillRect(1, 2, 14, 12, Qt::white);
  p.setPen(QColor(128, 128, 128));
  for (int i = 0; i <= 3; ++i) {
    p.drawLine(1, 2 + i * 4, 14, 2 + i * 4);
    // The last line is pushed one pixel right to meet the end of the horizontal lines: x is 1, 5,
    // 9 and then 14 instead of 13. The third column is therefore four pixels wide inside, the
    // others three.
    p.drawLine(1 + i * 4 + (i == 3 ? 1 : 0), 2, 1 + i * 4 + (i == 3 ? 1 : 0), 14);
  }
  // Mark runs after the grid is drawn, so it can cover or recolour grid lines.
  Mark(p);
  return QIcon(pm);
}

QIcon StandardGlyph(QStyle::StandardPixmap Which) {
  QStyle* s = QApplication::style();
  return s ? s->standardIcon(Which) : QIcon();
}

QIcon LetterGlyph(const QString& Letter, QColor Color) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  QFont f = p.font();
  // A size in pixels, not points, keeps the letter within the 16-pixel square whatever the screen
  // resolution.
  f.setPixelSize(12);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Color);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, Letter);
  return QIcon(pm);
}

}  // namespace

String ShortCutOf(const TMenuItem* Item) {
  // The cast gives null for a plain menu item and for a null Item, so both end in the empty
  // string.
  const auto* a = dynamic_cast<const TDesignAction*>(Item);
  return a ? a->GetShortCut() : String();
}

Integer ImageIndexOf(const TMenuItem* Item) {
  // An item that is no design action gives -1, which DesignGlyph answers with an empty icon, so
  // menus can mix both kinds.
  const auto* a = dynamic_cast<const TDesignAction*>(Item);
  return a ? a->GetImageIndex() : -1;
}

// Icons are drawn anew on each call. Indexes without a case, such as 9, 13 or -1, fall to the
// default and give an empty icon.
QIcon DesignGlyph(Integer ImageIndex) {
  const QColor blue(0, 0, 160), red(192, 0, 0), green(0, 128, 0);
  switch (ImageIndex) {
    case 0:  // insert row
      return SheetGlyph([&](QPainter& p) { p.fillRect(2, 7, 12, 3, blue); });
    case 1:  // append row
      return SheetGlyph([&](QPainter& p) { p.fillRect(2, 11, 12, 3, blue); });
    case 2:  // delete row
      return SheetGlyph([&](QPainter& p) { p.fillRect(2, 7, 12, 3, red); });
    case 3:  // insert column
      return SheetGlyph([&](QPainter& p) { p.fillRect(6, 3, 3, 11, blue); });
    case 4:  // append column
      return SheetGlyph([&](QPainter& p) { p.fillRect(10, 3, 4, 11, blue); });
    case 5:  // delete column
      return SheetGlyph([&](QPainter& p) { p.fillRect(6, 3, 3, 11, red); });
    case 6:  // merge
      // The fill covers y 3 to 8, hiding the line at y 6 and the column lines beside it, so the
      // upper cells look joined into one.
      return SheetGlyph([&](QPainter& p) { p.fillRect(2, 3, 12, 6, QColor(255, 255, 192)); });
    case 7:  // property editor
      return StandardGlyph(QStyle::SP_FileDialogDetailedView);
    case 8:  // apply
      return StandardGlyph(QStyle::SP_DialogApplyButton);
    case 10:  // all borders
      return SheetGlyph([](QPainter& p) {
        p.setPen(Qt::black);
        for (int i = 0; i <= 3; ++i) {
          p.drawLine(1, 2 + i * 4, 14, 2 + i * 4);
          p.drawLine(1 + i * 4 + (i == 3 ? 1 : 0), 2, 1 + i * 4 + (i == 3 ? 1 : 0), 14);
        }
      });
    case 11:  // outside borders
      return SheetGlyph([](QPainter& p) {
        p.setPen(Qt::black);
        // With a one-pixel pen drawRect reaches x 14 and y 14, exactly over the sheet's grey
        // frame.
        p.drawRect(1, 2, 13, 12);
      });
    case 12:  // no borders
      return SheetGlyph([](QPainter& p) {
        p.setPen(QColor(220, 220, 220));
        p.drawRect(1, 2, 13, 12);
      });
    case 14: return StandardGlyph(QStyle::SP_DialogOpenButton);
    case 15: return StandardGlyph(QStyle::SP_DialogSaveButton);
    case 16: return StandardGlyph(QStyle::SP_ArrowUp);
    case 17: return StandardGlyph(QStyle::SP_ArrowDown);
    case 18: return LetterGlyph(QStringLiteral("C"), blue);
    case 19: return LetterGlyph(QStringLiteral("V"), blue);
    case 26: return LetterGlyph(QStringLiteral("A"), red);
    case 27:
    case 28: return StandardGlyph(QStyle::SP_FileDialogContentsView);
    case 29: return LetterGlyph(QStringLiteral("O"), green);
    case 30: return LetterGlyph(QStringLiteral("P"), green);
    case 31:  // page lines
      return SheetGlyph([&](QPainter& p) {
        p.setPen(QPen(blue, 1, Qt::DashLine));
        p.drawLine(9, 2, 9, 14);
      });
    case 32: return StandardGlyph(QStyle::SP_DialogCloseButton);
    case 33: return StandardGlyph(QStyle::SP_FileIcon);
    case 34:  // column format
      return SheetGlyph([&](QPainter& p) { p.fillRect(6, 3, 3, 11, green); });
    case 35:  // cell format
      return SheetGlyph([&](QPainter& p) { p.fillRect(6, 7, 3, 3, green); });
    // The formatting strip's own glyphs.
    case kGlyphBold: return LetterGlyph(QStringLiteral("B"), Qt::black);
    case kGlyphItalic: return LetterGlyph(QStringLiteral("I"), Qt::black);
    case kGlyphUnderline: return LetterGlyph(QStringLiteral("U"), Qt::black);
    case kGlyphAlignLeft:
    case kGlyphAlignCenter:
    case kGlyphAlignRight: {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      for (int line = 0; line < 4; ++line) {
        const int w = line % 2 ? 8 : 12;
        // Bars alternate between 12 and 8 pixels. Left keeps x at 2, right gives 2 and 6 (14 - w),
        // centre gives 2 and 4 (8 - w / 2).
        const int x = ImageIndex == kGlyphAlignLeft ? 2 : ImageIndex == kGlyphAlignRight ? 14 - w : 8 - w / 2;
        p.fillRect(x, 3 + line * 3, w, 1, Qt::black);
      }
      return QIcon(pm);
    }
    default: return QIcon();
  }
}

// ---- menu bar

void TDesignMenuBar::SetItems(TMenuItem* Root) {
  // Only the pointer is kept, and the entries call back into the items, so the tree must outlive
  // the bar's window. Without a window nothing is built yet; MakeWidget reads FRoot later.
  FRoot = Root;
  if (HandleAllocated()) RecreateWnd();
}

QWidget* TDesignMenuBar::MakeWidget(QWidget* Parent) {
  auto* bar = new QMenuBar(Parent);
  // Keeps the bar inside the window on platforms such as macOS that would otherwise move it to the
  // system menu bar.
  bar->setNativeMenuBar(false);
  // The map must describe the new widget only, as entries from an earlier one refer to its
  // actions.
  FActions.clear();
  if (!FRoot) return bar;
  for (Integer i = 0; i < FRoot->GetCount(); ++i) {
    TMenuItem* top = FRoot->GetItems(i);
    QMenu* menu = bar->addMenu(BarText(top->GetCaption()));
    // A menu is recorded through its menuAction, so Sync can rename, disable or hide it like an
    // ordinary entry.
    FActions[top] = menu->menuAction();
    Fill(menu, top);
  }
  return bar;
}

void TDesignMenuBar::Fill(QMenu* Menu, TMenuItem* Item) {
  // A menu opened shows its items as they are now.
  QObject::connect(Menu, &QMenu::aboutToShow, Menu, [this] { Sync(); });
  for (Integer i = 0; i < Item->GetCount(); ++i) {
    TMenuItem* sub = Item->GetItems(i);
    if (sub->IsLine()) {
      FActions[sub] = Menu->addSeparator();
      continue;
    }
    // An item with children becomes a submenu and is filled recursively. Only leaves get a
    // shortcut and a connection to Click.
    if (sub->GetCount() > 0) {
      QMenu* child = Menu->addMenu(DesignGlyph(ImageIndexOf(sub)), BarText(sub->GetCaption()));
      FActions[sub] = child->menuAction();
      Fill(child, sub);
      continue;
    }
    QAction* a = Menu->addAction(DesignGlyph(ImageIndexOf(sub)), BarText(sub->GetCaption()));
    const String key = ShortCutOf(sub);
    if (!key.empty()) a->setShortcut(QKeySequence(BarText(key)));
    QObject::connect(a, &QAction::triggered, a, [sub] { sub->Click(); });
    FActions[sub] = a;
  }
}

void TDesignMenuBar::Sync() {
  for (auto& [item, action] : FActions) {
    if (!action) continue;
    // A line's caption is its "-" mark: given to the separator as text, some
    // styles draw it as a section title.
    if (!item->IsLine()) action->setText(BarText(item->GetCaption()));
    action->setEnabled(item->GetEnabled());
    action->setVisible(item->GetVisible());
    const bool check = item->GetChecked();
    // Qt ignores setChecked on an action that is not checkable, so this comes first. An entry
    // turns checkable the first time its item is checked and stays so, which lets a later Sync
    // clear the mark. Setting it does not emit triggered, so Click is not run.
    action->setCheckable(check || action->isCheckable());
    action->setChecked(check);
  }
}

QAction* TDesignMenuBar::ActionOf(TMenuItem* Item) const {
  // A lookup with find leaves the map unchanged for an unknown item. The QPointer also yields null
  // once Qt has deleted the action.
  const auto found = FActions.find(Item);
  return found == FActions.end() ? nullptr : found->second.data();
}

QList<QAction*> TDesignMenuBar::ShortcutActions() const {
  // The list follows the map's key order, that is item addresses, not the order in the menus.
  QList<QAction*> out;
  for (const auto& [item, action] : FActions)
    if (action && !action->shortcut().isEmpty()) out.append(action.data());
  return out;
}

// ---- tool bar

void TDesignToolBar::Add(TDesignAction* Button) {
  // The button is not owned. Adding one while the window exists rebuilds the whole bar, so actions
  // fetched earlier through ActionOf must be fetched again.
  FButtons.push_back(Button);
  if (HandleAllocated()) RecreateWnd();
}

QWidget* TDesignToolBar::MakeWidget(QWidget* Parent) {
  auto* bar = new QToolBar(Parent);
  bar->setIconSize(QSize(16, 16));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContentsMargins(5, 0, 0, 0);
  FActions.clear();
  for (TDesignAction* b : FButtons) {
    if (b->GetStyle() == TDesignButtonStyle::Separator) {
      FActions[b] = bar->addSeparator();
      continue;
    }
    QAction* a = bar->addAction(DesignGlyph(b->GetImageIndex()), BarText(b->GetHint()));
    a->setToolTip(BarText(b->GetHint()));
    // Whether a button can be checked is fixed here from its style; Sync relies on it and leaves
    // the others' checked state alone.
    a->setCheckable(b->GetStyle() == TDesignButtonStyle::Check);
    QObject::connect(a, &QAction::triggered, a, [b] { b->Click(); });
    if (b->GetStyle() == TDesignButtonStyle::DropDown && b->GetDropDownMenu()) {
      // The bar owns this menu, since setMenu does not take ownership. Entries and captions are
      // copied now, one level deep; only their enabled state is read again at each opening.
      auto* menu = new QMenu(bar);
      TMenuItem* items = b->GetDropDownMenu()->GetItems();
      for (Integer i = 0; i < items->GetCount(); ++i) {
        TMenuItem* sub = items->GetItems(i);
        QAction* s = menu->addAction(BarText(sub->GetCaption()));
        QObject::connect(s, &QAction::triggered, s, [sub] { sub->Click(); });
        QObject::connect(menu, &QMenu::aboutToShow, s, [s, sub] { s->setEnabled(sub->GetEnabled()); });
      }
      a->setMenu(menu);
      // With this popup mode the arrow opens the menu while the button's face still triggers its
      // own Click.
      if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    }
    FActions[b] = a;
  }
  return bar;
}

// Updates enabled, visible and checked state only. Hint and glyph are read in MakeWidget and
// change when the bar is rebuilt.
void TDesignToolBar::Sync() {
  for (auto& [item, action] : FActions) {
    if (!action) continue;
    action->setEnabled(item->GetEnabled());
    action->setVisible(item->GetVisible());
    if (action->isCheckable()) action->setChecked(item->GetChecked());
  }
}

QAction* TDesignToolBar::ActionOf(TMenuItem* Item) const {
  const auto found = FActions.find(Item);
  return found == FActions.end() ? nullptr : found->second.data();
}

// ---- panel

TDesignPanel::TDesignPanel(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clBtnFace); }

void TDesignPanel::Paint() {
  // The brush is set before every fill, so the result does not depend on what was last drawn with
  // this canvas.
  GetCanvas()->GetBrush()->SetColor(clBtnFace);
  GetCanvas()->FillRect(GetClientRect());
}

}  // namespace kelbox
