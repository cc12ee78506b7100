#include "KmxBus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "PacedWriter.h"

namespace {

// A telegram line is short; anything longer without a line feed is noise and
// is dropped so the buffer cannot grow without end.
constexpr int MAX_LINE = 512;

QString CheckDigits(QStringView framed)
{
    unsigned sum = 0;
    for (const QChar c : framed)
        sum += c.unicode();
    return QStringLiteral("%1").arg(sum & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString TKmxBus::Frame(const QString &payload)
{
    const QString framed = QLatin1Char('>') + payload + QLatin1Char('<');
    return framed + CheckDigits(framed);
}

bool TKmxBus::FrameValid(const QString &line)
{
    const qsizetype start = line.indexOf(QLatin1Char('>'));
    const qsizetype close = start < 0 ? -1 : line.indexOf(QLatin1Char('<'), start);
    if (close < 0 || close + 3 > line.size())
        return false;
    const QStringView framed = QStringView(line).mid(start, close - start + 1);
    return QStringView(line).mid(close + 1, 2).compare(CheckDigits(framed), Qt::CaseInsensitive) == 0;
}

TKmxBus::TKmxBus(QObject *parent)
    : QObject(parent)
{
}

TKmxBus::~TKmxBus() { Close(); }

bool TKmxBus::Open()
{
    if (FMaster >= 0)
        return true;
    char name[256] = {};
    if (openpty(&FMaster, &FSlave, name, nullptr, nullptr) != 0) {
        FErrorText = QString::fromLocal8Bit(std::strerror(errno));
        FMaster = FSlave = -1;
        return false;
    }
    // Raw line: no echo by the terminal driver (the bus echoes itself) and no
    // CR/LF translation, so the engine sees exactly the bytes of the wire.
    termios tio {};
    if (tcgetattr(FSlave, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(FSlave, TCSANOW, &tio);
    }
    fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);
    // A program the test starts must not inherit the bus: holding the master
    // side open, it would keep a closed bus alive.
    fcntl(FMaster, F_SETFD, fcntl(FMaster, F_GETFD) | FD_CLOEXEC);
    fcntl(FSlave, F_SETFD, fcntl(FSlave, F_GETFD) | FD_CLOEXEC);
    FSlavePath = QString::fromLocal8Bit(name);
    FNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TKmxBus::ReadMaster);
    StartWriter();
    return true;
}

void TKmxBus::SetLineTime(int baud)
{
    FLineBaud = std::max(0, baud);
    StartWriter();
}

void TKmxBus::StartWriter()
{
    FWriter.reset();
    if (FMaster < 0 || FLineBaud == 0)
        return;
    FWriter = std::make_unique<TPacedWriter>(
        FMaster, FLineBaud, [this](const QByteArray &line, TPacedWriter::TClock::time_point at) {
            emit LineWritten(line, std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
        });
}

void TKmxBus::Close()
{
    // The writer thread uses the master side: it stops before the side closes.
    FWriter.reset();
    delete FNotifier;
    FNotifier = nullptr;
    if (FMaster >= 0)
        ::close(FMaster);
    if (FSlave >= 0)
        ::close(FSlave);
    FMaster = FSlave = -1;
    FBuffer.clear();
}

TKmxController &TKmxBus::AddController(QChar address, TKmxGeneration generation)
{
    TKmxController &c = FControllers[address];
    c.Address = address;
    c.Generation = generation;
    return c;
}

TKmxController *TKmxBus::Controller(QChar address)
{
    auto it = FControllers.find(address);
    return it == FControllers.end() ? nullptr : &it.value();
}

void TKmxBus::SetPoint(QChar address, int point, const TKmxPoint &state)
{
    TKmxController *c = Controller(address);
    if (!c || point < 1 || point > 10)
        return;
    c->Points[point - 1] = state;
    c->Points[point - 1].Reported = true;
}

int TKmxBus::CountReceived(const QString &prefix) const
{
    int n = 0;
    for (const QString &s : FReceived)
        if (s.startsWith(prefix))
            ++n;
    return n;
}

void TKmxBus::InjectRaw(const QByteArray &bytes)
{
    if (FMaster < 0)
        return;
    // The pty buffer holds far more than one answer; a short write would only
    // cut a telegram, which the engine must survive anyway.
    [[maybe_unused]] const ssize_t n = ::write(FMaster, bytes.constData(), static_cast<size_t>(bytes.size()));
}

void TKmxBus::WriteLine(const QByteArray &line)
{
    if (FWriter)
        FWriter->Write(line + "\r\n");
    else
        InjectRaw(line + "\r\n");
}

void TKmxBus::ReadMaster()
{
    char chunk[256];
    for (int rounds = 0; rounds < 64; ++rounds) {
        const ssize_t n = ::read(FMaster, chunk, sizeof chunk);
        if (n <= 0) {
            // EIO means no one holds the slave open right now; that is not an
            // end of the bus, the engine may open it again.
            break;
        }
        FBuffer.append(chunk, n);
    }
    qsizetype lf;
    while ((lf = FBuffer.indexOf('\n')) >= 0) {
        const QByteArray line = FBuffer.left(lf).trimmed();
        FBuffer.remove(0, lf + 1);
        if (!line.isEmpty())
            HandleLine(QString::fromLatin1(line));
    }
    if (FBuffer.size() > MAX_LINE)
        FBuffer.clear();
}

void TKmxBus::HandleLine(const QString &line)
{
    if (FEcho && FEchoLate) {
        if (!FHeldEcho.isEmpty())
            WriteLine(FHeldEcho);
        FHeldEcho = FEchoPrefix + line.toLatin1();
    } else if (FEcho) {
        WriteLine(FEchoPrefix + line.toLatin1());
    }
    if (!FrameValid(line)) {
        FBadFrames.append(line);
        emit BadFrameReceived(line);
        return;
    }
    const qsizetype start = line.indexOf(QLatin1Char('>'));
    const qsizetype end = line.indexOf(QLatin1Char('<'), start);
    const QString payload = line.mid(start + 1, end - start - 1);
    FReceived.append(payload);
    emit TelegramReceived(payload);
    if (payload.size() < 2)
        return;
    TKmxController *c = Controller(payload.at(0));
    if (!c || !c->Online)
        return;
    switch (payload.at(1).unicode()) {
    case u'T':
        if (FClock) {
            const QDateTime now = FClock();
            c->Date = now.toString(QStringLiteral("ddMMyy"));
            c->Time = now.toString(QStringLiteral("hhmm"));
        }
        Answer(*c, c->StatusPayload());
        break;
    case u'F':
        HandleRelease(*c, payload);
        break;
    case u'L':
        HandleFinish(*c, payload);
        break;
    default:
        break;
    }
}

void TKmxBus::Answer(TKmxController &controller, const QString &payload)
{
    QString frame = Frame(payload);
    if (controller.CorruptAnswers > 0) {
        --controller.CorruptAnswers;
        // Flip the check digits into a value that cannot match.
        const int sum = frame.right(2).toInt(nullptr, 16);
        frame = frame.left(frame.size() - 2)
            + QStringLiteral("%1").arg((sum + 1) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    WriteLine(frame.toLatin1());
    emit AnswerSent(payload);
}

void TKmxBus::HandleRelease(TKmxController &controller, const QString &payload)
{
    // address + "F" + order(11) + verdict + position(4)
    if (payload.size() < 14)
        return;
    const QString order = payload.mid(2, 11);
    const QChar verdict = payload.size() > 13 ? payload.at(13) : QLatin1Char('0');
    const QString position = payload.mid(14, 4);
    for (TKmxPoint &p : controller.Points) {
        if (p.State != 1 && p.State != 7)
            continue;
        if (p.Order != order)
            continue;
        if (controller.Generation == kgKmx3 && p.Position != position)
            continue;
        // A released point starts dispensing (or keeps asking until it is told
        // to start); a refused one goes back to idle.
        if (verdict != QLatin1Char('1'))
            p.State = 0;
        else if (controller.DispenseAfterRelease)
            p.State = 2;
        break;
    }
    if (controller.AcknowledgeRelease)
        Answer(controller, QString(controller.Address) + QLatin1Char('f') + order + verdict);
}

void TKmxBus::HandleFinish(TKmxController &controller, const QString &payload)
{
    if (payload.size() < 13)
        return;
    const QString order = payload.mid(2, 11);
    const QString position = payload.mid(14, 4);
    if (controller.IdleAfterFinish) {
        for (TKmxPoint &p : controller.Points) {
            if (p.State < 3 || p.State > 6 || p.Order != order)
                continue;
            if (controller.Generation == kgKmx3 && p.Position != position)
                continue;
            p.State = 0;
            p.Quantity = 0;
            break;
        }
    }
    if (controller.AcknowledgeFinish)
        Answer(controller, QString(controller.Address) + QLatin1Char('l') + order + QLatin1Char('0'));
}
