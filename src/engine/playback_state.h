#pragma once
// The playing state: the entry that plays, its channels, how its open ended, the tags it shows and
// the A-B loop. TMainForm holds one as a base; its playing commands are the window's side.
#include "engine/equaliser.h"
#include "platform/address.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace engine {

struct PlaybackState {
    QString CurrentTitle;
    bool IsUrl = false;
    bool Connecting = false;
    bool PlayStarted = false;
    bool AudioStreamOpen = false;
    bool VideoMode = false;
    bool DShowChannel = false;
    int CueTrackStart = 0;  // tenths: the start position on entry to OpenStream, then the CUE track's start
    // The playing CUE track's bounds in the audio file, exact (1/150 s); end -1 when it plays to the
    // file's end, start 0 and end -1 for any other entry.
    qint64 CueStartUnits = 0;
    qint64 CueEndUnits = -1;
    // The row of the next CUE track of the same file that starts where this one ends, when the play
    // order takes it next: the channel plays on into it (no break, nothing heard twice). -1 none.
    int CueFollower = -1;
    struct HeldCueChannel {
        std::uint32_t channel = 0;  // kept playing over the hand-over to CueFollower
        int row = -1;               // the follower's row
        QString file;
        qint64 endUnits = 0;                           // where the track that ended ends: the follower's start
        std::array<std::uint32_t, kEqBandCount> eq{};  // its equaliser bands' effects
    };
    HeldCueChannel Held;
    bool LengthGuessed = false;  // the shown length is the decoder's guess until the decode reaches the end
    QString NowArtist, NowTitle, NowAlbum;
    std::uint32_t SourceStream = 0;
    std::uint32_t MixerStream = 0;
    int OpenError = 0;          // an OpenErrorCode (stream_open.h)
    QString OpenErrorDetail;    // the output's own words on it: the device and why it failed
    quint64 ConnectSerial = 0;  // counts the connections begun; an answer of an older one is dropped
    int FailedOpens = 0;
    // the files this round of tries has reported: one the list comes back to before anything has
    // opened (the next list holds it too) is not reported again
    QStringList ReportedFailures;
    bool PlayingPick = false;   // the entry to open is one the user picked (PlaySelected)

    // The tags shown for the entry: those read from the file, and what the title gives for the
    // artist and title they lack ("Artist - Title"; "_" for an artist the title does not name; a CUE
    // track's title starts with its number).
    void SetNowTags(const QString& album, const QString& artist, const QString& title, bool cueTrack);
    void ClearNowTags();

    // A-B points, positions in tenths; the window sets them only while a stream is open.
    int PointA = 0;  // 0 = unset
    int PointB = 0;
    bool PointASet = false;  // an A point may stand at 0, the very start of the track
    void SetPointA(int position);
    // false when it makes no loop: no A yet, or not after A
    bool SetPointB(int position);
    void ClearABPoints();
    bool ABLoopSet() const { return PointA < PointB; }
    // Where the position ticker seeks to keep the loop (-1: no seek).
    int ABLoopSeekTarget(int position) const;
};

}  // namespace engine
