#include "resources/Bitmaps.h"

#include <cctype>
#include <iterator>

namespace kelbox {

namespace {

// The first colour of each table is the glyph's background: the strips
// draw sort glyphs transparent by the colour at (2, 2) and filter glyphs by
// the colour at (0, 0), so those pixels are background (the downward mark
// starts a row lower than the upward one to keep its (2, 2) clear).
constexpr TResourceColor kSortColors[] = {{'.', 0xFF00FF}, {'#', 0x404040}};
constexpr const char* kSortUp[] = {
    ".........", ".........", "....#....", "...###...", "..#####..", ".#######.", ".........",
};
constexpr const char* kSortDown[] = {
    ".........", ".........", ".........", ".#######.", "..#####..", "...###...", "....#....",
};

constexpr TResourceColor kFilterColors[] = {
    {'.', 0xFF00FF}, {'w', 0xFFFFFF}, {'g', 0x808080}, {'f', 0xF0F0F0}, {'k', 0x000000}, {'b', 0x0000C0},
};
// Raised button with a black arrow; pressed: sunken, arrow one pixel down
// and right; a filtered column shows the arrow in blue with a bar above.
constexpr const char* kFilterUp[] = {
    ".wwwwwwwwwww.", "wfffffffffffg", "wfffffffffffg", "wfffffffffffg", "wffkkkkkkkffg",
    "wfffkkkkkfffg", "wffffkkkffffg", "wfffffkfffffg", "wfffffffffffg", "wfffffffffffg",
    "wfffffffffffg", "wfffffffffffg", ".gggggggggggg",
};
constexpr const char* kFilterDown[] = {
    ".gggggggggggg", "gfffffffffffw", "gfffffffffffw", "gfffffffffffw", "gfffffffffffw",
    "gfffkkkkkkkfw", "gffffkkkkkffw", "gfffffkkkfffw", "gffffffkffffw", "gfffffffffffw",
    "gfffffffffffw", "gfffffffffffw", ".wwwwwwwwwwww",
};
constexpr const char* kFilteredUp[] = {
    ".wwwwwwwwwww.", "wfffffffffffg", "wffbbbbbbbffg", "wfffffffffffg", "wffbbbbbbbffg",
    "wfffbbbbbfffg", "wffffbbbffffg", "wfffffbfffffg", "wfffffffffffg", "wfffffffffffg",
    "wfffffffffffg", "wfffffffffffg", ".gggggggggggg",
};
constexpr const char* kFilteredDown[] = {
    ".gggggggggggg", "gfffffffffffw", "gfffffffffffw", "gfffbbbbbbbfw", "gfffffffffffw",
    "gfffbbbbbbbfw", "gffffbbbbbffw", "gfffffbbbfffw", "gffffffbffffw", "gfffffffffffw",
    "gfffffffffffw", "gfffffffffffw", ".wwwwwwwwwwww",
};

// Group header marks: a boxed plus on a collapsed group (a click opens
// it), a boxed minus on an expanded one.
constexpr TResourceColor kGroupColors[] = {{'.', 0xFF00FF}, {'g', 0x808080}, {'w', 0xFFFFFF}, {'k', 0x000000}};
constexpr const char* kGroupClose[] = {
    "ggggggggg", "gwwwwwwwg", "gwwwkwwwg", "gwwwkwwwg", "gwkkkkkwg", "gwwwkwwwg", "gwwwkwwwg", "gwwwwwwwg", "ggggggggg",
};
constexpr const char* kGroupExpand[] = {
    "ggggggggg", "gwwwwwwwg", "gwwwwwwwg", "gwwwwwwwg", "gwkkkkkwg", "gwwwwwwwg", "gwwwwwwwg", "gwwwwwwwg", "ggggggggg",
};

// The markers that follow a dragged column (row) title: arrows on white,
// the white left out of the marker window's shape.
constexpr TResourceColor kArrowColors[] = {{'w', 0xFFFFFF}, {'k', 0x000000}, {'r', 0x2020C0}};
constexpr const char* kArrowDown[] = {
    "wwwkkkkkwww", "wwwkrrrkwww", "wwwkrrrkwww", "wwwkrrrkwww", "kkkkrrrkkkk",
    "wkrrrrrrrkw", "wwkrrrrrkww", "wwwkrrrkwww", "wwwwkrkwwww", "wwwwwkwwwww",
};
constexpr const char* kArrowRight[] = {
    "wwwwkwwwwww", "wwwwkkwwwww", "wwwwkrkwwww", "kkkkkrrkwww", "krrrrrrrkww", "krrrrrrrrkw",
    "krrrrrrrkww", "kkkkkrrkwww", "wwwwkrkwwww", "wwwwkkwwwww", "wwwwkwwwwww",
};

// The mark of a scalable font in font lists: two letters T, the one
// behind in grey; the background is transparent (the corner pixels).
constexpr TResourceColor kTrueTypeColors[] = {{'.', 0xFF00FF}, {'g', 0x808080}, {'k', 0x000080}};
// clang-format off
constexpr const char* kTrueType[] = {
    "...............",
    "gggggggg.......",
    "g..gg..g.......",
    "...gg..........",
    "...gg.kkkkkkkk.",
    "...gg.k..kk..k.",
    "...gg....kk....",
    "..gggg...kk....",
    ".........kk....",
    ".........kk....",
    "........kkkk...",
    "...............",
};
// clang-format on

// The property list's glyphs, on a magenta key: three dots for an editor
// button, a small arrow for a drop-down button, a 90-pixel tile of the
// dotted line under each row, and the boxed minus (an open group) and plus
// (a closed group), 11 pixels high. Their painters take the key from the
// top left pixel, so every glyph has the key colour there: the buttons'
// glyphs stand in a one-pixel key frame.
constexpr TResourceColor kInspectorColors[] = {{'.', 0xFF00FF}, {'k', 0x000000}, {'g', 0x808080}, {'w', 0xFFFFFF}};
constexpr const char* kInspectorDot[] = {"..........", ".kk.kk.kk.", ".kk.kk.kk.", ".........."};
constexpr const char* kInspectorDropDownArrow[] = {
    ".........", ".kkkkkkk.", "..kkkkk..", "...kkk...", "....k....", ".........",
};
constexpr const char* kInspectorLine[] = {
    "g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.g.",
};
constexpr const char* kInspectorExpand[] = {
    ".........", "ggggggggg", "gwwwwwwwg", "gwwwwwwwg", "gwwwwwwwg", "gwkkkkkwg",
    "gwwwwwwwg", "gwwwwwwwg", "gwwwwwwwg", "ggggggggg", ".........",
};
constexpr const char* kInspectorClose[] = {
    ".........", "ggggggggg", "gwwwwwwwg", "gwwwkwwwg", "gwwwkwwwg", "gwkkkkkwg",
    "gwwwkwwwg", "gwwwkwwwg", "gwwwwwwwg", "ggggggggg", ".........",
};

template <size_t N, size_t C>
constexpr TResourceBitmap Make(std::string_view Name, const char* const (&Rows)[N], const TResourceColor (&Colors)[C]) {
  return {
      Name, static_cast<int>(std::string_view(Rows[0]).size()), static_cast<int>(N), Rows, Colors, static_cast<int>(C)};
}

// One glyph a line.
// clang-format off
const TResourceBitmap kBitmaps[] = {
    Make("SortUp", kSortUp, kSortColors),
    Make("SortDown", kSortDown, kSortColors),
    Make("FilterUp", kFilterUp, kFilterColors),
    Make("FilterDown", kFilterDown, kFilterColors),
    Make("FilteredUp", kFilteredUp, kFilterColors),
    Make("FilteredDown", kFilteredDown, kFilterColors),
    Make("GroupClose", kGroupClose, kGroupColors),
    Make("GroupExpand", kGroupExpand, kGroupColors),
    Make("ArrowDown", kArrowDown, kArrowColors),
    Make("ArrowRight", kArrowRight, kArrowColors),
    Make("TrueType", kTrueType, kTrueTypeColors),
    Make("Dot", kInspectorDot, kInspectorColors),
    Make("DropDownArrow", kInspectorDropDownArrow, kInspectorColors),
    Make("Line", kInspectorLine, kInspectorColors),
    Make("Expand", kInspectorExpand, kInspectorColors),
    Make("Close", kInspectorClose, kInspectorColors),
};
// clang-format on

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

const TResourceBitmap* FindResourceBitmap(std::string_view Name) {
  for (const TResourceBitmap& b : kBitmaps)
    if (SameName(b.Name, Name)) return &b;
  return nullptr;
}

}  // namespace kelbox
