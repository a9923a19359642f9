// TKelPrint: the component that prints one grid as a paginated report. It
// holds the report settings (paper, orientation, margins, the five bands,
// repeated title and footer rows and columns, page breaking, zoom and job
// options) and the state of the current pagination.
//
// The grid link runs both ways: the grid's PrintControl points back here
// (one print component per grid), and each hears when the other goes, so
// neither is ever left pointing at a freed object.
#pragma once

#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "grid/cellmodel/CellData.h"
#include "grid/core/KelGrid.h"
#include "grid/data/GridPageSetup.h"
#include "platform/controls/Component.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/printing/PageUnits.h"
#include "print/PrintCellAttrs.h"
#include "print/ReportObj.h"

namespace kelbox {

class TForm;
struct TCellAnchor;
struct TNumberBox;

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };
enum TPrintPages : uint8_t { pgAll, pgOdd, pgEven };
enum TBandType : uint8_t {
  btReportTitle,
  btPageHeader,
  btPageHeaderLeft,
  btPageHeaderMiddle,
  btPageHeaderRight,
  btFooterLeft,
  btFooterMiddle,
  btFooterRight,
  btSummaryLeft,
  btSummaryMiddle,
  btSummaryRight,
  btPageFooterLeft,
  btPageFooterMiddle,
  btPageFooterRight,
};

// The printing unit's cell-attribute record.
class TPrintCellData : public TCellData {};

// The money value an ANSI text spells, or Default when it spells no number.
KELBOX_API Currency TextToCurrencyDef(const AnsiString& Text, Currency Default);

using TPrintTextEvent = std::function<void(TObject* Sender, Integer PageNo, String& Text)>;
using TPrintUserControlEvent = std::function<void(TObject* Sender, TWinControl* AControl, Boolean& NeedPrint)>;
using TPrintPageEvent = std::function<void(TObject* Sender, Integer PageNo, Integer PageCount)>;
using TPrintCellEvent = std::function<void(TObject* Sender, const TRect& CellArea)>;
using TGetRecordCountEvent = std::function<void(TObject* Sender, Integer& RecordCount)>;
using TPrintRecordEvent = std::function<void(TObject* Sender, Integer RecordIndex)>;
using TDrawTextBandEvent = std::function<void(TObject* Sender, TBandType BandType, TCanvas* Canvas, const String& Text,
                                              const TRect& Rect, Boolean& Handled)>;

// Where a report sheet lies in record mode: its record, its page within
// that record (1-based) and the record's page count.
struct TPageRecordEntry {
  Integer RecordIndex = 0;
  Integer PageInRecord = 0;
  Integer RecordPageCount = 0;
};

class KELBOX_API TKelPrint : public TComponent, public IGridPrintControl, public IGridPageSetupSource {
 public:
  explicit TKelPrint(TComponent* AOwner) : TKelPrint(AOwner, true) {}
  ~TKelPrint() override;
  String ClassName() const override { return u"TKelPrint"; }

  // ---- the grid link
  TCustomKelGrid* GetKelGrid() const { return FKelGrid; }
  // Unlinks the grid linked before (and the print component the new grid
  // had), links Value and gives it this component's print zoom.
  void SetKelGrid(TCustomKelGrid* Value);

