// The tray icon (QSystemTrayIcon: an XEmbed tray or a StatusNotifier host, as Qt finds), its clicks
// and menu, and the wheel watch that stands in for the low-level mouse hook: XInput2 raw button
// events, which observe and never swallow, so the window ignores its own wheel while the watch runs.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/transport_math.h"
#include "platform/wheel_watch.h"
#include "platform/x11_window.h"
#include "settings/form/options_form.h"
#include "shell/tray_rules.h"

#include <QCursor>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWindow>

// the icon lives in the forms library, a static one: its resources are registered by hand
static void InitTrayIcon() { Q_INIT_RESOURCE(tray_icon); }

// The tray gets the program's icon as pictures made from its SVG at the sizes trays ask for: an
// SVG would load Qt's SVG library and icon engine (about 0.5 MB) for these few pixels.
static constexpr int kTrayIconSizes[] = {16, 22, 24, 32, 48, 64};

// The pictures are read when the icon is first shown.
static void SetTrayIconVisible(QSystemTrayIcon& icon, bool visible)
{
    if (visible && icon.icon().isNull()) {
        InitTrayIcon();
        QIcon picture;
        for (int size : kTrayIconSizes) {
            QImageReader png(QStringLiteral(":/tavix/tavix-%1.png").arg(size), "png");
            // a reader free to guess loads every image format plug-in to ask it
            png.setAutoDetectImageFormat(false);
            picture.addPixmap(QPixmap::fromImage(png.read()));
        }
        icon.setIcon(picture);
    }
    icon.setVisible(visible);
}

void TMainForm::CreateTrayWindow()
{
    Step("CreateTrayWindow");
    if (TrayIcon)
        return;
    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setToolTip(lbAbout.Caption);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        TrayActivated(int(r));
    });
}

void TMainForm::ShowTrayIconAtStart()
{
    if (!TrayIcon)
        return;
    TrayIcon->setToolTip(lbAbout.Caption);
    if (Options.trayIcon)
        SetTrayIconVisible(*TrayIcon, true);
}

void TMainForm::UpdateTrayIcon()
{
    Step("UpdateTrayIcon");
    if (TrayIcon && Form1)
        SetTrayIconVisible(*TrayIcon, Options.trayIcon);
    SettingsChanged = true;
}

void TMainForm::RemoveTrayIcon()
{
    Step("RemoveTrayIcon");
    if (TrayIcon)
        TrayIcon->hide();
}

bool TMainForm::TrayIconShown() const
{
    return TrayIcon && TrayIcon->isVisible() && TrayHostExists && TrayHostExists();
}

QRect TMainForm::TrayIconGeometry() const
{
    return TrayIconShown() ? TrayIcon->geometry() : QRect();
}

void TMainForm::BindTrayCommands()
{
    for (MenuItem* item : {&pmTaskbar, &pmTaskbar_, &pmTaskbar___})
        item->OnClick = [this](MenuItem* s) { pmTaskbarClick(s); };
}

void TMainForm::TrayActivated(int reason)
{
    // the hook is off while the tray acts; the spectrum timer's next tick decides it again
    TimerFFT.setEnabled(false);
    TrayWheelArmed = false;
    RemoveMouseHook();
    switch (reason) {
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::DoubleClick: {
        if (!TrayPressed)
            PlayerWasInFront = IsPlayerInFront();
        TrayPressed = true;
        switch (shell::DecideTrayClick(Options.trayClickOn, Options.trayDoubleClickOn, ClickTicks)) {
        case shell::TrayClick::RunClickAction:
            TrayPressed = false;
            RunTrayClickAction(Options.trayClickAction);
            break;
        case shell::TrayClick::RunDoubleAction:
            ClickTicks = 0;
            Timer2.setInterval(cmIdle);
            RunTrayClickAction(Options.trayDoubleClickAction);
            break;
        case shell::TrayClick::EndDoubleClick:
            ClickTicks = 0;
            Timer2.setInterval(cmIdle);
            break;
        case shell::TrayClick::StartWait:
            ClickTicks = 1;
            Timer2.setInterval(cmTrayClick);
            break;
        }
        break;
    }
    case QSystemTrayIcon::Context:
        if (!UiReady)
            break;
        // the desktop stays in front of a window pinned to it
        if (isVisible() && !(pmToDesktop.visible() && pmToDesktop.checked() && !PinsWhenShown())) {
            raise();
            activateWindow();
        }
        PopupAt(PopupMenu4, QCursor::pos());
        break;
    case QSystemTrayIcon::MiddleClick:
        // the wheel watch's volume mode would take it: it leaves the tray's own buttons to the tray
        if (Form1 && Form1->GlobalKeys() == TForm1::hkGlobal)
            ChangeVolume(engine::vkMute);
        break;
    default:
        break;
    }
    TimerFFT.setEnabled(true);
    WakeTimerFFT();
}

