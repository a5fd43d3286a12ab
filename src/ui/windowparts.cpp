#include "ui/windowparts.h"

#include <QTabWidget>

namespace aethrian::ui {

bool isCurrentPage(const QWidget* page) {
    // A tab's page sits in the tab control's internal stack, so its tab control is the
    // grandparent.
    for (const QWidget* w = page; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<const QTabWidget*>(w->parentWidget()->parentWidget()))
            if (tabs->indexOf(const_cast<QWidget*>(w)) >= 0 && tabs->currentWidget() != w)
                return false;
    return page != nullptr;
}

void showPage(QWidget* page) {
    for (QWidget* w = page; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(w);
}

} // namespace aethrian::ui
