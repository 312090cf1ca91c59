/*
 * Shows an offered update and follows one UpdateChecker through its download. The constructor lays
 * out the version, notes, a progress bar and a phase line, then showPhase() redraws them from
 * checker_->phase() each time the checker emits changed. The sheet accepts itself once the checker
 * no longer offers an update, and every rejection cancels the download first, so the checker has
 * to stay alive while the sheet is open.
 */
#include "Views/Updates/UpdateSheet.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

UpdateSheet::UpdateSheet(UpdateChecker *checker, QWidget *parent) : QDialog(parent), checker_(checker) {
    setObjectName(QStringLiteral("updateSheet"));
    setWindowTitle(QCoreApplication::translate("UpdateSheet", "软件更新"));
    setFixedWidth(420);
    // With nothing offered, an empty UpdateInfo is used: the headline shows only its prefix and no
    // notes box is added.
    const UpdateInfo info = checker->available().value_or(UpdateInfo{});
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(20, 20, 20, 20);
    v->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::circledArrow(30, Icons::accent(), false));
    header->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(label(QCoreApplication::translate("UpdateSheet", "发现新版本 ") + info.version, Style::headline));
    titles->addWidget(label(QCoreApplication::translate("UpdateSheet", "当前 v") + checker->currentVersion(),
                            Style::caption, Tone::secondary));
    header->addLayout(titles, 1);
    v->addLayout(header);
    if (!info.notes.isEmpty()) {
        auto *notes = new QTextBrowser;
        notes->setObjectName(QStringLiteral("updateNotes"));
        notes->setPlainText(info.notes);
        notes->setMaximumHeight(120);
        v->addWidget(notes);
    }
    progress_ = new QProgressBar;
    progress_->setObjectName(QStringLiteral("updateProgress"));
    progress_->setTextVisible(false);
    v->addWidget(progress_);
    phaseText_ = label(QString(), Style::caption, Tone::secondary);
    phaseText_->setObjectName(QStringLiteral("updatePhase"));
    phaseText_->setWordWrap(true);
    v->addWidget(phaseText_);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    later_ = new QPushButton(QCoreApplication::translate("UpdateSheet", "稍后"));
    download_ = new QPushButton(QCoreApplication::translate("UpdateSheet", "下载更新"));
    download_->setObjectName(QStringLiteral("downloadUpdate"));
    download_->setDefault(true);
    buttons->addWidget(later_);
    buttons->addWidget(download_);
    v->addLayout(buttons);
    connect(later_, &QPushButton::clicked, this, &UpdateSheet::reject);
    // The download button goes straight to the checker; the sheet learns of progress only through
    // changed.
    connect(download_, &QPushButton::clicked, checker_, &UpdateChecker::downloadUpdate);
    connect(checker_, &UpdateChecker::changed, this, [this] {
        if (!checker_->available()) accept();  // the download is done: the dialog closes
        else showPhase();
    });
    // Called once here so a download already running when the sheet opens shows its state at once.
    showPhase();
}

void UpdateSheet::reject() {
    checker_->cancelDownload();  // nothing of it is kept
    QDialog::reject();
}

void UpdateSheet::showPhase() {
    using Kind = UpdateChecker::Phase::Kind;
    const UpdateChecker::Phase &p = checker_->phase();
    progress_->setVisible(p.kind == Kind::downloading);
    if (p.kind == Kind::downloading) {
        if (p.fraction < 0) progress_->setRange(0, 0);  // indeterminate
        else {
            // The bar counts in thousandths: fraction 0.4567 gives value 456, while the text below
            // shows whole percent, 45%.
            progress_->setRange(0, 1000);
            progress_->setValue(int(p.fraction * 1000));
        }
    }
    switch (p.kind) {
    case Kind::idle: phaseText_->clear(); break;
    case Kind::downloading:
        phaseText_->setText(p.fraction < 0
                                ? QCoreApplication::translate("UpdateSheet", "下载中…")
                                : QCoreApplication::translate("UpdateSheet", "下载中… %1%").arg(int(p.fraction * 100)));
        break;
    case Kind::mounting:
        phaseText_->setText(QCoreApplication::translate("UpdateSheet", "正在打开所在文件夹…"));
        break;
    // The checker's own message is shown as is, in the error color set through the label's
    // WindowText palette entry.
    case Kind::failed: {
        phaseText_->setText(p.message);
        QPalette pal = phaseText_->palette();
        pal.setColor(QPalette::WindowText, Icons::errorRed());
        phaseText_->setPalette(pal);
        break;
    }
    }
    // Idle clears the text, so the label hides and takes no room.
    phaseText_->setVisible(!phaseText_->text().isEmpty());
    // While mounting, both buttons are disabled; while downloading, the later button reads as
    // cancel and goes through reject(), which stops the download. In idle or failed both are
    // enabled again, so a failed download can be started anew.
    const bool busy = p.kind == Kind::downloading || p.kind == Kind::mounting;
    later_->setEnabled(p.kind != Kind::mounting);
    later_->setText(busy ? QCoreApplication::translate("UpdateSheet", "取消")
                         : QCoreApplication::translate("UpdateSheet", "稍后"));
    download_->setEnabled(!busy);
}
