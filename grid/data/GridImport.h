// Reading a worksheet of a spreadsheet workbook (.xlsx, .ods or .csv) into
// a grid. The whole file is read into a sheet of its own first; the grid
// takes that sheet over only when all of it has been read, so a damaged or
// hostile file raises EImportError and leaves the grid as it was. Nothing
// in a file is ever run: formulas become the grid's own formulas where its
// formula language has them, else their stored results.
#pragma once

#include "platform/rtl/Export.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace kelbox {

class TCustomKelGrid;
class TProgressBar;

// A file that cannot be read as a workbook, or a sheet or an area it does
// not have; the message says which.
KELBOX_EXCEPTION(EImportError, Exception);

enum TWorkbookFormat : uint8_t { wfDetect, wfXlsx, wfOds, wfCsv };

// The rectangle of one sheet to read: 0-based sheet rows and columns; a
// negative last row or column means the last one used. Sheet is the 0-based
// position of the sheet in the workbook (a negative one is the first); the
// first sheet, when it is a chart sheet, means the first worksheet (with a
// note), and another chart sheet is refused.
struct KELBOX_API TImportArea {
  Integer FirstRow = 0;
  Integer FirstCol = 0;
  Integer LastRow = -1;
  Integer LastCol = -1;
  Integer Sheet = 0;
};

// How a text file of comma-separated values is read: its encoding and the
// character between its fields. By default both come from the file: the
// encoding from its byte-order mark, else UTF-16 when its bytes are an
// ASCII text's in that form, else UTF-8 when they are well-formed UTF-8,
// else the encoding of the user's locale (the process's code page when
// the locale names none); the separator is the comma, semicolon or tab its
// first records split into most alike. CodePage, when given, names the
// encoding in place of Encoding: a code page number ("1252", "936",
// "54936") or an encoding's name ("GB18030", "ISO-8859-15", "UTF-16LE").
// Bytes that are no character of the encoding are an error naming their
// line: nothing is replaced.
enum TCsvEncoding : uint8_t { ceDetect, ceUtf8, ceUtf16LE, ceUtf16BE, ceAnsi };
struct KELBOX_API TCsvOptions {
  TCsvEncoding Encoding = ceDetect;
  Char Separator = 0;  // 0: found in the file
  String CodePage = {};
};

// What an import did: the size the grid got, and a note for each thing of
// the file it left out (cells beyond the grid's limits, formulas kept as
// their results), each a sentence for a person.
struct KELBOX_API TImportReport {
  Integer Rows = 0;
  Integer Cols = 0;
  std::vector<String> Notes;
};

// Limits of what an import reads, checked before anything is allocated for
// it: a file or a compressed part larger than these is refused.
constexpr int64_t MaxImportFileBytes = int64_t{1} << 30;
constexpr int64_t MaxImportUnpackedBytes = int64_t{1} << 30;
// The most cells of a sheet an import makes room for (a few bytes of a
// file can name a far cell); rows beyond are left out, with a note.
constexpr Integer MaxImportCells = 1 << 24;

// Reads FileName (its format from its content; a .csv by its extension)
// into Grid. Raises EImportError with the grid unchanged; for a record of
// a text file that cannot be read, the message names its line. Progress,
// when given, follows the import's steps and is hidden again at its end
// when it was hidden.
KELBOX_API TImportReport ImportWorkbook(TCustomKelGrid& Grid, const String& FileName, const TImportArea& Area = {},
                                        const TCsvOptions& Csv = {}, TProgressBar* Progress = nullptr);
// The same from the bytes of a file.
KELBOX_API TImportReport ImportWorkbookBytes(TCustomKelGrid& Grid, std::string_view Bytes, TWorkbookFormat Format,
                                             const TImportArea& Area = {}, const TCsvOptions& Csv = {});

}  // namespace kelbox
