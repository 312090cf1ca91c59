#pragma once
// The header bar of a section of rows (the member editors, the fill screen): the title in bold
// secondary text on the alternate background, with an optional trailing widget.
#include <QString>

class QWidget;

QWidget *sectionHeader(const QString &title, QWidget *trailing = nullptr);