  // ---- published settings
  // The page settings' ranges. A setter refuses a value outside its range
  // with EInvalidOperation and keeps the value it had: a paper number the
  // settings cannot carry, a negative or huge paper size, a zoom whose page
  // pictures would take gigabytes, or no page columns.
  static constexpr Integer kMaxPaperNumber = 256;  // 256: custom, PageWidth x PageHeight
  static constexpr Integer kMaxPaperMillimetres = 10000;
  static constexpr Integer kMaxPrintZoom = 1000;
  static constexpr Integer kMaxPageColumns = 100;
  Integer GetPageSize() const { return FpgSize; }
  // 0 (none chosen) to kMaxPaperNumber.
  void SetPageSize(Integer Value);
  Integer GetPageWidth() const { return FpgWidth; }
  // 0 (the paper number's own size) to kMaxPaperMillimetres.
  void SetPageWidth(Integer Value);
  Integer GetPageHeight() const { return FpgHeight; }
  void SetPageHeight(Integer Value);
  TPageMargins* GetPageMargins() const { return FPageMargins.get(); }
  TPrinterOrientation GetOrientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
  TTitleParams* GetReportTitle() const { return FTitle.get(); }
  TPageHeaderParams* GetPageHeader() const { return FPageHeader.get(); }
  TFooterParams* GetPageFooter() const { return FPageFooter.get(); }
  TFooterParams* GetFooter() const { return FFooter.get(); }
  TFooterParams* GetSummary() const { return FSummary.get(); }
  // Each copies Value into the component's own object (the caller keeps
  // Value) and marks the pagination out of date.
  void SetPageMargins(TPageMargins* Value);
  void SetTitle(TTitleParams* Value);
  void SetPageHeader(TPageHeaderParams* Value);
  void SetPageFooter(TFooterParams* Value);
  void SetFooter(TFooterParams* Value);
  void SetSummary(TFooterParams* Value);
  // Repeated rows and columns: none or more (EInvalidOperation below 0).
  Integer GetTitleRows() const { return FTitleRows; }
  void SetTitleRows(Integer Value);
  Integer GetFooterRows() const { return FFooterRows; }
  void SetFooterRows(Integer Value);
  Integer GetTitleColumns() const { return FTitleColumns; }
  void SetTitleColumns(Integer Value);
  Integer GetFooterColumns() const { return FFooterColumns; }
  void SetFooterColumns(Integer Value);
  Boolean GetHorzAutoCenter() const { return FHorzAutoCenter; }
  void SetHorzAutoCenter(Boolean Value) { FHorzAutoCenter = Value; }
  Boolean GetVertAutoCenter() const { return FVertAutoCenter; }
  void SetVertAutoCenter(Boolean Value) { FVertAutoCenter = Value; }
  Boolean GetColorPrinter() const { return FColorPrinter; }
  void SetColorPrinter(Boolean Value) { FColorPrinter = Value; }
  const String& GetDocumentName() const { return FDocumentName; }
  void SetDocumentName(const String& Value) { FDocumentName = Value; }
  Boolean GetShowProgress() const { return FShowProgress; }
  void SetShowProgress(Boolean Value) { FShowProgress = Value; }
  Boolean GetModalPreview() const { return FModalPreview; }
  void SetModalPreview(Boolean Value) { FModalPreview = Value; }
  Boolean GetDisablePrint() const { return FDisablePrint; }
  void SetDisablePrint(Boolean Value) { FDisablePrint = Value; }
  // Pixels of paper that may stay empty to keep a row or column whole (a
  // negative value keeps none whole).
  Integer GetVertSpaceToBreak() const { return FVertSpaceToBreak; }
  void SetVertSpaceToBreak(Integer Value);
  Integer GetHorzSpaceToBreak() const { return FHorzSpaceToBreak; }
  void SetHorzSpaceToBreak(Integer Value);
  Integer GetPageColumns() const { return FPageColumns; }
  // 1 to kMaxPageColumns.
  void SetPageColumns(Integer Value);
  Boolean GetDirectToPrinter() const { return FDirectToPrinter; }
  void SetDirectToPrinter(Boolean Value) { FDirectToPrinter = Value; }
  Integer GetPrintZoom() const { return FPrintZoom; }
  // At most kMaxPrintZoom percent; also rebuilds the linked grid's print
  // sizes at that zoom.
  void SetPrintZoom(Integer Value);
  Boolean GetPrintGridLine() const { return FDrawGridLine; }
  void SetPrintGridLine(Boolean Value) { FDrawGridLine = Value; }
  Boolean GetAutoFillPageFooter() const { return FAutoFillPageFooter; }
  void SetAutoFillPageFooter(Boolean Value) { FAutoFillPageFooter = Value; }
  // The settings above as a workbook's page set-up, for the grid's export.
  void GetPageSetup(TGridPageSetup& Setup) const override;

  // ---- job settings (not published)
  SmallInt GetBin() const { return FBin; }
  void SetBin(SmallInt Value) { FBin = Value; }
  Integer GetCopies() const { return FCopies; }
  void SetCopies(Integer Value) { FCopies = Value; }
  Boolean GetCollate() const { return FCollate; }
  void SetCollate(Boolean Value) { FCollate = Value; }
  const String& GetPageNumbers() const { return FPageNumbers; }
  void SetPageNumbers(const String& Value) { FPageNumbers = Value; }
  TPrintPages GetPrintPages() const { return FPrintPages; }
  void SetPrintPages(TPrintPages Value) { FPrintPages = Value; }
  const String& GetDevice() const { return FDevice; }
  Integer GetPrinterIndex() const { return FPrinterIndex; }
  // Whether the next page count paginates afresh.
  Boolean NeedsPagination() const { return First; }
  // Marks the pagination out of date.
  void Init() { First = true; }
  Boolean GetPrinting() const { return Printing; }
  Boolean GetTerminated() const { return Terminated; }
  void SetTerminated(Boolean Value) { Terminated = Value; }
  double GetScaleX() const { return ScaleX; }
  double GetScaleY() const { return ScaleY; }
  // The print zoom a preview found when it attached the report; the
  // preview puts it back when it closes.
  Integer GetSaveZoom() const { return FSaveZoom; }
  void SetSaveZoom(Integer Value) { FSaveZoom = Value; }

  // ---- events
  TPrintTextEvent OnPrintText;
  TPrintUserControlEvent OnPrintUserControl;
  TPrintPageEvent OnBeforePrintPage, OnAfterPrintPage;
  TPrintCellEvent OnPrintCell;
  TGetRecordCountEvent OnGetRecordCount;
  TPrintRecordEvent OnPrintRecord;
  TNotifyEvent OnPrintFinish;
  TDrawTextBandEvent OnDrawTextBand;
  TNotifyEvent OnPrintReport;

  // ---- small entry points
  // A grid length at the linked grid's print zoom, truncated.
  Integer ZoomValue(Integer Value) const;
  // A scaled step of at least one pixel.
  static Integer Delta(double Value);
  // Pen widths above 4 printer pixels are quartered while a job prints
  // directly to the printer.
  double Line_Scale(double Value) const;
  // The printer page in screen pixels, after the paper settings have been
  // given to the printer.
  Integer GetPageScreenHeight();
  Integer GetPageScreenWidth();
  // A new GUID in its braced text form, a unique document title.
  static String NewDocumentName();
  // Reads the printer's paper, bin and orientation into the component;
  // EPrinter without a printer.
  void GetSettings();
  // Gives the component's paper, bin and orientation to the printer;
  // nothing while it prints or without a printer.
  void SettingPrinter();
  void ClearPages() { PageList.clear(); }
  void ClearTitleList() { TitleList.clear(); }
  void ClearFooterList() { FooterList.clear(); }
  void ClearTitleColumnList() { TitleColumnList.clear(); }
  void ClearFooterColumnList() { FooterColumnList.clear(); }

