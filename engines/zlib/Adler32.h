// Adler-32 as zlib computes it, faster where the processor has the vector
// instructions for it: a parallel save checksums every plain byte of the
// image once more beside deflating it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelbox {

// The checksum of Count bytes of Data going on from Adler (1 to start),
// equal to zlib's adler32(Adler, Data, Count) for every input.
uint32_t Adler32(uint32_t Adler, const uint8_t* Data, size_t Count);

}  // namespace kelbox
