// bramwick-screenshots OUT_DIR: the main window in its chief states, saved as PNG files for a
// look by eye (empty archive, welcome screen, a case overview, the assistant panel beside a
// member, the member screen's two tabs and its editing state, the questionnaire review with its
// name check and its choices read, a conflict copy and its merge sheet, the import sheet, the fill
// screen and its confirmation sheet, the update dialog, and a filled form opened with the
// application: the member picker, then the import sheet), the member screen and the fill screen
// on a 13-inch laptop (1024×700) and a large monitor (1920×1080) with the keyboard's focus frame
// shown, the assistant panel's checks of a member whose records have gaps, and a visitor's
// application being edited. Runs over a sample archive in a temporary home; nothing of the
// user's is touched.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cstdio>

#include "Model/AppStore.h"
#include "Views/Common/AppStyle.h"
#include "Views/Shell/MainWindow.h"
#include "Views/Member/MemberPage.h"
#include "Views/Member/RecordEditor.h"
#include "Views/Questionnaire/QuestionnaireReviewPage.h"
#include "Views/Updates/UpdateSheet.h"
#include "Views/Import/ProfileImportSheet.h"
#include "Views/Fill/FormFillPage.h"
#include "Forms/FormCatalog.h"
#include "Model/SampleData.h"
#include "Model/AtomicWrite.h"
#include "Model/BackgroundJob.h"
#include "Model/MemberFiles.h"
#include "Model/RecordJSON.h"
#include "Views/Member/ConflictMergeModel.h"
#include "Views/Member/ConflictMergeSheet.h"
#include "Updates/UpdateChecker.h"
#include "../tests/LoopbackHttpServer.h"
#include "Forms/ConfirmationSheet.h"
#include "Forms/ConfirmationSheetPdf.h"
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include "Views/Shell/FileOpener.h"
#include "Views/Shell/MemberPicker.h"
#include "Views/Shell/QtTranslations.h"
#include "Views/Shell/RootView.h"
#include "Forms/FillWorkflow.h"

