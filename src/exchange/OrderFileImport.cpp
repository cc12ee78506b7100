/*
 * Polls the configured network folder for the order file. Once the file has stopped changing, it
 * locks the file and merges it into the order list in time-limited slices, driven by a
 * zero-interval timer so the event loop keeps running through large files. A job goes through
 * validation (plain and XML formats), the merge, a completion step that shows the count and
 * removes the source, and a stepped save of Ordernumber.txt. FSeen remembers the file last looked
 * at, with its settle start and failure count, across ticks. EndJob, Failed and Reject end a job
 * and restart the poll timer. A new job starts only while none is running.
 */
#include "OrderFileImport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>
#include <QXmlStreamReader>

#include "AppContext.h"
#include "ExchangeText.h"
#include "ExclusiveFile.h"
#include "LineReader.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "OrderList.h"

namespace {

const QString SECTION_ADMINISTRATION = QStringLiteral("Administration");
// MergeCsv accepts a file only when its first line contains this text somewhere, so bytes before
// it or extra columns after it do not matter.
const QString CSV_HEADER = QStringLiteral("Company;WipNumber;LineNo;ProductNo;Quantity;RegistrationNo;ChassisNo");
// The longest trimmed line each plain format takes; longer lines are passed over without being
// refused.
constexpr int MAX_LINE_AUTOLINE = 51;
constexpr int MAX_LINE_VISMA = 11;
constexpr int MAX_LINE_STANDARD = 31;
// XML is parsed a piece at a time; a piece takes a few milliseconds.
constexpr qint64 XML_PIECE = 256 * 1024;
// Lines between two looks at the clock of a slice.
constexpr int LINES_PER_CLOCK_LOOK = 128;
constexpr qint64 MEGABYTE = 1024 * 1024;

// "Ordernumber.txt" is 8-bit text: a character of the XML file it cannot hold
// becomes "?" at the import already, so the list does not change when it is
// read back after the next start.
QString ListText(const QString &text) { return QString::fromLatin1(text.toLatin1()); }

// JobDetails quantities are litres with a point ("5.5") or millilitres ("12").
QString JobDetailsMillilitres(const QString &quantity)
{
    // A point turns litres into millilitres: the decimals are padded to three digits and the point
    // is dropped. "5.5" gives "5" + "500" = "5500", padded to "0005500"; "12" has no point and
    // becomes "0000012".
    QString text = quantity;
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        QString decimals = text.mid(point + 1);
        decimals = PadRight(decimals, 3, QLatin1Char('0'));
        text = text.left(point) + decimals;
    }
    return PadLeft(text, 7, QLatin1Char('0'));
}

// The value of an attribute by its name as written (prefix included).
std::optional<QString> Attribute(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &attribute : attributes)
        if (attribute.qualifiedName() == name)
            return attribute.value().toString();
    return std::nullopt;
}

} // namespace

// The file being imported: open and locked against its writer until the end.
struct TOrderFileImport::TJob
{
    // The phases in order: validate reads the whole file without touching the list, merge changes
    // the list, merged shows it and removes the source, and save writes the list file in steps.
    enum TPhase
    {
        jpValidate,
        jpMerge,
        jpMerged,
        jpSave
    };

    QString Path;
    QFile File;
    TPhase Phase = jpValidate;
    QElapsedTimer Elapsed;
    // True between FOrders.BeginUpdate and EndUpdate; EndJob uses it to close an update left open
    // by a failed or stopped job.
    bool Updating = false;
    std::unique_ptr<TLineReader> Reader;
    // Plain files.
    bool Visma = false;
    int MaxLength = MAX_LINE_STANDARD;
    // The workshop as Latin-1 bytes, read once per job and passed with every merged plain line.
    QByteArray Workshop;
    // Counted during validation as lines within the length limit; MergePlain reserves list room
    // from it.
    qsizetype Accepted = 0;
    // Refused lines so far; only the first MAX_REFUSED_NAMED are named in the log and the ini
    // file.
    int Refused = 0;
    // JobDetails.
    std::unique_ptr<QXmlStreamReader> Xml;
    bool Extended = false;
    // The element nesting level: the root is 1, JobDetails 2 and RequiredProduct 3.
    int Depth = 0;
    bool InJob = false;
    // Per JobDetails: its WipNumber and the first RequiredProduct's Quantity and LineNo, all reset
    // when the next JobDetails opens.
    std::optional<QString> Wip;
    bool ProductSeen = false;
    std::optional<QString> Quantity;
    std::optional<QString> LineNo;
    // Pairs of order and line number, collected only with ExtendedXml on and written to lineno.ini
    // when the merge ends.
    QList<QPair<QString, QString>> LineNos;
    // CSV.
    bool HeaderRead = false;
    // The order list file, written in steps after the merge.
    std::unique_ptr<TOrderListSave> Save;

