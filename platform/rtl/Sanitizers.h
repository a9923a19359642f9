// KELBOX_ASAN is defined when AddressSanitizer instruments this build (gcc
// says so by a macro, clang by a feature test). Code that hands out memory
// straight from the system checks it, so that the sanitizer's heap sees
// every block it is meant to guard.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KELBOX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELBOX_ASAN 1
#endif
#endif
