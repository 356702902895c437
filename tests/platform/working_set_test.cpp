// Giving back the start's pages: what the program reads afterwards is what it read before, and
// the program's code holds fewer resident pages.
#include "platform/working_set.h"

#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <sstream>
#include <string>

namespace {

std::string ownPath()
{
    char buf[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

// The resident kB of this program's executable mappings.
long residentCodeKb()
{
    const std::string self = ownPath();
    FILE* f = std::fopen("/proc/self/smaps", "re");
    long kb = 0, rss = 0;
    bool code = false;
    char line[4096];
    while (f && std::fgets(line, sizeof line, f)) {
        char perms[8] = {};
        if (std::sscanf(line, "%*x-%*x %7s", perms) == 1 && std::strchr(line, '/')) {
            code = perms[2] == 'x' && std::string(std::strchr(line, '/')).rfind(self, 0) == 0;
        } else if (std::sscanf(line, "Rss: %ld kB", &rss) == 1 && code) {
            kb += rss;
        }
    }
    if (f)
        std::fclose(f);
    return kb;
}

constexpr int kTableSize = 64 * 1024;
constexpr std::array<int, kTableSize> table()
{
    std::array<int, kTableSize> t{};
    for (int i = 0; i < kTableSize; ++i)
        t[size_t(i)] = i * 7 + 1;
    return t;
}
const std::array<int, kTableSize> kTable = table();  // constant data, read from the file

}  // namespace

TEST(WorkingSet, CodeAndConstantsReadBackUnchangedAndWrittenPagesStay)
{
    // a read-only mapping of the program itself whose page was written before it became read-only
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const long page = sysconf(_SC_PAGESIZE);
    auto* copy = static_cast<char*>(mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0));
    close(fd);
    ASSERT_NE(copy, MAP_FAILED);
    std::memcpy(copy, "written", 8);
    ASSERT_EQ(mprotect(copy, size_t(page), PROT_READ), 0);

    const long sum = std::accumulate(kTable.begin(), kTable.end(), 0L);
    const long before = residentCodeKb();
    EXPECT_GT(platform::ReleaseCodePages(), 0u);
    EXPECT_LT(residentCodeKb(), before);

    EXPECT_STREQ(copy, "written") << "a written page is the process's own: it must not go back";
    EXPECT_EQ(std::accumulate(kTable.begin(), kTable.end(), 0L), sum);
    // relocated pointers (virtual calls, the libraries' tables) still lead where they did
    std::ostringstream text;
    text << 42 << ' ' << QString::number(1.5).toStdString();
    EXPECT_EQ(text.str(), "42 1.5");
    munmap(copy, size_t(page));
}