    // The merge starts again at the first byte, and the old line reader holds buffered data past
    // it, so a new reader replaces it.
    void Rewind()
    {
        File.seek(0);
        Reader = std::make_unique<TLineReader>(File);
        Xml.reset();
    }
};

TQualityLookup QualityLookupFromDatabase(const QString &connectionName)
{
    // Each call fetches the connection by name without opening it. A closed connection, a failed
    // query or no matching row gives no value, and AddCsvLine then falls back to the product
    // number. The product number is bound to both LIKE comparisons, and the first row's Quality is
    // used.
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
    , FTimerSlice(new QTimer(this))
{
    // The poll timer fires once per look, and each outcome restarts it with the interval that
    // fits.
    FTimerFileImport->setSingleShot(true);
    FTimerFileImport->setInterval(IMPORT_INTERVAL);
    connect(FTimerFileImport, &QTimer::timeout, this, [this] { TimerFileImportTimer(); });
    FTimerSlice->setSingleShot(true);
    // With interval 0 a slice runs as soon as the event loop has handled what is pending, so the
    // program stays responsive between slices.
    FTimerSlice->setInterval(0);
    connect(FTimerSlice, &QTimer::timeout, this, &TOrderFileImport::Slice);
    // A monotonic millisecond clock, started and then copied into the lambda, so settle times do
    // not jump when the wall clock is changed.
    QElapsedTimer monotonic;
    monotonic.start();
    FClock = [monotonic] { return monotonic.elapsed(); };
}

TOrderFileImport::~TOrderFileImport()
{
    // A job still running is given up as a retry, which releases its lock and closes any open list
    // update.
    if (FJob)
        EndJob(irRetryLater);
}

qint64 TOrderFileImport::Now() const { return FClock(); }

void TOrderFileImport::Start()
{
    // No poll is started while a job runs; EndJob starts the timer when the job ends.
    if (!FTimerFileImport->isActive() && !FJob)
        FTimerFileImport->start(IMPORT_INTERVAL);
}

void TOrderFileImport::Stop()
{
    FTimerFileImport->stop();
    // A file given up half-way stays where it is; merging it again from the
    // start gives the same list, as its lines add, change or delete positions.
    if (FJob)
        EndJob(irRetryLater);
    // EndJob has just restarted the poll timer, so it is stopped again here.
    FTimerFileImport->stop();
}

// Counts as running during a job, even though the poll timer is stopped then.
bool TOrderFileImport::Running() const { return FTimerFileImport->isActive() || FJob; }

QString TOrderFileImport::Workshop() const
{
    return FContext.Ini().ReadString(SECTION_ADMINISTRATION, QStringLiteral("Workshop"), QStringLiteral("0000"));
}

QString TOrderFileImport::LineNoFile() const { return FContext.Paths().DirUserData + QStringLiteral("lineno.ini"); }

qint64 TOrderFileImport::SizeLimit() const
{
    // Megabytes from [FILE] OrderFileLimitMB; zero, a negative value or a missing key falls back
    // to DEFAULT_LIMIT_MB. 5 gives 5 * 1048576 = 5242880 bytes.
    const int megabytes = FContext.Ini().ReadInteger(QStringLiteral("FILE"), QStringLiteral("OrderFileLimitMB"), 0);
    return (megabytes > 0 ? megabytes : DEFAULT_LIMIT_MB) * MEGABYTE;
}

QString TOrderFileImport::ImportFilePath() const
{
    const TIniFile ini = FContext.Ini();
    QString folder = ini.ReadString(SECTION_ADMINISTRATION, QStringLiteral("Network"));
    // An unset or missing network folder gives an empty path, which TimerFileImportTimer treats as
    // no file.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    QString name = ini.ReadString(QStringLiteral("FILE"), QStringLiteral("Order"), QStringLiteral("Orders.txt"));
    // Only the Autoline CSV name has "<company>" replaced, by the workshop made fit for a file
    // name.
    if (FSoftware == pAutolineCSV)
        name.replace(QStringLiteral("<company>"), SafeFileNamePart(Workshop()));
    return folder + name;
}

TImportResult TOrderFileImport::TimerFileImportTimer()
{
    // Returns irBusy at once while a job runs, without touching the timer.
    if (FJob)
        return irBusy;
    FTimerFileImport->stop();
    FContext.Output().ShowActivity();
    const QString path = ImportFilePath();
    TImportResult result = irNoFile;
    // With no file, the file last seen is forgotten, so a new file of the same name and size
    // settles from scratch.
    if (!path.isEmpty() && QFileInfo::exists(path))
        result = Look(path);
    else
        FSeen = TSeen();
    // After irBusy the timer stays stopped and EndJob starts it later. A retry waits
    // RETRY_INTERVAL; every other result waits IMPORT_INTERVAL.
    if (result != irBusy)
        FTimerFileImport->start(result == irRetryLater ? RETRY_INTERVAL : IMPORT_INTERVAL);
    emit ImportFinished(result);
    return result;
}

TImportResult TOrderFileImport::Look(const QString &path)
{
    const QFileInfo info(path);
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    // A file not seen before, or one whose size or modification time changed since the last look,
    // starts a new settle period with its failure count at zero.
    if (FSeen.Path != path || FSeen.Size != size || FSeen.Modified != modified) {
        FSeen = TSeen { path, size, modified, Now(), 0 };
        return irSettling;
    }
    const qint64 unchanged = Now() - FSeen.Since;
    // The file must stay unchanged across looks for SETTLE_TIME before it is read.
    if (unchanged < SETTLE_TIME.count())
        return irSettling;
    if (FSeen.Failures >= MAX_FAILURES)
        return irRejected; // could not be moved aside: left alone until it changes
    // An oversized file is moved to the rejected folder without being opened.
    if (size > SizeLimit())
        return Reject(path,
            QStringLiteral("%1 bytes, more than the limit of %2 MB ([FILE] OrderFileLimitMB)")
                .arg(size)
                .arg(SizeLimit() / MEGABYTE));
    // A writer that is still at it has usually not ended its last line; one
    // that never ends it is waited for a little longer.
    if (FSoftware != pADP && size > 0 && unchanged < UNTERMINATED_SETTLE_TIME.count()) {
        // ADP XML is left out here, since parsing shows whether it is complete. If the file cannot
        // be opened or seeked, last stays "\n" and the import goes on.
        QFile file(path);
        char last = '\n';
        if (file.open(QIODevice::ReadOnly) && file.seek(size - 1))
            file.getChar(&last);
        if (last != '\n')
            return irSettling;
    }
    return StartJob(path);
}

TImportResult TOrderFileImport::StartJob(const QString &path)
{
    auto job = std::make_unique<TJob>();
    job->Path = path;
    job->Elapsed.start();
    job->File.setFileName(path);
    // A file that cannot be opened or is locked is still being written.
    if (!job->File.open(QIODevice::ReadOnly) || !TryLockFile(job->File.handle()))
        return irRetryLater;
    // A size other than the one that settled means the writer went on after the last look, so the
    // file settles again from scratch.
    if (job->File.size() != FSeen.Size) {
        UnlockFile(job->File.handle());
        FSeen = TSeen();
        return irSettling;
    }
    job->Reader = std::make_unique<TLineReader>(job->File);
    if (FSoftware == pAutolineCSV)
        job->Phase = TJob::jpMerge; // nothing to validate: the header decides
    // ExtendedXml turns on the collection of line numbers for lineno.ini; the plain formats fix
    // their line limit and workshop for the whole job.
    if (FSoftware == pADP) {
        job->Extended = FContext.Ini().ReadFlag(SECTION_ADMINISTRATION, QStringLiteral("ExtendedXml"));
    } else if (FSoftware != pAutolineCSV) {
        job->Visma = FSoftware == pVisma && FContext.Ini().ReadFlag(QStringLiteral("Visma"), QStringLiteral("Order"));
        job->MaxLength = FSoftware == pAutoline ? MAX_LINE_AUTOLINE : (job->Visma ? MAX_LINE_VISMA : MAX_LINE_STANDARD);
        job->Workshop = Workshop().toLatin1();
    }
    // From here the job exists, and Continue runs its first slice at once; a small file finishes
    // within it.
    FJob = std::move(job);
    return Continue();
}

void TOrderFileImport::Slice()
{
    // The slice timer can still fire after a job has ended, and then there is nothing to do.
    if (!FJob)
        return;
    const TImportResult result = Continue();
    // Only a finished job reports; a busy slice has already started the slice timer again.
    if (result != irBusy)
        emit ImportFinished(result);
}

TImportResult TOrderFileImport::Continue()
{
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        TJob &job = *FJob;
        // What is left of this slice; a small file is read, merged and saved
        // in one.
        const qint64 budget = SLICE_BUDGET.count() - slice.elapsed();
        // A spent budget hands the rest of the job to the next slice, even between two phases.
        if (budget <= 0) {
            FTimerSlice->start();
            return irBusy;
        }
        bool done = false;
        // Each step returns true when its phase is complete and false when the budget ran out
        // partway.
        if (job.Phase == TJob::jpMerged)
            done = MergeDone(job);
        else if (job.Phase == TJob::jpSave)
            done = job.Save->Step(budget) != TOrderListSave::osBusy; // a failure is reported already
        else if (FSoftware == pADP)
            done = job.Phase == TJob::jpValidate ? ValidateXml(job, budget) : MergeXml(job, budget);
        else if (FSoftware == pAutolineCSV)
            done = MergeCsv(job, budget);
        else
            done = job.Phase == TJob::jpValidate ? ValidatePlain(job, budget) : MergePlain(job, budget);
        // EndJob has destroyed the job by now, so job must not be touched after this point.
        if (!FJob)
            return FEndResult; // the step ended the job itself
        if (!done) {
            FTimerSlice->start();
            return irBusy;
        }
        switch (job.Phase) {
        case TJob::jpValidate:
            // Validation found nothing wrong: the list is changed from here on.
            job.Phase = TJob::jpMerge;
            // ValidatePlain used up the line reader and ValidateXml read the file directly, so
            // both start the merge from the first byte.
            job.Rewind();
            continue;
        case TJob::jpMerge:
            // Deleting a file of many megabytes takes the file system a
            // moment: it comes first in a slice of its own when the merge
            // used this one up.
            job.Phase = TJob::jpMerged;
            continue;
        case TJob::jpMerged:
            // The save starts in the next pass with whatever budget is left and runs over as many
            // slices as it needs.
            job.Phase = TJob::jpSave;
            continue;
        case TJob::jpSave:
            break;
        }
        // The path is copied before EndJob destroys the job that holds it.
        const QString path = job.Path;
        // EndJob releases the lock and restarts the poll timer; FSeen is then cleared so that the
        // next file starts settling anew.
        EndJob(irImported);
        FSeen = TSeen();
        // MergeDone left the CSV file in place. It is deleted only once the list file is saved,
        // and a failed deletion is noted in the ini file.
        if (FSoftware == pAutolineCSV) {
            QFile file(path);
            if (!file.remove())
                FContext.WriteErrorMessageToIniFile(QStringLiteral("ImportDaimlerFileCSV ") + file.errorString());
        }
        return irImported;
    }
}

