// TfrmEntityStyle: the modal cell-format dialog. Its seven pages (number,
// alignment, font, border, pattern, input type, protection) edit one cell's
// attributes or one column's defaults; OK checks every value, then writes
// them to the selection's cells, or to the columns the selection spans, in
// one update batch. A value that cannot be written keeps the dialog open
// with a message and writes nothing.
#pragma once

#include "platform/rtl/Export.h"

#include <array>
#include <vector>

#include "dialogs/CellFormatDrawing.h"
#include "dialogs/CellFormatState.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"

namespace kelbox {

class TCustomKelGrid;
class TKelColumn;
class TKelColorDialog;
class TFormatTabs;
class TFormatPage;
class TBorderPicture;
class TCurrencySample;

// A list box whose OnClick its callers may run after choosing an item.
class KELBOX_API TFormatListBox : public TListBox {
 public:
  explicit TFormatListBox(TComponent* AOwner) : TListBox(AOwner) {}
  // What a click on an item does (callers that choose an item by its index
  // run it after).
  using TListBox::Click;
  String ClassName() const override { return u"TFormatListBox"; }
};

class KELBOX_API TfrmEntityStyle : public TForm {
 public:
  explicit TfrmEntityStyle(TComponent* AOwner);
  ~TfrmEntityStyle() override;
  String ClassName() const override { return u"TfrmEntityStyle"; }

  // Cell mode: loads the cell (a row or column of -1 loads nothing, and OK
  // then writes nothing). Column mode: loads the column's defaults.
  void SetCell(Integer ARow, Integer ACol, TCustomKelGrid* Grid);
  void SetColumn(TKelColumn* Column, TCustomKelGrid* Grid);

  // The values the controls hold now, and putting values into them.
  TCellFormatState ReadControls();
  void WriteControls(const TCellFormatState& State);
  // OK: checks and applies; the dialog closes only when that worked.
  void btnOKClick(TObject* Sender);

