#pragma once
// Audio files for the Ogg, FLAC, ASF, MP4 and Opus tag tests, made by real tools at test time.
#include "support/test_support.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tags2 {

// One second of a sine tone in the given codec ("libvorbis", "flac", "wmav2", "aac", "libopus"),
// with extra ffmpeg output options (metadata...).
inline QString MakeAudio(const testsupport::TempDir& dir, const QString& name, const QString& codec,
                         const QStringList& options = {})
{
    const QString path = dir.file(name);
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", codec};
    args << options << path;
    if (testsupport::Run(QStringLiteral("ffmpeg"), args) != 0)
        ADD_FAILURE() << "ffmpeg could not make " << name.toStdString();
    return path;
}

// Runs a tool and returns its standard output; a non-zero exit fails the test.
inline QByteArray Tool(const QString& program, const QStringList& args)
{
    QByteArray out;
    const int rc = testsupport::Run(program, args, &out);
    EXPECT_EQ(rc, 0) << program.toStdString() << " " << args.join(u' ').toStdString();
    return out;
}

// Runs Python with mutagen on a script that sees the path as P.
inline QByteArray Mutagen(const QString& path, const QString& script)
{
    return Tool(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"), QStringLiteral("import sys, base64, mutagen\nP=sys.argv[1]\n") + script, path});
}

// Replaces the Vorbis comments of an Ogg Vorbis or FLAC file through mutagen, which lays out the
// pages or blocks as other taggers do. Names are written as given, even those mutagen would refuse.
inline void SetXiphComments(const testsupport::TempDir& dir, const QString& path, const QList<QByteArray>& comments,
                            const QString& vendor = QString())
{
    QByteArray hex;
    for (const QByteArray& c : comments)
        hex += c.toHex() + '\n';
    const QString list = dir.file(QStringLiteral("comments.hex"));
    testsupport::WriteAll(list, hex);
    Tool(QStringLiteral("/usr/bin/python3"),
         {QStringLiteral("-c"),
          QStringLiteral("import sys, mutagen._vorbis as v\nv.is_valid_key = lambda k: True\nfrom mutagen import File\n"
                         "f = File(sys.argv[1])\nf.tags is None and f.add_tags()\nf.tags.clear()\n"
                         "for h in open(sys.argv[2]).read().split():\n"
                         "    k, val = bytes.fromhex(h).split(b'=', 1)\n    f.tags.append((k, val.decode()))\n"
                         "if sys.argv[3]: f.tags.vendor = sys.argv[3]\nf.save()"),
          path, list, vendor});
}

// The names in a folder: a save leaves no temporary behind.
inline QStringList FolderEntries(const testsupport::TempDir& dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A small picture with recognisable bytes.
inline QByteArray SamplePicture(int size, char seed)
{
    QByteArray b(size, 0);
    b[0] = char(0xFF);
    b[1] = char(0xD8);
    for (int i = 2; i < size; ++i)
        b[i] = char(seed + i * 7);
    return b;
}

}  // namespace tags2
