/*
 * Holds the wording of the cell-format dialog as UTF-16 literals that live as long as the program.
 * Nothing here runs: each pointer is a constant set before any code starts, so other static
 * initialisers may read it. The header must be included, because a const at namespace scope is
 * private to its source file unless an extern declaration is seen first; without it, users of
 * these names would not link.
 */
#include "resources/CellFormatStrings.h"

namespace kelbox {

const char16_t* const SCellStyleCaption = u"单元格格式";
const char16_t* const SColumnStyleCaption = u"表格列格式";
const char16_t* const SEntityStyleFormFontName = u"宋体";
const char16_t* const SEntityStyleFormFontSize = u"9";
const char16_t* const SNumberTabSheet = u"数字";
const char16_t* const SAlignTabSheet = u"对齐";
const char16_t* const SFontTabSheet = u"字体";
const char16_t* const SFrameTabSheet = u"边框";
const char16_t* const SPatternTabSheet = u"图案";
const char16_t* const SCellTypeTabSheet = u"输入格式";
const char16_t* const SProtectTabSheet = u"保护";
const char16_t* const SClassTypeLabel = u"分类(&C):";
// Eight items, by position from 0: general, currency, integer, positive integer, negative integer,
// float, positive float, negative float.
const char16_t* const SClassItems = u"常规;货币;整数;正整数;负整数;浮点数;正浮点数;负浮点数";
const char16_t* const SClassExampleLabel = u"示例";
const char16_t* const SUseThousandSept = u"使用千位分隔符(,)";
const char16_t* const SDigitsLabel = u"小数位数:";
const char16_t* const STrimZero = u"自动去掉小数点后面的0";
const char16_t* const STextAlignLabel = u"文本对齐方式";
const char16_t* const SGraphAlignLabel = u"图像对齐方式";
const char16_t* const SHorzAlign = u"水平对齐:";
const char16_t* const SVertAlign = u"垂直对齐:";
// Left, right, centre: centre is at position 2, not between the two sides.
const char16_t* const SHorzAlignItems = u"靠左;靠右;居中";
const char16_t* const SVertAlignItems = u"靠上;靠下;居中";
const char16_t* const STextControlLabel = u"文本控制";
const char16_t* const SGraphControlLabel = u"图像控制";
const char16_t* const SWordWrap = u"自动换行";
const char16_t* const SVerticalText = u"垂直输出";
const char16_t* const SScaleFont = u"缩小字体填充";
const char16_t* const SMarginLabels = u"左边距:;右边距:;上边距:;下边距:";
const char16_t* const SFontName = u"字体:";
const char16_t* const SFontStyle = u"字形:";
// Regular, italic, bold, bold italic. The space in the last item belongs to it; only ";"
// separates.
const char16_t* const SFontStyleItems = u"常规;倾斜;加粗;加粗 倾斜";
const char16_t* const SFontSize = u"字号:";
const char16_t* const SFontEffect = u"效果";
const char16_t* const SFontStrikeOut = u"删除线";
const char16_t* const SFontUnderLine = u"下划线";
const char16_t* const SFontColor = u"颜色:";
const char16_t* const SFontCharset = u"字符集:";
const char16_t* const SFontExample = u"示例";
const char16_t* const SLineLabel = u"边线";
const char16_t* const SFrameLabel = u"边框";
const char16_t* const SBorderButtons = u"全部;上;下;左;右;无";
const char16_t* const SFrameColor = u"颜色:";
const char16_t* const SFrameWidth = u"宽度:";
const char16_t* const SFrameStyle = u"样式:";
const char16_t* const SCellBackColorLabel = u"单元格底纹";
const char16_t* const SCustomColorHint = u"自定义";
const char16_t* const SCellBackStyle = u"图案:";
const char16_t* const SCellTypeLabel = u"类型:";
const char16_t* const SCellTypeItems = u"常规;下拉组合框;按钮;复选框;日期;RTF编辑框;单选按钮;增减按钮;超级链接";
const char16_t* const SCellType_Example = u"示例";
const char16_t* const SSpinButton_Increment = u"步长:";
const char16_t* const SLockCell = u"锁定单元格";
const char16_t* const SReadOnlyCell = u"只读";
const char16_t* const SDirectInput = u"可直接输入(仅针对组合框类单元格)";
const char16_t* const SPrintable = u"可打印";
// An entry of 0 gives 字号“0”无效, followed by the range 1 to 1638. The limits are plain text here, so
// a changed limit needs this sentence changed too.
const char16_t* const SFormatBadFontSize = u"字号“%s”无效：请输入 1 到 1638 之间的整数。";
const char16_t* const SFormatBadColor = u"颜色“%s”无效：请输入颜色名称或数值。";
const char16_t* const SFormatBadFrameWidth = u"边框宽度无效：请输入 1 到 3 之间的整数。";

}  // namespace kelbox
