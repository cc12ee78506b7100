// orderdrop <exchange folder> <file name> [line ...]
// Writes an order file into the exchange folder the way a DMS should: into a
// temporary file first and then renamed, so the import never sees half a file.
// Lines come from the arguments, or from standard input when none are given.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: orderdrop <exchange folder> <file name> [line ...]\n");
        return 2;
    }
    QStringList lines = args.mid(3);
    if (lines.isEmpty()) {
        QTextStream in(stdin);
        for (int i = 0; i < 1000000 && !in.atEnd(); ++i)
            lines.append(in.readLine());
    }
    QSaveFile file(QDir(args.at(1)).filePath(QFileInfo(args.at(2)).fileName()));
    if (!file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "orderdrop: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    for (const QString &line : lines)
        file.write(line.toLatin1() + "\r\n");
    if (!file.commit()) {
        std::fprintf(stderr, "orderdrop: %s\n", qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
