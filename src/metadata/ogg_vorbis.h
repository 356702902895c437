#pragma once
// TOggVorbis: the stream facts and Vorbis comments of an Ogg Vorbis file; changed comments are
// written back by rebuilding the second Ogg page.
#include <QByteArray>
#include <QString>

#include <array>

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
    // Every other comment as NAME=value, joined by U+0000: a view for display. A save keeps those
    // comments as they are stored, whatever this text holds.
    QString Extras;

    void Reset();
    // True only for an Ogg file whose first packet is a Vorbis identification header.
    bool ReadFromFile(const QString& path);
    bool Valid() const;
    double Duration() const;
    int BitRate() const;  // kbit/s
    QString GetTrack() const;
    void SetTrack(const QString& text);
    // Writes the fields changed since the last read (an edited field replaces every comment it was
    // read from); every other comment stays as stored. The header pages are laid out anew and the
    // file rewritten safely; false leaves the file as it was.
    bool SaveToFile(const QString& path);

    // The fields a save may write, in the writer's order.
    static constexpr int kFieldCount = 11;

private:
    std::array<QString, kFieldCount> FieldValues() const;
    std::array<QString, kFieldCount> read_{};  // FieldValues() as last read
};

// The shared reader of track information.
TOggVorbis& GlobalOggVorbis();

}  // namespace metadata
