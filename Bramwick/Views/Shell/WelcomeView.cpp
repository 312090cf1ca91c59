/*
 * Builds the scrollable start page from three parts. The header holds an icon, a title, an intro
 * and, when a folder is given, a folder line whose open and choose requests are re-emitted as this
 * view's own signals. Below it come the numbered getting-started steps and the notes on where data
 * is kept. Everything is built once in the constructor, and the view keeps no state beyond its
 * widgets.
 */
#include "Views/Shell/WelcomeView.h"

#include "Views/Common/ArchiveFolderLine.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Views/Common/Icons.h"
#include "Views/Common/Typography.h"

using namespace Typography;

namespace {

// A 24 px icon in a 28 px column, aligned to the top, so a wrapped description runs beside it. The
// text column takes all the remaining width.
QWidget *featureRow(const QString &symbol, const QColor &tint, const QString &title, const QString &text) {
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(14);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap(symbol, 24, tint));
    icon->setFixedWidth(28);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    h->addWidget(icon, 0, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    v->setSpacing(3);
    v->addWidget(label(title, Style::body, Tone::primary, QFont::DemiBold));
    auto *d = label(text, Style::body, Tone::secondary);
    d->setWordWrap(true);
    v->addWidget(d);
    h->addLayout(v, 1);
    return row;
}

} // namespace

WelcomeView::WelcomeView(const QString &archiveFolder, QWidget *parent) : QScrollArea(parent) {
    setObjectName("welcomeView");
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);

    auto *page = new QWidget;
    auto *outer = new QHBoxLayout(page);
    // The content is capped at 640 px and kept at the top and leading edge; extra width goes to
    // the trailing stretch.
    outer->setContentsMargins(40, 40, 40, 40);
    auto *content = new QWidget;
    content->setMaximumWidth(640);
    outer->addWidget(content, 1, Qt::AlignTop);
    outer->addStretch(0);

    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(28);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(Icons::pixmap("folder", 44, Icons::secondaryText()));
    header->addWidget(icon);
    // The title starts from the title style but is forced to 30 px bold.
    QFont big = Typography::font(Style::title, QFont::Bold);
    big.setPixelSize(30);
    auto *title = label(tr("从左侧的案件开始"), Style::title, Tone::primary, QFont::Bold);
    title->setFont(big);
    title->setObjectName("welcomeTitle");
    header->addWidget(title);
    // %1 is filled with the platform file manager's name from fileManagerName().
    auto *intro = label(tr("Bramwick 为每位客户只录一次资料，用它填写 IRCC 的官方表单（IMM 5257 访问签证、IMM 1295 工作许可），"
                           "再用表单自己的规则校验。左侧每个案件是档案文件夹里的一个子文件夹，每位成员又是案件里的一个子文件夹，"
                           "都可以在%1中直接打开。")
                            .arg(fileManagerName()),
                        Style::title3, Tone::secondary);
    intro->setObjectName("welcomeIntro");
    intro->setWordWrap(true);
    header->addWidget(intro);
    // With an empty folder, no folder line is shown.
    if (!archiveFolder.isEmpty()) {
        auto *line = new ArchiveFolderLine(archiveFolder);
        connect(line, &ArchiveFolderLine::openRequested, this, &WelcomeView::openFolderRequested);
        connect(line, &ArchiveFolderLine::chooseRequested, this, &WelcomeView::chooseFolderRequested);
        header->addWidget(line);
    }
    v->addLayout(header);

    v->addWidget(divider());

    // How a case goes from the first record to the form that is handed in.
    auto *steps = new QVBoxLayout;
    steps->setSpacing(16);
    steps->addWidget(label(tr("怎样开始"), Style::headline));
    steps->addWidget(featureRow("folder.fill", Icons::accent(), tr("1. 建案件，加成员"),
                                tr("按 Ctrl+N 新建案件（会同时建好主申请人），或在左侧选一个已有的案件；"
                                   "按 Ctrl+Shift+N 给选中的案件添加配偶、子女等成员。")));
    steps->addWidget(featureRow("person.text.rectangle.fill", Icons::accent(), tr("2. 录入或导入成员的资料"),
                                tr("打开成员（在左侧按 Enter），点右上角的编辑按钮逐项填写；或按 Ctrl+I 从已填的 IMM 表、"
                                   "ChatGPT 整理的 JSON 导入。资料只录一次，每张表单都用它。")));
    steps->addWidget(featureRow("checkmark.seal.fill", Icons::successGreen(), tr("3. 填写并校验表单"),
                                tr("在成员页下方打开表单，按 Ctrl+Enter「一键填写PDF并校验」；还缺的项目按 F3 逐项查看，补齐后再填一次。"
                                   "校验通过后，在 Adobe Reader 中打开生成的 PDF，点表上的 Validate 按钮，再提交。")));
    v->addLayout(steps);

    v->addWidget(divider());

    auto *where = new QVBoxLayout;
    where->setSpacing(8);
    where->addWidget(label(tr("资料存在哪里"), Style::headline));
    // Each note becomes its own wrapped secondary label.
    for (const QString &p : {tr("每位成员的个人资料存成 profile.json，申请信息存成 application.json，填好的表单存成 PDF，"
                                "都在该成员的文件夹里，全部只在这台电脑上，不经过任何网络。"),
                             tr("这些是普通文本文件，可以备份、同步到同事的电脑（见「文件 → 共享档案…」）。"),
                             tr("右上角的「AI 校对助手」目前只是界面演示，还不能使用。")}) {
        auto *l = label(p, Style::body, Tone::secondary);
        l->setWordWrap(true);
        where->addWidget(l);
    }
    v->addLayout(where);
    // Keeps the sections at the top when the viewport is taller than the content.
    v->addStretch(1);

    // Set after the page is filled. Because widgetResizable is on, the page follows the viewport's
    // width and only scrolls vertically once it is taller.
    setWidget(page);
}
