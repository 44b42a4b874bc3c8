#include "platform/ui/KeyHandling.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Form.h"

namespace {

template <typename T>
T* Enclosing(QWidget* w) {
    for (; w; w = w->parentWidget())
        if (auto* found = dynamic_cast<T*>(w)) return found;
    return nullptr;
}

}  // namespace

void EnterAsTab(TForm& form, QChar& key, TEnterRule rule) {
    if (key != QChar(13)) return;
    QWidget* active = form.ActiveControl();
    if (rule == TEnterRule::GridColumnsMemoKeeps && Enclosing<TMemo>(active)) return;
    if (rule != TEnterRule::NextControl) {
        if (TDBGrid* grid = Enclosing<TDBGrid>(active)) {
            const int next = grid->SelectedIndex() + 1;
            grid->SetSelectedIndex(next < grid->ColumnCount() ? next : 0);
            return;
        }
    }
    key = QChar();
    form.SelectNext();
}
