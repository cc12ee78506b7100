#pragma once

class TIniFile;

// [Administration] Ordercheck.
enum TReleaseMode
{
    rmCheck = 0,
    rmAllowAll = 1,
    rmRefuseAll = 2
};

// [Administration] Ordercheck as the bus and the units apply it: 1 allows
// all, 2 refuses all, anything else (missing, hand-edited) checks.
TReleaseMode ReadReleaseMode(const TIniFile &ini);
bool WriteReleaseMode(const TIniFile &ini, TReleaseMode mode);
