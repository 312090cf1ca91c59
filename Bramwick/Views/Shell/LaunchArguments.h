#pragma once
// What the application is asked to do on its command line: run, opening the files given (the
// desktop entry passes the files opened with Bramwick), print its usage or its version, or
// nothing because the usage was wrong.
#include <QString>
#include <QStringList>

struct LaunchRequest {
    enum class Action { run, help, version, wrongUsage };
    Action action = Action::run;
    QStringList files;  // run: absolute paths, in the order given
    QString problem;    // wrongUsage: what was wrong
};

// `arguments` as QCoreApplication::arguments() gives them: the program first, Qt's own options
// (-platform, -style, ...) already taken out. --help and --version win over anything else, so
// they are answered before the application connects to a display. A file:// address counts as
// its local file, any other address is wrong usage; "--" ends the options.
LaunchRequest parseLaunchArguments(const QStringList &arguments);

// The text of --help and the line of --version ("Bramwick 0.1.0").
QString launchUsage();
QString launchVersion();
