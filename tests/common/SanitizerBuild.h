#pragma once

// AddressSanitizer keeps freed memory in quarantine and maps shadow memory,
// so bounds on resident memory mean nothing in that build (its leak checker
// watches for lost memory there instead).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool ADDRESS_SANITIZER_BUILD = true;
#else
inline constexpr bool ADDRESS_SANITIZER_BUILD = false;
#endif

// How many times longer a program needs for the same work in that build;
// waits that bound how long a process takes scale with it.
inline constexpr int SANITIZER_SLOWDOWN = ADDRESS_SANITIZER_BUILD ? 4 : 1;
