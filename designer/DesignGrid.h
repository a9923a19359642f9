// TfrmDesign: the grid designer, a maximised modal window that edits a
// working copy of a grid (KelGrid1) with a print component of its own
// (FKelPrint), through a menu bar, a command tool bar, a frames tool bar, a
// formatting strip and the four property pages of its inspector window.
//
// It works in one of two modes. Internal design: the working grid is a copy
// of a live grid, and confirming ends the window with mrOk so that the
// caller copies the work back. File design: the working grid came from a
// file (or a copy of the grid when there is no such file); the work is kept
// by saving it, and the apply commands are hidden.
//
// Ending: OK ends with mrOk; Exit and closing the window ask to apply
// (internal design) or to save (file design) when the work was changed.
#pragma once

#include "platform/rtl/Export.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "designer/DesignBars.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Variant.h"

class QImage;
class QObject;

namespace kelbox {

class TCellInfo;
class TCustomKelGrid;
class TKelGrid;
class TKelPrint;
class TfrmInspForm;
class TKelFontDialog;
class TKelOpenDialog;
class TKelSaveDialog;
class TKelFlatEdit;
class TKelFlatComboBox;
class TKelFlatFontComboBox;
class TColorButton;
class TLabel;
class TStringList;
class TStrings;

// Sets a flag for a scope and puts back the value it had, also when an
// exception leaves the scope: a page that raises never stays deaf.
class KELBOX_API TFlagGuard {
 public:
  explicit TFlagGuard(bool& Flag, bool Value = true) : FFlag(Flag), FOld(Flag) { FFlag = Value; }
  ~TFlagGuard() { FFlag = FOld; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& FFlag;
  bool FOld;
};

class KELBOX_API TfrmDesign : public TForm {
 public:
  explicit TfrmDesign(TComponent* AOwner);
  ~TfrmDesign() override;
  String ClassName() const override { return u"TfrmDesign"; }

  // ---- mode and file
  // Internal design shows the apply commands; file design hides them.
  void SetInternalDesign(Boolean Value);
  Boolean GetInternalDesign() const { return FInternalDesign; }
  void SetFileName(const WideString& Value) { FFileName = Value; }
  const WideString& GetFileName() const { return FFileName; }

  // The modal loop; EInvalidOperation for a window already visible, modal
  // or disabled.
  Integer ShowModal() override;

  // ---- the shared helpers of the pages and commands
  // Asks Text under Caption with MB_ flags Flags and gives the input focus
  // back to the working grid; the answer is the box's ID code.
  Integer MessageBox(const String& Text, const String& Caption, Integer Flags);
  // Marks the work changed, but only while the working grid has a current
  // cell.
  void SetModifiedTrue();
  Boolean GetModified() const { return FModified; }
  void OnFilteredEvent(TObject* Sender);

  // ---- commands of the frame
  void btnOKClick();
  void btnCancelClick();
  void menAboutClick();
  // Saves to FFileName, or asks for a name when there is none. True when
  // the work went to a file.
  bool btnSaveClick();
  bool menSaveASClick();
  // Shows the inspector window (the View menu's mark is left alone).
  void btnShowProClick();
  // Toggles the View menu's mark and shows or hides the inspector window.
  void menInspectorClick();
  // The inspector window was hidden (its close button included).
  void InspectorFormHide();
  // Fills the inspector window's object box for the current cell and page.
  void UpdateObject();
  void OnTabChange();
  void OnGetObj(TStrings* Strings);
  // The step run once after showing: shows the inspector window, applies
  // the print settings and makes cell (0, 0) current.
  void CMLogin();
  // The working grid's pop-up menu: a copy of the Edit menu.
  void InitPopupMenu();

  // A picture of the designer's window with the inspector window drawn
  // where it stands (when shown); a null picture before the window exists.
  QImage Snapshot();

  // ---- the parts (for the pages, the commands, the host and tests)
  TKelGrid* GetKelGrid1() const { return KelGrid1; }
  TKelPrint* GetKelPrint() const { return FKelPrint; }
  TfrmInspForm* GetInspForm() const { return frmInspForm; }
  TDesignMenuBar* GetMenuBar() const { return FMenuBar; }
  TDesignToolBar* GetToolBar1() const { return ToolBar1; }
  TDesignToolBar* GetToolBar2() const { return ToolBar2; }
  TDesignToolBar* GetFormatBar() const { return FFormatBar; }
  TMenuItem* GetMainMenu() const { return MainMenu2.get(); }
  TPopupMenu* GetGridPopupMenu() const { return GridPopupMenu; }
  // A menu item or tool button by its name in the layout ("menOK",
  // "btnShowPro", ...); null for an unknown name.
  TDesignAction* FindAction(const String& Name) const;
  // A choice list of the property pages by its name ("AlignList", ...).
  TStringList* FindChoiceList(const String& Name) const;
  const std::vector<Variant>& GetPageSizeValues() const { return PageSizeValues; }
  TKelFlatFontComboBox* GetFontBox() const { return edtFont; }
  TKelFlatComboBox* GetFontSizeBox() const { return cbbFontSize; }
  TKelFlatEdit* GetRowHeightBox() const { return edtRowHeight; }
  TKelFlatEdit* GetColWidthBox() const { return edtColWidth; }
  TColorButton* GetBackColorButton() const { return btnBackColor; }
  TColorButton* GetFontColorButton() const { return btnFontColor; }
  TKelFontDialog* GetFontDialog() const { return FontDialog; }
  TKelSaveDialog* GetSaveGrid() const { return SaveGrid; }
  TKelOpenDialog* GetOpenGrid() const { return OpenGrid; }
  TKelSaveDialog* GetExportDialog() const { return ExportDialog; }
  TKelOpenDialog* GetImportDialog() const { return ImportDialog; }

