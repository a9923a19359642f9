// The captions, hints and messages of the grid designer and its inspector
// window.
#pragma once

#include "platform/rtl/Export.h"

namespace kelbox {

// Form and inspector window fonts.
extern KELBOX_API const char16_t* const SDesignFormCaption;
// The declarations in this header are pointers to constant UTF-16 text, and the pointers are
// constant too, so a caption cannot be replaced at run time by assignment.
extern KELBOX_API const char16_t* const SDesignFormFontName;
// Declared as text, not as a number; a numeric font size has to be parsed from it.
extern KELBOX_API const char16_t* const SDesignFormFontSize;
extern KELBOX_API const char16_t* const SInspectorCaption;
extern KELBOX_API const char16_t* const SInspectorFormFontName;
extern KELBOX_API const char16_t* const SInspectorFormFontSize;
// Main menu.
extern KELBOX_API const char16_t* const SFileMenu;
// A command's menu text and its toolbar hint are separate constants, as with SFileNew and
// SFileNewHint or SOpenMenu and SOpenHint. Rewording one leaves the other as it was, so change
// them together.
extern KELBOX_API const char16_t* const SFileNew;
extern KELBOX_API const char16_t* const SOpenMenu;
extern KELBOX_API const char16_t* const SImportMenu;
extern KELBOX_API const char16_t* const SSaveMenu;
extern KELBOX_API const char16_t* const SSaveASMenu;
extern KELBOX_API const char16_t* const SExportMenu;
extern KELBOX_API const char16_t* const SPrintSetting;
extern KELBOX_API const char16_t* const SPrintMenu;
extern KELBOX_API const char16_t* const SPreviewMenu;
extern KELBOX_API const char16_t* const SApplyMenu;
extern KELBOX_API const char16_t* const SExitMenu;
extern KELBOX_API const char16_t* const SEditMenu;
// ResourceStrings.h has SCopyMenuCaption, SCutMenuCaption and SPasteMenuCaption for the rich-text
// control's menu. They share this namespace and type, so a mix-up compiles without complaint; the
// names without "Caption" are the designer's.
extern KELBOX_API const char16_t* const SCopyMenu;
extern KELBOX_API const char16_t* const SCutMenu;
extern KELBOX_API const char16_t* const SPasteMenu;
extern KELBOX_API const char16_t* const SDeleteOleMenu;
extern KELBOX_API const char16_t* const SMergeMenu;
extern KELBOX_API const char16_t* const SUndoMergeMenu;
extern KELBOX_API const char16_t* const SInsertRowMenu;
// Inserting and appending, for rows and for columns, make four groups of the same shape: a general
// name, a "One" name and a plural name, as in SInsertRowMenu, SInsertOneRowMenu and
// SInsertRowsMenu. A change to one group keeps the pattern only if the other three follow.
extern KELBOX_API const char16_t* const SInsertOneRowMenu;
extern KELBOX_API const char16_t* const SInsertRowsMenu;
extern KELBOX_API const char16_t* const SAppendRowMenu;
extern KELBOX_API const char16_t* const SAppendOneRowMenu;
extern KELBOX_API const char16_t* const SAppendRowsMenu;
extern KELBOX_API const char16_t* const SInsertColMenu;
extern KELBOX_API const char16_t* const SInsertOneColMenu;
extern KELBOX_API const char16_t* const SInsertColsMenu;
extern KELBOX_API const char16_t* const SAppendColMenu;
extern KELBOX_API const char16_t* const SAppendOneColMenu;
extern KELBOX_API const char16_t* const SAppendColsMenu;
// Deleting has a single name for rows and a single one for columns, without the "One" and plural
// forms of the groups above.
extern KELBOX_API const char16_t* const SDeleteRowMenu;
extern KELBOX_API const char16_t* const SDeleteColMenu;
extern KELBOX_API const char16_t* const SAllFrameMenu;
// The matching hint is spelled SOuterFrameHint, so a search for "OutFrame" does not find it.
extern KELBOX_API const char16_t* const SOutFrameMenu;
extern KELBOX_API const char16_t* const SNoFrameMenu;
extern KELBOX_API const char16_t* const SCellStyleMenu;
extern KELBOX_API const char16_t* const SColumnStyleMenu;
extern KELBOX_API const char16_t* const SGetGridSizeFromPrinterMenu;
extern KELBOX_API const char16_t* const SViewMenu;
// The hints for this entry and the next go by other stems, SShowInspectorHint and
// SShowPageLineHint; look for both spellings when renaming.
extern KELBOX_API const char16_t* const SViewInspectorMenu;
extern KELBOX_API const char16_t* const SPageLineMenu;
extern KELBOX_API const char16_t* const SInsertMenu;
extern KELBOX_API const char16_t* const SInsertGraphicMenu;
extern KELBOX_API const char16_t* const SInsertOleMenu;
extern KELBOX_API const char16_t* const SHelpMenu;
extern KELBOX_API const char16_t* const SAboutMenu;
// Toolbar hints.
extern KELBOX_API const char16_t* const SFileNewHint;
extern KELBOX_API const char16_t* const SOpenHint;
extern KELBOX_API const char16_t* const SSaveHint;
extern KELBOX_API const char16_t* const SImportHint;
extern KELBOX_API const char16_t* const SExportHint;
// Copy and paste have hints here, while SCutMenu has no counterpart in this group.
extern KELBOX_API const char16_t* const SCopyHint;
extern KELBOX_API const char16_t* const SPasteHint;
extern KELBOX_API const char16_t* const SInsertRowHint;
extern KELBOX_API const char16_t* const SAppendRowHint;
extern KELBOX_API const char16_t* const SDeleteRowHint;
extern KELBOX_API const char16_t* const SInsertColHint;
extern KELBOX_API const char16_t* const SAppendColHint;
extern KELBOX_API const char16_t* const SDeleteColHint;
extern KELBOX_API const char16_t* const SShowPageLineHint;
extern KELBOX_API const char16_t* const SShowInspectorHint;
extern KELBOX_API const char16_t* const SPreviewHint;
// Hints only. The captions of OK and Cancel buttons are SOK and SCancel in ResourceStrings.h,
// which differ from these names by little more than the suffix.
extern KELBOX_API const char16_t* const SOkHint;
extern KELBOX_API const char16_t* const SCancelHint;
extern KELBOX_API const char16_t* const SMergeHint;
extern KELBOX_API const char16_t* const SAllFrameHint;
extern KELBOX_API const char16_t* const SOuterFrameHint;
extern KELBOX_API const char16_t* const SNoFrameHint;
// From here to the end of the group, the hints for colours, font styles and text alignment have no
// menu constant of the same stem above.
extern KELBOX_API const char16_t* const SBrushColorHint;
extern KELBOX_API const char16_t* const SFontColorHint;
extern KELBOX_API const char16_t* const SBoldHint;
extern KELBOX_API const char16_t* const SItalicHint;
extern KELBOX_API const char16_t* const SUnderlineHint;
extern KELBOX_API const char16_t* const SLeftJustifyHint;
extern KELBOX_API const char16_t* const SCenterHint;
extern KELBOX_API const char16_t* const SRightJustifyHint;
// Formatting strip labels.
extern KELBOX_API const char16_t* const SRowHeightLabel;
extern KELBOX_API const char16_t* const SColWidthLabel;
// Questions and notes.
extern KELBOX_API const char16_t* const SApplyWarning;
extern KELBOX_API const char16_t* const SSaveWarning;
extern KELBOX_API const char16_t* const SNeedSelectACell;
// Kept apart from SNeedSelectACell, so the caller has to choose the note that fits what its
// command works on, a cell or a column.
extern KELBOX_API const char16_t* const SNeedSelectAColumn;
extern KELBOX_API const char16_t* const SClearContentTip;
extern KELBOX_API const char16_t* const SStringsEditor;
// The path replaces %s.
extern KELBOX_API const char16_t* const SFileAlreadyExist;
// File dialog filters.
extern KELBOX_API const char16_t* const SGridFileFilter;
extern KELBOX_API const char16_t* const SAllFilesFilter;
extern KELBOX_API const char16_t* const SWorkbookFilter;
// Component editor.
extern KELBOX_API const char16_t* const SGridDesignerVerb;
extern KELBOX_API const char16_t* const SAboutKelboxVerb;
extern KELBOX_API const char16_t* const SPaletteName;
extern KELBOX_API const char16_t* const SCustomPaper;
// The editing commands: the count prompt's captions and labels, and the
// notes of a file command that failed (the path replaces the first %s, the
// reason the second; %d is the most columns).
extern KELBOX_API const char16_t* const SInsertCountDlgCaption1;
// Four captions stand against two label captions below, so the number at the end of a caption is
// not the number of its label.
extern KELBOX_API const char16_t* const SInsertCountDlgCaption2;
extern KELBOX_API const char16_t* const SInsertCountDlgCaption3;
extern KELBOX_API const char16_t* const SInsertCountDlgCaption4;
// The font of this prompt and its message for too large a count are in EditorDialogStrings.h,
// under SInsertCountDlgFontName and SInsertCountTooLarge.
extern KELBOX_API const char16_t* const SInsertCountDlgLabelCaption1;
extern KELBOX_API const char16_t* const SInsertCountDlgLabelCaption2;
extern KELBOX_API const char16_t* const SBadTableSize;
extern KELBOX_API const char16_t* const SCannotCreateFile;
// In a note with two %s, both arguments are text. Swapping path and reason therefore still
// compiles, and the mistake shows only in the message the user reads.
extern KELBOX_API const char16_t* const SCannotOpenFile;
extern KELBOX_API const char16_t* const SCannotSaveFile;
extern KELBOX_API const char16_t* const SCannotImportFile;
extern KELBOX_API const char16_t* const SCannotApplyWork;
extern KELBOX_API const char16_t* const SSizeOutOfRange;
extern KELBOX_API const char16_t* const SNotAGridFile;

}  // namespace kelbox
