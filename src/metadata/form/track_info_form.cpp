// Track information in the window: the tags of an entry, an edited name written back, and the
// playing row's length, format and information columns.
#include "shell/form/main_form.h"

#include "engine/audio/audio.h"
#include "engine/tag_block.h"
#include "library/track_rows.h"
#include "platform/address.h"
#include "platform/message.h"

namespace {

// The window and its audio engine as track information's host.
class WindowTrackInfoHost : public metadata::TrackInfoHost {
public:
    explicit WindowTrackInfoHost(TMainForm& form) : f_(form) {}
    QString ExpandLocation(const QString& location) override { return library::ExpandPortablePath(f_, location); }
    bool Mp4TagBlock(const QString& path, QByteArray& block) override { return engine::Mp4TagBlock(path, block); }
    bool StreamIsOpen() override { return f_.StreamOpen; }
    int PlayingPosition() override { return f_.Position; }
    void FreePlayingChannel() override { f_.FreePlayingChannel(); }
    void ReopenPlayingEntry(int position) override { f_.ReopenPlayingEntry(position); }
    void ShowInformation(const QString& text, const QString& caption) override
    {
        f_.ShowMessage(text, caption, platform::MB_OK | platform::MB_ICONINFORMATION);
    }

private:
    TMainForm& f_;
};

}  // namespace

void TMainForm::ReadTagInfo(const QString& location, metadata::TStreamInfo& info)
{
    WindowTrackInfoHost host(*this);
    metadata::ReadTagInfo(host, location, info);
}

bool TMainForm::WriteTagInfo(const QString& location, const metadata::TStreamInfo& info)
{
    WindowTrackInfoHost host(*this);
    return metadata::WriteTagInfo(host, location, info);
}

void TMainForm::UpdateNowPlayingInfo()
{
    Gauge1.setVisible(TrackLength() > 0);
    ListItem* row = PlayingItem;
    if (!row)
        return;
    using library::SubItem;
    // A CUE track is as long as its span: what plays starts a tenth past the span's start, a tenth
    // the length column must not lose (a track of exactly 10 s would read 9).
    const QString location = SubItem(row, library::tsLocation);
    const int length = platform::IsCueReference(location) ? int(GetEntryDuration(location)) : TrackLength();
    if (length > 0) {
        const QString seconds = QString::number(length / 10);
        if (SubItem(row, library::tsLengthText).isEmpty() || SubItem(row, library::tsLength) != seconds) {
            library::SetSubItem(row, library::tsLength, seconds);
            library::SetSubItem(row, library::tsLengthText, library::FormatTime(length));
            PlaylistChanged = true;
        }
    } else if (SubItem(row, library::tsLength).isEmpty()) {
        library::SetSubItem(row, library::tsLength, QStringLiteral("0"));
        PlaylistChanged = true;
    }
    if (SubItem(row, library::tsFormat).isEmpty()) {
        const double seconds =
            audio::ChannelBytes2Seconds(SourceStream, audio::ChannelGetLength(SourceStream, audio::POS_BYTE));
        // the library answers -1 (all bits set) when it knows no size: no bit rate then
        const auto size = qint64(audio::StreamGetFilePosition(SourceStream, audio::FILEPOS_END));
        audio::ChannelInfo channel;
        audio::ChannelGetInfo(SourceStream, &channel);
        library::SetSubItem(row, library::tsFormat, metadata::FormatLine(channel.freq, seconds, size));
    }
    NowFormatLine = SubItem(row, library::tsFormat);
    if (SubItem(row, library::tsInfo).isEmpty()) {
        metadata::TStreamInfo info;
        ReadTagInfo(SubItem(row, library::tsLocation), info);
        library::SetSubItem(row, library::tsInfo, metadata::InformationLine(NowAlbum, info));
    }
    NowAlbumLine = SubItem(row, library::tsInfo);
}
