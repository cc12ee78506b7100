#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QByteArray>
#include <QString>

class TAppContext;

// What every fuzz target shares: a core application, a data folder in a
// temporary directory with its application context, and a throwaway
// dispensing database. Created once per fuzzing process: the inputs run
// against the same folder, as a program that runs for months would.
class TFuzzEnv
{
public:
    static TFuzzEnv &Instance();

    TAppContext &Context() { return *FContext; }
    QString Path() const;
    // The QSqlDatabase connection of the dispensing database.
    QString Connection() const;
    // Writes bytes to a file below the data folder and returns its path.
    QString WriteFile(const QString &name, const QByteArray &bytes) const;
    // Empties the INI file so one input's settings do not leak into the next.
    void ResetIni() const;

private:
    TFuzzEnv();
    ~TFuzzEnv();
    struct TData;
    std::unique_ptr<TData> FData;
    TAppContext *FContext = nullptr;
};

// The fuzzer's bytes as they would arrive on a line: 8-bit text.
inline QString Latin1Text(const uint8_t *data, size_t size)
{
    return QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

inline QByteArray Bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
