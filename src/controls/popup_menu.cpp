#include "controls/popup_menu.h"
#include "controls/views.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace controls {

std::vector<QString> PopupMenu::EntryNames() const
{
    std::vector<QString> names;
    for (const Entry& e : entries_)
        names.push_back(e.item ? e.item->Name : e.subMenu ? e.subMenu->Name : QStringLiteral("-"));
    return names;
}

QMenu* BuildMenuView(PopupMenu& menu, QWidget* parent)
{
    auto* view = new QMenu(parent);
    view->setObjectName(menu.Name);
    QPointer<QMenu> v(view);
    auto sync = [v, &menu] {
        if (!v)
            return;
        v->setTitle(menu.Caption);
        v->menuAction()->setVisible(menu.visible());
        v->menuAction()->setEnabled(menu.enabled());
    };
    sync();
    menu.addListener(sync);
    for (const PopupMenu::Entry& e : menu.Entries()) {
        if (e.item)
            BindAction(view->addAction(e.item->Caption), *e.item);
        else if (e.subMenu)
            view->addMenu(BuildMenuView(*e.subMenu, view));
        else
            view->addSeparator();
    }
    QObject::connect(view, &QMenu::aboutToShow, view, [&menu] { menu.popup(); });
    return view;
}

}  // namespace controls
