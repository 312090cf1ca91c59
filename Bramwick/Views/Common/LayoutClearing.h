#pragma once
// Emptying a layout whose rows are rebuilt: its widgets are hidden at once and deleted later.
class QLayout;

void clearLayout(QLayout *layout);
