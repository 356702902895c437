// MIDI files through FluidSynth, with a SoundFont set once as the default for later MIDI streams.
// The length comes from the file's own tempo map, and the synthesis stops there.
#include "engine/audio/internal.h"

#include <fluidsynth.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>

namespace audio {
namespace detail {
namespace {

// FluidSynth pulls in some sixty shared libraries whose symbol binding would delay the first sound of
// every start, so it is opened with the first MIDI file instead of being linked.
// clang-format off
#define TAVIX_FLUID_CALLS(X)                                                                              \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setstr)    \
    X(fluid_settings_setint) X(fluid_set_log_function) X(new_fluid_synth) X(delete_fluid_synth)         \
    X(fluid_synth_sfload) X(fluid_synth_write_float) X(fluid_synth_all_notes_off) X(new_fluid_player) \
    X(delete_fluid_player) X(fluid_player_add_mem) X(fluid_player_play) X(fluid_player_stop)          \
    X(fluid_player_seek)
// clang-format on

TAVIX_LAZY_LIBRARY(Fluid, LoadFluid, "libfluidsynth.so.3", TAVIX_FLUID_CALLS)

std::mutex g_fontLock;
// Maps each handle given out by MidiFontInit to the SoundFont's path, guarded by g_fontLock; only
// the path is kept, so each stream loads the file itself when it uses the font.
std::map<HSOUNDFONT, std::string> g_fonts;
// Path loaded into every MidiSource when it opens; empty means streams open with no font.
// MidiFontFree clears it when the freed handle has the same path.
std::string g_defaultFont;
// Handles start at 1 and the counter only rises, so 0 is never handed out and a freed handle is
// not reused.
HSOUNDFONT g_nextFont = 1;

// The tempo map of a standard MIDI file: ticks to seconds, and the tick of the last event.
struct TempoMap {
    // Used only for non-SMPTE files, where ParseMidi overwrites it with the header's ticks per
    // quarter note.
    int division = 480;
    bool smpte = false;
    // Frames per second times ticks per frame, set only when smpte is true.
    double ticksPerSecond = 0;  // SMPTE timing
    std::map<int64_t, int> tempo;  // tick -> microseconds per quarter note
    int64_t lastTick = 0;