namespace {

void settle(int ms = 600) { QTest::qWait(ms); }

bool shoot(QWidget &window, const QString &folder, const char *name) {
    settle();
    const QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    const bool ok = window.grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", path.toUtf8().constData());
    return ok;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bramwick-screenshots OUT_DIR\n");
        return 2;
    }
    QTemporaryDir home;
    const QByteArray h = home.path().toLocal8Bit();
    qputenv("HOME", h);
    qputenv("XDG_DATA_HOME", h + "/data");
    qputenv("XDG_CONFIG_HOME", h + "/config");
    QApplication app(argc, argv);
    installQtTranslations(app);
    applyAppLook();
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);

    QTemporaryDir archive;
    AppStore store(AppStore::StartUp::none);
    store.openFolder(archive.path());
    MainWindow window(&store);
    window.resize(1280, 800);
    window.show();
    bool ok = shoot(window, out, "1-empty-archive");

    store.seedSampleCases();
    ok &= shoot(window, out, "2-welcome");

    if (!store.cases().empty()) {
        const CaseItem first = store.cases().front();
        store.setSelection(first.folder);
        ok &= shoot(window, out, "3-case-overview");
        if (!first.members.empty()) store.setSelection(first.members.front().folder);
        QTest::mouseClick(window.assistantToggle(), Qt::LeftButton);
        ok &= shoot(window, out, "4-assistant-panel");
        QTest::mouseClick(window.assistantToggle(), Qt::LeftButton);

        // The member screen of the sample family's principal (a work permit applicant).
        if (auto *detail = qobject_cast<MemberPage *>(window.rootView()->detailPage())) {
            ok &= shoot(window, out, "member-profile");
            detail->setTab(MemberPage::Tab::application);
            ok &= shoot(window, out, "member-application");
            detail->setTab(MemberPage::Tab::profile);
            detail->setEditing(true);
            ok &= shoot(window, out, "member-editing");
            // The declarations, each unanswered until the applicant answers it.
            detail->profileEditor()->showSection(QStringLiteral("背景声明 Background information"));
            ok &= shoot(window, out, "member-declarations");
            detail->setEditing(false);

            // A laptop's window and a large monitor's: the member screen with the keyboard on its
            // tabs, the fill screen's issues with the keyboard on the fill button. The assistant
            // stands beside the detail on the monitor and is folded away on the laptop.
            const struct {
                int width, height;
                const char *member, *fill;
            } sizes[] = {{1024, 700, "member-profile-1024", "fill-5257-issues-1024"},
                         {1920, 1080, "member-profile-1920", "fill-5257-issues-1920"}};
            window.activateWindow();
            QApplication::setActiveWindow(&window);  // the focus frames show in an active window
            for (const auto &size : sizes) {
                window.resize(size.width, size.height);
                settle(300);
                window.rootView()->setShowAI(size.width >= RootView::assistantBesideMinWidth);
                if (auto *tabs = detail->findChild<QWidget *>("detailTabs"))
                    if (auto *segment = tabs->findChild<QToolButton *>("segment0")) segment->setFocus(Qt::TabFocusReason);
                ok &= shoot(window, out, size.member);
                FormFillPage *fill = detail->openFill(*catalogForm("IMM5257"));
                QSignalSpy loaded(fill, &FormFillPage::loaded);
                if (fill->loading()) loaded.wait(30000);
                QSignalSpy finished(fill, &FormFillPage::fillFinished);
                fill->fill();
                finished.wait(60000);
                fill->step(+1);
                if (auto *button = fill->findChild<QPushButton *>("fillButton")) button->setFocus(Qt::TabFocusReason);
                ok &= shoot(window, out, size.fill);
                emit fill->backRequested();
                settle(100);
            }
            window.rootView()->setShowAI(false);
            window.resize(1280, 800);
            settle(300);

            // The questionnaire review of a browser-printed export whose option marks are drawn:
            // first the respondent's name against the member's, then every choice read.
            QuestionnaireReviewPage *review = detail->openQuestionnaire();
            QSignalSpy imported(review, &QuestionnaireReviewPage::importFinished);
            review->importFile(QStringLiteral(BW_SOURCE_DIR "/Bramwick/tests/fixtures/questionnaire/inland-tr-marks-chromium.pdf"));
            imported.wait(30000);
            if (review->awaitingNameCheck()) {
                ok &= shoot(window, out, "questionnaire-name-check");
                review->keepPending();
            }
            auto *list = review->findChild<QScrollArea *>("questionnaireList");
            auto scrollTo = [&](QWidget *w, int above) {
                if (!list || !w) return;
                review->show();
                settle(100);
                list->verticalScrollBar()->setValue(std::max(0, w->mapTo(list->widget(), QPoint(0, 0)).y() - above));
            };
            // Marital status and the questions after it: the client's options pre-selected, as read.
            const auto choices = review->findChildren<QComboBox *>("consultantChoice");
            if (!choices.isEmpty()) scrollTo(choices[0], 200);
            ok &= shoot(window, out, "questionnaire-choices");
            // All three statuses: the question the client left unanswered (to confirm), answers as
            // read, and an answer the consultant changed (confirmed).
            if (choices.size() > 6) {
                choices[6]->setCurrentIndex(1);
                emit choices[6]->activated(1);
                scrollTo(choices[5], 260);
            }
            ok &= shoot(window, out, "questionnaire-review");
            // Another version of the questionnaire: no template fits, the questions as printed.
            review->importFile(QStringLiteral(BW_SOURCE_DIR "/Bramwick/tests/fixtures/questionnaire/other-version-chromium.pdf"));
            imported.wait(30000);
            if (review->awaitingNameCheck()) review->keepPending();
            if (list) list->verticalScrollBar()->setValue(0);
            ok &= shoot(window, out, "questionnaire-as-printed");
            QTest::mouseClick(review->findChild<QToolButton *>("backButton"), Qt::LeftButton);

            // The import sheet, and its JSON sheet refusing a text that is no import JSON.
            {
                ProfileImportSheet *sheet = detail->openImport();
                sheet->show();
                settle();
                const QString importPath = QDir(out).filePath(QStringLiteral("import-sheet.png"));
                const bool importOk = sheet->grab().save(importPath);
                std::printf("%s %s\n", importOk ? "wrote" : "FAILED", importPath.toUtf8().constData());
                ok &= importOk;
                sheet->setSource(ProfileImportSheet::Source::json);
                QTimer::singleShot(300, [&] {
                    for (QWidget *w : QApplication::topLevelWidgets())
                        if (w->objectName() == QStringLiteral("jsonImportSheet") && w->isVisible()) {
                            w->findChild<QPlainTextEdit *>("jsonText")->setPlainText(QStringLiteral("{\"familyName\": 5}"));
                            w->findChild<QPushButton *>("importJson")->click();
                            settle(300);
                            const QString errorPath = QDir(out).filePath(QStringLiteral("import-json-error.png"));
                            const bool errorOk = w->grab().save(errorPath);
                            std::printf("%s %s\n", errorOk ? "wrote" : "FAILED", errorPath.toUtf8().constData());
                            ok &= errorOk;
                            static_cast<QDialog *>(w)->reject();
                        }
                });
                sheet->runImport();  // opens the JSON sheet (modal) until the timer above closes it
                sheet->close();
            }

            // The fill screen of the visitor visa form: the issues of a first fill with the second
            // one in view, then the form's own questions answered and the check passed.
            {
                FormFillPage *fill = detail->openFill(*catalogForm("IMM5257"));
                QSignalSpy loaded(fill, &FormFillPage::loaded);
                if (fill->loading()) loaded.wait(30000);
                auto fillAndWait = [&] {
                    QSignalSpy finished(fill, &FormFillPage::fillFinished);
                    fill->fill();
                    finished.wait(60000);
                    settle(200);
                };
                fillAndWait();
                fill->step(+1);
                settle(200);
                ok &= shoot(window, out, "fill-5257-issues");
                // A check that could not run to its end: what it found so far, and why.
                if (fill->result()) {
                    BWValidation partial = *fill->result();
                    partial.full = false;
                    partial.incomplete = {"validateEmail: TypeError: cannot read property 'split' of undefined"};
                    fill->showCheck(partial, fill->outputPath(), fill->outputInfo());
                    ok &= QTest::qWaitFor([&] { return fill->rowsBuilt(); }, 10000);
                    settle(200);
                    ok &= shoot(window, out, "fill-5257-incomplete");
                }
                // The declarations: the background questions in the form's own words.
                for (const FillRow &row : fill->views())
                    if (row.path.find("BackgroundInfo") != std::string::npos)
                        if (QWidget *shown = fill->rowWidget(row.path)) {
                            QScrollArea *area = fill->rowsArea();
                            area->verticalScrollBar()->setValue(shown->mapTo(area->widget(), QPoint(0, 0)).y() - 60);
                            ok &= shoot(window, out, "fill-5257-background");
                            break;
                        }
                QTest::mouseClick(fill->findChild<QToolButton *>("backButton"), Qt::LeftButton);
                settle(100);
            }
            // The check passed: the sample visitor with the form's own yes/no questions answered.
            {
                QTemporaryDir folder;
                FormFillPage fill(*catalogForm("IMM5257"), demoProfile(), demoApplication(), folder.path());
                fill.resize(window.size());
                fill.show();
                QSignalSpy loaded(&fill, &FormFillPage::loaded);
                if (fill.loading()) loaded.wait(30000);
                for (int round = 0; round < 3 && !fill.showSuccess(); ++round) {
                    for (const FillRow &row : fill.views())
                        if (!row.readonly && row.type == "yesno" && fill.localValue(row.path).isEmpty())
                            fill.setLocal(row.path, row.path.find("Consent") != std::string::npos ? QStringLiteral("Y")
                                                                                                 : QStringLiteral("N"));
                    QSignalSpy finished(&fill, &FormFillPage::fillFinished);
                    fill.fill();
                    finished.wait(60000);
                }
                ok &= shoot(fill, out, "fill-5257-success");
            }
            // The first page of the confirmation sheet of the sample visitor's IMM 5257, as printed.
            {
                const ConfirmationSheet paper = confirmationSheet(*catalogForm("IMM5257"), demoProfile(), demoApplication(), {});
                QTextDocument document;
                document.setHtml(confirmationHtml(paper));
                const QSizeF a4(794, 1123);  // A4 at 96 dpi
                document.setPageSize(QSizeF(a4.width() - 114, a4.height() - 114));
                QImage page(a4.toSize(), QImage::Format_RGB32);
                page.fill(Qt::white);
                QPainter painter(&page);
                painter.translate(57, 57);  // the sheet's 15 mm margins
                document.drawContents(&painter, QRectF(0, 0, a4.width() - 114, a4.height() - 114));
                painter.end();
                const QString path = QDir(out).filePath(QStringLiteral("confirmation-sheet.png"));
                const bool sheetOk = paper.problem.empty() && page.save(path);
                std::printf("%s %s\n", sheetOk ? "wrote" : "FAILED", path.toUtf8().constData());
                ok &= sheetOk;
            }

            // Another computer's version of the member's profile, left by Syncthing: the member
            // marked in the sidebar and on its screen, and the merge sheet.
            {
                const QString member = first.members.front().folder;
                ClientProfile other = readMemberProfile(member).value_or(ClientProfile{});
                other.email = "fang.zhang@example.com";
                other.uci = "1122334455";
                other.passport.number = "EJ7654321";
                other.mailing.city = "Shanghai";
                const QString copyPath = member + QStringLiteral("/profile.sync-conflict-20261213-101500-VP2NM7W.json");
                writeFileAtomically(copyPath, encodeProfile(other));
                QFile copy(copyPath);
                if (copy.open(QIODevice::ReadWrite))
                    copy.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
                copy.close();
                store.reload();
                ok &= shoot(window, out, "member-conflict");
                if (auto *page = qobject_cast<MemberPage *>(window.rootView()->detailPage())) {
                    if (ConflictMergeSheet *sheet = page->openConflictMerge()) {
                        sheet->show();
                        settle();
                        // One field chosen by hand beside the proposal.
                        for (int row = 0; row < sheet->model()->rowCount(); ++row)
                            if (sheet->model()->index(row, 0).data().toString() == QStringLiteral("电子邮箱"))
                                sheet->model()->setChoice(row, MergeChoice::copy);
                        settle();
                        const QString path = QDir(out).filePath(QStringLiteral("conflict-merge.png"));
                        const bool sheetOk = sheet->grab().save(path);
                        std::printf("%s %s\n", sheetOk ? "wrote" : "FAILED", path.toUtf8().constData());
                        ok &= sheetOk;
                        sheet->reject();
                    } else {
                        std::fprintf(stderr, "no conflict to merge\n");
                        ok = false;
                    }
                }
            }

            // The update dialog over an offer from a server on this machine.
            LoopbackHttpServer server;
            server.answers["/version.json"] = {200, "{\"version\":\"0.2.0\",\"notes\":\"成员页面、表单版本与证书核验、"
                                                    "更准确的表单校验。\",\"url\":\"https://example.invalid/bramwick_0.2.0_amd64.deb\"}"};
            UpdateChecker checker(QUrl(server.url("/version.json")), QStringLiteral(BW_APP_VERSION));
            QSignalSpy checked(&checker, &UpdateChecker::finished);
            checker.checkForUpdate(true);
            checked.wait(10000);
            UpdateSheet sheet(&checker, &window);
            sheet.show();
            settle();
            const QString path = QDir(out).filePath(QStringLiteral("update-sheet.png"));
            const bool sheetOk = sheet.grab().save(path);
            std::printf("%s %s\n", sheetOk ? "wrote" : "FAILED", path.toUtf8().constData());
            ok &= sheetOk;
            sheet.close();

            // A filled form opened with the application: the member picker, then the member's
            // import sheet with the file ready.
            QTemporaryDir filledDir;
            const FillResult filled =
                fillAndCheck(*catalogForm("IMM5257"), demoProfile(), demoApplication(), filledDir.path(), {});
            ok &= filled.outcome.has_value();
            if (filled.outcome) {
                window.openFiles({filled.outcome->output});
                MemberPicker *picker = nullptr;
                ok &= QTest::qWaitFor([&] { return (picker = window.fileOpener()->picker()) && picker->isVisible(); }, 30000);
                ok &= picker && shoot(*picker, out, "open-file-picker");
                if (picker) picker->findChild<QPushButton *>("memberPickerAccept")->click();
                ProfileImportSheet *chosen = nullptr;
                ok &= QTest::qWaitFor([&] {
                    for (auto *s : window.findChildren<ProfileImportSheet *>())
                        if (s->isVisible()) chosen = s;
                    return chosen != nullptr;
                }, 10000);
                ok &= chosen && shoot(*chosen, out, "open-file-import-sheet");
                if (chosen) chosen->reject();
            }

            // The assistant panel beside a member whose records have gaps: a passport that ends
            // before the visit does, no funds, declarations not yet answered.
            ClientProfile gaps = demoProfile();
            gaps.displayName = "赵六";
            gaps.passport.expires = relativeDateText(100, 0);
            gaps.background = {};
            gaps.background.criminal = false;
            VisaApplication trip = demoApplication();
            trip.funds.clear();
            store.createCase(gaps, trip, true);
            QTest::mouseClick(window.assistantToggle(), Qt::LeftButton);
            waitForBackgroundJobs();
            ok &= shoot(window, out, "assistant-panel-findings");
        } else {
            std::fprintf(stderr, "no member screen\n");
            ok = false;
        }
    }

    // A visitor's application: the trip, its purpose and the two contacts in Canada, being edited.
    for (const CaseItem &c : store.cases()) {
        auto visitor = std::find_if(c.members.begin(), c.members.end(), [](const MemberItem &m) {
            return m.application.kind == ApplicationKind::visit;
        });
        if (visitor == c.members.end()) continue;
        store.setSelection(visitor->folder);
        settle();
        if (auto *page = qobject_cast<MemberPage *>(window.rootView()->detailPage())) {
            page->setTab(MemberPage::Tab::application);
            page->setEditing(true);
            ok &= shoot(window, out, "member-visit");
            page->setEditing(false);
        }
        break;
    }
    return ok ? 0 : 1;
}
