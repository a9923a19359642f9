// The module's resource strings: every message text and caption a person
// sees that the grid, its dialogs or its engines show, each defined once
// (in ResourceStrings.cpp) and used by name. The texts are the system's own,
// byte for byte; tests compare them, and callers may too.
//
// Include this from source files only: a unit that still keeps a text of
// the same name locally would otherwise see two.
#pragma once

#include "platform/rtl/Export.h"

namespace kelbox {

// The caption of the message boxes that warn or report an error.
extern KELBOX_API const char16_t* const SErrorCaption;
// Loading a stored sheet into a grid that shows a dataset's records.
extern KELBOX_API const char16_t* const SLinkDataError;

// Printing: a logical page smaller than a pixel.
extern KELBOX_API const char16_t* const SPrintableAreaSmall;
// The print progress window: its caption, the page being printed (a
// format's start: " %d/%d" follows) and its font.
extern KELBOX_API const char16_t* const SPrepareReport;
extern KELBOX_API const char16_t* const SPrintingReport;
extern KELBOX_API const char16_t* const SPreparFormFontName;
extern KELBOX_API const char16_t* const SPreparFormFontSize;
// The print preview window: caption, font, scale menu, button hints, the
// page label (a format: page and count) and the answer without a printer.
extern KELBOX_API const char16_t* const SPreviewFormCaption;
extern KELBOX_API const char16_t* const SPreviewFormFontName;
extern KELBOX_API const char16_t* const SPreviewFormFontSize;
extern KELBOX_API const char16_t* const SPageWidth;
extern KELBOX_API const char16_t* const SPageHeight;
extern KELBOX_API const char16_t* const SZoomCaption;
extern KELBOX_API const char16_t* const SZoomHint;
extern KELBOX_API const char16_t* const SZoomFlagHint;
extern KELBOX_API const char16_t* const SPrintHint;
extern KELBOX_API const char16_t* const SPageSetupHint;
extern KELBOX_API const char16_t* const SPrintZoomHint;
extern KELBOX_API const char16_t* const SFirstPageHint;
extern KELBOX_API const char16_t* const SPriorPageHint;
extern KELBOX_API const char16_t* const SNextPageHint;
extern KELBOX_API const char16_t* const SLastPageHint;
extern KELBOX_API const char16_t* const SExitHint;
extern KELBOX_API const char16_t* const SPageNo;
extern KELBOX_API const char16_t* const SNoPrinter;
// The print setting dialog: its captions, the example under the page
// range, the three choices of pages and its font.
extern KELBOX_API const char16_t* const SPrintCaption;
extern KELBOX_API const char16_t* const SPrinter;
extern KELBOX_API const char16_t* const SName;
extern KELBOX_API const char16_t* const SPrinterProperty;
extern KELBOX_API const char16_t* const SPages;
extern KELBOX_API const char16_t* const SAllPage;
extern KELBOX_API const char16_t* const SCurrentPage;
extern KELBOX_API const char16_t* const SNumbers;
extern KELBOX_API const char16_t* const SNumbersExample;
extern KELBOX_API const char16_t* const SCopies;
extern KELBOX_API const char16_t* const SNumberOfCopies;
extern KELBOX_API const char16_t* const SCollate;
extern KELBOX_API const char16_t* const SPrint;
extern KELBOX_API const char16_t* const SPrintAllPages;
extern KELBOX_API const char16_t* const SPrintOddPages;
extern KELBOX_API const char16_t* const SPrintEvenPages;
extern KELBOX_API const char16_t* const SPrintFormFontName;
extern KELBOX_API const char16_t* const SPrintFormFontSize;

// The picture viewer of a BLOB field (and the rich-text menu's file items).
extern KELBOX_API const char16_t* const SLoadFromFileMenuCaption;
extern KELBOX_API const char16_t* const SSaveToFileMenuCaption;
extern KELBOX_API const char16_t* const SOpenFilter;
extern KELBOX_API const char16_t* const SSaveFilter;
// The rich-text control's own editing menu.
extern KELBOX_API const char16_t* const SUndoMenuCaption;
extern KELBOX_API const char16_t* const SCutMenuCaption;
extern KELBOX_API const char16_t* const SCopyMenuCaption;
extern KELBOX_API const char16_t* const SPasteMenuCaption;
extern KELBOX_API const char16_t* const SDeleteMenuCaption;
extern KELBOX_API const char16_t* const SSelAllMenuCaption;
extern KELBOX_API const char16_t* const SSuperscriptMenuCaption;
extern KELBOX_API const char16_t* const SSubscriptMenuCaption;
extern KELBOX_API const char16_t* const SInsertObjectMenuCaption;

// The filter dialogs.
extern KELBOX_API const char16_t* const SOK;
extern KELBOX_API const char16_t* const SCancel;
extern KELBOX_API const char16_t* const STop10FilterDlgCaption;
extern KELBOX_API const char16_t* const STop10FilterShowCaption;
extern KELBOX_API const char16_t* const STop10FilterRanges;
extern KELBOX_API const char16_t* const STop10FilterOptions;
extern KELBOX_API const char16_t* const STop10FilterFontName;
extern KELBOX_API const char16_t* const STop10FilterFontSize;
extern KELBOX_API const char16_t* const SCustomFilterCondition;
extern KELBOX_API const char16_t* const SCustomFilterDlgCaption;
extern KELBOX_API const char16_t* const SCustomFilterShowCaption;
extern KELBOX_API const char16_t* const SCustomFilterNumber;
extern KELBOX_API const char16_t* const SCustomFilterAnd;
extern KELBOX_API const char16_t* const SCustomFilterOr;
extern KELBOX_API const char16_t* const SCustomFilterFontName;
extern KELBOX_API const char16_t* const SCustomFilterFontSize;
extern KELBOX_API const char16_t* const SFilterByTextCaption;

// The column title's filter menu.
extern KELBOX_API const char16_t* const SFilterAll;
extern KELBOX_API const char16_t* const SFilterTop10;
extern KELBOX_API const char16_t* const SFilterCustom;
extern KELBOX_API const char16_t* const SFilterEmpty;
extern KELBOX_API const char16_t* const SFilterNoEmpty;
extern KELBOX_API const char16_t* const SCustomFilterMore;

// Deleting a record from the keyboard.
extern KELBOX_API const char16_t* const SDeleteRecordQuestion;

// Sorting and grouping over merged cells.
extern KELBOX_API const char16_t* const SNeedIdentMergeCell;

// What a cell on a cycle of formulas shows.
extern KELBOX_API const char16_t* const SCircularReference;

// Binding to a dataset.
extern KELBOX_API const char16_t* const SDataSetUnidirectional;

// Columns.
extern KELBOX_API const char16_t* const SDuplicateColumnName;

// Embedded objects and charts: a name a component already has (a format:
// the name).
extern KELBOX_API const char16_t* const SDuplicateOleName;

// The object list; "%d" stands for the offending value.
extern KELBOX_API const char16_t* const SListIndexError;
extern KELBOX_API const char16_t* const SListCapacityError;
extern KELBOX_API const char16_t* const SListCountError;

// Cells.
extern KELBOX_API const char16_t* const SDuplicateCellName;

// A paste that reached past the sheet (a format: the cells pasted, the
// cells left out).
extern KELBOX_API const char16_t* const SPasteLeftOut;

// The print setting dialog's entry that prints to a PDF file, and the
// filter of the dialog that names the file.
extern KELBOX_API const char16_t* const SPrintToPdfFile;
extern KELBOX_API const char16_t* const SPdfFileFilter;

}  // namespace kelbox