void TMainForm::InstallMouseHook()
{
    Step("InstallMouseHook");
    if (!WheelHook)
        WheelHook = std::make_unique<platform::WheelWatch>([this](int b, bool p) { MouseHookButton(b, p); });
    WheelHook->start();
}

void TMainForm::RemoveMouseHook()
{
    Step("RemoveMouseHook");
    MouseHookMode = presentation::mhNone;
    // the armed watch stays while the global keys are on outside full screen
    TrayWheelArmed = TrayWheelArmed && Form1 && Form1->GlobalKeys() == TForm1::hkGlobal && !pmFullScr.checked();
    if (WheelHook && !TrayWheelArmed)
        WheelHook->stop();
}

void TMainForm::MouseHookButton(int button, bool pressed)
{
    const bool wheel = pressed && (button == shell::kWheelUpButton || button == shell::kWheelDownButton);
    const bool up = button == shell::kWheelUpButton;
    // armed for the tray: the icon's mode counts when the pointer is over it as the wheel turns
    if (wheel && MouseHookMode != presentation::mhTray && TrayWheelArmed
        && TrayIconGeometry().contains(QCursor::pos())) {
        ChangeVolume(up ? engine::vkUp : engine::vkDown);
        return;
    }
    if (MouseHookMode == presentation::mhTray) {
        if (wheel)
            ChangeVolume(up ? engine::vkUp : engine::vkDown);
        else if (!pressed && button == shell::kMiddleButton && !TrayIconGeometry().contains(QCursor::pos()))
            ChangeVolume(engine::vkMute);
    } else if (MouseHookMode == presentation::mhList && wheel) {
        const std::optional<int> target =
            shell::WheelScrollTarget(MList.TopIndex, Geometry.MList.height(), RowHeight, MList.Count(), up);
        if (target) {
            ScrollIntoView(&MList, *target);
            UpdateThumb(&MList);
        }
    }
}

void TMainForm::PresetWindowStates()
{
    const bool pinned = pmToDesktop.visible() && pmToDesktop.checked();
    platform::PresetStates(quint32(winId()), pmOnTop.checked(), !pmTaskbar.checked() || pinned);
}

void TMainForm::HideTaskbarButton()
{
    Step("HideTaskbarButton");
    // a window that is not mapped has no taskbar entry: only the choice to have none is kept
    if (pmTaskbar.checked() || !windowHandle())
        return;
    // the request reaches a mapped window, the property one about to be mapped
    platform::SetStateSkipTaskbar(quint32(winId()), true);
    PresetWindowStates();
}

void TMainForm::SetAppTopmost()
{
    Step("SetAppTopmost");
    // the window manager's state, asked for by request: a widget flag would unmap and map the
    // window, and the flag would outlive "Stay on top" unchecked
    if (!windowHandle())
        return;
    platform::SetStateAbove(quint32(winId()), true);
    raise();
}

void TMainForm::OpenSystemVolume()
{
    Step("OpenSystemVolume");
    audio::SystemVolumeOpen();
}
