// TfrmPrintSetting: the dialog that chooses the printer, opens the
// printer's own settings, and asks which pages, how many copies, whether
// copies are collated, and all, odd or even pages. Last among the printers
// it lists a PDF file, which prints the pages on their paper into a file
// the user names, so that a machine without a printer still prints. The
// printer chosen (and what its settings dialog changed) takes effect on the
// application's printer at once; closing the dialog any way but OK puts
// back the printer, its settings and its output file as they were when the
// dialog opened. The other choices stay in the controls for the caller
// (ApplyTo copies them into a report).
#pragma once

#include "platform/controls/CustomControl.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/StdEdits.h"
#include "platform/printing/Printers.h"

namespace kelbox {

class TKelPrint;

// The picture of how copies leave the printer: stacks of whole sets when
// collated, else the copies of each page together.
class KELBOX_API TCollatePicture : public TCustomControl {
 public:
  explicit TCollatePicture(TComponent* AOwner) : TCustomControl(AOwner) {}
  Boolean GetCollated() const { return FCollated; }
  void SetCollated(Boolean Value);
  // The sheets drawn, left to right, as the page numbers they carry.
  String SheetsDrawn() const;
  String ClassName() const override { return u"TCollatePicture"; }

 protected:
  void Paint() override;

 private:
  Boolean FCollated = true;
};

class KELBOX_API TfrmPrintSetting : public TForm {
 public:
  explicit TfrmPrintSetting(TComponent* AOwner);
  String ClassName() const override { return u"TfrmPrintSetting"; }

  // Puts the old printer and its settings back unless the dialog closed
  // with OK; a settings dialog of the printer taking the focus meanwhile
  // changes nothing.
  Integer ShowModal() override;
  // Makes printer Index the application's printer with its defaults; the
  // index after the printers (PdfIndex) prints to a PDF file, whose name
  // the save dialog asks for (cancelled, the choice goes back to what it
  // was).
  void SetPrinter(Integer Index);
  // The list's entry of the PDF file.
  Integer PdfIndex() const;
  // The printer's own settings dialog (paper, orientation). Confirmed, the
  // printer keeps what it chose; cancelled, the printer is as it was.
  Boolean PropertiesDlg();

  // The report's choices into the controls (CurrentPage for "current
  // page"), and back into the report: the page range, copies (1 when the
  // text is no number), collation and which pages. ApplyTo raises
  // EConvertError for a range that does not read.
  void LoadFrom(const TKelPrint* Report);
  void ApplyTo(TKelPrint* Report, Integer CurrentPage) const;
  // The page range the controls ask for ("" for every page).
  String PageNumbers(Integer CurrentPage) const;

  TComboBox* GetPrinterCombo() const { return CB1; }
  TButton* GetPropButton() const { return PropButton; }
  TRadioButton* GetAllPages() const { return RB1; }
  TRadioButton* GetCurrentPage() const { return RB2; }
  TRadioButton* GetRangePages() const { return RB3; }
  TEdit* GetRangeEdit() const { return E2; }
  TEdit* GetCopiesEdit() const { return E1; }
  TUpDown* GetCopiesUpDown() const { return UpDown1; }
  TCheckBox* GetCollateCheck() const { return CollateCB; }
  TLabel* GetCollateLabel() const { return Label3; }
  TCollatePicture* GetCollatePicture() const { return PB1; }
  TComboBox* GetWhichPages() const { return CB2; }
  TButton* GetOkButton() const { return Button1; }
  TButton* GetCancelButton() const { return Button2; }
  Integer GetOldIndex() const { return OldIndex; }

 protected:
  // OK with a page range that does not read keeps the dialog open and
  // says why; OK on the PDF file before it has a name asks for one, and
  // keeps the dialog open when none is given.
  bool CloseQuery() override;

 private:
  void CollateCBClick();
  // The save dialog for the PDF file's name; true when a name was given,
  // which the printer then prints into.
  Boolean ChoosePdfFile();
  TComboBox* CB1;
  TButton* PropButton;
  TRadioButton *RB1, *RB2, *RB3;
  TEdit* E2;
  TEdit* E1;
  TUpDown* UpDown1;
  TCheckBox* CollateCB;
  TLabel* Label3;
  TCollatePicture* PB1;
  TComboBox* CB2;
  TButton *Button1, *Button2;
  // The printer current when the dialog opened, its settings and its
  // output file.
  Integer OldIndex = -1;
  TDeviceMode FOldMode;
  String FOldOutput;
  Boolean FOldAsks = false;  // the output was the user's file, asked each job
  // The list's entry chosen last, where a cancelled file name goes back to.
  Integer FChosen = -1;
  // True from construction until the dialog shows: choosing the range
  // button then does not move the focus.
  Boolean FCreating = true;
};

// The print setting dialog for Report: the report's paper given to the
// printer, the dialog shown on its choices, and on OK the choices and the
// printer's paper (as its settings dialog may have changed it) taken into
// the report. False when cancelled: the report and the printer are as
// they were.
KELBOX_API Boolean ShowPrintSetting(TKelPrint* Report, Integer CurrentPage);

// The save dialog for a PDF file to print into, offering Offered; a file
// that exists is replaced only when the user says so. False when no name
// was given.
KELBOX_API Boolean AskPdfFileName(TComponent* Owner, const String& Offered, String& Name);

// At the start of a print job: when the printer prints to the file the user
// chose (the "PDF file" printer), asks for the file's name again, offering
// the last one, as printing to a file does at every job; a file named for
// this job by the print dialog is not asked again. False when the user gave
// no name: the job does not run. True at once for a printer, and for a file
// the program named.
KELBOX_API Boolean AskJobFile();

// Gives the application's printer Report's paper, bin and orientation before
// the dialog opens: as SettingPrinter does, and also to a printer without a
// device yet, so that a PDF file chosen in the dialog prints on the
// report's paper.
KELBOX_API void GiveReportPaper(TKelPrint* Report);

}  // namespace kelbox
