#include <QApplication>
#include <cstdio>

#include "Model/AppStore.h"
#include "Model/BackgroundJob.h"
#include "Views/Common/AppStyle.h"
#include "Views/Shell/AppIdentity.h"
#include "Views/Shell/LaunchArguments.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/QtTranslations.h"

namespace {

int print(std::FILE *to, const QString &text, int status) {
    const QByteArray bytes = text.toLocal8Bit();
    const bool written = std::fputs(bytes.constData(), to) >= 0 && std::fflush(to) == 0;
    return written ? status : 1;
}

} // namespace

int main(int argc, char **argv) {
    // --help and --version are answered before the application connects to a display.
    QStringList given;
    for (int i = 0; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
    const LaunchRequest early = parseLaunchArguments(given);
    if (early.action == LaunchRequest::Action::help) return print(stdout, launchUsage(), 0);
    if (early.action == LaunchRequest::Action::version) return print(stdout, launchVersion() + u'\n', 0);

    QApplication app(argc, argv);
    applyAppIdentity();
    installQtTranslations(app);
    applyAppLook();
    // Qt's own options are gone from the arguments now.
    const LaunchRequest launch = parseLaunchArguments(QCoreApplication::arguments());
    if (launch.action == LaunchRequest::Action::wrongUsage)
        return print(stderr, QStringLiteral("Bramwick: %1\n").arg(launch.problem) + launchUsage(), 2);

    AppStore store;
    MainWindow window(&store);
    window.show();
    window.openFiles(launch.files);
    const int status = app.exec();
    // A fill or an import still running finishes its files before the process ends.
    waitForBackgroundJobs();
    return status;
}
