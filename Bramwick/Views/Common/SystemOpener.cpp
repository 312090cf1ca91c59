/*
 * open turns a local path into a file URL and passes it to the installed handler, or to
 * QDesktopServices when none is installed. A false result shows a warning through tellFailure.
 * setUrlHandler replaces the handler for the whole process, and an empty function brings back the
 * desktop-services path.
 */
#include "Views/Common/SystemOpener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QUrl>

namespace SystemOpener {

namespace {

std::function<bool(const QUrl &)> &handler() {
    // A function-local static shared by every caller, empty until setUrlHandler is called.
    static std::function<bool(const QUrl &)> h;
    return h;
}

QString tr(const char *text) { return QCoreApplication::translate("SystemOpener", text); }

} // namespace

void setUrlHandler(std::function<bool(const QUrl &)> h) { handler() = std::move(h); }

bool open(const QString &path, QWidget *parent) {
    const QUrl url = QUrl::fromLocalFile(path);
    // The handler's return value is taken as the outcome, just as openUrl's would be.
    const bool opened = handler() ? handler()(url) : QDesktopServices::openUrl(url);
    if (!opened) tellFailure(path, parent);
    return opened;
}

void tellFailure(const QString &path, QWidget *parent) {
    auto *box = new QMessageBox(QMessageBox::Warning, tr("无法打开"), tr("系统没有打开它的程序，或那个程序拒绝了：\n%1")
                                                                         .arg(QDir::toNativeSeparators(path)),
                                QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("openFailedMessage"));
    box->setInformativeText(tr("可以在文件管理器里找到这个位置，用别的程序打开。"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // open() shows the box without blocking, and WA_DeleteOnClose frees it once it is dismissed.
    // It is window-modal only when there is a parent to attach to.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (parent) box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace SystemOpener
