// Test plug-in. Behaviour is chosen by the artist text:
//   "never": answers nothing;  "late": answers after 300 ms;  "none": answers without a file;
//   anything else: writes the file and answers at once (from its own thread, as a real one would).
#include "metadata/versefind_api.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string utf8(const char16_t* s)
{
    std::string out;
    for (; s && *s; ++s) {
        char32_t c = *s;
        if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[1]) - 0xDC00);
            ++s;
        }
        if (c < 0x80) out += char(c);
        else if (c < 0x800) { out += char(0xC0 | (c >> 6)); out += char(0x80 | (c & 0x3F)); }
        else if (c < 0x10000) { out += char(0xE0 | (c >> 12)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
        else { out += char(0xF0 | (c >> 18)); out += char(0x80 | ((c >> 12) & 0x3F)); out += char(0x80 | ((c >> 6) & 0x3F)); out += char(0x80 | (c & 0x3F)); }
    }
    return out;
}

// 1x1 transparent PNG
const unsigned char kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
    0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D,
    0xB4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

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

extern "C" __attribute__((visibility("default"))) void SearchLRC(const VersefindPostBack* window, const char16_t* artist,
                                                                 const char16_t* title, const char16_t* folder,
                                                                 std::int32_t candidate)
{
    const std::string a = utf8(artist), t = utf8(title), f = utf8(folder);
    if (a != "never" && a != "none") {
        std::ofstream out(f + "/" + a + " - " + t + ".lrc", std::ios::binary);
        out << "[ar:" << a << "]\r\n[ti:" << t << "]\r\n[NO:" << candidate << "]\r\n"
            << "[00:00.50]first line\r\n[00:02.00]second line\r\n";
    }
    answer(window, VERSEFIND_LRC_DONE, a);
}

extern "C" __attribute__((visibility("default"))) void SearchCover(const VersefindPostBack* window, const char16_t* artist,
                                                                   const char16_t* /*title*/, const char16_t* album,
                                                                   const char16_t* folder)
{
    const std::string a = utf8(artist), al = utf8(album), f = utf8(folder);
    if (a != "never" && a != "none") {
        std::ofstream out(f + "/" + al + " cover.png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    }
    answer(window, VERSEFIND_COVER_DONE, a);
}
