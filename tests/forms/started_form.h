// A started main window on the no-sound output, whatever sound servers the machine has (or, asked
// for, on the outputs the machine has, as the player starts), with the messages it would show
// collected instead; stopped and the audio library freed at the end.
#pragma once

#include "engine/audio/audio.h"
#include "engine/form/vst_form.h"
#include "library/track_rows.h"
#include "platform/message.h"
#include "settings/form/options_form.h"
#include "shell/form/main_form.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

// Until the open the window asked for last has answered, playing or failed (its message shown). The
// window waits only briefly for a local file before it goes on; on a loaded machine the file comes
// in later, from the event loop, as an address always does. At once when nothing is being opened.
inline void WaitForOpen(const TMainForm& main)
{
    const QDeadlineTimer patience(5000);
    while (main.Connecting && !patience.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

// Every thread of the shared pool kept busy until release(): an open begun meanwhile misses the
// window's brief wait and answers later from the event loop, as on a slow disk.
class BusyPool {
public:
    BusyPool()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([held = held_] {
                std::unique_lock<std::mutex> g(held->lock);
                held->freed.wait(g, [&held] { return held->released; });
            });
    }
    ~BusyPool() { release(); }
    void release()
    {
        {
            std::lock_guard<std::mutex> g(held_->lock);
            held_->released = true;
        }
        held_->freed.notify_all();
    }

private:
    struct Held {
        std::mutex lock;
        std::condition_variable freed;
        bool released = false;
    };
    std::shared_ptr<Held> held_ = std::make_shared<Held>();
};

struct StartedForm {
    TMainForm main;
    TForm1 options;
    TvstForm vst;
    QStringList messages;
    platform::MessageHandler oldHandler;

    enum class Outputs { NoSound, Machine };
    // shown: the start runs as the program runs it, from the window's show (its timers live, the
    // first activation after it); else its steps are called and the window stays hidden.
    explicit StartedForm(const QStringList& commandLine = {}, bool shown = false, Outputs outputs = Outputs::NoSound)
    {
        main.CommandLine = commandLine;
        main.vstForm = &vst;
        oldHandler = platform::SetMessageHandler([this](const QString& text, const QString& caption, int) {
            messages << caption + QStringLiteral(": ") + text;
            return platform::IDOK;
        });
        main.FormCreate();
        if (shown)
            main.show();
        else
            main.FormShow();
        main.TakeVstList();  // the effect list comes from a worker: wait for it
        if (outputs == Outputs::NoSound) {
            main.OutputTypes.clear();
            main.OutputDevices.clear();
            options.cmbDevice.setItems({});
            main.cmbDeviceSelect();
        }
        if (!shown) {
            main.UiReady = true;
            return;
        }
        main.activateWindow();
        const QDeadlineTimer patience(8000);
        while (!(main.UiReady && main.isActiveWindow()) && !patience.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_TRUE(main.UiReady && main.isActiveWindow()) << "the shown window never came to the front";
    }
    // Track rows for the files, captioned by their names; the first one plays next. A player with
    // rows shows its track list (it started in the empty state).
    void rows(const QStringList& paths)
    {
        main.ShowListControls();
        for (const QString& p : paths)
            library::NewTrackRow(main.MList, p, QFileInfo(p).completeBaseName());
        main.NextIndex = 0;
    }
    // Until the picture the window chose has been read (pictures are read off the window's thread)
    // and the window has taken it.
    void waitForCover()
    {
        QDeadlineTimer deadline(10000);
        while (main.CoverDecodePending() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // A mouse event at a window point, with the global point the window's place gives.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(at), main.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&main, &e);
    }
    // A left-button drag from one window point to another, through a point halfway.
    void leftDrag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    ~StartedForm()
    {
        options.hide();
        if (main.StreamOpen) {
            main.StreamOpen = false;
            main.StopStream();
        }
        main.StepLog = nullptr;  // a derived fixture's log is gone by now
        main.FreeMixerAndOutputs();
        audio::Free();
        platform::SetMessageHandler(oldHandler);
    }
};
