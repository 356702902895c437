/*
 * Checks loading of the Versefind plug-in library and the delivery of its answers.
 * LoadVersefindLibrary fills the global Versefind, whose loaded() reports the state.
 * VersefindWindow ties a callback to a receiver object. SearchLRC and SearchCover return at once,
 * and the plug-in later posts message codes back through it. The test uses a fake plug-in built
 * beside the tests; it expects the artist 'late' to be answered only after a while and the artist
 * 'never' not to be answered at all.
 */
#include "metadata/versefind.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

using namespace metadata;

namespace {
const QString kPlugin = QStringLiteral(TAVIX_BINARY_DIR "/test-plugins/versefind/Versefind.so");

// Pumps events in slices of up to 20 ms until n messages have arrived or ms has run out; the
// callers read got itself.
std::vector<std::uint32_t> waitForMessages(std::vector<std::uint32_t>& got, size_t n, int ms)
{
    QDeadlineTimer d(ms);
    while (got.size() < n && !d.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return got;
}
}  // namespace

TEST(Versefind, MissingOrIncompleteLibraryCountsAsAbsent)
{
    EXPECT_FALSE(LoadVersefindLibrary(QStringLiteral("/nonexistent/Versefind.so")));
    EXPECT_FALSE(Versefind.loaded());
    // a real library without the two exports
    EXPECT_FALSE(LoadVersefindLibrary(QStringLiteral("libm.so.6")));
    EXPECT_FALSE(Versefind.loaded());
}

TEST(Versefind, AnswersArriveOnTheMainThreadInTheirOwnTime)
{
    ASSERT_TRUE(QFileInfo::exists(kPlugin)) << "the fake plug-in was not built";
    ASSERT_TRUE(LoadVersefindLibrary(kPlugin));
    testsupport::TempDir dir;
    QObject receiver;
    std::vector<std::uint32_t> got;
    bool onMainThread = true;
    // onMainThread turns false for good if any answer runs off the receiver's thread.
    const VersefindPostBack* w = VersefindWindow(&receiver, [&](std::uint32_t m) {
        onMainThread = onMainThread && QThread::currentThread() == receiver.thread();
        got.push_back(m);
    });
    // folder outlives the calls, so the pointer passed to the plug-in stays valid.
    const std::u16string folder = dir.path().toStdU16String();
    Versefind.SearchLRC(w, u"Artist", u"Song", folder.c_str(), 1);
    waitForMessages(got, 1, 2000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::uint32_t(VERSEFIND_LRC_DONE));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Artist - Song.lrc")));

    Versefind.SearchCover(w, u"late", u"Song", u"Album", folder.c_str());
    // A single pass of the event loop right after the call; the late answer must not be among what
    // it delivers.
    QCoreApplication::processEvents();
    EXPECT_EQ(got.size(), 1u) << "a late answer must not arrive before the plug-in posts it";
    waitForMessages(got, 2, 3000);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1], std::uint32_t(VERSEFIND_COVER_DONE));
    EXPECT_TRUE(QFileInfo::exists(dir.file("Album cover.png")));

    // No third message arrives within 500 ms: a search that is never answered sends nothing.
    Versefind.SearchLRC(w, u"never", u"Song", folder.c_str(), 0);
    waitForMessages(got, 3, 500);
    EXPECT_EQ(got.size(), 2u);
    EXPECT_TRUE(onMainThread);
    UnloadVersefindLibrary();
    EXPECT_FALSE(Versefind.loaded());
}
