// Precompiled for the test executables that build windows.
#pragma once

#include "test.h"
#include "widgets.h"
