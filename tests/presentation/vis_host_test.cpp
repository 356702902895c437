// The AVS preset a start copies: the folder it comes from, by the order of the folders' rules.
#include "presentation/vis_host.h"
#include "support/test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each case builds a fresh plugins/avs/ tree under a temporary folder and checks only which folder
// the picked preset lies in, because the file inside that folder comes from the random generator.
TEST(AvsPreset, FolderRulesInOrder)
{
    struct Case {
        const char* what;
        QStringList files;  // relative to plugins/avs/
        QString wantFolder; // the chosen preset's folder, relative; "-" none
    };
    // The cases follow the rules in order: a newpicks folder in any letter case, then the first
    // sub-folder by name with dot names skipped, then the avs folder itself; "-" marks the cases
    // where nothing may be picked.
    const Case cases[] = {
        {"newpicks wins, its name's case ignored", {"NewPicks/a.avs", "aaa/b.avs", "c.avs"}, "NewPicks"},
        {"else the first sub-folder by name, dot names skipped", {".hidden/h.avs", "beta/b.avs", "Alpha/a.avs", "c.avs"}, "Alpha"},
        {"else the folder itself", {"c.avs", "d.AVS"}, ""},
        {"a chosen folder without presets gives none", {"empty/readme.txt", "c.avs"}, "-"},
        {"no presets at all", {"notes.txt"}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const QString avs = dir.path() + "/plugins/avs/";
        QDir().mkpath(avs);
        for (const QString& f : c.files) {
            QDir().mkpath(QFileInfo(avs + f).path());
            ASSERT_TRUE(testsupport::WriteAll(avs + f, "preset"));
        }
        // A fixed seed makes the pick the same on every run.
        std::mt19937 rng(7);
        const QString picked = presentation::PickAvsPreset(avs, rng);
        if (c.wantFolder == "-") {
            EXPECT_TRUE(picked.isEmpty()) << picked.toStdString();
            continue;
        }
        ASSERT_FALSE(picked.isEmpty());
        EXPECT_TRUE(QFileInfo(picked).isFile());
        EXPECT_TRUE(picked.endsWith(".avs", Qt::CaseInsensitive));
        // relativeFilePath gives "." for the avs folder itself, so an empty wantFolder is compared
        // as ".".
        EXPECT_EQ(QDir(avs).relativeFilePath(QFileInfo(picked).path()), c.wantFolder.isEmpty() ? "." : c.wantFolder);
    }
    std::mt19937 rng(1);
    // A folder that does not exist gives an empty result.
    EXPECT_TRUE(presentation::PickAvsPreset("/nonexistent/avs/", rng).isEmpty());
}

}  // namespace
