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

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "designer/DesignBars.h"
#include "designer/DesignProgressBar.h"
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
class TKelTextAttributes;
class TPicture;
class TFont;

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

// The designer's comparison of two texts: true for the same string, false
// when one is empty and the other not or their lengths differ, and
// otherwise true exactly when they are equal ignoring letter case.
KELBOX_API bool TextEqual(const String& A, const String& B);

class KELBOX_API TfrmDesign : public TForm {
 public:
  explicit TfrmDesign(TComponent* AOwner);
  ~TfrmDesign() override;
  String ClassName() const override { return u"TfrmDesign"; }

  // ---- mode and file
  // Internal design shows the apply commands; file design hides them.
  void SetInternalDesign(Boolean Value);
  Boolean GetInternalDesign() const { return FInternalDesign; }
  // The file the work is bound to (empty: untitled); the window title
  // shows it.
  void SetFileName(const WideString& Value);
  const WideString& GetFileName() const { return FFileName; }

  // How confirmed work goes back to the live grid in internal design: run
  // by OK (and by Yes at the apply question) before the window ends; when
  // it fails the reason is reported and the designer stays open with the
  // work.
  void SetOnApply(std::function<Boolean(String& Reason)> Apply) { FOnApply = std::move(Apply); }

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
  // Whether the work is changed since it was shown, loaded or saved; the
  // window title shows it.
  void SetModified(Boolean Value);
  void OnFilteredEvent(TObject* Sender);

  // ---- commands of the frame
  void btnOKClick();
  void btnCancelClick();
  void menAboutClick();
  // Saves to FFileName, or asks for a name when there is none. True when
  // the work went to a file; a failed save is reported and answers false.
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

  // The formatting toolbar.
  // Shows the font and alignment of Cell (nil: nothing), or the font of the
  // text selected in the open rich-text editor; the size edits and the
  // colour buttons are left as they are.
  void UpdateToolBarControl(TCellInfo* Cell);
  // A row or column changed size, order, visibility or sorting: the work
  // is changed, and the size edits and the column page follow the grid.
  void OnChangeEvent(TObject* Sender, Integer Index);
  void RichEditSelectionChange(TObject* Sender);
  // The size edits apply their text at every change of it, and Enter
  // applies it once more (the keyboard stays in the edit). A text that is
  // no number, or a size out of range (a column wider than a grid file
  // keeps), keeps each column's or row's present size; with Tell (Enter)
  // the edits show the sizes again and the range is said.
  void edtColWidthChange();
  void edtRowHeightChange();
  void ApplyColWidth(bool Tell = false);
  void ApplyRowHeight(bool Tell = false);
  void edtColWidthKeyPress(Char& Key);
  void edtRowHeightKeyPress(Char& Key);
  void edtFontChange();
  void cbbFontSizeChange();
  void cbbFontSizeKeyPress(Char& Key);
  void btnBoldClick();
  void btnItalicClick();
  void btnUnderLineClick();
  // Alignment is the button's Tag (taLeftJustify, taRightJustify, taCenter).
  void btnLeftJustifyClick(TDesignAction* Sender);
  void SetBackColorChange();
  void SetFontColorChange();
  // A colour button was pressed: takes the selected-text attributes of the
  // open rich-text editor, or none, for the colour that follows.
  void OnInitData();
  // The open rich-text editor's selected text; each does nothing without
  // one (the colour: without the attributes taken by OnInitData).
  void SetFontBold(Boolean Value);
  void SetFontItalic(Boolean Value);
  void SetFontUnderLine(Boolean Value);
  void SetFontName(const String& Value);
  void SetFontSize(Integer Value);
  void SetAlignment(TAlignment Value);
  void SetFontColor(TColor Value);
  // Fills the size edits from the current column and row, leaving alone
  // an edit whose text the user is typing.
  void FillSizeEdits();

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

  // The grid page and the report page.
  // Rebuild the page's rows (run once while the form is created).
  void BuildGridPage();
  void BuildReportPage();
  // The pages' OnModify: the committed row's value goes to the working
  // grid (or the print component); every commit marks the work changed.
  void OnGridModify(Integer Index);
  void OnReportModify(Integer Index);
  // Copy the grid's (print component's) state into the page's rows; rows
  // of closed groups are skipped.
  void UpdateGridProperty();
  void UpdateReportProperty();
  // The paper choices of the current printer ("A4" and "[Custom]" without
  // one), into the "PageSizeList" choice list and PageSizeValues.
  void GetSettings();
  // The column and row counts clear the sheet, so they ask first.
  void GridColsChange(const Variant& Value);
  void GridRowsChange(const Variant& Value);
  // Also refreshes the pages, whose physical sizes are in the unit.
  void UnitTypeChange(const Variant& Value);
  // Editor buttons of the grid page.
  void SelGridFont(TObject* Sender);
  void SelBackGroundGraphic(TObject* Sender);
  void SelScroll16Bitmap(TObject* Sender);
  void SelScroll18Bitmap(TObject* Sender);
  // Editor buttons of the report bands' font rows.
  void SelFooterFont(TObject* Sender);
  void SelPageFooterFont(TObject* Sender);
  void SelPageHeaderFont(TObject* Sender);
  void SelPageHeaderDetailFont(TObject* Sender);
  void SelReportTitleFont(TObject* Sender);
  void SelSummaryFont(TObject* Sender);
  // A member of the grid page (a row name or a composite member's name,
  // any case) as the page shows it; nullopt for a name it does not know.
  std::optional<Variant> GridPageValue(const String& Name) const;
  std::optional<Variant> ReportPageValue(const String& Name) const;

