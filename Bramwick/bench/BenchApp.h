#pragma once
// The one application object of the benchmarks: a QApplication on the offscreen platform, so the
// screens can be built and laid out without a display.
#include <QApplication>

inline QApplication *benchApp() {
    static int argc = 1;
    static char name[] = "app-bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return app;
}
