#pragma once
// Files given to the application from outside (its command line; the desktop's "Open with"),
// each taken where it belongs, one after the other: a filled IMM 5257 / IMM 1295 opens the import
// sheet of the member chosen in a MemberPicker, with the file ready to import; a client's
// questionnaire opens that member's questionnaire review and is read into it; anything else is
// said in a message. What a file is, is found out in the background.
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "Views/Shell/MemberPicker.h"

struct OpenedFile;
class RootView;
class QWidget;

class FileOpener : public QObject {
    Q_OBJECT
public:
    // The sheets and messages open over `window`.
    FileOpener(RootView *root, QWidget *window);

    // Queues the files (absolute paths) behind those still being opened.
    void open(const QStringList &paths);
    // True while a file is being recognised or its picker, import sheet or message is open.
    bool busy() const { return busy_; }
    // The member picker while it is shown, else null.
    MemberPicker *picker() const { return picker_; }

signals:
    // Every file given so far has been dealt with.
    void idle();

private:
    void next();
    void recognised(const OpenedFile &file);
    void deliver(const OpenedFile &file, const QString &memberFolder);
    void tell(const QString &text);
    // The file is dealt with once `shown` (a picker, an import sheet, a message) is gone, however
    // it goes: closed, or taken down with the page it belongs to.
    void holdUntilGone(QObject *shown);
    void done();

    RootView *root_;
    QWidget *window_;
    QStringList pending_;
    bool busy_ = false;
    QObject *shown_ = nullptr;
    QPointer<MemberPicker> picker_;
};
