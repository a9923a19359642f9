/*
 * Gives the grid, its print windows, menus and filter dialogs their texts, as constant literals
 * ready before any code runs. The header's extern declarations must be seen first, or these const
 * pointers would stay private to this source and fail to link elsewhere. Some texts are formats,
 * whose placeholders must keep their order and kind, and some are lists or file filters, whose
 * separators are part of the data. Wording is compared too: BindingSuiteTest.cpp holds its own
 * copy of the delete question, so rewording that breaks the test.
 */
#include "resources/ResourceStrings.h"

namespace kelbox {

// The caption of the message boxes that warn or report an error.
const char16_t* const SErrorCaption = u"提示";
const char16_t* const SLinkDataError = u"连接数据库时不可以加载数据。";
const char16_t* const SPrintableAreaSmall = u"可打印区域太小";
const char16_t* const SPrepareReport = u"正在准备报表";
// Ends in a full-width colon because the page numbers come after it: page 2 of 7 continues the
// text with " 2/7".
const char16_t* const SPrintingReport = u"正在打印报表：";
const char16_t* const SPreparFormFontName = u"宋体";
const char16_t* const SPreparFormFontSize = u"9";
const char16_t* const SPreviewFormCaption = u"打印预览";
const char16_t* const SPreviewFormFontName = u"宋体";
const char16_t* const SPreviewFormFontSize = u"9";
const char16_t* const SPageWidth = u"页宽";
// The text says "whole page", not "page height"; it is the counterpart of "page width" above.
const char16_t* const SPageHeight = u"全页";
const char16_t* const SZoomCaption = u"缩放";
const char16_t* const SZoomHint = u"缩放预览";
const char16_t* const SZoomFlagHint = u"放大镜";
const char16_t* const SPrintHint = u"打印";
const char16_t* const SPageSetupHint = u"页面设置";
const char16_t* const SPrintZoomHint = u"打印缩放比例";
const char16_t* const SFirstPageHint = u"第一页";
const char16_t* const SPriorPageHint = u"上一页";
const char16_t* const SNextPageHint = u"下一页";
const char16_t* const SLastPageHint = u"最后一页";
const char16_t* const SExitHint = u"退出";
// Page first, then count: 2 and 7 give "页 2/7 ", with the space at the end kept.
const char16_t* const SPageNo = u"页 %d/%d ";
const char16_t* const SNoPrinter = u"目前没有安装打印机";
const char16_t* const SPrintCaption = u"打印";
const char16_t* const SPrinter = u"打印机";
const char16_t* const SName = u"名称";
const char16_t* const SPrinterProperty = u"属性";
const char16_t* const SPages = u"页范围";
const char16_t* const SAllPage = u"全部";
const char16_t* const SCurrentPage = u"当前页";
const char16_t* const SNumbers = u"范围：";
// The example 1,3,5-12 names ten pages: 1, 3 and the eight from 5 to 12. Its separators are the
// ASCII comma and hyphen, not full-width ones.
const char16_t* const SNumbersExample = u"输入页号或页范围, 逗号分隔.例如:1,3,5-12";
const char16_t* const SCopies = u"打印份数";
const char16_t* const SNumberOfCopies = u"打印份数：";
const char16_t* const SCollate = u"整理";
const char16_t* const SPrint = u"打印";
// Whole words for all, odd and even pages; SAllPage above is the shorter "all" of the page range,
// so the two are not interchangeable.
const char16_t* const SPrintAllPages = u"全部页";
const char16_t* const SPrintOddPages = u"奇数页";
const char16_t* const SPrintEvenPages = u"偶数页";
const char16_t* const SPrintFormFontName = u"宋体";
const char16_t* const SPrintFormFontSize = u"9";

// The picture viewer of a BLOB field (and the rich-text menu's file items).
const char16_t* const SLoadFromFileMenuCaption = u"从文件装载(&L)...";
const char16_t* const SSaveToFileMenuCaption = u"保存到文件(&S)...";
// Pairs of description and patterns, with "|" both inside and between pairs and ";" between the
// patterns of one pair. The compiler joins the pieces with nothing in between, so a space or bar
// at a break must be written in one of them. The first of the eight pairs covers all six picture
// extensions.
const char16_t* const SOpenFilter =
    u"All Image File(*.jpg,*.jpeg,*.bmp,*.gif,*.emf,*.wmf)|*.jpg;*.jpeg;*.bmp;*.gif;*.emf;*.wmf|JPEG Image File "
    u"(*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|GIF Image (*.gif)|*.gif|Enhanced Metafiles "
    u"(*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Any File(*.*)|*.*";
// Seven pairs, without the combined entry that opens SOpenFilter, since a file is saved in one
// format. Positions therefore differ by one: *.jpg is the first pair here and the second there.
const char16_t* const SSaveFilter =
    u"JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|CompuServe GIF Image "
    u"(*.gif)|*.gif|Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf|Any File (*.*)|*.*";
// The rich-text control's own editing menu.
const char16_t* const SUndoMenuCaption = u"撤销(&U)";
// The letter after "&" is the item's access key. U, T, C, P, D, A, R, W and O are all different,
// and differ from the L and S of the two file items above; a new item needs a letter not yet
// taken.
const char16_t* const SCutMenuCaption = u"剪切(&T)";
const char16_t* const SCopyMenuCaption = u"复制(&C)";
const char16_t* const SPasteMenuCaption = u"粘贴(&P)";
const char16_t* const SDeleteMenuCaption = u"删除(&D)";
const char16_t* const SSelAllMenuCaption = u"全选(&A)";
const char16_t* const SSuperscriptMenuCaption = u"上标(&R)";
const char16_t* const SSubscriptMenuCaption = u"下标(&W)";
const char16_t* const SInsertObjectMenuCaption = u"插入对象(&O)...";

// The filter dialogs.
const char16_t* const SOK = u"确定";
const char16_t* const SCancel = u"取消";
const char16_t* const STop10FilterDlgCaption = u"自动筛选前 10 个";
const char16_t* const STop10FilterShowCaption = u"显示";
// Largest at position 0, smallest at 1.
const char16_t* const STop10FilterRanges = u"最大;最小";
// Items at position 0, percent at 1: whether the number typed counts rows or a share of them.
const char16_t* const STop10FilterOptions = u"项;百分比";
const char16_t* const STop10FilterFontName = u"宋体";
const char16_t* const STop10FilterFontSize = u"9";
// Twelve conditions, positions 0 to 11: equal, not equal, greater, greater or equal, less, less or
// equal, then begins with, ends with and contains, each followed by its negation. For example,
// "contains" is at 10 and "does not contain" at 11.
const char16_t* const SCustomFilterCondition =
    u"等于;不等于;大于;大于或等于;小于;小于或等于;始于;并非起始于;止于;并非结束于;包含;不包含";
const char16_t* const SCustomFilterDlgCaption = u"自定义自动筛选方式";
const char16_t* const SCustomFilterShowCaption = u"显示行:";
const char16_t* const SCustomFilterNumber = u"按数值匹配";
const char16_t* const SCustomFilterAnd = u"与(&A)";
const char16_t* const SCustomFilterOr = u"或(&O)";
const char16_t* const SCustomFilterFontName = u"宋体";
const char16_t* const SCustomFilterFontSize = u"9";
const char16_t* const SFilterByTextCaption = u"按文本筛选";

// The column title's filter menu.
const char16_t* const SFilterAll = u"(全部)";
// The parentheses belong to the text of this entry and its neighbours, so a comparison has to
// include them; SCustomFilterMore below has none.
const char16_t* const SFilterTop10 = u"(前 10 个...)";
const char16_t* const SFilterCustom = u"(自定义...)";
const char16_t* const SFilterEmpty = u"(空白)";
const char16_t* const SFilterNoEmpty = u"(非空白)";
const char16_t* const SCustomFilterMore = u"更多...";

// Deleting a record from the keyboard.
const char16_t* const SDeleteRecordQuestion = u"确定要删除这行数据？";

// Sorting and grouping over merged cells.
const char16_t* const SNeedIdentMergeCell = u"此操作需要合并单元格具有相同大小。";

// What a cell on a cycle of formulas shows.
const char16_t* const SCircularReference = u"循环引用";

// Binding to a dataset.
const char16_t* const SDataSetUnidirectional = u"不可以在单向数据集上操作";

// Columns.
const char16_t* const SDuplicateColumnName = u"名为 %s 的列已经存在";
// The sentence of SDuplicateColumnName with "component" for "column": Chart1 gives 名为 Chart1
// 的组件已经存在.
const char16_t* const SDuplicateOleName = u"名为 %s 的组件已经存在";

// The object list; "%d" stands for the offending value.
const char16_t* const SListIndexError = u"List index out of bounds (%d)";
const char16_t* const SListCapacityError = u"List capacity out of bounds (%d)";
// Like the two above, takes one integer: a count of -1 ends the message with "(-1)".
const char16_t* const SListCountError = u"List count out of bounds (%d)";

// Cells.
const char16_t* const SDuplicateCellName = u"名为 %s 的单元格已经存在";

// A paste that reached past the sheet.
const char16_t* const SPasteLeftOut = u"粘贴的 %d 个单元格中有 %d 个超出了表格的范围，没有粘贴。";

// The print setting dialog's entry that prints to a PDF file.
const char16_t* const SPrintToPdfFile = u"PDF 文件";
// A single pair with no "any file" entry, so the dialog offers *.pdf only.
const char16_t* const SPdfFileFilter = u"PDF 文件 (*.pdf)|*.pdf";

}  // namespace kelbox
