#include <QApplication>

#include "Model/AppStore.h"
#include "Model/BackgroundJob.h"
#include "Views/Common/AppStyle.h"
#include "Views/Shell/MainWindow.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bramwick"));
    QApplication::setOrganizationName(QStringLiteral("Bramwick"));
    QApplication::setApplicationVersion(QStringLiteral(BW_APP_VERSION));
    applyAppLook();

    AppStore store;
    MainWindow window(&store);
    window.show();
    const int status = app.exec();
    // A fill or an import still running finishes its files before the process ends.
    waitForBackgroundJobs();
    return status;
}
