// Test plug-in: what it writes and how it answers is described in versefind_fake.h.
#include "versefind_fake.h"

#include "metadata/versefind_api.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Converts a null-terminated UTF-16 string to UTF-8, and a null pointer gives an empty string. A
// high surrogate followed by a low one becomes one code point: 0xD83D then 0xDE00 gives 0x10000 +
// (0x3D << 10) + 0x200 = 0x1F600, written as the four bytes F0 9F 98 80.
std::string utf8(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s) {
        char32_t c = *s;
        // Reading s[1] stops at the terminator, because 0 is below 0xDC00, so a high surrogate at
        // the end is not paired.
        if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
            ++s;
        }
        // Code points below 0x80 take one byte, below 0x800 two, below 0x10000 three, and the rest
        // four.
        if (c < 0x80) out += char(c);
        else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
        else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
    }
    return out;
}

// 16 x 16 opaque kFakeCoverRgb
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x91, 0x68, 0x36, 0x00, 0x00, 0x00,
    0x16, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xCF, 0xF0, 0x9F, 0x24, 0xC4, 0x30, 0xAA, 0x61, 0x54,
    0xC3, 0xF0, 0xD5, 0x00, 0x00, 0x20, 0xD3, 0xFE, 0x10, 0x15, 0x45, 0x82, 0x8F, 0x00, 0x00, 0x00, 0x00, 0x49,
    0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Serialises the appends, so that lines from calls on different threads do not interleave in the
// log file.
std::mutex g_logLock;

// Appends one line to the file named by the log variable. When the variable is unset or empty,
// nothing is written. The file is opened and closed again for each line.
void log(const std::string& line)
{
    const char* path = std::getenv(kFakeLogVariable);
    if (!path || !*path)
        return;
    std::lock_guard<std::mutex> g(g_logLock);
    std::ofstream(path, std::ios::app) << line << "\n";
}

// The name rule of the player's header: "/" becomes "_".
std::string fileNamePart(std::string s)
{
    for (char& c : s)
        if (c == '/')
            c = '_';
    return s;
}

// The "never" mode posts nothing. Every other mode posts from a detached thread, and "late" sleeps
// 300 ms first. The post-back is copied by value, so the thread never reads through w after the
// search call has returned.
void answer(const VersefindPostBack* w, std::uint32_t message, const std::string& mode)
{
    if (mode == "never")
        return;
    const VersefindPostBack copy = *w;
    std::thread([copy, message, mode] {
        if (mode == "late")
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        copy.post(copy.context, message);
    }).detach();
}

}  // namespace

// Writes the lyrics file into folder unless the artist is "never" or "none", then answers as the
// artist's mode says.
extern "C" __attribute__((visibility("default"))) void SearchLRC(const VersefindPostBack* window, const char16_t* artist,
                                                                 const char16_t* title, const char16_t* folder,
                                                                 std::int32_t candidate)
{
    const std::string a = utf8(artist), t = utf8(title), f = utf8(folder);
    log("LRC " + a + "|" + t + "|" + f + "|" + std::to_string(candidate));
    if (a != "never" && a != "none") {
        std::ofstream out(f + "/" + fileNamePart(a + " - " + t + ".lrc"), std::ios::binary);
        // The candidate index counts from 0 and "[NO:" from 1, so candidate 0 is written as
        // "[NO:1]".
        out << "[ar:" << a << "]\r\n[ti:" << t << "]\r\n[NO:" << candidate + 1 << "]\r\n";
        // With artist "untimed", candidate 0 gets a line without a time and candidate 1 gets the
        // two timed lines.
        const bool untimed = a == "untimed-all" || (a == "untimed" && candidate == 0);
        const std::string c = "candidate " + std::to_string(candidate);
        if (untimed)
            out << c << " has no times\r\n";
        else
            out << "[00:00.50]" << c << " first line\r\n[00:02.00]" << c << " second line\r\n";
    }
    answer(window, VERSEFIND_LRC_DONE, a);
}

extern "C" __attribute__((visibility("default"))) void SearchCover(const VersefindPostBack* window, const char16_t* artist,
                                                                   const char16_t* title, const char16_t* album,
                                                                   const char16_t* folder)
{
    const std::string a = utf8(artist), al = utf8(album), f = utf8(folder);
    log("COVER " + a + "|" + utf8(title) + "|" + al + "|" + f);
    if (a != "never" && a != "none") {
        // The cover's name comes from the album and not the artist, so "A/B" gives "A_B
        // cover.png".
        std::ofstream out(f + "/" + fileNamePart(al + " cover.png"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    }
    answer(window, VERSEFIND_COVER_DONE, a);
}
