// Shell methods the window calls that are not built: tray, hot keys, taskbar, fonts, language texts,
// the mouse hook and the system volume's mixer. Each records its call for the start-up tests.
#include "shell/form/main_form.h"

#include <QWindow>

void TMainForm::CreateTrayWindow() { Step("CreateTrayWindow"); }
void TMainForm::RemoveTrayIcon() { Step("RemoveTrayIcon"); }
void TMainForm::RemoveMouseHook() { Step("RemoveMouseHook"); }
void TMainForm::SetAppTopmost()
{
    Step("SetAppTopmost");
    // On the mapped window the platform asks the window manager for _NET_WM_STATE_ABOVE; the
    // widget's own flag would unmap and map the window again.
    if (QWindow* w = windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, true);
}

// No tray icon is made in this build, so no start may hide the window into a tray.
bool TMainForm::TrayIconShown() const { return false; }
void TMainForm::OpenSystemVolume() { Step("OpenSystemVolume"); }
void TMainForm::HideTaskbarButton() { Step("HideTaskbarButton"); }

