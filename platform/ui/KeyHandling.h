#pragma once
// Enter as Tab, as the base forms use it.

#include <QChar>

class TForm;

enum class TEnterRule {
    NextControl,  // Enter moves the focus to the next control
    // In a data-aware grid Enter selects the next column, from the last back
    // to the first, and the grid gets the key too; elsewhere it moves on.
    GridColumns,
    // As GridColumns, but a memo keeps Enter for a new line.
    GridColumnsMemoKeeps,
};

void EnterAsTab(TForm& form, QChar& key, TEnterRule rule);
