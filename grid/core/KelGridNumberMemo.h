// The shown form of numbers, remembered. Every repaint turns the same stored
// numbers into the same grouped, rounded texts; the result depends only on
// the stored text, the number attributes and the process-wide separators,
// which make the key together, so a changed cell, column or setting finds a
// key of its own and nothing has to be forgotten.
#pragma once

#include <cstddef>

namespace kelbox::paint {

// What the remembered texts hold now (bytes, estimated) and how many there
// are; for the paint benchmark's memory counters.
size_t NumberTextBytes();
size_t NumberTextCount();

}  // namespace kelbox::paint