  // ---- pages and controls, for tests and callers that drive the dialog
  Integer GetPageCount() const { return static_cast<Integer>(FPages.size()); }
  TFormatPage* GetPage(Integer Index) const { return FPages[static_cast<size_t>(Index)]; }
  void SetActivePage(Integer Index);
  Integer GetActivePage() const { return FActivePage; }
  TFormatListBox* GetLstClass() const { return lstClass; }
  TLabel* GetLblClassExample() const { return lblClassExample; }
  TCurrencySample* GetImgCurrency() const { return imgCurrency; }
  bool GetOptionsVisible() const;
  Integer GetOptionsPage() const { return FOptionsPage; }
  TCheckBox* GetChkThousandSept() const { return chkThousandSept; }
  TCheckBox* GetChkFloatThousand() const { return chkFloatThousand; }
  TEdit* GetEdtDigits() const { return edtDigits; }
  TUpDown* GetUdDigits() const { return udDigits; }
  TCheckBox* GetChkTrimZero() const { return chkTrimZero; }
  TComboBox* GetCbbTextHorzAlign() const { return cbbTextHorzAlign; }
  TComboBox* GetCbbTextVertAlign() const { return cbbTextVertAlign; }
  TComboBox* GetCbbGraphHorzAlign() const { return cbbGraphHorzAlign; }
  TComboBox* GetCbbGraphVertAlign() const { return cbbGraphVertAlign; }
  // Text L, R, T, B then picture L, R, T, B.
  TUpDown* GetUdMargin(Integer Index) const { return FMargins[static_cast<size_t>(Index)]; }
  TCheckBox* GetChkWordWrap() const { return chkWordWrap; }
  TCheckBox* GetChkVerticalText() const { return chkVerticalText; }
  TCheckBox* GetChkScaleFont() const { return chkScaleFont; }
  TEdit* GetEdtFontName() const { return edtFontName; }
  TFormatListBox* GetLstFontName() const { return lstFontName; }
  TBitmap* GetTrueTypeBitmap() const { return FTrueTypeBMP.get(); }
  TEdit* GetEdtFontStyle() const { return edtFontStyle; }
  TFormatListBox* GetLstFontStyle() const { return lstFontStyle; }
  TEdit* GetEdtFontSize() const { return edtFontSize; }
  TFormatListBox* GetLstFontSize() const { return lstFontSize; }
  TCheckBox* GetChkUnderline() const { return chkUnderline; }
  TCheckBox* GetChkStrikeOut() const { return chkStrikeOut; }
  TFormatListBox* GetCbbFontColor() const { return cbbFontColor; }
  TComboBox* GetCbbFontCharset() const { return cbbFontCharset; }
  // The charset an item of the charset box stands for (its object).
  TFontCharset CharsetOfItem(Integer Index) const;
  TLabel* GetFontSample() const { return pnlFontExample; }
  TBorderPicture* GetImgLine() const { return imgLine; }
  TBorderPicture* GetImgFrame() const { return imgFrame; }
  TLine* GetLine(TFormatSide Side) const { return FLineMarks[Side]; }
  TLine* GetFrame(TFormatSide Side) const { return FFrameLines[Side]; }
  // The six buttons of the line and the frame group: all, top, bottom,
  // left, right, none.
  TButton* GetLineButton(Integer Index) const { return FLineButtons[static_cast<size_t>(Index)]; }
  TButton* GetFrameButton(Integer Index) const { return FFrameButtons[static_cast<size_t>(Index)]; }
  TFormatListBox* GetCbbFrameColor() const { return cbbFrameColor; }
  TFormatListBox* GetCbbFrameStyle() const { return cbbFrameStyle; }
  TUpDown* GetUdFrameWidth() const { return udFrameWidth; }
  TEntityColorButton* GetColorButton(Integer Index) const { return FColorButtons[static_cast<size_t>(Index)]; }
  TEntityColorButton* GetBtnCustom() const { return btnCustom; }
  TFormatListBox* GetCbbBrushStyle() const { return cbbBrushStyle; }
  TFormatListBox* GetLstCellType() const { return lstCellType; }
  TEdit* GetEdtStep() const { return edtStep; }
  TLabel* GetLblStep() const { return lblStep; }
  // The sample shown for each cell type, in list order.
  TControl* GetCellTypeSample(Integer Index) const { return FTypeSamples[static_cast<size_t>(Index)]; }
  TCheckBox* GetChkFixCell() const { return chkFixCell; }
  TCheckBox* GetChkReadOnly() const { return chkReadOnly; }
  TCheckBox* GetChkDirectInput() const { return chkDirectInput; }
  TCheckBox* GetChkPrintable() const { return chkPrintable; }
  TButton* GetBtnOK() const { return btnOK; }
  TButton* GetBtnCancel() const { return btnCancel; }

  // ---- handlers
  void lstClassClick();
  String GetClassExample();
  void lstFontNameClick();
  void UpdateFontSample();
  void TextControlClick(TCheckBox* Box);
  void lstCellTypeClick();
  void ImageMouseDown(TBorderPicture* Picture, Integer X, Integer Y);
  void SetFrameVisible(TFormatSide Side);
  void InvertFrameVisible(TFormatSide Side);
  bool SetColorBtnDown(TColor Color, TEntityColorButton* Except);
  void SetCustomColor(TColor Color);
  // Before the custom button takes a press: which button was down.
  void btnCustomMouseDown();
  void btnCustomClick();

 private:
  void BuildNumberPage(TFormatPage* P);
  void BuildAlignPage(TFormatPage* P);
  void BuildFontPage(TFormatPage* P);
  void BuildFramePage(TFormatPage* P);
  void BuildPatternPage(TFormatPage* P);
  void BuildCellTypePage(TFormatPage* P);
  void BuildProtectPage(TFormatPage* P);
  void FillFontNames();
  void SelectColorText(TFormatListBox* Box, const String& Text);
  void LineButtonClick(Integer Index);
  void FrameButtonClick(Integer Index);
  void SetBorderPageEnabled(bool Value);

