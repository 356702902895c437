// Giving back the start's pages: what the program reads afterwards is what it read before, and
// the program's code holds fewer resident pages.
#include "platform/working_set.h"

#include <QString>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ownPath()
{
    char buf[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

long residentKbOf(const std::string& self, char kind);

// The resident kB of this program's executable mappings.
long residentCodeKb()
{
    return residentKbOf(ownPath(), 'x');
}

// The resident kB of the mappings of a file whose permissions have `kind` ('x', 'r' for any).
long residentKbOf(const std::string& self, char kind)
{
    FILE* f = std::fopen("/proc/self/smaps", "re");
    long kb = 0, rss = 0;
    bool code = false;
    char line[4096];
    while (f && std::fgets(line, sizeof line, f)) {
        char perms[8] = {};
        if (std::sscanf(line, "%*x-%*x %7s", perms) == 1 && std::strchr(line, '/')) {
            code = (kind == 'r' || perms[2] == kind) && std::string(std::strchr(line, '/')).rfind(self, 0) == 0;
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
    // a page of the program's constants written the way text relocations are: made writable,
    // written, made read-only again; it is the process's own now and must not go back
    const long page = sysconf(_SC_PAGESIZE);
    const long sum = std::accumulate(kTable.begin(), kTable.end(), 0L);
    int* cell = const_cast<int*>(&kTable[kTableSize / 2]);
    auto* cellPage = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(cell) & ~std::uintptr_t(page - 1));
    ASSERT_EQ(mprotect(cellPage, size_t(page), PROT_READ | PROT_WRITE), 0);
    const int original = *cell;
    *cell = -1;
    ASSERT_EQ(mprotect(cellPage, size_t(page), PROT_READ), 0);

    const long before = residentCodeKb();
    EXPECT_GT(platform::ReleaseCodePages(), 0u);
    EXPECT_LT(residentCodeKb(), before);

    EXPECT_EQ(*cell, -1) << "a written page is the process's own: it must not go back";
    EXPECT_EQ(std::accumulate(kTable.begin(), kTable.end(), 0L), sum - original - 1);
    // relocated pointers (virtual calls, the libraries' tables) still lead where they did
    std::ostringstream text;
    text << 42 << ' ' << QString::number(1.5).toStdString();
    EXPECT_EQ(text.str(), "42 1.5");
    ASSERT_EQ(mprotect(cellPage, size_t(page), PROT_READ | PROT_WRITE), 0);
    *cell = original;
    ASSERT_EQ(mprotect(cellPage, size_t(page), PROT_READ), 0);
}

TEST(WorkingSet, AFileMappedByHandIsNoLibraryAndKeepsItsPages)
{
    // only the loaded objects' own segments go back: a file the program maps itself is its business
    const int fd = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const long page = sysconf(_SC_PAGESIZE);
    const size_t length = size_t(page) * 16;
    auto* data = static_cast<const char*>(mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0));
    close(fd);
    ASSERT_NE(data, MAP_FAILED);
    volatile char sum = 0;
    for (size_t i = 0; i < length; i += size_t(page))
        sum = char(sum + data[i]);
    const auto resident = [&] {
        FILE* f = std::fopen("/proc/self/smaps", "re");
        char line[4096];
        bool ours = false;
        long rss = -1, kb = 0;
        while (f && std::fgets(line, sizeof line, f)) {
            unsigned long from = 0, to = 0;
            char perms[8] = {};
            if (std::sscanf(line, "%lx-%lx %7s", &from, &to, perms) == 3)
                ours = from == reinterpret_cast<unsigned long>(data);
            else if (ours && std::sscanf(line, "Rss: %ld kB", &kb) == 1)
                rss = kb;
        }
        if (f)
            std::fclose(f);
        return rss;
    };
    const long before = resident();
    ASSERT_GT(before, 0);
    platform::ReleaseCodePages();
    EXPECT_EQ(resident(), before);
    munmap(const_cast<char*>(data), length);
}

TEST(WorkingSet, ALibraryOpenedLaterGivesBackItsCodeAndStillWorks)
{
    void* lib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    using Crc = unsigned long (*)(unsigned long, const unsigned char*, unsigned);
    auto crc32 = reinterpret_cast<Crc>(dlsym(lib, "crc32"));
    ASSERT_NE(crc32, nullptr);
    const unsigned char text[] = "123456789";
    ASSERT_EQ(crc32(0, text, 9), 0xCBF43926ul);
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(crc32), &info), 0);
    char real[PATH_MAX] = {};
    ASSERT_NE(realpath(info.dli_fname, real), nullptr);  // smaps names the file, not the link
    const std::string path = real;
    const long before = residentKbOf(path, 'x');
    ASSERT_GT(before, 0);
    platform::ReleaseCodePages();
    EXPECT_LT(residentKbOf(path, 'x'), before);
    EXPECT_EQ(crc32(0, text, 9), 0xCBF43926ul) << "its code and tables read back from the file";
    dlclose(lib);
}
