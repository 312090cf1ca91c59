/*
 * Reads the argument list in one pass, collecting files and unknown arguments, then picks the
 * action by precedence: help, version, wrong usage, else run.
 */
#include "Views/Shell/LaunchArguments.h"

#include <QFileInfo>
#include <QUrl>

LaunchRequest parseLaunchArguments(const QStringList &arguments) {
    LaunchRequest request;
    bool help = false, version = false, optionsEnded = false;
    QStringList unknown;
    // Index 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && (arg == QLatin1String("-h") || arg == QLatin1String("--help"))) {
            help = true;
        } else if (!optionsEnded && (arg == QLatin1String("-V") || arg == QLatin1String("--version"))) {
            version = true;
        } else if (!optionsEnded && arg.startsWith(u'-')) {
            unknown << arg;
        } else if (arg.contains(QLatin1String("://"))) {
            const QUrl url(arg);
            if (url.isLocalFile()) request.files << QFileInfo(url.toLocalFile()).absoluteFilePath();
            else unknown << arg;
        } else if (!arg.isEmpty()) {
            // Relative paths are made absolute against the current directory; empty arguments are
            // dropped.
            request.files << QFileInfo(arg).absoluteFilePath();
        }
    }
    if (help) request.action = LaunchRequest::Action::help;
    else if (version) request.action = LaunchRequest::Action::version;
    else if (!unknown.isEmpty()) {
        request.action = LaunchRequest::Action::wrongUsage;
        request.problem = QStringLiteral("unknown option or address: %1").arg(unknown.join(QLatin1String(", ")));
    }
    // Only a run opens files. Example: ["Bramwick", "a.pdf", "-x"] gives wrongUsage with the
    // problem "unknown option or address: -x" and no files.
    if (request.action != LaunchRequest::Action::run) request.files.clear();
    return request;
}

QString launchUsage() {
    return QStringLiteral(
        "usage: Bramwick [FILE...]\n"
        "       Bramwick -h | --help | -V | --version\n"
        "Opens the case archive. Each FILE goes where it belongs: a filled IMM 5257 or IMM 1295\n"
        "to the import sheet of the member chosen, a client's questionnaire (the PDF Microsoft\n"
        "Forms exports) to that member's questionnaire review; anything else is said in a message.\n");
}

QString launchVersion() { return QStringLiteral("Bramwick %1").arg(QStringLiteral(BW_APP_VERSION)); }