// The list is complete: it is shown, the plain file is deleted, and the list
// file is written in the steps that follow.
bool TOrderFileImport::MergeDone(TJob &job)
{
    // The update opened by the merge step is closed here and the flag cleared, so EndJob does not
    // close it a second time.
    if (job.Updating) {
        job.Updating = false;
        FOrders.EndUpdate();
    }
    FOrders.ShowCount(job.Elapsed.elapsed());
    // The lock is released and the file closed before removal; the plain or XML source is removed
    // whatever the save that follows does.
    UnlockFile(job.File.handle());
    job.File.close();
    if (FSoftware != pAutolineCSV)
        QFile::remove(job.Path);
    // The save object is made here and stepped by the jpSave phase of Continue.
    job.Save =
        std::make_unique<TOrderListSave>(FOrders, FContext.Paths().DirUserData + QStringLiteral("Ordernumber.txt"));
    return true;
}

void TOrderFileImport::EndJob(TImportResult result)
{
    // Continue returns this value when a step ended the job itself.
    FEndResult = result;
    FTimerSlice->stop();
    // The job is moved out first, so FJob is already empty while it is being closed and after this
    // returns.
    std::unique_ptr<TJob> job = std::move(FJob);
    if (job->Updating)
        FOrders.EndUpdate();
    if (job->File.isOpen())
        UnlockFile(job->File.handle());
    job->File.close();
    if (result != irImported && result != irRejected)
        FSeen.Since = Now(); // looked at again after the retry interval, not at once
    // The poll timer restarts for every ending, including a job ended in the middle of a slice.
    FTimerFileImport->start(result == irRetryLater ? RETRY_INTERVAL : IMPORT_INTERVAL);
}

