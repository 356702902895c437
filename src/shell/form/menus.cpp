// The window's pop-up menus: their items in order, and the QMenu views that show them at the pointer.
#include "shell/form/main_form.h"

#include "controls/form/views.h"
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

std::vector<std::pair<controls::Control*, controls::Control*>> TMainForm::MenuCopies()
{
    return {{&pmRefresh__, &pmRefresh},       {&pmFind__, &pmFind},
            {&pmSort__, &pmSort},             {&pmSwitch__, &pmSwitch},
            {&pmGroup__, &pmGroup},           {&pmListGroup__, &pmListGroup},
            {&pmMLib__, &pmMLib},             {&pmStop__, &pmStop},
            {&pmMinimalist__, &pmMinimalist}, {&pmDesktopLrc__, &pmDesktopLrc},
            {&pmLrcPanel__, &pmLrcPanel},     {&pmShowCover__, &pmShowCover},
            {&pmMaximize__, &pmMaximize},     {&pmFullScr__, &pmFullScr},
            {&pmAutoShut__, &pmAutoShut},     {&pmOption__, &pmOption},
            {&mnOption___, &mnOption},        {&pmOption___, &pmOption},
            {&pmTsForm___, &pmTsForm},        {&pmToDesktop___, &pmToDesktop},
            {&pmOnTop___, &pmOnTop},          {&pmTaskbar___, &pmTaskbar},
            {&pmPrev___, &pmPrev},            {&pmPlay___, &pmPlay},
            {&pmNext___, &pmNext},            {&pmStop___, &pmStop},
            {&pmPower___, &pmPower}};
}

// A command has one MenuItem per menu it sits in, named by suffix: none in the main pop-up menu,
// "_" in the hidden key menu, "__" in the sidebar's "More" menu, "___" in the tray menu.
void TMainForm::BuildPopupMenus()
{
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
    // the sidebar's "More" menu
    for (MenuItem* m : {&pmRefresh__, &pmFind__, &pmSort__, &pmSwitch__, &pmGroup__, &pmListGroup__, &pmTrueDel__,
                        &pmClearAll__, &pmMLib__})
        PopupMenu3.Add(m);
    PopupMenu3.AddSeparator();
    for (MenuItem* m : {&pmStop__, &pmMinimalist__, &pmDesktopLrc__, &pmLrcPanel__, &pmShowCover__, &pmMaximize__,
                        &pmFullScr__, &pmAutoShut__, &pmOption__})
        PopupMenu3.Add(m);
    // the tray menu
    mnOption___.Add(&pmOption___);
    mnOption___.AddSeparator();
    for (MenuItem* m : {&pmTsForm___, &pmToDesktop___, &pmOnTop___, &pmTaskbar___})
        mnOption___.Add(m);
    PopupMenu4.AddSubMenu(&mnOption___);
    PopupMenu4.AddSeparator();
    for (MenuItem* m : {&pmPrev___, &pmPlay___, &pmNext___})
        PopupMenu4.Add(m);
    PopupMenu4.AddSeparator();
    for (MenuItem* m : {&pmStop___, &pmShow___, &pmPower___})
        PopupMenu4.Add(m);
    for (auto [copy, main] : MenuCopies()) {
        auto* c = dynamic_cast<MenuItem*>(copy);
        auto* m = dynamic_cast<MenuItem*>(main);
        if (!c || !m)
            continue;
        m->addListener([c, m] { c->setChecked(m->checked()); });
        // The handlers tell the commands apart by the main item, so a copy without its own binding
        // hands over the main item; resolved at the click, as the owners bind theirs later.
        if (!c->OnClick)
            c->OnClick = [m](MenuItem*) {
                if (m->OnClick)
                    m->OnClick(m);
            };
    }
    pmClearAll__.OnClick = [this](MenuItem*) {
        if (pmClearAll_.OnClick)
            pmClearAll_.OnClick(&pmClearAll_);
    };
    for (controls::PopupMenu* menu : {&PopupMenu1, &PopupMenu3, &PopupMenu4})
        menu->OnPopup = [this](controls::PopupMenu* sender) { PopupMenu1Popup(sender); };
    // "Delete" shows only after a right click on a list
    pmDelete.setVisible(false);
    ShowPopupMenu = [this](controls::PopupMenu& menu, QPoint at) { MenuView(menu)->popup(at); };
    for (Label* l : {&l_prev, &l_play, &l_next, &l_stop})
        l->PopupMenu = &PopupMenu1;
    AttachWindowMenu(true);
}

QMenu* TMainForm::MenuView(controls::PopupMenu& menu)
{
    QMenu*& view = menu.View;
    if (!view) {
        view = controls::BuildMenuView(menu, this);
        // the press that closes the menu is no click on the window; a command chosen from it runs
        // after the menu has gone, so it starts with no menu open, whichever command it is
        QObject::connect(view, &QMenu::aboutToHide, this, [this] {
            ClickValid = false;
            PressX = -1;
            SetPopupOpen(false);
        });
        QObject::connect(view, &QMenu::aboutToShow, this, [&menu] {
            shell::TestTrace(QStringLiteral("popup ") + menu.Name + QLatin1Char(' ') + TraceCaptions(menu));
        });
    }
    return view;
}

void TMainForm::PopupAt(controls::PopupMenu& menu, QPoint globalPos)
{
    if (ShowPopupMenu)
        ShowPopupMenu(menu, globalPos);
}

void TMainForm::r_moreMouseUp()
{
    // The menu's bottom edge on the label's bottom-left corner; showing the view runs the menus'
    // shared preparation, so it is not called by hand here.
    const QPoint corner = mapToGlobal(QPoint(r_more.Left(), r_more.Top() + r_more.Height()));
    PopupAt(PopupMenu3, corner - QPoint(0, MenuView(PopupMenu3)->sizeHint().height()));
    PressX = -1;
}
