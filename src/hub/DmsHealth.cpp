/*
 * Keeps the time of the last success and the last error with its time, and emits Changed on each
 * update; Reset clears all three.
 */
#include "DmsHealth.h"

void TDmsHealth::Succeeded()
{
    FLastSuccess = QDateTime::currentDateTime();
    emit Changed();
}

void TDmsHealth::Failed(const QString &error)
{
    FLastError = error;
    FLastErrorTime = QDateTime::currentDateTime();
    emit Changed();
}

void TDmsHealth::Reset()
{
    FLastSuccess = QDateTime();
    FLastError.clear();
    FLastErrorTime = QDateTime();
    emit Changed();
}