  // ---- pagination
  // Paginates the linked grid for logical pages of Rect's size into List
  // and answers the pages across (0 without a grid or when cancelled).
  // Raises when the page is smaller than a pixel or when the title and
  // footer rows or columns leave no room.
  Integer GetKelGridPages(std::vector<TRect>& List, const TRect& Rect);
  // Sheets of the whole report (all records in record mode), paginating
  // only when the pagination is out of date.
  Integer GetPageCount();
  // Record mode: turns a report sheet number into the sheet within its
  // record and that record's sheet count, loading the record and
  // paginating it when it is not the one paginated last.
  void InitRecord(Integer& PageNo, Integer& PageCount);
  // The logical pages for the grid's page-break lines.
  void GetPagesRect(std::vector<TRect>& List) override { PagesRect(List); }
  Integer PagesRect(std::vector<TRect>& List);
  Integer GetHorzPages() const { return HorzPages; }
  Integer GetVertPages() const { return VertPages; }
  const std::vector<TRect>& GetPages() const { return PageList; }
  const std::vector<TRect>& GetTitleList() const { return TitleList; }
  const std::vector<TRect>& GetFooterList() const { return FooterList; }
  const std::vector<TRect>& GetTitleColumnList() const { return TitleColumnList; }
  const std::vector<TRect>& GetFooterColumnList() const { return FooterColumnList; }
  // Band heights in screen pixels (0 for a band without text).
  Integer GetTitleHeight();
  Integer GetPageHeaderHeight();
  Integer GetFooterHeight();
  Integer GetSummayHeight();
  Integer GetPageFooterHeight();
  // The height of a text of one or more lines ("\r\n") in Font at the
  // grid's print zoom; 0 without a grid.
  Integer GetTextHeight(const String& Text, TFont* Font);

  // ---- cell attributes as printing sees them
  // Each answers one attribute of the cell at (Row, Col): from Data when
  // the grid has a cell-data handler and Data assigns it (a null Data has
  // the handler fill the component's scratch record first), else from the
  // cell object, else from the column (or a fixed value). Grid lines inside
  // a merged block are never printed.
#define KELBOX_PRINT_ATTR_DECL(Name, Bit, DataGet, CellGet, Otherwise) \
  decltype(std::declval<TCellInfo&>().CellGet()) Cell##Name(Integer Row, Integer Col, TPrintCellData* Data);
  KELBOX_PRINT_CELL_ATTRIBUTES(KELBOX_PRINT_ATTR_DECL, KELBOX_PRINT_ATTR_DECL)
#undef KELBOX_PRINT_ATTR_DECL
  // The background a frame drawn in the background colour uses: Data's,
  // else the cell's (after the grid's colour handler on plain rows), else
  // the grid canvas's brush.
  TColor GetCellDrawColor(Integer Row, Integer Col, TPrintCellData* Data);

  // ---- drawing a sheet (one or more logical pages and the bands)
  // Sheet PageNo (1-based over the whole report) into Rect of Canvas, the
  // printable area with the margins already taken off. Nothing for a sheet
  // out of range or without a grid.
  void DrawPage(Integer PageNo, TCanvas* Canvas, const TRect& Rect);
  // Text with "[PAGE#]", "[TOTALPAGES]", "[OWNERPAGE#]" and
  // "[OWNERTOTALPAGES]" expanded.
  String ReplaceText(const String& Text, Integer PageNo, Integer OwnerPageNo, Integer OwnerPageCount);
  // Canvas pixels per grid print pixel for the sheets drawn next (the
  // printer's resolution over the screen's, or 1 for a screen-sized sheet).
  // A factor that is not a positive number is taken as 1.
  void SetScale(double AScaleX, double AScaleY);

  // ---- the grid area on the page
  // Src (grid print pixels) drawn into Dest of Canvas, clipped to Dest
  // (outer edges of the report keep their frame line).
  void CopyRect(TCanvas* Canvas, const TRect& Dest, const TRect& Src, Integer PageIndex, Boolean Last);
  void DrawPrn(TCanvas* Canvas, Integer Width, Integer Height, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
               Integer DestTop, double ScaleX, double ScaleY, Boolean Mono);
  // The cells of a region as (first row, first column, last row, last
  // column) in Left, Top, Right, Bottom.
  TRect CalPrintViewRegion(Integer Width, Integer Height, Integer Left, Integer Top);
  void DrawColumnTitles(TCanvas* Canvas, const TRect& Rect, Integer GridLeft);
  const TRect& GetCopyToRect() const { return FCopyToRect; }
  const TRect& GetPrintCellArea() const { return FPrintCellArea; }
  // The positions whose cells a region of Area (as CalPrintViewRegion
  // answers it) draws, rows outer and columns inner (x column, y row): a
  // merged block once, from its top-left position inside the area.
  std::vector<TPoint> CellsToDraw(const TRect& Area);
  // Where a control placed on the grid prints, in grid print pixels: its
  // anchor cell's print rectangle plus the offset, at the print zoom.
  TRect PlacedPrintRect(TWinControl* Control, const TCellAnchor& Anchor) const;
  // The user controls, charts and embedded objects over a region, each as
  // a scaled picture of vectors (DrawPrn's last step).
  void DrawPlacedObjects(TCanvas* Canvas, Integer Width, Integer Height, Integer SrcLeft, Integer SrcTop,
                         Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY);