    // Sums the time of each stretch between tempo changes below tick, at the tempo in force there,
    // starting from 500000 µs per quarter until the first change. With division 480 and a change
    // to 250000 at tick 960, Seconds(1440) is 960 ticks at 500000 (1.0 s) plus 480 ticks at 250000
    // (0.25 s), giving 1.25.
    double Seconds(int64_t tick) const
    {
        if (smpte)
            return tick / ticksPerSecond;
        double s = 0;
        int64_t at = 0;
        int us = 500000;
        for (const auto& [t, v] : tempo) {
            // A change at tick itself affects only later ticks, so it does not enter this sum.
            if (t >= tick)
                break;
            s += double(t - at) * us / 1e6 / division;
            at = t;
            us = v;
        }
        return s + double(tick - at) * us / 1e6 / division;
    }
    // Binary search for the smallest tick in [0, lastTick] whose time is at least seconds; this
    // relies on Seconds never decreasing. Later times clamp to lastTick. Each probe walks the
    // whole tempo map.
    int64_t Ticks(double seconds) const
    {
        int64_t lo = 0, hi = lastTick;
        while (lo < hi) {
            const int64_t mid = (lo + hi) / 2;
            if (Seconds(mid) < seconds)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }
};

// Reads a MIDI variable-length number: 7 bits per byte, and a set high bit means more bytes
// follow. It gives up after 4 bytes (28 bits) or at end. p stays advanced past the bytes consumed,
// even on failure. For example, 0x81 0x00 gives 128.
bool ReadVlq(const unsigned char*& p, const unsigned char* end, uint32_t* v)
{
    *v = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        const unsigned char b = *p++;
        *v = (*v << 7) | (b & 0x7F);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

// Returns false only for a bad header. A damaged track just stops its own scan, and the tempo
// changes and last tick found so far are kept.
bool ParseMidi(const std::vector<unsigned char>& d, TempoMap* map)
{
    // Reads n big-endian bytes without bounds checks; each caller has already ensured the bytes
    // exist.
    auto be = [&d](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | d[at + i];
        return v;
    };
    if (d.size() < 14 || std::memcmp(d.data(), "MThd", 4) != 0)
        return false;
    const uint32_t hlen = be(4, 4);
    // The length is compared with size - 8 rather than adding 8, which cannot wrap because size is
    // at least 14 here.
    if (hlen < 6 || hlen > d.size() - 8)
        return false;
    const uint32_t tracks = be(10, 2);
    const uint32_t div = be(12, 2);
    // In SMPTE timing the high byte is minus the frame rate in two's complement and the low byte
    // is ticks per frame. For 0xE728, 256 - 0xE7 = 25 fps and 0x28 = 40, giving 1000 ticks per
    // second.
    if (div & 0x8000) {
        map->smpte = true;
        map->ticksPerSecond = double(256 - (div >> 8)) * (div & 0xFF);
        // The high byte is at least 0x80 here, so only zero ticks per frame reaches this
        // rejection.
        if (map->ticksPerSecond <= 0)
            return false;
    } else {
        if (div == 0)
            return false;
        map->division = int(div);
    }
    size_t at = 8 + hlen;
    // Stops after the header's track count or when fewer than 8 bytes remain for a chunk header.
    for (uint32_t t = 0; t < tracks && at + 8 <= d.size(); ++t) {
        const uint32_t len = be(at + 4, 4);
        // Chunks other than tracks are skipped by their declared length.
        if (std::memcmp(d.data() + at, "MTrk", 4) != 0) {
            at += 8 + size_t(len);
            continue;
        }
        const unsigned char* p = d.data() + at + 8;
        // A track whose length runs past the file is read only up to the end of the file.
        const unsigned char* end = d.data() + std::min<size_t>(d.size(), at + 8 + size_t(len));
        int64_t tick = 0;
        // A data byte in place of a status reuses the last channel status; with none yet, the rest
        // of the track is abandoned.
        unsigned char running = 0;
        while (p < end) {
            uint32_t delta;
            if (!ReadVlq(p, end, &delta) || p >= end)
                break;
            tick += delta;
            unsigned char status = *p;
            if (status & 0x80)
                ++p;
            else if (running)
                status = running;
            else
                break;
            // Meta events are type, length and payload. Their ticks count toward lastTick, so a
            // late end-of-track (0x2F) lengthens the piece and also ends this track's scan.
            if (status == 0xFF) {
                if (p >= end)
                    break;
                const unsigned char type = *p++;
                uint32_t mlen;
                if (!ReadVlq(p, end, &mlen) || mlen > uint32_t(end - p))
                    break;
                if (type == 0x51 && mlen == 3)
                    map->tempo[tick] = (p[0] << 16) | (p[1] << 8) | p[2];
                p += mlen;
                map->lastTick = std::max(map->lastTick, tick);
                if (type == 0x2F)
                    break;
                continue;
            }
            // SysEx is skipped by its length prefix; it neither sets running status nor counts
            // toward lastTick.
            if (status == 0xF0 || status == 0xF7) {
                uint32_t slen;
                if (!ReadVlq(p, end, &slen) || slen > uint32_t(end - p))
                    break;
                p += slen;
                continue;
            }
            running = status;
            // Program change (0xC_) and channel pressure (0xD_) carry one data byte; the other
            // channel messages carry two.
            const int data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (end - p < data)
                break;
            p += data;
            map->lastTick = std::max(map->lastTick, tick);
        }
        at += 8 + size_t(len);
    }
    return true;
}

// Open parses the file for its length and then builds FluidSynth's settings, synth and player.
// Read renders until that length, and Seek moves the player by tick through the same tempo map.
class MidiSource : public Source {
public:
    // Frees the objects in reverse of creation, since the player was made from the synth and the
    // synth from the settings. It also covers an Open that failed partway.
    ~MidiSource() override
    {
        if (player_) {
            fl_->fluid_player_stop(player_);
            fl_->delete_fluid_player(player_);
        }
        if (synth_)
            fl_->delete_fluid_synth(synth_);
        if (settings_)
            fl_->delete_fluid_settings(settings_);
    }
    int Open(const std::string& path, int rate_)
    {
        std::ifstream f(path, std::ios::binary);
        if (!f)
            return ERROR_FILEOPEN;
        std::vector<unsigned char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // Files over 64 MiB are refused before parsing.
        if (data.size() > (64u << 20) || !ParseMidi(data, &map_))
            return ERROR_FILEFORM;
        rate = rate_;
        chans = 2;
        ctype = CTYPE_STREAM_MIDI;
        origres = 16;
        codec = "midi";
        fileSize_ = int64_t(data.size());
        // For example, a last event at 1.25 s at 44100 Hz gives 55125 frames.
        length_ = int64_t(std::llround(map_.Seconds(map_.lastTick) * rate));
        // The library is loaded only once the file has parsed as MIDI.
        fl_ = LoadFluid();
        if (!fl_)
            return ERROR_CODEC;
        fl_->fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fl_->fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fl_->fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        settings_ = fl_->new_fluid_settings();
        fl_->fluid_settings_setnum(settings_, "synth.sample-rate", rate);
        // The player advances with the samples rendered rather than the wall clock, so its timing
        // matches Read's frame count.
        fl_->fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fl_->fluid_settings_setint(settings_, "synth.lock-memory", 0);
        fl_->fluid_settings_setint(settings_, "synth.cpu-cores", 1);
        fl_->fluid_settings_setnum(settings_, "synth.gain", 0.5);  // the default 0.2 is far quieter than other files
        synth_ = fl_->new_fluid_synth(settings_);
        if (!synth_)
            return ERROR_MEM;
        // The path is copied under the lock and loaded outside it, so a slow load does not block
        // other threads. A failed load is ignored, and the stream plays without a font.
        std::string font;
        {
            std::lock_guard<std::mutex> g(g_fontLock);
            font = g_defaultFont;
        }
        if (!font.empty())
            fl_->fluid_synth_sfload(synth_, font.c_str(), 1);
        player_ = fl_->new_fluid_player(synth_);
        if (!player_ || fl_->fluid_player_add_mem(player_, data.data(), data.size()) != FLUID_OK || fl_->fluid_player_play(player_) != FLUID_OK)
            return ERROR_FILEFORM;
        return ERROR_OK;
    }
    // Renders at most the frames left before length_, interleaving left (offset 0) and right
    // (offset 1) with a stride of 2 into dst. Returns 0 at the end and -1 when synthesis fails.
    int Read(float* dst, int frames) override
    {
        const int64_t left = length_ - done_;
        if (left <= 0)
            return 0;
        const int n = int(std::min<int64_t>(frames, left));
        if (fl_->fluid_synth_write_float(synth_, n, dst, 0, 2, dst, 1, 2) != FLUID_OK)
            return -1;
        done_ += n;
        return n;
    }
    // A frame equal to length_ is accepted and leaves nothing to read. Sounding notes are stopped
    // first, then the frame is converted to seconds and then to a tick; for example, 55125 at
    // 44100 Hz gives 1.25 s, which is tick 1440 in the map above.
    bool Seek(int64_t frame) override
    {
        if (frame > length_)
            return false;
        fl_->fluid_synth_all_notes_off(synth_, -1);
        fl_->fluid_player_seek(player_, int(map_.Ticks(double(frame) / rate)));
        done_ = frame;
        return true;
    }
    int64_t Length() const override { return length_; }
    int64_t FileSize() const override { return fileSize_; }
    bool SetFont(const std::string& path)
    {
        // fluid_synth_sfload returns a font id or FLUID_FAILED.
        return fl_->fluid_synth_sfload(synth_, path.c_str(), 1) != FLUID_FAILED;
    }

private:
    const Fluid* fl_ = nullptr;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_player_t* player_ = nullptr;
    TempoMap map_;
    int64_t length_ = 0, done_ = 0, fileSize_ = 0;
};

}  // namespace

bool LooksLikeMidi(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    char head[4] = {};
    // Only the first four bytes are checked; a shorter file yields false.
    return f.read(head, 4) && std::memcmp(head, "MThd", 4) == 0;
}

std::unique_ptr<Source> OpenMidi(const std::string& path, int rate, int* error)
{
    // error is always written, and the source is returned only when Open succeeded.
    auto src = std::make_unique<MidiSource>();
    *error = src->Open(path, rate);
    return *error == ERROR_OK ? std::move(src) : nullptr;
}

bool SetMidiStreamFont(Source* src, HSOUNDFONT font)
{
    // The handle is looked up before the type check, so an unknown font fails for any stream; a
    // non-MIDI source gives false.
    auto* m = dynamic_cast<MidiSource*>(src);
    std::string path;
    {
        std::lock_guard<std::mutex> g(g_fontLock);
        auto it = g_fonts.find(font);
        if (it == g_fonts.end())
            return false;
        path = it->second;
    }
    return m && m->SetFont(path);
}

}  // namespace detail

using namespace detail;

// Checks only the RIFF "sfbk" header and records the path, so a duplicate path gets a second
// handle. The flags are ignored, and 0 is returned on failure.
HSOUNDFONT MidiFontInit(const char* file, DWORD)
{
    if (!file)
        return Fail(ERROR_FILEOPEN), 0;
    std::ifstream f(file, std::ios::binary);
    char head[12] = {};
    if (!f)
        return Fail(ERROR_FILEOPEN), 0;
    if (!f.read(head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "sfbk", 4) != 0)
        return Fail(ERROR_FILEFORM), 0;
    std::lock_guard<std::mutex> g(g_fontLock);
    const HSOUNDFONT h = g_nextFont++;
    g_fonts[h] = file;
    Ok();
    return h;
}

BOOL MidiFontFree(HSOUNDFONT handle)
{
    std::lock_guard<std::mutex> g(g_fontLock);
    auto it = g_fonts.find(handle);
    if (it == g_fonts.end())
        return Fail(ERROR_HANDLE);
    // Streams that already loaded this font keep it; only streams opened later lose the default.
    if (g_defaultFont == it->second)
        g_defaultFont.clear();
    g_fonts.erase(it);
    return Ok();
}

// Only fonts[0] is used. Handle 0 sets the default for streams opened later; any other handle
// loads the font into that MIDI stream at once.
BOOL MidiStreamSetFonts(HSTREAM handle, const MidiFont* fonts, DWORD count)
{
    if (!fonts || count == 0)
        return Fail(ERROR_ILLPARAM);
    if (handle == 0) {
        std::lock_guard<std::mutex> g(g_fontLock);
        auto it = g_fonts.find(fonts[0].font);
        if (it == g_fonts.end())
            return Fail(ERROR_HANDLE);
        g_defaultFont = it->second;
        return Ok();
    }
    ChanPtr c = Lookup(handle);
    if (!c)
        return 0;
    if (c->kind != Kind::Midi)
        return Fail(ERROR_ILLTYPE);
    return SetMidiStreamFont(c->src.get(), fonts[0].font) ? Ok() : Fail(ERROR_HANDLE);
}

}  // namespace audio