TImportResult TOrderFileImport::Failed(const QString &reason)
{
    // The path is taken before EndJob destroys the job; without a job, the file last seen is
    // meant.
    const QString path = FJob ? FJob->Path : FSeen.Path;
    if (FJob)
        EndJob(irRetryLater);
    // The count survives EndJob, which changes only Since. The MAX_FAILURES-th failure resets it
    // and moves the file aside.
    ++FSeen.Failures;
    if (FSeen.Failures >= MAX_FAILURES) {
        FSeen.Failures = 0;
        // FEndResult is overwritten so that Continue, which finds the job gone, returns irRejected
        // rather than the retry EndJob stored.
        FEndResult = Reject(path, reason);
        return FEndResult;
    }
    FContext.Logger().Warning(QStringLiteral("Order file not imported (try %1 of %2), it is tried again: %3: %4")
                                  .arg(FSeen.Failures)
                                  .arg(MAX_FAILURES)
                                  .arg(path, reason));
    return irRetryLater;
}

TImportResult TOrderFileImport::Reject(const QString &path, const QString &reason)
{
    const QFileInfo info(path);
    QDir folder(info.absolutePath());
    // The result of mkdir is not needed: an existing folder is fine, and a missing one makes the
    // rename fail.
    folder.mkdir(QLatin1String(REJECTED_FOLDER));
    QString target = folder.filePath(QLatin1String(REJECTED_FOLDER) + QLatin1Char('/') + info.fileName());
    // An earlier rejected file of the same name is kept; the new one gets a suffix of date and
    // time down to milliseconds.
    if (QFileInfo::exists(target))
        target += QLatin1Char('.') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    if (QFile::rename(path, target)) {
        FContext.WriteErrorMessageToIniFile(
            QStringLiteral("Order file refused and moved to ") + target + QStringLiteral(": ") + reason);
        // The file has been moved away, so the next file of this name counts as a new one.
        FSeen = TSeen();
    } else {
        // Left where it is, but not read again until it changes.
        FContext.WriteErrorMessageToIniFile(QStringLiteral("Order file refused, and it could not be moved to ") + target
            + QStringLiteral(": ") + path + QStringLiteral(": ") + reason);
        // Pinned at the limit, so Look answers irRejected until a change of size or time resets
        // FSeen.
        FSeen.Failures = MAX_FAILURES;
    }
    return irRejected;
}

