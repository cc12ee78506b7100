#include "OrderFileImport.h"

#include <pugixml.hpp>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include "AppContext.h"
#include "ExchangeText.h"
#include "ExclusiveFile.h"
#include "MonitorOutput.h"
#include "OrderList.h"

namespace {

const QString SECTION_ADMINISTRATION = QStringLiteral("Administration");
const QString CSV_HEADER = QStringLiteral("Company;WipNumber;LineNo;ProductNo;Quantity;RegistrationNo;ChassisNo");
constexpr int MAX_LINE_AUTOLINE = 51;
constexpr int MAX_LINE_VISMA = 11;
constexpr int MAX_LINE_STANDARD = 31;

QStringList SplitLines(const QByteArray &bytes)
{
    QStringList lines;
    lines.reserve(bytes.count('\n') + 1);
    qsizetype start = 0;
    while (start <= bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype length = end - start;
        if (length > 0 && bytes.at(end - 1) == '\r')
            --length;
        lines.append(QString::fromLatin1(bytes.constData() + start, length));
        start = end + 1;
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "Ordernumber.txt" is 8-bit text: a character of the XML file it cannot hold
// becomes "?" at the import already, so the list does not change when it is
// read back after the next start.
QString ListText(const char *utf8) { return QString::fromLatin1(QString::fromUtf8(utf8).toLatin1()); }

// JobDetails quantities are litres with a point ("5.5") or millilitres ("12").
QString JobDetailsMillilitres(const QString &quantity)
{
    QString text = quantity;
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        QString decimals = text.mid(point + 1);
        decimals = PadRight(decimals, 3, QLatin1Char('0'));
        text = text.left(point) + decimals;
    }
    return PadLeft(text, 7, QLatin1Char('0'));
}

} // namespace

TQualityLookup QualityLookupFromDatabase(const QString &connectionName)
{
    return [connectionName](const QString &productNo) -> std::optional<int> {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!db.isOpen())
            return std::nullopt;
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT * FROM T_QUALITYNAME "
                                     "WHERE (Designation like :Designation) or (Qualityname like :Qualityname);"));
        query.bindValue(QStringLiteral(":Designation"), productNo);
        query.bindValue(QStringLiteral(":Qualityname"), productNo);
        if (!query.exec() || !query.next())
            return std::nullopt;
        return query.value(QStringLiteral("Quality")).toInt();
    };
}

TOrderFileImport::TOrderFileImport(TAppContext &context, TOrderList &orders, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FOrders(orders)
    , FTimerFileImport(new QTimer(this))
{
    FTimerFileImport->setSingleShot(true);
    FTimerFileImport->setInterval(IMPORT_INTERVAL);
    connect(FTimerFileImport, &QTimer::timeout, this, [this] { TimerFileImportTimer(); });
}

void TOrderFileImport::Start()
{
    if (!FTimerFileImport->isActive())
        FTimerFileImport->start(IMPORT_INTERVAL);
}

void TOrderFileImport::Stop() { FTimerFileImport->stop(); }

bool TOrderFileImport::Running() const { return FTimerFileImport->isActive(); }

QString TOrderFileImport::Workshop() const
{
    return FContext.Ini().ReadString(SECTION_ADMINISTRATION, QStringLiteral("Workshop"), QStringLiteral("0000"));
}

QString TOrderFileImport::LineNoFile() const { return FContext.Paths().DirUserData + QStringLiteral("lineno.ini"); }

QString TOrderFileImport::ImportFilePath() const
{
    const TIniFile ini = FContext.Ini();
    QString folder = ini.ReadString(SECTION_ADMINISTRATION, QStringLiteral("Network"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    QString name = ini.ReadString(QStringLiteral("FILE"), QStringLiteral("Order"), QStringLiteral("Orders.txt"));
    if (FSoftware == pAutolineCSV)
        name.replace(QStringLiteral("<company>"), SafeFileNamePart(Workshop()));
    return folder + name;
}

TImportResult TOrderFileImport::TimerFileImportTimer()
{
    FTimerFileImport->stop();
    FContext.Output().ShowActivity();
    const QString path = ImportFilePath();
    TImportResult result = irNoFile;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        if (FSoftware == pADP)
            result = ImportJobDetails(path);
        else if (FSoftware == pAutolineCSV)
            result = ImportCsvFile(path);
        else
            result = ImportPlainFile(path);
    }
    FTimerFileImport->start(result == irRetryLater ? RETRY_INTERVAL : IMPORT_INTERVAL);
    emit ImportFinished(result);
    return result;
}

void TOrderFileImport::FinishImport(const QString &path, qint64 elapsedMs)
{
    FOrders.ShowCount(elapsedMs);
    QFile::remove(path);
    QString error;
    if (!FOrders.SaveToFile(FContext.Paths().DirUserData + QStringLiteral("Ordernumber.txt"), &error))
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SaveOrderFile ") + error);
}

TImportResult TOrderFileImport::ImportPlainFile(const QString &path)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray bytes;
    if (!ReadFileExclusive(path, &bytes))
        return irRetryLater;
    const QStringList lines = SplitLines(bytes);

    const bool visma = FSoftware == pVisma && FContext.Ini().ReadFlag(QStringLiteral("Visma"), QStringLiteral("Order"));
    const int maxLength = FSoftware == pAutoline ? MAX_LINE_AUTOLINE : (visma ? MAX_LINE_VISMA : MAX_LINE_STANDARD);
    const QString workshop = Workshop();

    // A type code that is not a number stops the import before anything
    // changed, so the whole file is tried again later.
    QStringList accepted;
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.size() > maxLength)
            continue;
        if (visma) {
            accepted.append(
                QStringLiteral("010000") + PadLeft(trimmed, 11, QLatin1Char('0')) + QStringLiteral("0000000000000"));
            continue;
        }
        bool ok = false;
        [[maybe_unused]] const int typeCode = QStringView(line).left(2).toInt(&ok);
        if (!ok)
            return irRetryLater;
        accepted.append(line);
    }

    FOrders.BeginUpdate();
    if (visma)
        FOrders.Clear();
    FOrders.Reserve(FOrders.Count() + accepted.size());
    for (const QString &line : accepted)
        FOrders.MergeLine(line, workshop);
    FOrders.EndUpdate();
    FinishImport(path, elapsed.elapsed());
    return irImported;
}

