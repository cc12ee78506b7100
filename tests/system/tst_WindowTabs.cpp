#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "DebugModeView.h"
#include "FreePort.h"
#include "HubRig.h"
#include "IniFile.h"
#include "KmxBus.h"
#include "LanguageSwitcher.h"
#include "MainWindow.h"
#include "MonitorOutput.h"
#include "TarvexInstance.h"

// The running window on a 1280 x 900 screen, as a workshop PC has it: every
// tab caption is shown whole in every language, and the window opens large
// enough for its tabs and for the Overview's controller tiles.
class TestWindowTabs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensLargeEnough();
    void captionsFitInEveryLanguage_data();
    void captionsFitInEveryLanguage();

private:
    void StartWindow();

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TMainWindow> FForm;
};

namespace {

// The caption of tab i is drawn whole: its text fits the part of the tab
// that the style gives the text (a narrower tab cuts it, "dministratio").
QString CaptionCut(const QTabBar *bar, int i)
{
    QStyleOptionTab option;
    option.initFrom(bar);
    option.shape = bar->shape();
    option.rect = bar->tabRect(i);
    option.text = bar->tabText(i);
    const QRect text = bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
    const int needed = bar->fontMetrics().horizontalAdvance(option.text);
    if (needed <= text.width())
        return QString();
    return QStringLiteral("\"%1\" needs %2 px, its tab gives %3").arg(option.text).arg(needed).arg(text.width());
}

} // namespace

void TestWindowTabs::init()
{
    FRig = std::make_unique<THubRig>();
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    // The demonstration's bus: KMX II, KMX III, KMX II.
    FBus->AddController('A', kgKmx2);
    FBus->AddController('B', kgKmx3);
    FBus->AddController('C', kgKmx2);
    const quint16 udp = FreePort();
    QVERIFY(udp != 0);
    QVERIFY(FRig->Setup(FBus->SlavePath(), udp));
    // With [DEBUG] and the listener on, debug mode shows every tab there is.
    QVERIFY(FRig->Ini().WriteString("DEBUG", "xmlTest", "0"));
}

void TestWindowTabs::cleanup()
{
    FForm.reset();
    FRig.reset();
    FBus.reset();
}

void TestWindowTabs::StartWindow()
{
    THub &hub = FRig->Create();
    FForm = std::make_unique<TMainWindow>(FRig->Context(), hub);
    FForm->show();
    QTRY_VERIFY_WITH_TIMEOUT(hub.Started(), 10000);
}

void TestWindowTabs::opensLargeEnough()
{
    StartWindow();
    QTabBar *bar = FForm->PageControl()->tabBar();
    QVERIFY2(FForm->width() <= 1280 && FForm->height() <= 900, "the window fits the screen");
    // Every tab in one row, none cut, no scroll buttons.
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->isTabVisible(i))
            QVERIFY2(CaptionCut(bar, i).isEmpty(), qPrintable(CaptionCut(bar, i)));
    }
    for (const QToolButton *scroll : bar->findChildren<QToolButton *>())
        QVERIFY(!scroll->isVisible());

    // The Overview shows the three controllers' tiles without scrolling.
    FForm->PageControl()->setCurrentIndex(0);
    QTRY_VERIFY_WITH_TIMEOUT(FForm->findChild<QWidget *>("ControllerA") && FForm->findChild<QWidget *>("ControllerB")
            && FForm->findChild<QWidget *>("ControllerC"),
        20000);
    QWidget *tile = FForm->findChild<QWidget *>("ControllerB");
    QScrollArea *area = nullptr;
    for (QWidget *w = tile; w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    QVERIFY(area);
    QTRY_VERIFY(tile->isVisible());
    QVERIFY2(!area->verticalScrollBar()->isVisible(),
        qPrintable(QStringLiteral("window %1 x %2, tiles %3 px high in %4")
                       .arg(FForm->width())
                       .arg(FForm->height())
                       .arg(area->widget()->sizeHint().height())
                       .arg(area->viewport()->height())));
}

void TestWindowTabs::captionsFitInEveryLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("debugMode");
    const char *names[] = { "German", "English", "custom", "Spanish" };
    for (int language = 0; language < 4; ++language) {
        QTest::addRow("%s", names[language]) << language << false;
        QTest::addRow("%s, debug mode", names[language]) << language << true;
    }
}

void TestWindowTabs::captionsFitInEveryLanguage()
{
    QFETCH(int, language);
    QFETCH(bool, debugMode);
    StartWindow();
    FForm->Language().Sprachumschaltung(language);
    if (debugMode)
        FForm->DebugModeView().Toggle();
    QCOMPARE(FRig->Context().Output().DebugMode(), debugMode);
    // The main tabs, and on each page every tab control of its own
    // (Administration's pages).
    QTabWidget *pages = FForm->PageControl();
    int checked = 0;
    for (int page = 0; page < pages->count(); ++page) {
        if (!pages->isTabVisible(page))
            continue;
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        for (QTabBar *bar : FForm->findChildren<QTabBar *>()) {
            if (!bar->isVisible())
                continue;
            for (int i = 0; i < bar->count(); ++i) {
                if (!bar->isTabVisible(i))
                    continue;
                QVERIFY2(CaptionCut(bar, i).isEmpty(), qPrintable(CaptionCut(bar, i)));
                ++checked;
            }
        }
    }
    QVERIFY(checked > pages->count());
}

int main(int argc, char *argv[])
{
    // A screen of 1280 x 900 for the offscreen platform.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(R"({"screens": [{"name": "workshop", "x": 0, "y": 0, "width": 1280, "height": 900,
                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
            < 0)
        return 1;
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowTabs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_WindowTabs.moc"
