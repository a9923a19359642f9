/*
 * Supplies the wording and fonts of the small editor dialogs as constant UTF-16 literals, with no
 * code to run. Including the header gives these const definitions external linkage, so that other
 * sources can link to them.
 */
#include "resources/EditorDialogStrings.h"

namespace kelbox {

const char16_t* const SSingleLine = u"行";
const char16_t* const SMultipleLines = u"行";
const char16_t* const SStringsLoad = u"打开...";
const char16_t* const SStringSave = u"保存...";
const char16_t* const SHelp = u"帮助";
const char16_t* const SStringsFormFontName = u"Tahoma";
const char16_t* const SStringsFormFontSize = u"8";
const char16_t* const SNoHelp = u"没有可用的帮助。";

const char16_t* const SPicEditor = u"图像编辑器";
const char16_t* const SPicLoad = u"打开...";
const char16_t* const SPicSave = u"保存...";
const char16_t* const SPicClear = u"清除";
const char16_t* const SPicFormFontName = u"宋体";
const char16_t* const SPicFormFontSize = u"9";
const char16_t* const SLoadPictureTitle = u"打开图像";
const char16_t* const SSavePictureTitle = u"保存图像为";

const char16_t* const SInsertCountDlgFontName = u"宋体";
const char16_t* const SInsertCountDlgFontSize = u"9";
// With a limit of 50 it reads 数量不能超过 50。, "must not exceed 50", so 50 itself is still allowed.
const char16_t* const SInsertCountTooLarge = u"数量不能超过 %d。";

const char16_t* const STableRCCaption = u"表格行列设置";
const char16_t* const STableRCRowsLabel = u"行数(&R)：";
const char16_t* const STableRCColsLabel = u"列数(&C)：";
const char16_t* const STableRCFontName = u"宋体";
const char16_t* const STableRCFontSize = u"9";

}  // namespace kelbox