void TOrderFileImport::RefuseLine(TJob &job, QByteArrayView line)
{
    ++job.Refused;
    // Past the limit, lines are only counted.
    if (job.Refused > MAX_REFUSED_NAMED)
        return;
    // The text logged is the trimmed line, cut to 80 characters.
    const QString text = QString::fromLatin1(LeftOf(TrimmedLatin1(line), 80));
    FContext.Logger().Warning(QStringLiteral("Order line refused, ordered quantity not readable: ") + text);
    FContext.WriteErrorMessageToIniFile(QStringLiteral("Order line refused, ordered quantity not readable: ") + text
        + (job.Refused == MAX_REFUSED_NAMED ? QStringLiteral(" (further refused lines are not named)") : QString()));
}

bool TOrderFileImport::ValidatePlain(TJob &job, qint64 budget)
{
    QElapsedTimer slice;
    slice.start();
    QByteArrayView line;
    int lines = 0;
    // A type code that is not a number stops the import before anything
    // changed, so the whole file is tried again later.
    auto check = [&](QByteArrayView raw) {
        // Blank or overlong lines are passed over, as the merge skips them too, and they are not
        // counted.
        const QByteArrayView trimmed = TrimmedLatin1(raw);
        if (trimmed.isEmpty() || trimmed.size() > job.MaxLength)
            return true;
        ++job.Accepted;
        // A Visma line becomes the order field of a built line, so it has no type code to check.
        if (job.Visma)
            return true;
        bool ok = false;
        // The first two bytes of the untrimmed line must parse as an integer.
        [[maybe_unused]] const int typeCode = LeftOf(raw, 2).toInt(&ok);
        return ok;
    };
    for (;;) {
        if (!job.Reader->Next(&line))
            break;
        // Failed ends the job, so true ends the step and Continue then finds no job.
        if (!check(line)) {
            Failed(QStringLiteral("a line without type code: ") + QString::fromLatin1(LeftOf(line, 80)));
            return true;
        }
        // The clock is read only every LINES_PER_CLOCK_LOOK lines; false leaves the reader where
        // it is for the next slice.
        if (++lines % LINES_PER_CLOCK_LOOK == 0 && slice.hasExpired(budget))
            return false;
    }
    // Next also returns false after a read error, which must not pass for the end of the file.
    if (job.Reader->Failed()) {
        Failed(QStringLiteral("read error: ") + job.File.errorString());
        return true;
    }
    // A last line without a line end is checked like the others; an empty rest passes.
    if (!check(job.Reader->TakeRest())) {
        Failed(QStringLiteral("the last line has no type code"));
        return true;
    }
    return true;
}

