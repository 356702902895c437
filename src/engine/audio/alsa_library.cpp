/*
 * Opens libasound once, on first use, and sends its error messages to the quiet log prefixed with
 * their source file, line and function.
 */
#include "engine/audio/alsa_library.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace audio::detail {
namespace {

TAVIX_LAZY_LOADER(AlsaLibrary, LoadAlsaLibrary, "libasound.so.2", TAVIX_ALSA_CALLS)

void AlsaError(const char* file, int line, const char* function, int, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    QuietLog("alsa", (std::string(file ? file : "") + ":" + std::to_string(line) + " " + (function ? function : "")
                      + ": " + text).c_str());
}

}  // namespace

const AlsaLibrary* AlsaLib()
{
    // The static initialiser runs once even when threads race; the handler is installed only when
    // the library loaded, and a failed load stays null for every later call.
    static const AlsaLibrary* const lib = [] {
        const AlsaLibrary* l = LoadAlsaLibrary();
        if (l)
            l->snd_lib_error_set_handler(AlsaError);
        return l;
    }();
    return lib;
}

}  // namespace audio::detail
