#include <QApplication>

#include "Model/AppStore.h"
#include "Model/BackgroundJob.h"
#include "Views/Common/AppStyle.h"
#include "Views/Shell/AppIdentity.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Shell/QtTranslations.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    applyAppIdentity();
    installQtTranslations(app);
    applyAppLook();

    AppStore store;
    MainWindow window(&store);
    window.show();
    const int status = app.exec();
    // A fill or an import still running finishes its files before the process ends.
    waitForBackgroundJobs();
    return status;
}
