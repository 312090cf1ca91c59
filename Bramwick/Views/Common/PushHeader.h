#pragma once
// The header bar of a screen pushed inside the detail pane: "返回", the title, trailing buttons.
#include <QWidget>

class QHBoxLayout;

class PushHeader : public QWidget {
    Q_OBJECT
public:
    explicit PushHeader(const QString &title, QWidget *parent = nullptr);
    // The trailing buttons go at the end of the bar, in the order added.
    void addTrailing(QWidget *widget);

signals:
    void back();

private:
    QHBoxLayout *row_ = nullptr;
};
