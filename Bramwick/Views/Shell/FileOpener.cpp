/*
 * Opens outside files one at a time. open() queues paths, next() recognises the first in the
 * background, recognised() asks for a member in a MemberPicker, and deliver() hands the file to
 * that member's import sheet or questionnaire review. busy_ stays true until done(), which runs
 * once the window last held for the file is destroyed; done() then takes the next path.
 */
#include "Views/Shell/FileOpener.h"

#include <QFileInfo>
#include <QMessageBox>

#include "Forms/FormMapping.h"
#include "Import/OpenedFile.h"
#include "Model/BackgroundJob.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Member/MemberPage.h"
#include "Views/Questionnaire/QuestionnaireReviewPage.h"
#include "Views/Shell/MemberPicker.h"
#include "Views/Shell/RootView.h"

namespace {

// False both for an empty list and for cases that all lack members.
bool hasMembers(const std::vector<CaseItem> &cases) {
    for (const CaseItem &c : cases)
        if (!c.members.empty()) return true;
    return false;
}

} // namespace

FileOpener::FileOpener(RootView *root, QWidget *window) : QObject(window), root_(root), window_(window) {}

void FileOpener::open(const QStringList &paths) {
    pending_ << paths;
    next();
}

void FileOpener::next() {
    // While a file is in progress the rest stay queued; done() calls next() again.
    if (busy_) return;
    if (pending_.isEmpty()) {
        emit idle();
        return;
    }
    busy_ = true;
    const QString path = pending_.takeFirst();
    runInBackground(this, [path] { return recognizeOpenedFile(path); }, [this](const OpenedFile &file) { recognised(file); });
}

void FileOpener::recognised(const OpenedFile &file) {
    // tell() holds its message box, so a refused file still ends, and the queue moves on, when the
    // box closes.
    if (file.kind == OpenedFile::Kind::other) return tell(file.problem);
    const QString name = QFileInfo(file.path).fileName();
    const std::vector<CaseItem> &cases = root_->store()->cases();
    if (!hasMembers(cases))
        return tell(tr("档案里还没有成员，%1 无处可放：先新建案件或添加成员，再打开它。").arg(name));
    const bool form = file.kind == OpenedFile::Kind::filledForm;
    const QString prompt =
        form ? tr("把已填的 %1「%2」导入哪位成员？选好后在导入窗口里点「导入」。").arg(QString::fromStdString(printedFormNumber(file.formId)), name)
             : tr("把客户问卷「%1」读进哪位成员的问卷审阅？它会替换该成员已有的问卷。").arg(name);
    auto *picker = new MemberPicker(cases, prompt, form ? tr("打开导入") : tr("打开问卷审阅"),
                                    root_->store()->selection(), window_);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker_ = picker;
    // If the picker closes without a choice, its destruction alone ends this file.
    holdUntilGone(picker);
    connect(picker, &QDialog::accepted, this, [this, picker, file] {
        const QString member = picker->chosenMember();
        if (!member.isEmpty()) deliver(file, member);
    });
    picker->open();
}

void FileOpener::deliver(const OpenedFile &file, const QString &memberFolder) {
    // Selecting the member makes the root view show that member's page, which is then fetched as
    // the detail page.
    root_->pickMember(memberFolder);
    auto *page = qobject_cast<MemberPage *>(root_->detailPage());
    if (!page) return tell(tr("无法打开所选成员的页面，%1 没有导入。").arg(QFileInfo(file.path).fileName()));
    if (file.kind == OpenedFile::Kind::filledForm) {
        ProfileImportSheet *sheet = page->openImport();
        sheet->setPdfFile(file.path);
        // The sheet becomes shown_, so the picker's later destruction is ignored and the file ends
        // only when the sheet goes.
        holdUntilGone(sheet);
        sheet->open();
        return;
    }
    page->openQuestionnaire()->importFile(file.path);
    // The review reads the file on its own, so nothing is waited for; clearing shown_ makes the
    // picker's destruction a no-op before done() moves on.
    shown_ = nullptr;
    done();
}

void FileOpener::tell(const QString &text) {
    auto *box = new QMessageBox(QMessageBox::Warning, tr("无法打开文件"), text, QMessageBox::Ok, window_);
    box->setObjectName(QStringLiteral("openFileMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    holdUntilGone(box);
    box->open();
}

void FileOpener::holdUntilGone(QObject *shown) {
    shown_ = shown;
    connect(shown, &QObject::destroyed, this, [this, shown] {
        if (shown_ != shown) return;  // a picker whose member's sheet is shown now
        shown_ = nullptr;
        done();
    });
}

void FileOpener::done() {
    busy_ = false;
    next();
}
