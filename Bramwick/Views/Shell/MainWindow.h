#pragma once
// The one main window: the root view and the toolbar with the assistant toggle.
#include <QMainWindow>

class AppStore;
class FileOpener;
class RootView;
class QMenu;
class QToolButton;
class UpdateChecker;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppStore *store, QWidget *parent = nullptr);
    RootView *rootView() const { return root_; }
    QToolButton *assistantToggle() const { return toggle_; }
    UpdateChecker *updater() const { return updater_; }
    FileOpener *fileOpener() const { return opener_; }

    // Files given from outside (the command line, the desktop's "Open with"), each taken where it
    // belongs (see FileOpener).
    void openFiles(const QStringList &paths);

    // The text of the About box: the version and the libraries used with their licences.
    static QString aboutText();
    // The archive folders chosen before, newest first (the "最近的档案" menu).
    static QStringList recentArchives();
    // The "共享档案…" help: sharing the archive between computers in three steps.
    static QString sharedArchiveHelp();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateToggle(bool shown);
    void buildMenus();
    void updaterChanged();

    AppStore *store_;
    RootView *root_;
    QToolButton *toggle_;
    UpdateChecker *updater_;
    FileOpener *opener_;
    bool checkedOnce_ = false;
    bool userCheck_ = false;
};