TImportResult TOrderFileImport::ImportJobDetails(const QString &path)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray bytes;
    if (!ReadFileExclusive(path, &bytes))
        return irRetryLater;
    pugi::xml_document document;
    // A document that does not parse is most likely still being written: the
    // list is only cleared once the new one has been read completely.
    if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())))
        return irRetryLater;

    const bool extended = FContext.Ini().ReadFlag(SECTION_ADMINISTRATION, QStringLiteral("ExtendedXml"));
    const TIniFile lineNoIni(LineNoFile());
    FOrders.BeginUpdate();
    FOrders.Clear();
    if (extended)
        lineNoIni.EraseSection(QStringLiteral("VALUES"));
    for (const pugi::xml_node job : document.document_element().children("JobDetails")) {
        const pugi::xml_attribute wip = job.attribute("WipNumber");
        if (!wip)
            continue;
        const pugi::xml_node product = job.child("RequiredProduct");
        const pugi::xml_attribute quantityAttribute = product.attribute("Quantity");
        const QString quantity = quantityAttribute ? ListText(quantityAttribute.value()) : QStringLiteral("0000000");
        const QString order = PadLeft(ListText(wip.value()), 11, QLatin1Char(' ')).right(11);
        FOrders.MergeLine(QStringLiteral("010000") + order + QStringLiteral("000000") + JobDetailsMillilitres(quantity),
            QStringLiteral("0000"));
        if (extended) {
            const pugi::xml_attribute lineNo = product.attribute("LineNo");
            const QString key = order.trimmed();
            if (IsSafeIniName(key))
                lineNoIni.WriteString(
                    QStringLiteral("VALUES"), key, lineNo ? QString::fromUtf8(lineNo.value()) : QStringLiteral("0"));
        }
    }
    FOrders.EndUpdate();
    FinishImport(path, elapsed.elapsed());
    return irImported;
}

TImportResult TOrderFileImport::ImportCsvFile(const QString &path)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QByteArray bytes;
    if (!ReadFileExclusive(path, &bytes))
        return irRetryLater;
    const QStringList lines = SplitLines(bytes);
    if (lines.isEmpty() || !lines.first().contains(CSV_HEADER)) {
        QFile::remove(path);
        return irRejected;
    }
    FOrders.BeginUpdate();
    FOrders.Clear();
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = SplitSemicolonFields(lines.at(i));
        if (fields.size() > 4)
            AddCsvLine(fields);
    }
    FOrders.EndUpdate();
    FOrders.ShowCount(elapsed.elapsed());
    QString error;
    if (!FOrders.SaveToFile(FContext.Paths().DirUserData + QStringLiteral("Ordernumber.txt"), &error))
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SaveOrderFile ") + error);
    QFile file(path);
    if (!file.remove())
        FContext.WriteErrorMessageToIniFile(QStringLiteral("ImportDaimlerFileCSV ") + file.errorString());
    return irImported;
}

namespace {

// A ";" the DMS quoted inside a field would shift every field behind it in
// the list entry, for the release check and after the next start.
QString EntryField(const QString &field)
{
    QString text = field;
    text.replace(QLatin1Char(';'), QLatin1Char(' '));
    return text;
}

} // namespace

void TOrderFileImport::AddCsvLine(const QStringList &fields)
{
    const QString wipNumber = EntryField(fields.value(1));
    const QString lineNo = EntryField(fields.value(2));
    const QString productNo = fields.value(3).trimmed();
    std::optional<int> quality = FQualityLookup ? FQualityLookup(productNo) : std::nullopt;
    if (!quality)
        quality = productNo.size() > 3 ? 0 : IntegerOr(productNo, 0);

    bool ok = false;
    const double litres = fields.value(4).trimmed().toDouble(&ok);
    const QString quantity = FormatFixed(ok ? litres : 0.0, 2, QLatin1Char('.'));
    if (quantity.toDouble() == 0.0)
        return;
    QString shown = quantity;
    shown.replace(QLatin1Char('.'), FOrders.DecimalSeparator());
    FOrders.AddCsvEntry(QStringList { wipNumber, wipNumber, lineNo, QString::number(*quality), shown,
        EntryField(fields.value(5).trimmed()), EntryField(fields.value(6).trimmed()) }
                            .join(QLatin1Char(';')));
}
