#pragma once

#include <QString>

#include "ReleaseRequest.h"

// The release telegram a point's verdict is answered with: the point's
// address (from its number when the bus reported no character), "F", the
// order and position as the DMS answered for them, and the release flag.
QString ReleaseAnswer(const TReleaseVerdict &verdict);
