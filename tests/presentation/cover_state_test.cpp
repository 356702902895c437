#include "presentation/cover_state.h"

#include <gtest/gtest.h>

using namespace presentation;

// Which folders a scan lists: each folder once until a forced scan starts the round again.
TEST(CoverState, EachFolderIsScannedOnceUntilAForcedScan)
{
    struct Step {
        const char* folder;
        bool force, listed;
    };
    const Step steps[] = {
        {"/home/u/music/a", false, true},
        {"/home/u/music/a", false, false},
        {"/music/a", false, true},  // a folder whose path ends another's is a folder of its own
        {"/home/u/music", false, true},
        {"/music/a", false, false},
        {"/music/a", true, true},  // forced: again, and the round starts from it alone
        {"/home/u/music/a", false, true},
    };
    CoverState s;
    for (const Step& st : steps) {
        s.CoverCandidates = {QStringLiteral("/x/cover.jpg")};
        s.CoverKey = QStringLiteral("artist - album");
        const bool listed = s.VisitCoverFolder(QString::fromLatin1(st.folder), st.force);
        EXPECT_EQ(listed, st.listed) << st.folder << (st.force ? " forced" : "");
        // a forced scan drops the pictures listed so far; any scan asks for a fresh choice
        EXPECT_EQ(s.CoverCandidates.isEmpty(), st.force) << st.folder;
        EXPECT_EQ(s.CoverKey.isEmpty(), listed) << st.folder;
    }
}

// A picture read off the window's thread is shown only while it is still the one chosen and none
// shows; one that cannot be shown drops its source, so the choice moves on.
TEST(CoverState, ReadPictureIsTakenOnlyWhileStillChosen)
{
    struct Case {
        const char* name;
        bool embedded, readable, choiceChanged, alreadyShown;
        bool taken, shown;
    };
    const Case cases[] = {
        {"embedded", true, true, false, false, true, true},
        {"file", false, true, false, false, true, true},
        {"embedded unreadable", true, false, false, false, true, false},
        {"file unreadable", false, false, false, false, true, false},
        {"another chosen meanwhile", false, true, true, false, false, false},
        {"a picture shows already", true, true, false, true, false, true},
    };
    const QByteArray bytes("PNGDATA");
    for (const Case& c : cases) {
        CoverState s;
        if (c.embedded)
            s.CoverSource = {QStringLiteral("flac"), QStringLiteral("/m/a.flac")};
        else
            s.BackgroundFile = QStringLiteral("/m/cover.jpg");
        if (c.alreadyShown)
            s.CoverImage = QImage(2, 2, QImage::Format_RGB32);
        const QString key = s.CoverDecodeKey();
        s.CoverDecoding = key;
        if (c.choiceChanged)
            s.BackgroundFile = QStringLiteral("/m/other.jpg");

        DecodedCover read;
        if (c.readable)
            read.image = QImage(4, 3, QImage::Format_RGB32);
        EXPECT_EQ(s.CoverDecodeEnded(key, read, c.embedded ? bytes : QByteArray()), c.taken) << c.name;
        EXPECT_FALSE(s.CoverDecodePending()) << c.name;
        if (!c.taken)
            continue;
        EXPECT_TRUE(s.CoverDecodeReady()) << c.name;
        s.TakeDecodedCover();
        EXPECT_FALSE(s.CoverDecodeReady()) << c.name;
        EXPECT_EQ(!s.CoverImage.isNull(), c.shown) << c.name;
        // an embedded picture keeps its bytes while it shows, for the media controls
        EXPECT_EQ(s.CoverStream, c.embedded && c.shown ? bytes : QByteArray()) << c.name;
        EXPECT_EQ(s.CoverDecodeKey().isEmpty(), !c.shown) << c.name;
    }
}
