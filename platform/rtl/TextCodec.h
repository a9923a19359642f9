// Turning stored text bytes into String and back, for string lists and
// ini files.
#pragma once

#include <string>

#include "platform/rtl/Types.h"

namespace kelbox {

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(const std::string& bytes);
// UTF-8 BOM, UTF-16LE BOM, BOM-less valid UTF-8, else the ANSI code page.
String DecodeText(const std::string& bytes);
// UTF-16LE code units; a trailing odd byte is dropped.
String DecodeUtf16LE(const char* data, size_t size);
std::string EncodeUtf16LE(const String& s);

}  // namespace kelbox