bool TOrderFileImport::MergePlain(TJob &job, qint64 budget)
{
    QElapsedTimer slice;
    slice.start();
    // First slice of the merge only: the list update opens, a Visma file replaces the whole list,
    // and room is reserved.
    if (!job.Updating) {
        job.Updating = true;
        FOrders.BeginUpdate();
        if (job.Visma)
            FOrders.Clear();
        // Room for the larger of list and file: a file that only changes the
        // entries it names must not make the indexes grow (and rehash).
        FOrders.Reserve(std::max<qsizetype>(FOrders.Count(), job.Accepted));
    }
    QByteArray visma;
    auto merge = [&](QByteArrayView raw) {
        const QByteArrayView trimmed = TrimmedLatin1(raw);
        if (trimmed.isEmpty() || trimmed.size() > job.MaxLength)
            return;
        if (job.Visma) {
            // A Visma line is padded into the standard layout: "010000", the number right-aligned
            // in 11 zero-filled places, then 13 zeros. "4711" gives "010000" + "0000000" + "4711"
            // + "0000000000000".
            visma = QByteArrayLiteral("010000");
            visma.append(QByteArray(11 - std::min<qsizetype>(11, trimmed.size()), '0'));
            visma.append(trimmed);
            visma.append("0000000000000");
            FOrders.MergeLatin1Line(visma, job.Workshop);
            return;
        }
        // The other formats merge the untrimmed line, and only an unreadable quantity is reported.
        if (FOrders.MergeLatin1Line(raw, job.Workshop) == mrBadQuantity)
            RefuseLine(job, raw);
    };
    QByteArrayView line;
    int lines = 0;
    while (job.Reader->Next(&line)) {
        merge(line);
        if (++lines % LINES_PER_CLOCK_LOOK == 0 && slice.hasExpired(budget))
            return false;
    }
    // The rest after the last line end goes through the same checks; an empty rest is skipped as
    // blank.
    merge(job.Reader->TakeRest());
    return true;
}

