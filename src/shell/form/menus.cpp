// The window's pop-up menus: their items in order, and the QMenu views that show them at the pointer.
#include "shell/form/main_form.h"

#include "platform/codepage.h"
#include "shell/test_trace.h"

#include <QMenu>

namespace {

QString TraceCaptions(const controls::PopupMenu& menu)
{
    QStringList parts;
    for (const controls::PopupMenu::Entry& e : menu.Entries()) {
        if (e.item && e.item->visible())
            parts << e.item->Name + QLatin1Char('=') + e.item->Caption;
        else if (e.subMenu && e.subMenu->visible())
            parts << e.subMenu->Name + QLatin1Char('=') + e.subMenu->Caption + QLatin1Char('[')
                         + TraceCaptions(*e.subMenu) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char(';'));
}

}  // namespace

void TMainForm::BuildPopupMenus()
{
    // the design's English texts come from the one table
    ApplyTextTable(int(platform::UiLanguage::English), true);
    for (MenuItem* m : {&pmOption, &pmChange, &pmVision, &pmWin8, &pmTsForm, &pmToDesktop, &pmOnTop, &pmRadio,
                        &pmTaskbar, &pmEQ, &pmAutoShut})
        mnOption.Add(m);
    for (MenuItem* m : {&pmSelLrc, &pmView, &pmChSkin, &pmSetFont, &pmAllInOne, &pmMini, &pmDesktopLrc,
                        &pmMinimalist, &pmLrcPanel, &pmMaximize, &pmFullScr, &pmShowCover, &pmLrc})
        mnView.Add(m);
    for (MenuItem* m : {&pmList, &pmAdd, &pmNewlist, &pmDelete, &pmRefresh, &pmLocate, &pmFind, &pmSort, &pmRandom,
                        &pmTrackPlay, &pmRepeat, &pmSwitch, &pmGroup, &pmListGroup, &pmSortRating, &pmMLib})
        mnList.Add(m);
    for (controls::PopupMenu* sub : {&mnOption, &mnView, &mnList})
        PopupMenu1.AddSubMenu(sub);
    for (MenuItem* m : {&pmPrev, &pmStop, &pmPlay, &pmNext, &pmMinimize, &pmPower})
        PopupMenu1.Add(m);
    // the hidden key menu: the items whose shortcuts the window answers
    for (MenuItem* m : KeyMenuItems())
        PopupMenu2.Add(m);
    for (controls::PopupMenu* menu : {&PopupMenu1, &PopupMenu3, &PopupMenu4})
        menu->OnPopup = [this](controls::PopupMenu* sender) { PopupMenu1Popup(sender); };
    // "Delete" shows only after a right click on a list
    pmDelete.setVisible(false);
    ShowPopupMenu = [this](controls::PopupMenu& menu, QPoint at) {
        // made on the first pop-up and kept, so its actions follow their items from then on
        QMenu*& view = menu.View;
        if (!view) {
            view = controls::BuildMenuView(menu, this);
            // the press that closes the menu is no click on the window
            QObject::connect(view, &QMenu::aboutToHide, this, [this] {
                ClickValid = false;
                PressX = -1;
            });
            QObject::connect(view, &QMenu::aboutToShow, this, [&menu] {
                shell::TestTrace(QStringLiteral("popup ") + menu.Name + QLatin1Char(' ') + TraceCaptions(menu));
            });
        }
        view->popup(at);
    };
}

void TMainForm::PopupAt(controls::PopupMenu& menu, QPoint globalPos)
{
    if (ShowPopupMenu)
        ShowPopupMenu(menu, globalPos);
}
