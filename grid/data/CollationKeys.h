// Collation keys of texts: byte strings whose plain byte order is the order
// of the texts in a locale's collation.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "grid/data/SortParts.h"

namespace kelbox {

// Makes the key of every text in the collation of Locale (a locale name
// such as "zh_CN"), letter case taken into account, each key ending in a
// zero byte: key X lies from Ends[X - 1] (0 for the first) to Ends[X] in
// Bytes. Many texts are shared out among a few threads. False, with
// nothing made, when the collation cannot be had.
bool MakeCollationKeys(std::span<const std::u16string_view> Texts, const std::string& Locale,
                       TScratch<unsigned char>& Bytes, TScratch<size_t>& Ends);

}  // namespace kelbox
