#pragma once
// TOggVorbis: the stream facts and Vorbis comments of an Ogg Vorbis file; changed comments are
// written back by rebuilding the second Ogg page.
#include <QByteArray>
#include <QString>

namespace metadata {

class TOggVorbis {
public:
    TOggVorbis() = default;

    qint64 FileSize = 0;
    quint8 ChannelModeID = 0;
    qint32 SampleRate = 0;
    quint16 BitRateNominal = 0;  // kbit/s
    quint32 Samples = 0;         // granule position (low 32 bits) of the last page
    qint64 ID3v2Size = 0;
    QString Title, Artist, Album;
    quint16 Track = 0;
    QString Date, Genre, Comment, Composer, Lyrics, URL, Copyright, Vendor;
    QString Extras;  // NAME=value entries joined by U+0000

    void Reset();
    // True only for an Ogg file whose first packet is a Vorbis identification header.
    bool ReadFromFile(const QString& path);
    bool Valid() const;
    double Duration() const;
    int BitRate() const;  // kbit/s
    QString GetTrack() const;
    void SetTrack(const QString& text);
    // Writes the comment fields back. Refused (false, file untouched) when the comment packet does
    // not lie wholly in the second page or would need more than 255 lacing values.
    bool SaveToFile(const QString& path);
};

// The shared reader of track information.
TOggVorbis& GlobalOggVorbis();

}  // namespace metadata
