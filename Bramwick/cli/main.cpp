// bramwick-cli: command-line access to the case archive and the app's logic, for batch work over
// an archive. Each subcommand is one entry of the table below and lives in its own file.
#include <QCoreApplication>
#include <QGuiApplication>
#include <memory>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Model/FolderNames.h"
#include "cli/Commands.h"

// Every line is one line: a folder name from the archive cannot add lines or steer the terminal.
void printErr(const QString &text) {
    // Each line is cleaned on its own and then joined again with the same newlines, so breaks the
    // caller put in stay while no line can carry control sequences.
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) line = safeForDisplay(line);
    std::fprintf(stderr, "%s\n", lines.join(u'\n').toUtf8().constData());
}

namespace {

// One command-table entry. name is compared exactly with the first argument, usage is printed as
// it stands (a second line already carries its indent), and run receives the arguments after the
// name.
struct Subcommand {
    const char *name;
    const char *usage;
    int (*run)(const QStringList &args);
};

// Table order is the order of the help text, and lookup stops at the first matching name.
const Subcommand kSubcommands[] = {
    {"cases", "cases [ARCHIVE]                   print the cases and members of the archive as JSON", runCases},
    {"fill", "fill [--require-complete] MEMBER_FOLDER [FORM_ID]\n"
             "                                    fill and check a form into the member folder", runFill},
    {"import-pdf", "import-pdf [--replace-identity] MEMBER_FOLDER PDF\n"
                   "                                    import a filled IMM 5257 / IMM 1295 into the member",
     runImportPdf},
    {"import-json", "import-json [--replace-identity] MEMBER_FOLDER FILE\n"
                    "                                    import ChatGPT-prepared JSON into the member",
     runImportJson},
    {"questionnaire", "questionnaire [--other-respondent] MEMBER_FOLDER PDF\n"
                      "                                    read a questionnaire export into the member",
     runQuestionnaire},
    {"restore", "restore MEMBER_FOLDER [N]          put back the records kept before an import (1 = newest)",
     runRestore},
    {"answer", "answer MEMBER_FOLDER FORM_ID PATH=VALUE...\n"
               "                                    answer the form's own questions (checked; empty VALUE clears)",
     runAnswer},
    {"review", "review MEMBER_FOLDER FORM_ID [--pdf OUT.pdf]\n"
               "                                    the answers as the client confirms them (JSON); --pdf: the sheet to sign",
     runReview},
};

void printUsage(std::FILE *to) {
    std::fprintf(to, "usage: bramwick-cli COMMAND [ARGS]\ncommands:\n");
    for (const auto &s : kSubcommands) std::fprintf(to, "  %s\n", s.usage);
    std::fprintf(to, "  -h | --help | help                print this text\n");
    std::fprintf(to, "  -V | --version                    print the version\n");
    std::fprintf(to, "FORM_ID: IMM5257 or IMM1295 (any letter case)\n");
    std::fprintf(to, "exit status: 0 done, 1 failed (the reason on standard error), 2 wrong usage,\n"
                     "             3 fill --require-complete: the check found missing or malformed fields,\n"
                     "               or could not run to its end\n");
}

}  // namespace

int main(int argc, char **argv) {
    // Printing a sheet needs fonts, which come with a GUI application; it draws into no window.
    bool printing = false;
    // Any argument equal to "--pdf" sets printing, whatever the command. The offscreen platform
    // below is forced only when the command is review.
    for (int i = 1; i < argc; ++i) printing = printing || std::strcmp(argv[i], "--pdf") == 0;
    // A platform the user already set is left alone.
    if (printing && argc > 1 && std::strcmp(argv[1], "review") == 0 && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication derives from QCoreApplication, so one pointer holds either.
    std::unique_ptr<QCoreApplication> app = printing ? std::make_unique<QGuiApplication>(argc, argv)
                                                     : std::make_unique<QCoreApplication>(argc, argv);
    // The program name is dropped, so the command name is the first element.
    QStringList args = app->arguments().mid(1);
    if (args.isEmpty()) {
        printUsage(stderr);
        return kUsageError;
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("-h") || command == QLatin1String("--help") || command == QLatin1String("help")) {
        printUsage(stdout);
        // The status follows the flush, so help written into a closed pipe exits 1.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (command == QLatin1String("-V") || command == QLatin1String("--version")) {
        std::printf("bramwick-cli %s\n", BW_APP_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    for (const auto &s : kSubcommands)
        if (command == QLatin1String(s.name)) {
            // args no longer holds the command name, only what follows it.
            const int status = s.run(args);
            // An answer that could not be written (a full disk, a closed pipe) fails the command.
            errno = 0;
            if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
                printErr(QStringLiteral("bramwick-cli %1: 无法写出结果: %2")
                             .arg(command, QString::fromLocal8Bit(std::strerror(errno ? errno : EIO))));
                return 1;
            }
            // The command's own status, for example 3 from fill --require-complete, is returned
            // only when its output was written.
            return status;
        }
    // An unrecognised command prints the usage on standard error and exits with the usage status
    // 2.
    printErr(QStringLiteral("bramwick-cli: unknown command: %1").arg(command));
    printUsage(stderr);
    return kUsageError;
}