 private:
  void SelGridPicture(TPicture* Target);
  void SelBandFont(TFont* Target);
  TNotifyEvent ReportFontEditor(const String& Name);

 public:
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
  // The menu's shortcuts work while the inspector window is active too.
  void ShareShortcuts();
  // Runs the apply step of internal design: true when there is none, or
  // the work went back; otherwise says why and answers false.
  bool ApplyWork();
  // The title: the designer's caption, the file the work is bound to and
  // a mark while the work is changed.
  void ShowWorkInTitle();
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
  std::function<Boolean(String& Reason)> FOnApply;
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

  // The formatting toolbar.
  void WireFormatStrip();
  // Style (bold, italic or underline) on the open editor's selection and
  // on the current cell and the block, as the button now stands.
  void ApplyFontStyle(const char* Button, TFontStyle Style, void (TfrmDesign::*RichStep)(Boolean));
  // Runs Step on the current cell and then every cell of the block (rows
  // outer), the block in one update batch.
  void ForSelectedCells(const std::function<void(TCellInfo*)>& Step);
  TKelTextAttributes* TextAttributes = nullptr;
  // The user typed into a size edit and its text is not applied yet.
  bool FColWidthTyped = false, FRowHeightTyped = false;

  // The print and editing commands.
 public:
  void btnPrintClick();
  void menPrintClick();
  // Page set-up in the printer's page set-up dialog, margins included.
  void menPrintSettingClick();
  // The page-break lines: the menu toggles them; the tool button queues
  // the same toggle, so button, menu, grid and grid page end alike.
  void menPageLineClick();
  void btnPageLineClick();
  void CMPageLine();
  // Makes the sheet as large as the printer page (an invoice grid only).
  void menGetSizeFromPrinterClick();
  // New, Open and Import first offer to save changed work; cancelling that,
  // or a save that fails, leaves the work as it is. The file name and the
  // modified flag change only once a load or save has worked; New leaves
  // the work untitled, Import keeps its file.
  void menFileNewClick();
  bool btnOpenClick();
  // Opens Path as Open does after its dialog; false when it failed (and
  // was reported).
  bool OpenGridFile(const WideString& Path);
  void btnImportClick();
  void btnExportClick();
  void btnCopyClick();
  void menCutClick();
  void btnPasteClick();
  void menDeleteOleClick();
  void btnMergeClick();
  void menUnMergeClick();
  void btnInsertRowClick();
  void menInsertRowsClick();
  void btnAppendRowClick();
  void menAddRowsClick();
  void btnInsertColClick();
  void menInsertColsClick();
  void btnAppendColClick();
  void menAddColsClick();
  void btnDelRowClick();
  void btnDelColClick();
  void btnAllFrameClick();
  void btnFrameClick();
  void btnNoFrameClick();
  void menCellStyleClick();
  void menColumnStyleClick();
  void menInsertGraphicClick();
  void menInsertOleClick();
  // The working grid stored an edit in a cell.
  void KelGrid1UpdateData(TObject* Sender, Integer ARow, Integer ACol);
  TDesignProgressBar* GetProgressBar() const { return ProgressBar; }

 private:
  void WireCommands();
  // Offers to save changed work before it is replaced: true to go on (no
  // changes, No, or Yes and the save worked).
  bool AskToSaveFirst();
  // The grid page's row and column counts again.
  void SizeRefresh();
  // The cell and column pages from the current cell.
  void CellRefresh();
  // The grid and report pages.
  void GridRefresh();
  // Sets FFileName and FModified after a successful save to Path.
  bool SaveGridTo(const WideString& Path);
  // Reports a failed command in the designer's notice box.
  void ReportFailure(const String& Text);
  // The grid page's ShowPagesLine row, the menu check and the button from
  // the grid.
  void SyncPageLine();
  // The count of the several-rows or several-columns dialog: 1 for a text
  // that is no whole number, any other count as typed; none when the
  // dialog was cancelled.
  std::optional<Integer> AskCount(const String& Caption, const String& Label);
  // Sets the show flags of the borders (and with Lines, of the grid lines)
  // of each side in Sides (left, right, top, bottom) to On.
  static void SetFrameFlags(TCellInfo* Cell, const std::array<bool, 4>& Sides, bool On, bool Lines);
  TDesignProgressBar* ProgressBar = nullptr;
  // The queued page-line toggle goes with this when the form goes first.
  std::unique_ptr<QObject> FCommandContext;
};

}  // namespace kelbox