  Integer FRow = -1, FCol = -1;
  TKelColumn* FColumn = nullptr;
  TCustomKelGrid* FKelGrid = nullptr;
  // Guards the three text-control boxes against clearing each other in turn.
  bool FUpdating = false;
  // The loaded value type and cell type had an item, or the user chose one.
  bool FWriteValueType = true;
  bool FWriteCellType = true;
  // While the dialog puts values into its own controls.
  bool FLoading = false;
  Integer FActivePage = 0;
  Integer FOptionsPage = -1;
  std::unique_ptr<TKelColorDialog> ColorDialog;

  TFormatTabs* FTabs = nullptr;
  std::vector<TFormatPage*> FPages;
  // Number page.
  TFormatListBox* lstClass = nullptr;
  TLabel* lblClassExample = nullptr;
  TCurrencySample* imgCurrency = nullptr;
  TFormatPage* nbkInteger = nullptr;
  TFormatPage* nbkFloat = nullptr;
  TCheckBox* chkThousandSept = nullptr;
  TEdit* edtDigits = nullptr;
  TUpDown* udDigits = nullptr;
  TCheckBox* chkFloatThousand = nullptr;
  TCheckBox* chkTrimZero = nullptr;
  // Alignment page.
  TComboBox* cbbTextHorzAlign = nullptr;
  TComboBox* cbbTextVertAlign = nullptr;
  TComboBox* cbbGraphHorzAlign = nullptr;
  TComboBox* cbbGraphVertAlign = nullptr;
  std::array<TUpDown*, 8> FMargins{};
  TCheckBox* chkWordWrap = nullptr;
  TCheckBox* chkVerticalText = nullptr;
  TCheckBox* chkScaleFont = nullptr;
  // Font page.
  TEdit* edtFontName = nullptr;
  TFormatListBox* lstFontName = nullptr;
  TEdit* edtFontStyle = nullptr;
  TFormatListBox* lstFontStyle = nullptr;
  TEdit* edtFontSize = nullptr;
  TFormatListBox* lstFontSize = nullptr;
  TCheckBox* chkStrikeOut = nullptr;
  TCheckBox* chkUnderline = nullptr;
  TFormatListBox* cbbFontColor = nullptr;
  TComboBox* cbbFontCharset = nullptr;
  // Scalable faces carry the TrueType mark in the name list; nullptr when
  // the picture cannot be loaded (the names then keep its room free).
  std::vector<bool> FScalable;
  std::unique_ptr<TBitmap> FTrueTypeBMP;
  TLabel* pnlFontExample = nullptr;
  // Border page.
  TBorderPicture* imgLine = nullptr;
  TBorderPicture* imgFrame = nullptr;
  std::array<TLine*, 4> FLineMarks{};
  std::array<TLine*, 4> FFrameLines{};
  std::array<TButton*, 6> FLineButtons{};
  std::array<TButton*, 6> FFrameButtons{};
  TFormatListBox* cbbFrameColor = nullptr;
  TEdit* edtFrameWidth = nullptr;
  TUpDown* udFrameWidth = nullptr;
  TFormatListBox* cbbFrameStyle = nullptr;
  // Pattern page.
  std::array<TEntityColorButton*, PatternColorCount> FColorButtons{};
  TEntityColorButton* btnCustom = nullptr;
  TFormatListBox* cbbBrushStyle = nullptr;
  // Input page.
  TFormatListBox* lstCellType = nullptr;
  TLabel* lblStep = nullptr;
  TEdit* edtStep = nullptr;
  std::array<TControl*, FormatCellTypeCount> FTypeSamples{};
  // Protection page.
  TCheckBox* chkFixCell = nullptr;
  TCheckBox* chkReadOnly = nullptr;
  TCheckBox* chkDirectInput = nullptr;
  TCheckBox* chkPrintable = nullptr;
  TButton* btnOK = nullptr;
  TButton* btnCancel = nullptr;
};

// Gives the grid's format command this dialog (done when the library loads
// too; calling it again does no harm).
KELBOX_API void RegisterCellFormatDialog();

}  // namespace kelbox
