#pragma once

// The release text shown in the window, the close question and the log.
inline constexpr const char *TARVEX_RELEASE_TEXT = "4.3.27.d84o09v";
