// A text that holds line breaks, drawn in one line's layout (no word wrap):
// its lines stand one under another as one block, each aligned across the
// cell as the wrapped layout aligns its lines, so a text that a workbook or
// a CSV file brings with breaks shows every line that fits in the cell.
#pragma once

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/rtl/Export.h"

namespace kelbox {

// The lines of Text as a string list splits them: at CR, LF or CR LF; a
// break at the very end starts no line.
KELBOX_API std::vector<String> SplitTextLines(const String& Text);

inline bool HasLineBreak(const String& Text) { return Text.find_first_of(u"\r\n") != String::npos; }

// Calls Draw(Line, Box) for each line of Text that starts above Bottom,
// from Top down. LineBox(Line, Room) gives the box a single line takes when
// placed at the top of Room (Left, Y, Right, Bottom). Empty lines take no
// room, as the block's own measure gives them none.
template <typename LineBoxFn, typename DrawFn>
void ForEachTextLine(const String& Text, Integer Left, Integer Top, Integer Right, Integer Bottom, LineBoxFn&& LineBox,
                     DrawFn&& Draw) {
  Integer y = Top;
  for (const String& line : SplitTextLines(Text)) {
    if (y >= Bottom) break;
    if (line.empty()) continue;
    const TRect box = LineBox(line, TRect{Left, y, Right, Bottom});
    Draw(line, box);
    y = box.Bottom;
  }
}

}  // namespace kelbox