  // The re-entry guards of the pages, set only through TFlagGuard.
  bool& UpdatingFlag() { return Updating; }
  bool& TextChangingFlag() { return TextChanging; }
  bool& ModifingFlag() { return Modifing; }
  bool GetUpdating() const { return Updating; }
  bool GetTextChanging() const { return TextChanging; }
  bool GetModifing() const { return Modifing; }

  // ---- the cell page and the refresh of the cell and column pages
  // Fills the cell page with its rows, choices and editor buttons.
  void BuildCellPage();
  // The cell page's commit of row Item: applies the value to the current
  // cell and, for most attributes, to every cell of the selected block. A
  // value the attribute cannot take raises, and the row shows its old text.
  void OnModify(Integer Item);
  // The editor buttons of the rows Font, Graphic, Items, Mask and FieldName.
  void SelFont(TObject* Sender);
  void SelGraphic(TObject* Sender);
  void SelItems(TObject* Sender);
  void SelMask(TObject* Sender);
  void SelCellFieldName(TObject* Sender);
  // The cell and column pages and the row-height and column-width fields
  // show the current cell; without a current cell only the object box
  // follows. Creates no cell object.
  void KelGrid1AfterSelectCell(TObject* Sender, Integer Row, Integer Col);
  // The formatting toolbar shows the cell's font and alignment (nullptr: none).
  void UpdateToolBarControl(TCellInfo* Cell);

  // The column page.
  // Builds its rows; once, at creation, after the cell page.
  void BuildColumnPage();
  // The page's OnModify: row Index was committed. Nothing while Updating;
  // without a current cell it says so and changes nothing. Otherwise the
  // design is marked changed and the row's handler writes the value into
  // the current column and, when a block is selected, into every column
  // the block spans. A value the row cannot take raises before anything
  // changes, so the inspector shows the row's old text again.
  void OnColumnModify(Integer Index);
  // The name goes to the current column only; the title caption to the
  // current column and the block's columns.
  void ColumnNameChange(const Variant& Value);
  void ColumnTitleCaptionChange(const Variant& Value);
  // Binds the current column to a field and gives it that name and title.
  void FieldNameChange(const Variant& Value);
  // The page's editor buttons: each opens its dialog and applies what the
  // user confirmed.
  void SelFieldName(TObject* Sender);
  void SelColumnGraphic(TObject* Sender);
  void SelColumnItems(TObject* Sender);
  void SelColumnMask(TObject* Sender);
  void SelColumnTitleFont(TObject* Sender);

 protected:
  void DoShow() override;
  void DoClose(TCloseAction& Action) override;
  void Resize() override;

 private:
  void FormCreate();
  void BuildMenus();
  void BuildToolBars();
  void BuildFormatStrip();
  void BuildChoiceLists();
  void BuildInspector();
  void LayoutControls();
  // Wires a command whose handler lives in this form; the others wait,
  // disabled, for the commands of the pages and the editing commands.
  void Wire(TDesignAction* Action, std::function<void()> Handler);
  TDesignAction* Item(TMenuItem* Parent, const char* Name, const String& Caption, const String& ShortCut = {},
                      Integer Image = -1);
  TDesignAction* Button(TDesignToolBar* Bar, const char* Name, Integer Image, const String& Hint,
                        TDesignButtonStyle Style = TDesignButtonStyle::Button);
  // The answer to "apply?" or "save?" when the work was changed: true to
  // end the window (ModalResult then set), false to stay open.
  bool AskToKeepWork(TModalResult& Result);
  void FocusGrid();
  void SyncBars();

  bool Updating = false;
  bool TextChanging = false;
  bool Modifing = false;
  TfrmInspForm* frmInspForm = nullptr;
  std::vector<std::unique_ptr<TStringList>> FChoiceLists;
  std::vector<String> FChoiceListNames;
  std::vector<Variant> PageSizeValues;
  TKelFontDialog* FontDialog = nullptr;
  TKelSaveDialog *ExportDialog = nullptr, *SaveGrid = nullptr;
  TKelOpenDialog *ImportDialog = nullptr, *OpenGrid = nullptr;
  TKelFlatEdit *edtRowHeight = nullptr, *edtColWidth = nullptr;
  TKelFlatFontComboBox* edtFont = nullptr;
  TKelFlatComboBox* cbbFontSize = nullptr;
  TColorButton *btnBackColor = nullptr, *btnFontColor = nullptr;
  bool FmanualClose = false;
  bool FModified = false;
  TKelPrint* FKelPrint = nullptr;
  Boolean FInternalDesign = true;
  WideString FFileName;
  TKelGrid* KelGrid1 = nullptr;

  // The layout's controls.
  TDesignMenuBar* FMenuBar = nullptr;
  TDesignPanel *Panel4 = nullptr, *Panel3 = nullptr, *Panel2 = nullptr;
  TDesignToolBar *ToolBar1 = nullptr, *ToolBar2 = nullptr, *FFormatBar = nullptr;
  TLabel *lblRowHeight = nullptr, *lblColWidth = nullptr;
  std::unique_ptr<TMenuItem> MainMenu2;
  TPopupMenu *ppmInsertRow = nullptr, *ppmAppendRow = nullptr, *ppmInsertCol = nullptr, *ppmAppendCol = nullptr;
  TPopupMenu* GridPopupMenu = nullptr;
  std::map<String, TDesignAction*> FActionsByName;
  TDesignAction* menEdit = nullptr;
  TDesignAction* menInspector = nullptr;
  // The after-showing step, queued once per showing, goes with this.
  QObject* FLoginContext = nullptr;
};

}  // namespace kelbox
