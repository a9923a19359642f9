// What the shared library exports. It builds with hidden visibility, so only
// the classes, functions and variables marked here are part of its ABI;
// the helpers behind them stay private to the library.
#pragma once

#define KELBOX_API __attribute__((visibility("default")))
