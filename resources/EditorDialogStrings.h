// The captions and fonts of the designer's small editor dialogs (string
// list, row count, table size) and of the picture editor, each defined once
// (in EditorDialogStrings.cpp) and used by name. The OK and Cancel captions
// are the common ones of ResourceStrings.h.
#pragma once

#include "platform/rtl/Export.h"

namespace kelbox {

// The string-list editor: the unit word of its line count (the same for
// one line and for several), its buttons and font.
extern KELBOX_API const char16_t* const SSingleLine;
extern KELBOX_API const char16_t* const SMultipleLines;
extern KELBOX_API const char16_t* const SStringsLoad;
extern KELBOX_API const char16_t* const SStringSave;
extern KELBOX_API const char16_t* const SHelp;
extern KELBOX_API const char16_t* const SStringsFormFontName;
extern KELBOX_API const char16_t* const SStringsFormFontSize;
// The help button when the host has no help to show.
extern KELBOX_API const char16_t* const SNoHelp;

// The picture editor.
extern KELBOX_API const char16_t* const SPicEditor;
extern KELBOX_API const char16_t* const SPicLoad;
extern KELBOX_API const char16_t* const SPicSave;
extern KELBOX_API const char16_t* const SPicClear;
extern KELBOX_API const char16_t* const SPicFormFontName;
extern KELBOX_API const char16_t* const SPicFormFontSize;
extern KELBOX_API const char16_t* const SLoadPictureTitle;
extern KELBOX_API const char16_t* const SSavePictureTitle;

// The row-count prompt's font (its captions are those of its layout).
extern KELBOX_API const char16_t* const SInsertCountDlgFontName;
extern KELBOX_API const char16_t* const SInsertCountDlgFontSize;
// A count above the most the caller allows (a format: %d is that most).
extern KELBOX_API const char16_t* const SInsertCountTooLarge;

// The table-size prompt.
extern KELBOX_API const char16_t* const STableRCCaption;
extern KELBOX_API const char16_t* const STableRCRowsLabel;
extern KELBOX_API const char16_t* const STableRCColsLabel;
extern KELBOX_API const char16_t* const STableRCFontName;
extern KELBOX_API const char16_t* const STableRCFontSize;

}  // namespace kelbox
