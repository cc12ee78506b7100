#pragma once

// AddressSanitizer keeps freed memory in quarantine and maps shadow memory,
// so bounds on resident memory mean nothing in that build (its leak checker
// watches for lost memory there instead).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool ADDRESS_SANITIZER_BUILD = true;
#else
inline constexpr bool ADDRESS_SANITIZER_BUILD = false;
#endif
