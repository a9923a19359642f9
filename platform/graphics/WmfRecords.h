// Private to the metafile code: Windows metafiles (the 16-bit record
// format) played onto a DC and written from an enhanced metafile.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/Metafile.h"

namespace kelbox::wmf {

// The header and every record's size checked: 18-byte header of a memory or
// disk metafile, records of at least 3 words inside the bytes.
bool Sound(const uint8_t* data, size_t size);
// The window the metafile sets first (origin and extent); false when it
// sets none.
bool Window(const uint8_t* data, size_t size, TRect& window);
// Plays sound bytes onto hdc in its current mapping; unknown records and
// records too short for their parameters are skipped.
void Play(HDC hdc, const uint8_t* data, size_t size);
// The enhanced metafile's records as Windows-metafile bytes, in the
// picture's reference pixels under an anisotropic window of its frame.
std::vector<uint8_t> FromEnhanced(const std::vector<uint8_t>& emf);

}  // namespace kelbox::wmf