  // ---- printing one cell
  // SrcLeft, SrcTop: grid print position of the block's corner; DestLeft,
  // DestTop: where it lands on Canvas; ScaleX, ScaleY: canvas pixels per
  // grid print pixel; Mono: black-and-white printing.
  void DrawCell(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft, Integer DestTop,
                double ScaleX, double ScaleY, Boolean Mono);
  // The same for a position without a cell object: none is made.
  void DrawEmptyCell(TCanvas* Canvas, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                     Integer DestTop, double ScaleX, double ScaleY, Boolean Mono);
  // A Width x Height box placed in Rect.
  static TRect GetDrawRect(const TRect& Rect, Integer Width, Integer Height, TAlignment Align, TVerAlignment VerAlign);
  // The canvas font from Font with Data's assigned font attributes, at the
  // output scale and the grid's print zoom.
  void AssignFont(TCanvas* Canvas, TFont* Font, TPrintCellData* Data);

  // ---- text layout in printed cells
  // What a printed cell of ValueType and CellType shows of Text laid out in
  // Source (print pixels) and Device (canvas pixels): a number or a date
  // shows whole where it does
  // on the screen, decided from the screen's measure of the cell's font, and
  // as '#' filling Device where it does not; any other text as it is.
  String PrintedNumberText(TCanvas* Canvas, TValueType ValueType, TCellType CellType, const String& Text,
                           const TNumberBox& Source, const TNumberBox& Device, Boolean Coded = false,
                           Boolean General = false);
  TRect GetTextRect(TCanvas* Canvas, const String& Text, const TRect& Rect, TAlignment Align, TVerAlignment VerAlign,
                    Integer Angle);
  void DrawAutoText(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                    Integer DestTop, double ScaleX, double ScaleY);
  void DrawEmptyCellAutoText(TCanvas* Canvas, Integer Row, Integer Col, TKelColumn* Column, const String& Text,
                             const TRect& Rect, TAlignment Align, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                             Integer DestTop, double ScaleX, double ScaleY);
  void DrawVerticalText(Integer Space, TCanvas* Canvas, TCellInfo* Cell, const TRect& Rect, const String& Text,
                        TAlignment Align, TVerAlignment VerAlign, Integer DestLeft, Integer DestTop, double ScaleX,
                        double ScaleY);
  void DrawEmptyCellVerticalText(Integer Space, TCanvas* Canvas, const TRect& Rect, const String& Text,
                                 TAlignment Align, TVerAlignment VerAlign, Integer DestLeft, Integer DestTop,
                                 double ScaleX, double ScaleY);

  // ---- numbers, money and masked text
  void AddThousandSept(TCellInfo* Cell, String& Text);
  void AddEmptyCellThousandSept(Integer Row, Integer Col, TKelColumn* Column, String& Text);
  void AddPassWord(TCellInfo* Cell, String& Text);
  void AddEmptyCellPassWord(TKelColumn* Column, String& Text);
  void DrawCurrenyCell(Boolean PrintLine, TCanvas* Canvas, Integer DestLeft, Integer DestTop, double ScaleX,
                       double ScaleY, const TRect& CellRect, const TRect& ClipRect, Integer TextY, TColor DecimalColor,
                       TColor ThousandColor, const AnsiString& Symbol, const String& Text, double Value,
                       char PasswordChar, Boolean IsChinese);

  // ---- graphics and marks
  // True only when a picture of the cell's bound field was printed.
  Boolean DrawGraphic(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                      Integer DestTop, double ScaleX, double ScaleY);
  TCellType DrawEmptyCellGraphic(TCanvas* Canvas, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop,
                                 Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY, Boolean& Found);
  void DrawRadioButton(TCanvas* Canvas, const TRect& R, TKelStrings* Items, Integer ItemIndex, double ScaleX,
                       double ScaleY);

  // ---- rich text and barcodes in printed cells
  // T: the text rectangle (print pixels less the origin, margins applied);
  // Screen: the cell's rectangle on the grid's window.
  void PrintRichText(TCanvas* Canvas, Integer Row, Integer Col, double ScaleX, double ScaleY, Integer SrcLeft,
                     Integer SrcTop, Integer DestLeft, Integer DestTop, const TRect& T, Integer ControlWidth,
                     TColor ControlColor, Boolean WordWrap, const TRect& Screen);
  void PrintBarCode(TCanvas* Canvas, Integer Row, Integer Col, double ScaleX, double ScaleY, Integer SrcLeft,
                    Integer SrcTop, Integer DestLeft, Integer DestTop, const String& Text, const TRect& Screen,
                    const TRect& PrintRect);

 private:
  // What a cell puts beside or under its text, taken from its cell object
  // or, for a position without one, from the grid and the column.
  struct TCellMarks {
    TCellType Type = ctEdit;
    Boolean Checked = false;
    Integer ItemIndex = -1;
    TKelStrings* Items = nullptr;
    TFont* Font = nullptr;
    TPicture* Picture = nullptr;
    Integer ImageIndex = -1;
    // A cell object's picture is left off a black-and-white page.
    Boolean NeedsColor = false;
    // A position without a cell object prints without its field's picture
    // when the field cannot be read; a cell object's failure ends the job,
    // which reports it.
    Boolean SkipUnreadableField = false;
  };
  // The check box, radio group or picture of the cell whose print
  // rectangle is P; true when a picture of a bound field was printed.
  Boolean DrawCellMarks(TCanvas* Canvas, Integer Row, Integer Col, TRect P, const TCellMarks& Marks, Integer SrcLeft,
                        Integer SrcTop, Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY);
  // Lays out every rich-text cell; made by the first one, owned by the
  // component. It needs no window: it draws its document on any device.
  class TKelRichEdit* FRichDrawEdit = nullptr;