bool TOrderFileImport::ValidateXml(TJob &job, qint64 budget)
{
    QElapsedTimer slice;
    slice.start();
    // The reader lives in the job, so parsing picks up where the last slice stopped.
    if (!job.Xml) {
        job.Xml = std::make_unique<QXmlStreamReader>();
        job.Xml->setNamespaceProcessing(false);
    }
    QXmlStreamReader &xml = *job.Xml;
    for (;;) {
        // Parses all data fed so far. Running out of data shows as PrematureEndOfDocumentError,
        // from which addData lets the reader recover.
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.hasError())
                break;
        }
        // A document that does not parse is most likely still being written:
        // the list is only cleared once the new one has been read completely.
        if (xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
            // Reaching the end without an error means the document is complete.
            if (!xml.hasError())
                return true;
            Failed(QStringLiteral("not a complete XML document: ") + xml.errorString());
            return true;
        }
        // Pieces are read straight from the file, not through the line reader.
        const QByteArray piece = job.File.read(XML_PIECE);
        // No more data while the reader still waits for the document to end means the file holds
        // an incomplete document.
        if (piece.isEmpty()) {
            Failed(QStringLiteral("not a complete XML document: ") + xml.errorString());
            return true;
        }
        xml.addData(piece);
        // The clock is looked at after each piece of XML_PIECE bytes.
        if (slice.hasExpired(budget))
            return false;
    }
}

bool TOrderFileImport::MergeXml(TJob &job, qint64 budget)
{
    QElapsedTimer slice;
    slice.start();
    // The list is cleared only here, after validation accepted the whole file, and a fresh reader
    // starts on the rewound file.
    if (!job.Updating) {
        job.Updating = true;
        FOrders.BeginUpdate();
        FOrders.Clear();
        job.Xml = std::make_unique<QXmlStreamReader>();
        job.Xml->setNamespaceProcessing(false);
    }
    QXmlStreamReader &xml = *job.Xml;
    for (;;) {
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                ++job.Depth;
                // Only JobDetails directly under the root start an entry; deeper ones are ignored.
                if (job.Depth == 2 && xml.qualifiedName() == QLatin1String("JobDetails")) {
                    job.InJob = true;
                    job.Wip = Attribute(xml.attributes(), u"WipNumber");
                    job.ProductSeen = false;
                    job.Quantity.reset();
                    job.LineNo.reset();
                } else if (job.Depth == 3 && job.InJob && !job.ProductSeen
                    && xml.qualifiedName() == QLatin1String("RequiredProduct")) {
                    // The first RequiredProduct of the job counts.
                    job.ProductSeen = true;
                    job.Quantity = Attribute(xml.attributes(), u"Quantity");
                    job.LineNo = Attribute(xml.attributes(), u"LineNo");
                }
            } else if (token == QXmlStreamReader::EndElement) {
                // At the end tag of a JobDetails, an entry is made only when it had a WipNumber.
                if (job.Depth == 2 && job.InJob) {
                    job.InJob = false;
                    if (job.Wip) {
                        // A missing Quantity becomes "0000000".
                        const QString quantity = job.Quantity ? ListText(*job.Quantity) : QStringLiteral("0000000");
                        // The order is right-aligned with spaces in 11 places and cut to its last
                        // 11 characters, so "4711" gets seven spaces before it.
                        const QString order = PadLeft(ListText(*job.Wip), 11, QLatin1Char(' ')).right(11);
                        // WipNumber "4711" with Quantity "5.5" gives "010000" + "       4711" +
                        // "000000" + "0005500".
                        const QString line = QStringLiteral("010000") + order + QStringLiteral("000000")
                            + JobDetailsMillilitres(quantity);
                        // Merged with workshop "0000"; a refused entry is logged as the built
                        // line.
                        if (FOrders.MergeLine(line, QStringLiteral("0000")) == mrBadQuantity)
                            RefuseLine(job, line.toLatin1());
                        // The key is the order without its padding; a missing LineNo counts as
                        // "0".
                        if (job.Extended)
                            job.LineNos.append({ order.trimmed(), job.LineNo.value_or(QStringLiteral("0")) });
                    }
                }
                // Depth goes down at every end tag, inside JobDetails or not.
                --job.Depth;
            }
            if (xml.hasError())
                break;
            // The clock is looked at only after an element at depth 2 or less has closed, so a
            // slice stops between jobs.
            if (job.Depth <= 2 && token == QXmlStreamReader::EndElement && slice.hasExpired(budget))
                return false;
        }
        if (!xml.hasError()) {
            // lineno.ini is written once, after the whole document has merged.
            if (job.Extended)
                WriteIniSection(LineNoFile(), QStringLiteral("VALUES"), job.LineNos);
            return true;
        }
        // The whole file was valid a moment ago and is locked against its
        // writer: only the end of what was fed so far can stop the reader.
        const QByteArray piece = job.File.read(XML_PIECE);
        if (piece.isEmpty()) {
            Failed(QStringLiteral("the XML document ended early: ") + xml.errorString());
            return true;
        }
        xml.addData(piece);
    }
}

