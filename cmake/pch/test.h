// Precompiled for the test executables. <QTest> itself stays out: it reads
// macros that differ between test folders and between tests with and without
// widgets, and a precompiled header is only valid where they are the same.
#pragma once

#include "core.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/qbenchmark.h>
#include <QtTest/qtestcase.h>
#include <QtTest/qtestdata.h>