 public:
  // ---- frames and lines on the page
  void DrawCellFrame(TCanvas* Canvas, TCellInfo* Cell, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                     Integer DestTop, double ScaleX, double ScaleY, Boolean Mono);
  void DrawEmptyCellFrame(TCanvas* Canvas, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop, Integer DestLeft,
                          Integer DestTop, double ScaleX, double ScaleY, Boolean Mono);
  // The outer edges of a cell whose print rectangle is Rect.
  void Rectangle(TCanvas* Canvas, const TRect& Rect, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop,
                 Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY, Boolean Mono);
  void RectangleEmptyCell(TCanvas* Canvas, const TRect& Rect, Integer Row, Integer Col, Integer SrcLeft, Integer SrcTop,
                          Integer DestLeft, Integer DestTop, double ScaleX, double ScaleY, Boolean Mono,
                          Boolean TopLine, Boolean BottomLine);
  // One segment, P1 and P2 in print pixels less the origin, its pen scaled
  // for Side (1 left, 2 top, 3 right, 4 bottom) and its ends moved by the
  // device offsets dX1, dY1, dX2, dY2.
  void LineTo(TCanvas* Canvas, const TPoint& P1, const TPoint& P2, Integer Side, Integer DestLeft, Integer DestTop,
              double ScaleX, double ScaleY, Integer dX1, Integer dY1, Integer dX2, Integer dY2);
  // The frame pass gathers its segments: the touching pieces of one
  // straight line on one solid pen go out as one stroke, so a page of
  // framed cells is a few long lines rather than four strokes a cell (the
  // same pixels, a fraction of the drawing and of a PDF page's content).
  // A segment on another pen, or not solid, first draws what was gathered,
  // so lines that overlap are drawn in the order they came.
  void BeginFrameLines(TCanvas* Canvas);
  // Draws what was gathered and stops gathering.
  void EndFrameLines();
  // Stops gathering and drops what was gathered (after a failure).
  void DropFrameLines();
  // Whether the cell above, or on the left, is drawn raised.
  Boolean PrecedingRow3D(Integer Row, Integer Col);
  Boolean PrecedingCol3D(Integer Row, Integer Col);

  // ---- the print job
  // Prints the report now on the application's printer (a PDF when the
  // printer has an output file name). A page range that does not read
  // raises EConvertError before anything starts. Otherwise the job never
  // raises: an error or a cancel aborts the document (a PDF being written
  // is removed); a range and odd/even choice holding no page of the
  // report begins no document and says so in GetJobError; and
  // OnPrintFinish then OnPrintReport fire whatever the outcome.
  virtual void PrintReport();
  // The same, run by the event loop once the caller has returned (the page
  // range is checked at once).
  virtual void AsyncPrintReport();
  // The print command behind both.
  void _PrintReport();
  // Prints the selected pages and copies of the running document; Flag
  // paginates again first. False when the job failed.
  Boolean InternalPrint(Boolean Flag);
  // Sheet PageNo on the printer's canvas within the margins, on a new
  // sheet of paper when NewPage; nothing for a sheet out of range.
  void PrintPage(Integer PageNo, Boolean NewPage);
  // Marks the pagination out of date and gives the paper to the printer.
  void PrepareReport();
  // Takes printer Index's name and default settings without making it
  // the component's printer; EPrinter for an index out of range.
  void SetPrinter(Integer Index);
  // Page numbers of a range text such as "1,3,5-7" or "8-" (to LastPage),
  // spaces ignored, in the text's order; nothing for an empty text.
  // EConvertError for a piece that is not a number.
  static void ParsePageRange(const String& Text, std::vector<String>& List, Integer LastPage);
  // Frees a window left in FProgressForm.
  void TerminateShow();
  // The progress window's job: the pages printed inside its modal loop.
  void BeforeModal(TObject* Sender);
  // Why the last job failed or printed nothing; empty when it printed
  // its pages or was cancelled.
  const String& GetJobError() const { return FJobError; }
  // Sheets the last job put on paper (each copy counted).
  Integer GetPagesPrinted() const { return FPagesPrinted; }

  // ---- the preview
  // Opens a preview window (owned by this component) on the report: modal
  // with ModalPreview, when the call returns after the window closed;
  // otherwise the window stays open and frees itself when closed. Its
  // print button is disabled with DisablePrint. Answers the window while
  // it is open (null after a modal preview).
  virtual TForm* ShowReport();
  TForm* _ShowReport();

