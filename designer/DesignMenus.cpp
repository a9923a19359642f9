// The designer's menus, tool bars, formatting strip and choice lists, made
// once when the form is created.
#include <QImage>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>

#include "designer/DesignBars.h"
#include "designer/DesignGrid.h"
#include "designer/PaperList.h"
#include "grid/core/KelGrid.h"
#include "platform/controls/DropDownButton.h"
#include "platform/controls/FlatCombo.h"
#include "platform/controls/FlatEdit.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "resources/DesignFormStrings.h"

namespace kelbox {

// Makes one menu entry and hangs it under Parent; BuildMenus builds the whole menu tree through
// it. The returned action can serve as Parent for a further level or be passed to Wire. Entries
// come out greyed, except for a "-" caption, which marks a separator line.
TDesignAction* TfrmDesign::Item(TMenuItem* Parent, const char* Name, const String& Caption, const String& ShortCut,
                                Integer Image) {
  auto* a = new TDesignAction(this);
  // The name is widened one char at a time, without decoding, so it has to be plain ASCII.
  a->SetName(String(Name, Name + std::strlen(Name)));
  a->SetCaption(Caption);
  a->SetShortCut(ShortCut);
  a->SetImageIndex(Image);
  // Until a command is wired the entry is greyed: nothing pretends to work.
  if (Caption != u"-") a->SetEnabled(false);
  Parent->Add(a);
  // FindAction looks entries up here. Menu entries and tool bar buttons share this one map, and a
  // second action with the same name would take over the key, so names have to be unique across
  // both.
  FActionsByName[a->GetName()] = a;
  return a;
}

// The tool bar counterpart of Item: it starts greyed too, and is filed in the same FActionsByName
// map. Returning the action lets callers chain SetDropDownMenu, SetTag or Wire onto the new
// button.
TDesignAction* TfrmDesign::Button(TDesignToolBar* Bar, const char* Name, Integer Image, const String& Hint,
                                  TDesignButtonStyle Style) {
  auto* a = new TDesignAction(this);
  a->SetName(String(Name, Name + std::strlen(Name)));
  a->SetImageIndex(Image);
  a->SetHint(Hint);
  a->SetStyle(Style);
  // A separator is recognised by its style here, not by a "-" caption as in Item.
  if (Style != TDesignButtonStyle::Separator) a->SetEnabled(false);
  Bar->Add(a);
  FActionsByName[a->GetName()] = a;
  return a;
}

// Enabling and hooking up go together, so an entry is never clickable without a handler through
// this path. The sender is dropped because handlers take no argument; they capture the form, which
// therefore has to outlive any click.
void TfrmDesign::Wire(TDesignAction* Action, std::function<void()> Handler) {
  Action->SetEnabled(true);
  Action->SetOnClick([Handler = std::move(Handler)](TObject*) { Handler(); });
}

// Gives nullptr for a name that neither Item nor Button has filed, so callers must test the result
// before using it.
TDesignAction* TfrmDesign::FindAction(const String& Name) const {
  const auto found = FActionsByName.find(Name);
  return found == FActionsByName.end() ? nullptr : found->second;
}

// Has to run before BuildToolBars, which reads the ppm menus made here, and before InitPopupMenu,
// which walks menEdit. Item leaves each command greyed; those that already have a handler are
// passed through Wire on the spot.
void TfrmDesign::BuildMenus() {
  // The root has no owner, so the unique_ptr alone keeps it alive.
  MainMenu2 = std::make_unique<TMenuItem>(nullptr);
  TMenuItem* root = MainMenu2.get();
  // Sub-menus are opened, never run: they stay enabled.
  auto submenu = [&](TMenuItem* Parent, const char* Name, const String& Caption, Integer Image = -1) {
    // Item greys the entry by its caption, hence the explicit re-enable: a greyed parent could not
    // be opened to reach its children.
    TDesignAction* a = Item(Parent, Name, Caption, {}, Image);
    a->SetEnabled(true);
    return a;
  };
  auto line = [&](TMenuItem* Parent, const char* Name) { return Item(Parent, Name, u"-"); };

  TDesignAction* menFile = submenu(root, "menFile", SFileMenu);
  // The empty braces fill the shortcut's place so that an image index can follow.
  Item(menFile, "menFileNew", SFileNew, {}, 33);
  Item(menFile, "menOpen", SOpenMenu, u"Ctrl+O", 14);
  Item(menFile, "menImport", SImportMenu, u"Ctrl+I", 17);
  line(menFile, "N8");
  // The handler is the one btnSave uses on the tool bar, so both routes do the same thing. OK,
  // Cancel and the inspector, by contrast, are hooked up separately for menu and button; a new
  // command needs a Wire call for each.
  Wire(Item(menFile, "menSave", SSaveMenu, u"Ctrl+S", 15), [this] { btnSaveClick(); });
  Wire(Item(menFile, "menSaveAS", SSaveASMenu), [this] { menSaveASClick(); });
  Item(menFile, "menExport", SExportMenu, u"Ctrl+E", 16);
  line(menFile, "N10");
  Item(menFile, "menPrintSetting", SPrintSetting);
  Item(menFile, "menPrint", SPrintMenu, {}, 27);
  Item(menFile, "menPreview", SPreviewMenu, {}, 28);
  line(menFile, "N13");
  Wire(Item(menFile, "menOK", SApplyMenu, {}, 8), [this] { btnOKClick(); });
  line(menFile, "menLineOK");
  Wire(Item(menFile, "menCancel", SExitMenu, {}, 32), [this] { btnCancelClick(); });

  // Kept in a member, unlike the File menu, because InitPopupMenu later copies its entries into
  // the grid's popup. That copy goes two levels deep, which is as far as this menu nests.
  menEdit = submenu(root, "menEdit", SEditMenu);
  Item(menEdit, "menCopy", SCopyMenu, u"Ctrl+C", 18);
  Item(menEdit, "menCut", SCutMenu, u"Ctrl+X");
  Item(menEdit, "menPaste", SPasteMenu, u"Ctrl+V", 19);
  Item(menEdit, "menDeleteOle", SDeleteOleMenu);
  line(menEdit, "N12");
  Item(menEdit, "menMerge", SMergeMenu, u"Ctrl+M", 6);
  Item(menEdit, "menUnMerge", SUndoMergeMenu);
  line(menEdit, "N14");
  // Zero is a real image index, the one btnInsertRow also shows; no image is -1, the default of
  // the submenu helper.
  TDesignAction* insertRow = submenu(menEdit, "menInsertRow", SInsertRowMenu, 0);
  Item(insertRow, "menInsertARow", SInsertOneRowMenu);
  Item(insertRow, "menInsertMoreRow", SInsertRowsMenu);
  TDesignAction* appendRow = submenu(menEdit, "menAppendRow", SAppendRowMenu);
  Item(appendRow, "menAddARow", SAppendOneRowMenu);
  Item(appendRow, "menAddMoreRow", SAppendRowsMenu);
  TDesignAction* insertCol = submenu(menEdit, "menInsertCol", SInsertColMenu, 3);
  Item(insertCol, "menInsertACol", SInsertOneColMenu);
  Item(insertCol, "menInsertMoreCol", SInsertColsMenu);
  TDesignAction* appendCol = submenu(menEdit, "menAppendCol", SAppendColMenu);
  Item(appendCol, "menAddACol", SAppendOneColMenu);
  Item(appendCol, "menAddMoreCol", SAppendColsMenu);
  line(menEdit, "N15");
  Item(menEdit, "menDeleteRow", SDeleteRowMenu, {}, 2);
  Item(menEdit, "menDeleteCol", SDeleteColMenu, {}, 5);
  line(menEdit, "N16");
  Item(menEdit, "menAllFrame", SAllFrameMenu, {}, 10);
  Item(menEdit, "menOutFrame", SOutFrameMenu, {}, 11);
  Item(menEdit, "menNonFrame", SNoFrameMenu, {}, 12);
  line(menEdit, "N2");
  Item(menEdit, "menCellStyle", SCellStyleMenu, {}, 35);
  line(menEdit, "N3");
  Item(menEdit, "menColumnStyle", SColumnStyleMenu, {}, 34);
  line(menEdit, "N4");
  Item(menEdit, "menGetSizeFromPrinter", SGetGridSizeFromPrinterMenu);

  TDesignAction* menView = submenu(root, "menView", SViewMenu);
  // Stored first and wired on the next line, since Wire returns nothing to assign.
  menInspector = Item(menView, "menInspector", SViewInspectorMenu, u"F11", 7);
  Wire(menInspector, [this] { menInspectorClick(); });
  line(menView, "N1");
  Item(menView, "menPageLine", SPageLineMenu);

  TDesignAction* menInsert = submenu(root, "menInsert", SInsertMenu);
  Item(menInsert, "menInsertGraphic", SInsertGraphicMenu, u"Ctrl+G", 30);
  Item(menInsert, "menInsertOle", SInsertOleMenu, {}, 29);

  TDesignAction* menHelp = submenu(root, "menHelp", SHelpMenu);
  Wire(Item(menHelp, "menAbout", SAboutMenu), [this] { menAboutClick(); });

  // The drop-down menus of the row and column buttons.
  auto dropDown = [&](TPopupMenu*& Menu, const char* OneName, const String& One, const char* MoreName,
                      const String& More) {
    // Menu is a reference to the form's member pointer, so this assignment is what makes
    // ppmInsertRow and its siblings usable by BuildToolBars.
    Menu = new TPopupMenu(this);
    Item(Menu->GetItems(), OneName, One);
    Item(Menu->GetItems(), MoreName, More);
  };
  // The captions repeat those of the Edit sub-menus but the names differ, for example
  // menInsertOneRow beside menInsertARow; equal names would overwrite each other in
  // FActionsByName.
  dropDown(ppmInsertRow, "menInsertOneRow", SInsertOneRowMenu, "menInsertRows", SInsertRowsMenu);
  dropDown(ppmAppendRow, "menAddOneRow", SAppendOneRowMenu, "menAddRows", SAppendRowsMenu);
  dropDown(ppmInsertCol, "menInsertOneCol", SInsertOneColMenu, "menInsertCols", SInsertColsMenu);
  dropDown(ppmAppendCol, "menAddOneCol", SAppendOneColMenu, "menAddCols", SAppendColsMenu);

  FMenuBar = new TDesignMenuBar(this);
  FMenuBar->SetParent(this);
  // The bar is given a bare pointer while MainMenu2 stays the owner, so the root must not be reset
  // as long as the bar uses it.
  FMenuBar->SetItems(root);
}

// Needs the drop-down menus from BuildMenus. Panel4, made here, also becomes the parent of the two
// panels in BuildFormatStrip, so that method has to come afterwards.
void TfrmDesign::BuildToolBars() {
  using S = TDesignButtonStyle;
  Panel4 = new TDesignPanel(this);
  Panel4->SetParent(this);
  ToolBar2 = new TDesignToolBar(this);
  ToolBar2->SetParent(Panel4);
  TDesignToolBar* b2 = ToolBar2;
  auto sep = [&](TDesignToolBar* Bar, const char* Name) { Button(Bar, Name, -1, {}, S::Separator); };
  Button(b2, "btnFileNew", 33, SFileNewHint);
  Button(b2, "btnOpen", 14, SOpenHint);
  Wire(Button(b2, "btnSave", 15, SSaveHint), [this] { btnSaveClick(); });
  sep(b2, "ToolButton3");
  Button(b2, "btnImport", 17, SImportHint);
  Button(b2, "btnExport", 16, SExportHint);
  sep(b2, "ToolButton10");
  Button(b2, "btnCopy", 18, SCopyHint);
  Button(b2, "btnPaste", 19, SPasteHint);
  sep(b2, "ToolButton1");
  // The pointer is read at this moment; were BuildMenus to run later, the button would keep
  // whatever the member held before.
  Button(b2, "btnInsertRow", 0, SInsertRowHint, S::DropDown)->SetDropDownMenu(ppmInsertRow);
  Button(b2, "btnAppendRow", 1, SAppendRowHint, S::DropDown)->SetDropDownMenu(ppmAppendRow);
  sep(b2, "ToolButton7");
  Button(b2, "btnDelRow", 2, SDeleteRowHint);
  sep(b2, "ToolButton5");
  Button(b2, "btnInsertCol", 3, SInsertColHint, S::DropDown)->SetDropDownMenu(ppmInsertCol);
  Button(b2, "btnAppendCol", 4, SAppendColHint, S::DropDown)->SetDropDownMenu(ppmAppendCol);
  sep(b2, "ToolButton8");
  Button(b2, "btnDelCol", 5, SDeleteColHint);
  sep(b2, "ToolButton2");
  Button(b2, "btnPageLine", 31, SShowPageLineHint, S::Check);
  sep(b2, "ToolButton13");
  Wire(Button(b2, "btnShowPro", 7, SShowInspectorHint), [this] { btnShowProClick(); });
  sep(b2, "ToolButton6");
  // Goes by the name of print but carries the preview hint and image 28, the same image as
  // menPreview; menPrint has 27.
  Button(b2, "btnPrint", 28, SPreviewHint);
  sep(b2, "ToolButton4");
  Wire(Button(b2, "btnOK", 8, SOkHint), [this] { btnOKClick(); });
  sep(b2, "btnLineOK");
  Wire(Button(b2, "btnCancel", 32, SCancelHint), [this] { btnCancelClick(); });

  ToolBar1 = new TDesignToolBar(this);
  ToolBar1->SetParent(Panel4);
  TDesignToolBar* b1 = ToolBar1;
  Button(b1, "btnMerge", 6, SMergeHint);
  sep(b1, "ToolButton9");
  Button(b1, "btnAllFrame", 10, SAllFrameHint);
  Button(b1, "btnFrame", 11, SOuterFrameHint);
  Button(b1, "btnNoFrame", 12, SNoFrameHint);
  sep(b1, "ToolButton11");
  Button(b1, "btnCellStyle", 35, SCellStyleMenu);
  sep(b1, "ToolButton12");
  Button(b1, "btnColumnStyle", 34, SColumnStyleMenu);
  sep(b1, "ToolButton14");
}

// Expects Panel4 from BuildToolBars and a KelGrid1 that already has its font, since the font boxes
// start from the grid's current name and size.
void TfrmDesign::BuildFormatStrip() {
  using S = TDesignButtonStyle;
  Panel3 = new TDesignPanel(this);
  Panel3->SetParent(Panel4);
  Panel2 = new TDesignPanel(this);
  Panel2->SetParent(Panel4);

  edtFont = new TKelFlatFontComboBox(this);
  edtFont->SetParent(Panel3);
  edtFont->SetBounds(3, 2, 133, 22);
  // Nothing here fills the font list, so the combo must have its names by this point for the
  // lookup to find the grid's font.
  edtFont->SetItemIndex(edtFont->GetItems()->IndexOf(KelGrid1->GetFont()->GetName()));

  cbbFontSize = new TKelFlatComboBox(this);
  cbbFontSize->SetParent(Panel3);
  cbbFontSize->SetBounds(139, 2, 45, 22);
  for (const char16_t* size : {u"6", u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26",
                               u"28", u"36", u"48", u"72"})
    cbbFontSize->GetItems()->Add(size);
  cbbFontSize->SetText({});
  // Set as text rather than by position, so the grid's size needs no match among the sizes added
  // above: 7 is passed on as "7".
  cbbFontSize->SetText(IntToStr(KelGrid1->GetFont()->GetSize()));

  // Bold, italic, underline and the three alignments: a strip of check
  // buttons of their own.
  FFormatBar = new TDesignToolBar(this);
  FFormatBar->SetParent(Panel3);
  Button(FFormatBar, "btnBold", kGlyphBold, SBoldHint, S::Check);
  Button(FFormatBar, "btnItalic", kGlyphItalic, SItalicHint, S::Check);
  Button(FFormatBar, "btnUnderLine", kGlyphUnderline, SUnderlineHint, S::Check);
  // The tags number the alignments in the order of AlignList: left 0, right 1, centre 2. The
  // buttons stand as left, centre, right, which is why the tags run 0, 2, 1.
  Button(FFormatBar, "btnLeftJustify", kGlyphAlignLeft, SLeftJustifyHint, S::Check)->SetTag(0);
  Button(FFormatBar, "btnCenter", kGlyphAlignCenter, SCenterHint, S::Check)->SetTag(2);
  Button(FFormatBar, "btnRightJustify", kGlyphAlignRight, SRightJustifyHint, S::Check)->SetTag(1);
  // Positions in this strip are fixed by hand: the size box ends at 139 + 45 = 184 and the bar
  // starts 3 further on; it ends at 187 + 168 = 355, and the fill colour button follows at 358.
  // Widening one control means shifting all those to its right.
  FFormatBar->SetBounds(187, 0, 168, 26);

  btnBackColor = new TColorButton(this);
  btnBackColor->SetParent(Panel3);
  btnBackColor->SetBounds(358, 0, 34, 26);
  btnBackColor->SetDefaultColor(static_cast<TColor>(0xFFFFFF));
  // Equal to the default colour, so the button starts out on its default, white.
  btnBackColor->SetSelected(static_cast<TColor>(0xFFFFFF));
  btnBackColor->SetHint(SBrushColorHint);
  btnBackColor->SetShowHint(true);
  btnFontColor = new TColorButton(this);
  btnFontColor->SetParent(Panel3);
  btnFontColor->SetBounds(394, 0, 34, 26);
  btnFontColor->SetHint(SFontColorHint);
  btnFontColor->SetShowHint(true);
  {
    // The font colour's button shows the red letter instead of the fill's
    // brush, so the two colour buttons tell themselves apart; the white
    // corner is the key colour the button leaves transparent.
    QImage glyph(16, 16, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and RGB32 has no usable alpha, so the background must
    // be painted before the glyph is drawn over it.
    glyph.fill(Qt::white);
    QPainter painter(&glyph);
    DesignGlyph(kGlyphFontColor).paint(&painter, QRect(0, 0, 16, 16));
    // The painter is still in scope below, so it is ended by hand to finish drawing before the
    // image is handed on.
    painter.end();
    TBitmap letter;
    letter.SetImage(glyph);
    btnFontColor->SetGraphic(&letter);
  }

  lblRowHeight = new TLabel(this);
  lblRowHeight->SetParent(Panel2);
  lblRowHeight->SetCaption(SRowHeightLabel);
  lblRowHeight->SetBounds(4, 7, 42, 16);
  edtRowHeight = new TKelFlatEdit(this);
  edtRowHeight->SetParent(Panel2);
  lblColWidth = new TLabel(this);
  lblColWidth->SetParent(Panel2);
  lblColWidth->SetCaption(SColWidthLabel);
  edtColWidth = new TKelFlatEdit(this);
  edtColWidth->SetParent(Panel2);
  // The boxes follow their labels.
  edtRowHeight->SetBounds(lblRowHeight->GetLeft() + lblRowHeight->GetWidth() + 3, 4, 50, 20);
  // Each position is read back from the control before it, so a change in width carries on to the
  // right. With a label 42 wide, the row box starts at 4 + 42 + 3 = 49 and ends at 99, and this
  // label starts at 109.
  lblColWidth->SetBounds(edtRowHeight->GetLeft() + edtRowHeight->GetWidth() + 10, 7, 42, 16);
  edtColWidth->SetBounds(lblColWidth->GetLeft() + lblColWidth->GetWidth() + 3, 4, 50, 20);
  // The panel closes 4 pixels after the last box: with the widths given here, 154 + 50 + 4 = 208.
  Panel2->SetWidth(edtColWidth->GetLeft() + edtColWidth->GetWidth() + 4);
  // Comes last, when the strip's controls exist and hold their starting values, so the setup above
  // runs before this call hooks anything up.
  WireFormatStrip();
}

// Fills two parallel vectors, names and lists, that FindChoiceList reads by common index. It only
// appends, so a second call would add duplicates that the lookup, stopping at the first match,
// would never return.
void TfrmDesign::BuildChoiceLists() {
  // Entry order carries meaning: in AlignList taRightJustify is at 1 and taCenter at 2, the tags
  // of the alignment buttons. ItemsList is listed without entries so that it can still be found by
  // name, as an empty list rather than nullptr.
  const std::pair<const char*, std::vector<const char16_t*>> lists[] = {
      {"FormulaTypeList", {u"ftNone", u"ftSum", u"ftCount", u"ftMin", u"ftMax", u"ftAvg"}},
      {"AlignList", {u"taLeftJustify", u"taRightJustify", u"taCenter"}},
      {"VerAlignList", {u"vtaTop", u"vtaBottom", u"vtaCenter"}},
      {"ItemsList", {}},
      {"ValueTypeList",
       {u"vtString", u"vtWord", u"vtInteger", u"vtFloat", u"vtNegInt", u"vtPosFloat", u"vtNegFloat", u"vtCurrency",
        u"vtPercent", u"vtChineseCurrency", u"vtChineseLongCurr", u"vtChineseShortCurr", u"vtChineseDate"}},
      {"EditTypeList",
       {u"ctEdit", u"ctCombo", u"ctButton", u"ctCheckBox", u"ctDate", u"ctRichEdit", u"ctRadioButton", u"ctSpinEdit",
        u"ctHyperLink", u"ctMemo"}},
      {"LineStyleList", {u"psSolid", u"psDash", u"psDot", u"psDashDot", u"psDashDotDot", u"psClear", u"psInsideFrame"}},
      {"BiasDirection", {u"bdDown", u"bdUp"}},
      {"OrientationList", {u"poPortrait", u"poLandscape"}},
      {"CursorList", {u"crDefault",  u"crNone",     u"crArrow",    u"crCross",     u"crIBeam",     u"crSize",
                      u"crSizeNESW", u"crSizeNS",   u"crSizeNWSE", u"crSizeWE",    u"crUpArrow",   u"crHourGlass",
                      u"crDrag",     u"crNoDrop",   u"crHSplit",   u"crVSplit",    u"crMultiDrag", u"crSQLWait",
                      u"crNo",       u"crAppStart", u"crHelp",     u"crHandPoint", u"crSizeAll"}},
      {"BrushStyleList",
       {u"bsSolid", u"bsClear", u"bsHorizontal", u"bsVertical", u"bsFDiagonal", u"bsBDiagonal", u"bsCross",
        u"bsDiagCross"}},
      {"BorderStyleList", {u"bsSingle", u"bsNone"}},
      {"GridTypeList", {u"gtInvoice", u"gtExcel", u"gtGrid"}},
      {"FMoveDirList", {u"mdNone", u"mdLeft", u"mdTop", u"mdRight", u"mdBottom"}},
      {"UnitTypeList", {u"utPixel", u"utMillimeter", u"utInch"}},
      {"CharCaseList", {u"ecNormal", u"ecUpperCase", u"ecLowerCase"}},
  };
  for (const auto& [name, entries] : lists) {
    auto list = std::make_unique<TStringList>();
    for (const char16_t* e : entries) list->Add(e);
    FChoiceListNames.emplace_back(name, name + std::strlen(name));
    // Must stay paired with the name added just before; one push without the other would shift
    // every later list onto a wrong name.
    FChoiceLists.push_back(std::move(list));
  }
  // The papers of the current printer, with their ids beside them.
  GetSettings();
}

// The list remains owned by FChoiceLists, so callers must not delete it. Each list is a heap
// object of its own, so the pointer stays good even when the vector grows. An unknown name gives
// nullptr.
TStringList* TfrmDesign::FindChoiceList(const String& Name) const {
  for (size_t i = 0; i < FChoiceListNames.size(); ++i)
    if (FChoiceListNames[i] == Name) return FChoiceLists[i].get();
  return nullptr;
}

// Takes a snapshot of the Edit menu, enabled states included, so it belongs after BuildMenus and
// after any Wire call whose effect should show in the popup.
void TfrmDesign::InitPopupMenu() {
  // Emptied first so that a repeated call does not list the entries twice.
  GridPopupMenu->GetItems()->Clear();
  GridPopupMenu->SetAutoPopup(true);
  // Two levels of the Edit menu, sharing its handlers; made once, so later
  // changes to the Edit menu do not reach the copies.
  auto copy = [this](TMenuItem* From) {
    // Created with the popup as owner, and neither named nor filed in FActionsByName, so
    // FindAction keeps returning the Edit menu's originals.
    auto* to = new TDesignAction(GridPopupMenu);
    to->SetEnabled(From->GetEnabled());
    to->SetHint(From->GetHint());
    to->SetImageIndex(ImageIndexOf(From));
    to->SetCaption(From->GetCaption());
    to->SetVisible(From->GetVisible());
    to->SetShortCut(ShortCutOf(From));
    // The click is passed to the original entry instead of copying its handler. A handler wired to
    // the original later is thus reached from here too, though the copy keeps the enabled state it
    // was made with. From must outlive the popup.
    to->SetOnClick([From](TObject*) { From->Click(); });
    return to;
  };
  for (Integer i = 0; i < menEdit->GetCount(); ++i) {
    TMenuItem* item = menEdit->GetItems(i);
    TDesignAction* c = copy(item);
    // For menInsertRow this adds two children; for a plain command the count is 0 and nothing is
    // added. A third level in the Edit menu would be left out.
    for (Integer j = 0; j < item->GetCount(); ++j) c->Add(copy(item->GetItems(j)));
    GridPopupMenu->GetItems()->Add(c);
  }
}

}  // namespace kelbox
