// Renders the main window's pages offscreen to PNG files, one set per
// language, so that captions and layout can be looked at without a display:
//   QT_QPA_PLATFORM=offscreen tarvex-screenshots <output folder> [software ordinal]
#include <QCoreApplication>
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include "AppContext.h"
#include "AppManager.h"
#include "Application.h"
#include "DataFolderSetup.h"
#include "DataPaths.h"
#include "Database.h"
#include "Hub.h"
#include "IniFile.h"
#include "LanguageSwitcher.h"
#include "LanguageText.h"
#include "Logger.h"
#include "MainWindow.h"

namespace {

bool Grab(QWidget *widget, const QString &file)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return widget->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dataRoot;
    qputenv("TARVEX_PROGRAMDATA", dataRoot.path().toUtf8());
    TApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    if (args.size() < 2) {
        err << "usage: tarvex-screenshots <output folder> [software ordinal]\n";
        return 2;
    }
    const QString out = args.at(1);
    QDir().mkpath(out);
    const QString dataFolder = dataRoot.path() + QStringLiteral("/PC Tarvex File 3");
    TDataFolderSetup setup(dataFolder);
    if (!setup.Run()) {
        err << setup.Error() << '\n';
        return 1;
    }
    const TDataPaths paths = TDataPaths::Compute(QCoreApplication::applicationDirPath(), dataFolder);
    if (args.size() > 2)
        WriteIniString(paths.IniFile(), QStringLiteral("Administration"), QStringLiteral("Software"), args.at(2));
    TLogger logger;
    TAppManager manager;
    TAppContext context(logger, manager, paths);
    THub hub(context);
    TMainWindow form(context, hub);
    // Shown without an event loop: the first-show sequence (which needs the
    // database) never runs, the pages lay out as the user sees them.
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();

    const QString suffix = args.size() > 2 ? QStringLiteral("-sw") + args.at(2) : QString();
    for (int sprache : { 0, 1, 3 }) {
        form.Language().Sprachumschaltung(sprache);
        const QString lang = LanguageFileName(sprache);
        QTabWidget *pages = form.PageControl();
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            QTabWidget *admin = form.PageAdministration();
            if (pages->widget(i) == admin) {
                for (int j = 0; j < admin->count(); ++j) {
                    if (!admin->isTabVisible(j))
                        continue;
                    admin->setCurrentIndex(j);
                    Grab(&form, QStringLiteral("%1/%2%3-tab%4-%5.png").arg(out, lang, suffix).arg(i).arg(j));
                }
                continue;
            }
            Grab(&form, QStringLiteral("%1/%2%3-tab%4.png").arg(out, lang, suffix).arg(i));
        }
    }
    return 0;
}
