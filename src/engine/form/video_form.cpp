// Video: the masks of the files the video add-on opens, the video channel of an open (sound on the
// player's route, picture in the vision panel), its layout, its frames and its size.
#include "shell/form/main_form.h"

#include "engine/audio/video_mpv.h"
#include "platform/app_paths.h"
#include "platform/file_name.h"
#include "settings/form/options_form.h"

#include <QFileInfo>

namespace {
// The video files the add-on takes; the system keeps no list of its own player's types here.
const QString kVideoMasks = QStringLiteral(
    "*.mp4;*.mkv;*.avi;*.mov;*.flv;*.h264;*.264;*.rmvb;*.rm;*.wmv;*.webm;*.ts;*.mts;*.m2ts;*.mpeg;*.mpg;*.mp4v;"
    "*.hdmov;*.vob;*.divx;");
// Masks that are audio as well: the video add-on takes them over.
const QString kTakenMasks[] = {QStringLiteral("*.mp4;"), QStringLiteral("*.webm;")};
}  // namespace

// Does nothing until the video add-on is ready. The checkbox caption gains the list without its
// "*." prefixes, so "*.mp4;*.mkv;" shows as "(mp4;mkv;)".
void TMainForm::ApplyVideoMasks()
{
    if (!DShowReady)
        return;
    VideoExts = kVideoMasks;
    if (Form1) {
        QString shown = VideoExts;
        shown.remove(QStringLiteral("*."));
        Form1->cbVideo.setCaption(Form1->cbVideo.Caption + u'(' + shown + u')');
        Form1->cbVideo.setEnabled(true);
        Kinds.VideoCaption = Form1->cbVideo.Caption;
    }
    // Masks that are both audio and video are dropped from the audio and plug-in lists, so such
    // files open as video; Kinds then gets the updated lists.
    for (const QString& mask : kTakenMasks)
        if (VideoExts.contains(mask, Qt::CaseInsensitive)) {
            AudioExts.remove(mask, Qt::CaseInsensitive);
            PluginExts.remove(mask, Qt::CaseInsensitive);
        }
    Kinds.PluginExts = PluginExts;
    Kinds.VideoExts = VideoExts;
}

std::uint32_t TMainForm::OpenVideoChannel(const QString& path)
{
    // A decoding float channel is made only when the mixer is available; otherwise the channel
    // plays by itself.
    const std::uint32_t flags = audio::UNICODE | (MixerAvailable ? audio::STREAM_DECODE | audio::SAMPLE_FLOAT : 0);
    const std::uint32_t channel = audio::VideoStreamCreateFile(platform::FileNameBytes(path).constData(), flags);
    if (!channel)
        return 0;
    // Set for every opened video, including one that has sound only; VideoMode needs a picture
    // with a positive height.
    DShowChannel = true;
    VideoFrame = QImage();
    audio::VideoInfo info;
    if (audio::VideoChannelGetInfo(channel, &info) && info.height > 0 && info.picture) {
        VideoMode = true;
        const QSize panel = VisPanel.Bounds.size();
        // The callback has no captures, so it converts to a plain function pointer; the form comes
        // back through the user pointer, and the frame is shown later through a queued call on the
        // form's thread.
        audio::VideoChannelSetWindow(channel, panel.width(), panel.height(), [](audio::DWORD, void* user) {
            auto* self = static_cast<TMainForm*>(user);
            QMetaObject::invokeMethod(self, [self] { self->ShowVideoFrame(); }, Qt::QueuedConnection);
        }, this);
    }
    return channel;
}

void TMainForm::ShowVideoLayout()
{
    const bool optionsShown = Form1 && Form1->isVisible();
    // The vision panel is switched on only when the options window is hidden, no in-place edit is
    // running, neither vision nor mini is chosen, and either the UI is not ready yet or no
    // settings file exists.
    if (!optionsShown && !InPlaceEditing && !pmVision_.checked() && !pmMini_.checked()
        && (!UiReady || !QFileInfo::exists(platform::CurrentAppPaths().settingsFile))) {
        pmVision_.setChecked(true);
        pmPlaying.setChecked(false);
        pmLrcPanel.setChecked(false);
        SettingsChanged = true;
    }
    if (pmVision_.checked() && !pmMini_.checked())
        ShowVisionLayout();
}

void TMainForm::ShowVideoFrame()
{
    if (!VideoMode || !SourceStream)
        return;
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    if (!audio::VideoChannelGetFrame(SourceStream, &pixels, &w, &h))
        return;
    QImage frame(w, h, QImage::Format_RGB32);
    // The frame arrives row-major with w pixels per row and is copied into the image one row at a
    // time.
    for (int y = 0; y < h; ++y)
        std::copy_n(pixels.data() + std::size_t(y) * std::size_t(w), w, reinterpret_cast<std::uint32_t*>(frame.scanLine(y)));
    const QSize panel = VisPanel.Bounds.size();
    // An empty panel takes the frame as it is. Any other mismatch is scaled to the panel, and the
    // video window is resized so that later frames arrive at the panel's size.
    const bool fits = frame.size() == panel || panel.isEmpty();
    VideoFrame = fits ? std::move(frame) : frame.scaled(panel);
    if (!fits)  // the panel changed since the frame was drawn
        ResizeVideo();
    // The frame is stored even when the panel is hidden, so it is ready once the panel shows.
    if (!UiReady || !VisPanel.visible())
        return;
    ShowPanelPicture(VideoFrame);
}

void TMainForm::ResizeVideo()
{
    if (VideoMode && SourceStream)
        audio::VideoChannelResizeWindow(SourceStream, VisPanel.Bounds.width(), VisPanel.Bounds.height());
}

QSize TMainForm::PlayingVideoSize() const
{
    audio::VideoInfo info;
    if (!VideoMode || !SourceStream || !audio::VideoChannelGetInfo(SourceStream, &info))
        return QSize(0, 0);
    return QSize(int(info.width), int(info.height));
}