bool TOrderFileImport::MergeCsv(TJob &job, qint64 budget)
{
    QElapsedTimer slice;
    slice.start();
    QByteArrayView line;
    // The header is checked once, in the first slice. A file without it is rejected and deleted
    // rather than moved aside.
    if (!job.HeaderRead) {
        job.HeaderRead = true;
        const bool complete = job.Reader->Next(&line);
        // A file of one line without a line end is read through TakeRest.
        const QByteArrayView first = complete ? line : job.Reader->TakeRest();
        if (!QString::fromLatin1(first.data(), first.size()).contains(CSV_HEADER)) {
            const QString path = job.Path;
            // EndJob stores irRejected as the result Continue returns; the path was copied first
            // because the job is destroyed.
            EndJob(irRejected);
            QFile::remove(path);
            FSeen = TSeen();
            return true;
        }
        // Only a file with the header clears the list.
        job.Updating = true;
        FOrders.BeginUpdate();
        FOrders.Clear();
        // A header without a line end means nothing follows, so the merge is done with an empty
        // list.
        if (!complete)
            return true;
    }
    auto add = [&](QByteArrayView raw) {
        const QStringList fields = SplitSemicolonFields(QString::fromLatin1(raw.data(), raw.size()));
        // Lines with fewer than five fields, Company through Quantity, are skipped; the header
        // line was already consumed above.
        if (fields.size() > 4)
            AddCsvLine(fields);
    };
    int lines = 0;
    while (job.Reader->Next(&line)) {
        add(line);
        if (++lines % LINES_PER_CLOCK_LOOK == 0 && slice.hasExpired(budget))
            return false;
    }
    const QByteArrayView rest = job.Reader->TakeRest();
    if (!rest.isEmpty())
        add(rest);
    return true;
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
    // Fields by their place in CSV_HEADER: 1 WipNumber, 2 LineNo, 3 ProductNo, 4 Quantity, 5
    // RegistrationNo, 6 ChassisNo; field 0, the company, is not read.
    const QString wipNumber = EntryField(fields.value(1));
    const QString lineNo = EntryField(fields.value(2));
    const QString productNo = fields.value(3).trimmed();
    // The database lookup comes first. Without a lookup or a match, a product number of up to 3
    // characters gives its integer value and anything else gives 0: "42" gives 42, while "ABCD"
    // and "X1" give 0.
    std::optional<int> quality = FQualityLookup ? FQualityLookup(productNo) : std::nullopt;
    if (!quality)
        quality = productNo.size() > 3 ? 0 : IntegerOr(productNo, 0);

    bool ok = false;
    const double litres = fields.value(4).trimmed().toDouble(&ok);
    const QString quantity = FormatFixed(ok ? litres : 0.0, 2, QLatin1Char('.'));
    // A quantity that rounds to 0.00, or cannot be read, adds no entry; "5.5" becomes "5.50".
    if (quantity.toDouble() == 0.0)
        return;
    QString shown = quantity;
    // The entry shows the list's decimal separator, so with "," it reads "5,50".
    shown.replace(QLatin1Char('.'), FOrders.DecimalSeparator());
    // The entry holds WipNumber twice, LineNo, quality, quantity, registration and chassis, joined
    // by ";".
    FOrders.AddCsvEntry(QStringList { wipNumber, wipNumber, lineNo, QString::number(*quality), shown,
        EntryField(fields.value(5).trimmed()), EntryField(fields.value(6).trimmed()) }
                            .join(QLatin1Char(';')));
}