  // ---- the "PrnD" settings record
  // Reads the record into a copy of the settings and takes them only when
  // the whole record was read: EReadError for a record cut short or
  // holding a value no setting can take, and the component as it was.
  // Values older writers kept and printing understood load brought into
  // range: a printer's own paper number beyond kMaxPaperNumber as none
  // chosen, fewer than one page column as one, margins and zoom clamped. A
  // stream that does not start with "PrnD" is left after those 4 bytes and
  // changes nothing. Band texts are read at the version SetVersion gave.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // The record alone in a file. Saving replaces the file only once the new
  // one is complete; a missing file loads nothing.
  void SaveToFile(const String& FileName);
  void LoadFromFile(const String& FileName);
  void SetVersion(Integer Version) override;
  // A record read at Version, written again at the current version.
  static std::vector<uint8_t> UpgradeRecord(const uint8_t* Data, size_t Size, Integer Version);
  Integer GetVersion() const { return FVersion; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // AskPrinter false makes a scratch component for reading a record: it
  // takes no settings from the system's printers.
  TKelPrint(TComponent* AOwner, Boolean AskPrinter);
  // The settings the record holds, copied as a whole.
  void AssignSettings(const TKelPrint& Source);
  // The logical page: the printer page less margins, gaps and bands, in
  // grid print pixels; TitleAtZoom takes the column titles at print zoom.
  TRect PageArea(Boolean TitleAtZoom);
  // The cell object at (Row, Col) when there is one; none is made.
  TCellInfo* CellObject(Integer Row, Integer Col) const;
  // ---- printing one cell: the steps a cell object and a position without
  // one print alike (print/PrintCell.cpp).
  struct TCellPrint;
  void PrintCellBackground(TCanvas* Canvas, const TCellPrint& C, const TRect& Area, TColor PatternColor);
  // The screen's eight-pixel tile of the hatch Style, in Fore over Back,
  // enlarged to Width x Height device pixels; the last one made is kept, so
  // the cells of one pattern share one picture.
  TBitmap* HatchTile(TBrushStyle Style, TColor Back, TColor Fore, Integer Width, Integer Height);
  // The grid's owner drawing recorded and laid over the cell; Handled as the
  // handler left it.
  Boolean PrintOwnerDrawing(TCanvas* Canvas, const TCellPrint& C, TFont* Font, Boolean ClipToCell);
  void PrintDiagonalHeader(TCanvas* Canvas, const TCellPrint& C, TFont* Font, const String& LeftText,
                           const String& RightText);
  // One line of text in T (print pixels less the origin): a barcode,
  // vertical text, money ruling, turned or plain text.
  void PrintLineText(TCanvas* Canvas, const TCellPrint& C, TRect T, String Text, TAlignment HA, TVerAlignment VA,
                     Integer Angle, Boolean Shrink, Boolean Vertical);
  // The font of the cell being printed as the screen has it (AssignFont's,
  // before the output scale).
  TFont FShownFont;
  // The font colour rules of printed text: links are blue, and without a
  // colour printer every colour but white prints black.
  void PrintTextColor(TCanvas* Canvas, Boolean HyperLink);
  // Data emptied and filled by the grid's cell-data handler for (Row, Col).
  TPrintCellData* FillCellData(TPrintCellData* Data, Integer Row, Integer Col);
  // The record whose assigned attributes win, or null when the grid has no
  // cell-data handler.
  TCellData* AssignedData(Integer Row, Integer Col, TPrintCellData* Data);
  // Whether a grid line of the cell lies inside the merged block covering
  // it (only the four line bits can).
  Boolean LineInsideBlock(TCellDataBit Bit, TCellInfo* Cell, Integer Row, Integer Col) const;
  // The whole report paginated afresh; GetPageCount's work.
  Integer Paginate();
  // Title and footer rows and columns no more than the grid has.
  void ClampRepeats();
  // The four lists of repeated rows and columns from PageList.
  void BuildRepeatLists();
  // A cancel found inside pagination: start over next time.
  void Cancelled() {
    TerminateShow();
    First = true;
  }
  // The grid gave up its link (another print component was linked to it).
  void PrintControlReleased(TCustomKelGrid* Grid) override;

  // Page composition (private helpers).
  struct TSheetText;
  struct TPageBox;
  // One band text drawn into R with Flags, after the application's
  // OnPrintText and OnDrawTextBand had their say; an empty text draws
  // nothing.
  void DrawBandText(TCanvas* Canvas, const TSheetText& Sheet, TFont* Font, String Text, const TRect& R, UINT Flags,
                    TBandType Band);
  // The band's colour under R (only on a colour printer); text is then
  // drawn without a background.
  void FillBand(TCanvas* Canvas, TColor Color, const TRect& R);
  // Logical page k grown by its repeated rows and columns, and its area on
  // the canvas.
  TPageBox PageBox(size_t k, Integer FooterRowsH, Integer FooterColsW) const;
  // FBackBmp from the grid's background picture at the print zoom (width 0
  // without one).
  void PrepareBackground();
  // The filler rows under the body of logical page k: a hidden grid of
  // Rows copies of the last body row without content, drawn into Dest.
  void DrawFillerRows(TCanvas* Canvas, const TRect& Dest, const TRect& P, size_t k, Integer Rows);

  // ---- frames and lines on the page
  friend class TPrintFramesTestAccess;
  // One of the four edges that meet at a cell corner. Width -2 without a
  // grid line marks an edge whose cell lies outside the block printed.
  struct TFrameArm {
    Boolean Line = false, Frame = false;
    Integer Width = -2;
  };
  enum TFrameCorner : uint8_t { fcTopLeft, fcTopRight, fcBottomLeft, fcBottomRight };
  // Where the erase line of a side without a grid line takes its colour.
  enum TFrameErase : uint8_t { feOwn, feOwnData, feOwnBlock, feLeft, feTop, feRight, feBottom };
  // How one cell's sides are drawn: which of them, where (print pixels less
  // the origin), the records for its lines and for its corners, and the
  // colour that replaces the pen's on a side.
  struct TFrameSides {
    Integer Row = 0, Col = 0;
    Boolean Draw[4] = {};
    TPoint P1[4], P2[4];
    TPrintCellData* LineData = nullptr;
    TPrintCellData* CornerData[4] = {};
    TFrameErase Erase[4] = {};
    std::optional<TColor> Forced[4];
    Boolean EraseWidthOne = false;
    // The four sides of the cell Cell (print pixels less the origin) at
    // the edges Left, Top, Right and Bottom: the upright sides run down the
    // cell's rows, the level ones across its columns.
    void Place(const TRect& Cell, Integer Left, Integer Top, Integer Right, Integer Bottom) {
      P1[0] = {Left, Cell.Top};
      P2[0] = {Left, Cell.Bottom};
      P1[1] = {Cell.Left, Top};
      P2[1] = {Cell.Right, Top};
      P1[2] = {Right, Cell.Top};
      P2[2] = {Right, Cell.Bottom};
      P1[3] = {Cell.Left, Bottom};
      P2[3] = {Cell.Right, Bottom};
    }
  };
  // The four edges at one corner of (Row, Col), in the order left, up,
  // right, down; the cell's own sides read with Data.
  void FrameCorner(Integer Row, Integer Col, TFrameCorner Corner, TPrintCellData* Data, TFrameArm (&Arms)[4]);
  // How far the end of a side moves where it meets the corner: Scale is
  // the device scale across the crossing lines (ScaleY for the vertical
  // sides, ScaleX for the horizontal ones).
  Integer LeftLine_TopOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  Integer LeftLine_BottomOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  Integer RightLine_TopOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  Integer RightLine_BottomOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  Integer TopLine_LeftOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  Integer TopLine_RightOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  Integer BottomLine_LeftOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  Integer BottomLine_RightOff(Integer Row, Integer Col, TPrintCellData* CellData, double Scale);
  // The device offset of the inner end of one arm of a corner: the widest
  // arm runs through the crossing lines, the others stop at their side.
  Integer Cross_LeftOff(const TFrameArm (&Arms)[4], double Scale) const;
  Integer Cross_TopOff(const TFrameArm (&Arms)[4], double Scale) const;
  Integer Cross_RightOff(const TFrameArm (&Arms)[4], double Scale) const;
  Integer Cross_BottomOff(const TFrameArm (&Arms)[4], double Scale) const;
  Integer CrossOff(const TFrameArm (&Arms)[4], Integer Own, double Scale) const;
  // The device width of the crossing lines used for trimming; the one
  // place to adjust it.
  static Integer CalPenWidth(Integer Width) { return Width; }
  static Integer CalPenHeight(Integer Height) { return Height; }
  // Positions by cell-list index (Row x Cols + Col); -1 for none.
  Integer GetColByIndex(Integer Index) const;
  Integer GetRowByIndex(Integer Index) const;
  // The cell object at an index, or null; none is made.
  TCellInfo* GetCell(Integer Index) const;
  TCellInfo* GetLeftCell(TCellInfo* Cell) const;
  TCellInfo* GetLeftCell(Integer Row, Integer Col) const;
  TCellInfo* GetTopCell(TCellInfo* Cell) const;
  TCellInfo* GetTopCell(Integer Row, Integer Col) const;
  // Beyond the cell's block (its row or column span).
  TCellInfo* GetRightCell(TCellInfo* Cell) const;
  TCellInfo* GetRightCell(Integer Row, Integer Col) const;
  TCellInfo* GetBottomCell(TCellInfo* Cell) const;
  TCellInfo* GetBottomCell(Integer Row, Integer Col) const;
  Integer LeftCellIndex(Integer Row, Integer Col) const;
  Integer RightCellIndex(Integer Row, Integer Col) const;
  Integer TopCellIndex(Integer Row, Integer Col) const;
  Integer BottomCellIndex(Integer Row, Integer Col) const;
  // True for a row or column that is not the grid's (and without a grid).
  Boolean ErrorRow(Integer Row) const;
  Boolean ErrorCol(Integer Col) const;
  Boolean ErrorRowCol(Integer Row, Integer Col) const;
  // The background of the cell beyond a side: a neighbour's colour found
  // through its object (Cell) or its index; the own cell's at the edge.
  TColor NeighbourDrawColor(TCellInfo* Cell, Integer Index, Integer Row, Integer Col);
  TColor FrameEraseColor(TFrameErase Erase, Integer Row, Integer Col, Boolean Mono);
  // Pen and brush for the edges of a cell on Background; false when the
  // cell is a printable raised one, whose face stands for its edges.
  Boolean BeginCellFrame(TCanvas* Canvas, Integer Row, Integer Col, TColor Background, Boolean Mono);
  // The sides of one cell, each with its pen, its ends trimmed at the
  // corners; the canvas pen is as before afterwards.
  void DrawFrameSides(TCanvas* Canvas, const TFrameSides& Sides, Integer DestLeft, Integer DestTop, double ScaleX,
                      double ScaleY, Boolean Mono);

  std::vector<TRect> PageList, TitleList, FooterList, TitleColumnList, FooterColumnList;
  std::map<Integer, TPageRecordEntry> PageRecordInfo;
  TRect FPrintCellArea{};
  // The frame pass's gathered segments (BeginFrameLines): all on one pen,
  // each run a straight piece covering the device pixels From to To
  // (inclusive) at At across it; FRunAt finds the last run on each line.
  struct TFrameRun {
    bool Vertical = false;
    int64_t At = 0, From = 0, To = 0;
  };
  TCanvas* FRunCanvas = nullptr;
  TColor FRunColor = 0;
  Integer FRunWidth = 0;
  std::vector<TFrameRun> FRuns;
  std::map<std::pair<int64_t, bool>, size_t> FRunAt;
  // The frame pass's edges of the cells of the area printed, four to a
  // cell, each asked of the grid once in place of at every corner it meets:
  // the grid does not change while a page is drawn. Known marks those asked;
  // empty outside the pass.
  TRect FArmArea{0, 0, -1, -1};
  std::vector<TFrameArm> FArms;
  std::vector<uint8_t> FArmKnown;
  // The slot of side Which (1 left, 2 top, 3 right, 4 bottom) of (Row, Col)
  // among the kept edges, or -1 when the cell is not in the area kept.
  int64_t ArmSlot(Integer Row, Integer Col, Integer Which) const;
  // Segments of one look, each with its ends, inclusive, the first and
  // last pixel it covers along it; one pen draws them all.
  struct TFramePiece {
    int64_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool Vertical = false;
  };
  void StrokeFrameLines(TCanvas* Canvas, const std::vector<TFramePiece>& Pieces, Integer Width, TColor Color,
                        TPenStyle Style);
  // One segment so in Dashes (on and off, in screen pixels; Unit device
  // pixels each) over a white line: the screen's look of a broken line.
  void StrokeBrokenFrameLine(TCanvas* Canvas, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2, Integer Width,
                             TColor Color, const std::vector<int>& Dashes, double Unit, bool Vertical);
  void FlushFrameLines();
  TRect FCopyToRect{};
  Boolean FAutoFillPageFooter = false;
  Boolean FDrawGridLine = true;
  Integer FCurrRecordIndex = 0;
  Integer FPageCount = 0;
  Boolean FHorzAutoCenter = true;
  Boolean FVertAutoCenter = false;
  Integer FpgSize = 9;  // A4
  Integer FpgWidth = 0, FpgHeight = 0;
  Integer FTitleRows = 0, FFooterRows = 0, FTitleColumns = 0, FFooterColumns = 0;
  TCustomKelGrid* FKelGrid = nullptr;
  std::unique_ptr<TFooterParams> FFooter, FPageFooter, FSummary;
  std::unique_ptr<TPageHeaderParams> FPageHeader;
  std::unique_ptr<TPageMargins> FPageMargins;
  TPrinterOrientation FOrientation = poPortrait;
  std::unique_ptr<TTitleParams> FTitle;
  Boolean First = true;
  Integer HorzPages = 0, VertPages = 0;
  Boolean FColorPrinter = true;
  SmallInt FBin = 0;
  String FDevice;
  TDeviceMode FDeviceMode;
  Boolean Printing = false;
  Integer FPrinterIndex = -1;
  Boolean FCollate = true;
  Integer FCopies = 1;
  String FPageNumbers;
  TPrintPages FPrintPages = pgAll;
  String FDocumentName;
  Boolean FShowProgress = true;
  Boolean FModalPreview = true;
  Boolean FDisablePrint = false;
  // Two hundred pixels is about 5 cm at the screen's resolution: more
  // paper than that is not wasted to keep a column or row whole.
  Integer FHorzSpaceToBreak = 200, FVertSpaceToBreak = 200;
  Integer FPageColumns = 1;
  std::unique_ptr<TBitmap> FBackBmp;
  struct THatchTile {
    TBrushStyle Style = bsSolid;
    TColor Back = clWhite, Fore = clBlack;
    std::unique_ptr<TBitmap> Bitmap;
  } FHatch;
  // The grid stream version the record is read at: the current one, which
  // is what SaveToStream writes, until a grid stream reading an older file
  // says otherwise.
  Integer FVersion;
  Boolean FDirectToPrinter = false;
  Integer FPrintZoom = 100;
  std::unique_ptr<TPrintCellData> FCellData, FTempCellData, FCellDataGet;
  // One cell's data while its sides are drawn, asked once for all the
  // attributes of its frames.
  std::unique_ptr<TPrintCellData> FFrameCellData = std::make_unique<TPrintCellData>();
  double ScaleX = 1.0, ScaleY = 1.0;
  Boolean Terminated = false;

  // The print job: the hidden window that AsyncPrintReport posts to, a
  // window TerminateShow disposes of (the job itself never keeps one
  // there), and the error that ended the last job.
  void JobWndProc(TMessage& Message);
  // InternalPrint without its finish events: false when the job failed.
  Boolean RunPages(Boolean Flag);
  // Ends the document, or aborts it when the job failed or was cancelled.
  void EndDocument(Boolean Ok);
  // Printing off, then OnPrintFinish and OnPrintReport.
  void FinishJob();
  HWND FHandle = nullptr;
  TForm* FProgressForm = nullptr;
  String FJobError;
  Integer FSaveZoom = 100;
  Integer FPagesPrinted = 0;
  // A composite document runs this report after another one on the same
  // paper: its first printed page starts a new sheet as well.
  friend class TKelCompositePrint;
  Boolean FContinuesDocument = false;
};

}  // namespace kelbox

// The composite document of several reports belongs with the component.
#include "print/CompositePrint.h"
