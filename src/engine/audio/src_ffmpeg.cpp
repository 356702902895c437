// FFmpeg source: every format it decodes, from files and from addresses (file, http, https).
// Addresses: a protocol whitelist, connect and read time limits, ICY titles, and a playlist at an
// address followed only to its http(s) entries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "engine/audio/internal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace audio::detail {
namespace {

using Clock = std::chrono::steady_clock;

std::string LowerAscii(std::string s)
{
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    return LowerAscii(s.substr(0, std::strlen(prefix))) == prefix;
}

// What an open may read past the container's header before it has found sound, beyond what FFmpeg's
// stream analysis reads by itself (its probesize). Bounds, in time and memory, the open of a file
// that holds no audio: a zero-filled ".mp3" is otherwise read to its end in search of a frame, and
// kept in memory on the way.
constexpr int64_t kOpenReadSlack = 1 << 20;

// Where a decoded frame starts is not known: none of the frames since the last jump carried a timestamp.
constexpr int64_t kUnknownFrame = INT64_MIN;

// A decoder whose first sound carries a timestamp later than the stream's start is that far behind
// its timestamps (WMA: two frames); beyond this, the first timestamp is taken for a damaged start.
constexpr int kMaxDecoderLagDivisor = 2;  // half a second

// How far before a seek's target decoding starts, as a part of a second: lossy decoders need a few
// frames before their output is whole. GSM's and RealAudio 1.0's filters carry their state from block
// to block and take longer: from a tenth of a second before, GSM's sound after a jump starts at half
// its level, and RealAudio's is not yet the file's.
constexpr int kPrerollDivisor = 10;
constexpr int kStatefulPrerollDivisor = 2;

// Samples an MP3 decoder lags behind the encoder's input, which FFmpeg drops with the encoder's delay.
constexpr int kMp3DecoderDelay = 529;

// Raised by AbortURLOpens: every open that began before it ends.
std::atomic<uint64_t> g_openAborts{0};

// Cuts a network wait short: at the deadline, when the source is being stopped, or while it opens,
// when the opens under way are aborted.
struct Interrupt {
    std::atomic<bool> abort{false};
    std::atomic<int64_t> deadlineNs{0};  // 0: none
    std::atomic<bool> opening{false};
    uint64_t abortsAtOpen = 0;
    // the source's own thread only
    const AVIOContext* budgetIo = nullptr;
    int64_t budgetEnd = 0;
    static int Check(void* p)
    {
        auto* self = static_cast<Interrupt*>(p);
        if (self->abort.load() || (self->opening.load() && g_openAborts.load() != self->abortsAtOpen)
            || self->OverBudget())
            return 1;
        const int64_t d = self->deadlineNs.load();
        return d && Clock::now().time_since_epoch().count() > d;
    }
    void Arm(DWORD ms) { deadlineNs.store(ms ? (Clock::now() + std::chrono::milliseconds(ms)).time_since_epoch().count() : 0); }
    // Watches AbortURLOpens made after the ticket was taken, until Opened.
    void Opening(uint64_t ticket)
    {
        abortsAtOpen = ticket;
        opening.store(true);
    }
    void Opened() { opening.store(false); }
    // Ends reads once io has read bytes more (none: no limit).
    void Budget(const AVIOContext* io, int64_t bytes)
    {
        budgetIo = io;
        budgetEnd = io ? io->bytes_read + bytes : 0;
    }
    bool OverBudget() const { return budgetIo && budgetIo->bytes_read > budgetEnd; }
};

// --- The decoded length where the file's header tells it better than FFmpeg's duration does.

// Where the audio starts: after the ID3v2 tags at the start of the file.
int64_t AfterId3v2(AVIOContext* io)
{
    int64_t at = 0;
    for (;;) {
        uint8_t h[10];
        if (avio_seek(io, at, SEEK_SET) < 0 || avio_read(io, h, sizeof h) != int(sizeof h)
            || std::memcmp(h, "ID3", 3) != 0 || ((h[6] | h[7] | h[8] | h[9]) & 0x80))
            return at;
        at += 10 + (int64_t(h[6]) << 21 | h[7] << 14 | h[8] << 7 | h[9]) + (h[5] & 0x10 ? 10 : 0);
    }
}

// An MP3's Info frame (LAME's, or FFmpeg's own): FFmpeg's duration counts every frame; the decoder
// drops the encoder's delay at the start and its padding at the end.
struct Mp3InfoFrame {
    int64_t samples = 0;  // frames x samples a frame
    int startPad = 0, endPad = 0;
};
bool ReadMp3InfoFrame(AVIOContext* io, int64_t at, Mp3InfoFrame* out)
{
    uint8_t b[192];
    if (avio_seek(io, at, SEEK_SET) < 0)
        return false;
    const int got = avio_read(io, b, sizeof b);
    const uint32_t h = got >= 4 ? AV_RB32(b) : 0;
    const int version = (h >> 19) & 3, layer = (h >> 17) & 3;  // version 3: MPEG-1; layer 1: III
    if ((h & 0xFFE00000) != 0xFFE00000 || version == 1 || layer != 1 || ((h >> 10) & 3) == 3)
        return false;
    const bool lsf = version != 3, mono = ((h >> 6) & 3) == 3;
    int p = 4 + (lsf ? (mono ? 9 : 17) : (mono ? 17 : 32));  // past the side information
    if (p + 12 > got || (std::memcmp(b + p, "Xing", 4) != 0 && std::memcmp(b + p, "Info", 4) != 0))
        return false;
    const uint32_t flags = AV_RB32(b + p + 4);
    if (!(flags & 1))
        return false;  // no frame count
    out->samples = int64_t(AV_RB32(b + p + 8)) * (lsf ? 576 : 1152);
    p += 12 + (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
    // the encoder's name, 9 bytes, then 12 bytes of levels and settings, then the two 12-bit gaps
    if (p + 24 > got
        || (std::memcmp(b + p, "LAME", 4) != 0 && std::memcmp(b + p, "Lavf", 4) != 0
            && std::memcmp(b + p, "Lavc", 4) != 0))
        return false;
    const uint32_t gaps = AV_RB24(b + p + 21);
    out->startPad = int(gaps >> 12);
    out->endPad = int(gaps & 4095);
    return true;
}

// ADTS AAC carries no length, and FFmpeg guesses one from an early bit rate. Its frames are counted
// instead: every one in a file of usual size, the rest of a longer one estimated from their average.
constexpr int64_t kAdtsCountBytes = 8 << 20;
// Frames of 1024 samples at the rate of the first frame's header, into *headerRate; 0 when none.
int64_t AdtsFrames(AVIOContext* io, int64_t at, int* headerRate)
{
    static const int kRates[]
        = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
    const int64_t size = avio_size(io);
    int64_t frames = 0, pos = at, first = -1;
    uint8_t h[7];
    while (pos - at < kAdtsCountBytes) {
        if (avio_seek(io, pos, SEEK_SET) < 0 || avio_read(io, h, sizeof h) != int(sizeof h))
            return frames;
        const int len = (h[3] & 3) << 11 | h[4] << 3 | h[5] >> 5;
        const int rate = (h[2] >> 2) & 15;
        if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0 || rate >= 13 || len < 7) {
            if (first >= 0)
                return frames;  // the end of the frames: a tag, or junk
            if (++pos - at > 65536)
                return 0;  // no frame near the start
            continue;
        }
        if (first < 0) {
            first = pos;
            *headerRate = kRates[rate];
        }
        frames += (h[6] & 3) + 1;
        pos += len;
    }
    return size > pos ? frames + av_rescale(size - pos, frames, pos - first) : frames;
}

// --- RealMedia packets found by their headers, without decoding. The demuxer's own search takes any
// two zero bytes and a length for a header, which coded sound holds often enough to land it minutes
// from its aim or fail; and a file whose timestamps are all 0 (FFmpeg writes RealAudio 1.0 and AAC so)
// cannot be searched by time at all: its packets are counted instead.
class RmPackets {
public:
    struct Packet {
        int64_t pos = -1;  // of the header
        int len = 0;       // header and payload
        int stream = -1;
        int64_t ms = 0;
        bool key = false;
    };

    ~RmPackets() { avio_closep(&io_); }

    // Reads the file anew beside the demuxer, whose position stays where it plays. dataStart: where
    // the demuxer's header ended, at the first packet, just past the data chunk's own header.
    bool Open(const std::string& location, int64_t dataStart, std::vector<int> streams, int ours)
    {
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "protocol_whitelist", "file", 0);
        const int r = avio_open2(&io_, location.c_str(), AVIO_FLAG_READ, nullptr, &opts);
        av_dict_free(&opts);
        if (r < 0 || dataStart < kDataHeader)
            return false;
        streams_ = std::move(streams);
        ours_ = ours;
        start_ = dataStart;
        end_ = avio_size(io_);
        uint8_t h[kDataHeader];
        if (avio_seek(io_, dataStart - kDataHeader, SEEK_SET) >= 0 && avio_read(io_, h, kDataHeader) == kDataHeader
            && std::memcmp(h, "DATA", 4) == 0) {
            const int64_t chunkEnd = dataStart - kDataHeader + AV_RB32(h + 4);
            if (chunkEnd > dataStart && chunkEnd <= end_)
                end_ = chunkEnd;  // an index may follow
            count_ = AV_RB32(h + 10);
        }
        Packet p;
        if (!At(start_, &p) || !Ours(&p))
            return false;
        first_ = p;
        // Timestamps that rise tell where a packet lies; where the stream marks its key packets, a
        // search lands only on one.
        for (int i = 0; i < kProbePackets && (i == 0 || (At(p.pos + p.len, &p) && Ours(&p))); ++i) {
            timed_ = timed_ || p.ms > first_.ms;
            keys_ = keys_ || p.key;
        }
        marks_.push_back(first_.pos);
        return true;
    }

    bool Timed() const { return timed_; }
    const Packet& First() const { return first_; }
    // The packets of every stream as the data chunk's header counts them; 0 when it does not.
    int64_t Count() const { return count_; }

    // The packets counted by walking their headers, where the data chunk's header gives no count:
    // the first kCountBytes of them, the rest estimated from their average size.
    int64_t Scan()
    {
        Packet p = first_;
        int64_t n = 1;
        for (;;) {
            const int64_t walked = p.pos + p.len - start_;
            if (walked >= kCountBytes)
                return n + av_rescale(end_ - (p.pos + p.len), n, walked);
            if (!At(p.pos + p.len, &p))
                return n;  // the last packet, or what follows them (an index)
            ++n;
        }
    }

    // The last packet of the stream at or before goal, by the sample its timestamp gives.
    Packet FindByTime(int64_t goal, const std::function<int64_t(int64_t ms)>& sampleAt)
    {
        Packet lo = first_;
        int64_t hi = end_;
        while (hi - lo.pos > kLinearBytes) {
            const int64_t mid = lo.pos + (hi - lo.pos) / 2;
            Packet p;
            if (!Resync(mid, &p) || !Ours(&p) || p.pos >= hi)
                hi = mid;
            else if (sampleAt(p.ms) <= goal)
                lo = p;
            else
                hi = mid;
        }
        for (Packet p = lo; At(p.pos + p.len, &p) && Ours(&p) && sampleAt(p.ms) <= goal;)
            lo = p;
        return lo;
    }

    // The stream's packet number n, counted from the nearest one counted before.
    bool FindByCount(int64_t n, Packet* out)
    {
        int64_t i = std::min<int64_t>(n / kMarkEvery, int64_t(marks_.size()) - 1) * kMarkEvery;
        Packet p;
        if (!At(marks_[size_t(i / kMarkEvery)], &p))
            return false;
        while (i < n) {
            if (!At(p.pos + p.len, &p) || !Ours(&p))
                return false;  // past the last packet
            if (++i % kMarkEvery == 0 && i / kMarkEvery == int64_t(marks_.size()))
                marks_.push_back(p.pos);
        }
        *out = p;
        return true;
    }

    static constexpr int kHeader = 12;  // version, length, stream, time, group, flags

private:
    static constexpr int kDataHeader = 18;  // "DATA", size, version, packet count, next chunk
    static constexpr int kKeyFlag = 2;
    static constexpr int kChain = 4;                  // headers in a row that make a resync sure
    static constexpr int64_t kResyncBytes = 1 << 18;  // how far after a jump a header is looked for
    static constexpr int64_t kLinearBytes = 1 << 16;  // where the search stops halving and walks
    static constexpr int kProbePackets = 8;
    static constexpr int64_t kMarkEvery = 1024;  // packets between the places counting resumes from
    static constexpr int64_t kCountBytes = kAdtsCountBytes;  // walked by Scan, as ADTS frames are counted

    // The header at pos: version 0, a length past the header and inside the data, a known stream.
    bool At(int64_t pos, Packet* p)
    {
        uint8_t h[kHeader];
        if (pos < start_ || pos + kHeader > end_ || avio_seek(io_, pos, SEEK_SET) < 0
            || avio_read(io_, h, kHeader) != kHeader)
            return false;
        const int len = AV_RB16(h + 2);
        const int group = std::max((h[10] >> 1) - 1, 0);
        const int stream = (group << 16) + AV_RB16(h + 4);
        if (AV_RB16(h) != 0 || len <= kHeader || pos + len > end_
            || std::find(streams_.begin(), streams_.end(), stream) == streams_.end())
            return false;
        *p = {pos, len, stream, int64_t(AV_RB32(h + 6)), (h[11] & kKeyFlag) != 0};
        return true;
    }

    // On to the stream's own next packet (a key packet where it marks them), p's own included.
    bool Ours(Packet* p)
    {
        while (p->stream != ours_ || (keys_ && !p->key))
            if (!At(p->pos + p->len, p))
                return false;
        return true;
    }

    // The first header at or after from that headers follow, each where the one before ends.
    bool Resync(int64_t from, Packet* out)
    {
        for (int64_t at = from; at < std::min(end_, from + kResyncBytes); ++at) {
            Packet p;
            if (!At(at, &p))
                continue;
            Packet q = p;
            int chain = 1;
            while (chain < kChain && At(q.pos + q.len, &q))
                ++chain;
            if (chain == kChain || q.pos + q.len == end_) {
                *out = p;
                return true;
            }
        }
        return false;
    }

    AVIOContext* io_ = nullptr;
    std::vector<int> streams_;
    int ours_ = -1;
    int64_t start_ = 0, end_ = 0, count_ = 0;
    Packet first_;
    bool timed_ = false, keys_ = false;
    std::vector<int64_t> marks_;  // every kMarkEvery-th packet of the stream, by its header's position
};

class FFmpegSource : public Source {
public:
    ~FFmpegSource() override
    {
        swr_free(&swr_);
        av_channel_layout_uninit(&swrInLayout_);
        av_channel_layout_uninit(&outLayout_);
        av_frame_free(&frame_);
        av_packet_free(&pkt_);
        avcodec_free_context(&dec_);
        avformat_close_input(&fmt_);
    }

    int Open(const std::string& location, const char* whitelist, bool network, uint64_t ticket = 0)
    {
        static std::once_flag quiet;
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });  // failures are results, not noise
        network_ = network;
        const DWORD timeoutMs = std::max<DWORD>(Config(CONFIG_NET_TIMEOUT), 100);
        fmt_ = avformat_alloc_context();
        fmt_->interrupt_callback = {&Interrupt::Check, &intr_};
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "protocol_whitelist", whitelist, 0);
        if (network) {
            const std::string us = std::to_string(uint64_t(timeoutMs) * 1000);
            av_dict_set(&opts, "timeout", us.c_str(), 0);
            av_dict_set(&opts, "rw_timeout", us.c_str(), 0);
            av_dict_set(&opts, "icy", "1", 0);
            av_dict_set(&opts, "user_agent", "Tavix", 0);
            av_dict_set(&opts, "reconnect", "0", 0);
            intr_.Arm(timeoutMs * 2);  // the whole open: connect, headers, probing
            intr_.Opening(ticket);
        }
        int r = avformat_open_input(&fmt_, location.c_str(), nullptr, &opts);
        av_dict_free(&opts);
        if (r < 0) {
            // avformat_open_input frees the context on failure
            return network ? (intr_.deadlineNs.load() && Interrupt::Check(&intr_) ? ERROR_TIMEOUT : ERROR_FILEOPEN)
                           : (r == AVERROR(ENOENT) || r == AVERROR(EACCES) || r == AVERROR(EISDIR) ? ERROR_FILEOPEN : ERROR_FILEFORM);
        }
        dataStart_ = fmt_->pb ? avio_tell(fmt_->pb) : -1;
        if (network)
            fmt_->probesize = 256 * 1024;
        intr_.Budget(fmt_->pb, fmt_->probesize + kOpenReadSlack);
        if (avformat_find_stream_info(fmt_, nullptr) < 0)  // a read stopped by the budget is no timeout
            return network && !intr_.OverBudget() && Interrupt::Check(&intr_) ? ERROR_TIMEOUT : ERROR_FILEFORM;
        const AVCodec* codec = nullptr;
        idx_ = av_find_best_stream(fmt_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (idx_ < 0 || !codec)
            return idx_ == AVERROR_DECODER_NOT_FOUND ? ERROR_CODEC : ERROR_FILEFORM;
        st_ = fmt_->streams[idx_];
        dec_ = avcodec_alloc_context3(codec);
        if (!dec_ || avcodec_parameters_to_context(dec_, st_->codecpar) < 0)
            return ERROR_MEM;
        dec_->thread_count = 1;
        if (avcodec_open2(dec_, codec, nullptr) < 0)
            return ERROR_CODEC;
        if (dec_->sample_rate <= 0 || dec_->ch_layout.nb_channels <= 0)
            return ERROR_FORMAT;
        rate = dec_->sample_rate;
        // The format the channel is made with; every later frame is converted to it, whatever
        // layout or rate the stream changes to.
        if (dec_->ch_layout.nb_channels <= kMaxChans && dec_->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
            av_channel_layout_copy(&outLayout_, &dec_->ch_layout);
        else
            av_channel_layout_default(&outLayout_, std::min(dec_->ch_layout.nb_channels, kMaxChans));
        chans = outLayout_.nb_channels;
        codec_ = codec->name;
        Source::codec = codec->name;
        ctype = CTYPE_STREAM_FFMPEG;
        origres = dec_->bits_per_raw_sample > 0 ? DWORD(dec_->bits_per_raw_sample)
                                                : DWORD(av_get_bytes_per_sample(dec_->sample_fmt) * 8);
        frame_ = av_frame_alloc();
        pkt_ = av_packet_alloc();
        startPts_ = st_->start_time != AV_NOPTS_VALUE ? st_->start_time : 0;
        if (st_->duration != AV_NOPTS_VALUE && st_->duration > 0)
            length_ = av_rescale_q(st_->duration, st_->time_base, AVRational{1, rate});
        else if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0)
            length_ = av_rescale(fmt_->duration, rate, AV_TIME_BASE);
        fileSize_ = fmt_->pb ? avio_size(fmt_->pb) : -1;
        if (network && fileSize_ <= 0)
            length_ = -1;  // a live stream (no size) has no length
        else if (!network)
            length_ = HeaderLength(location, length_);
        // A length from the bit rate (an MP3 without a frame count), or from an Ogg's last page (a
        // chained Ogg's last part only), is a guess until the decode reaches the end.
        lengthGuessed_ = length_ >= 0
            && (fmt_->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE
                || std::strcmp(fmt_->iformat->name, "ogg") == 0);
        mp4_ = std::strstr(fmt_->iformat->name, "mp4") != nullptr;
        intr_.Arm(0);
        intr_.Opened();
        // A file whose stream this FFmpeg reads but turns into no sound at all (FLAC of 32 bits
        // a sample, for one) would play as silence and end at once: it does not open. Its first
        // sound stays decoded for the first read.
        if (!network && DecodeMore() <= 0)
            return ERROR_FILEFORM;
        if (!network && std::strcmp(fmt_->iformat->name, "rm") == 0)
            OpenRm(location);
        intr_.Budget(nullptr, 0);
        return ERROR_OK;
    }

    int Read(float* dst, int frames) override
    {
        int got = 0;
        while (got < frames) {
            if (pendingAt_ < pendingFrames_) {
                const int n = std::min(frames - got, pendingFrames_ - pendingAt_);
                std::memcpy(dst + size_t(got) * chans, pending_.data() + size_t(pendingAt_) * chans, size_t(n) * chans * sizeof(float));
                pendingAt_ += n;
                readPos_ += n;
                got += n;
                continue;
            }
            const int r = DecodeMore();
            if (r <= 0) {
                if (got)
                    return got;
                return r;
            }
        }
        return got;
    }

    bool Seek(int64_t frame) override
    {
        if (!fmt_->pb || !(fmt_->pb->seekable & AVIO_SEEKABLE_NORMAL))
            return false;
        if (length_ >= 0 && !lengthGuessed_ && frame > length_)
            return false;
        // decoding starts early, so that the decoder's output is whole at the target
        const AVCodecID id = st_->codecpar->codec_id;
        const bool stateful = id == AV_CODEC_ID_GSM_MS || id == AV_CODEC_ID_GSM || id == AV_CODEC_ID_RA_144;
        const int divisor = stateful ? kStatefulPrerollDivisor : kPrerollDivisor;
        const int64_t preroll = std::max<int64_t>(rate / divisor, st_->codecpar->seek_preroll);
        if (blockFrames_ > 0)
            return SeekByBlock(frame, preroll);
        if (rm_)
            if (const std::optional<bool> done = SeekByPacket(frame, preroll))
                return *done;
        const int64_t ts = startPts_ + av_rescale_q(std::max<int64_t>(0, frame - preroll), AVRational{1, rate}, st_->time_base);
        // A stream without a length has no timeline the demuxer can search; one whose demuxer cannot
        // find the place is decoded forward from its start instead.
        if (length_ < 0
            || (av_seek_frame(fmt_, idx_, ts, AVSEEK_FLAG_BACKWARD) < 0
                && av_seek_frame(fmt_, idx_, ts, AVSEEK_FLAG_ANY) < 0))
            return SeekByDecoding(frame);
        Restart(kUnknownFrame, frame);  // known again from the first timestamp after the jump
        return true;
    }

    int64_t Length() const override { return length_.load(); }
    bool LengthExact() const override { return !lengthGuessed_.load(); }
    int64_t FileSize() const override { return fileSize_; }
    int64_t FilePos() const override { return filePos_.load(); }

    bool Tags(DWORD kind, std::string* block) override
    {
        if (kind == TAG_MP4 && mp4_) {
            for (const AVDictionary* d : {static_cast<const AVDictionary*>(fmt_->metadata), static_cast<const AVDictionary*>(st_->metadata)}) {
                const AVDictionaryEntry* e = nullptr;
                while ((e = av_dict_get(d, "", e, AV_DICT_IGNORE_SUFFIX)))
                    block->append(e->key).append("=").append(e->value).push_back('\0');
            }
            return true;  // ends with the terminating empty string of c_str()
        }
        if ((kind == TAG_META || kind == TAG_ICY) && network_) {
            std::lock_guard<std::mutex> g(icyLock_);
            const std::string& s = kind == TAG_META ? icyTitle_ : icyHeaders_;
            if (s.empty())
                return false;
            if (kind == TAG_META) {
                *block = s;
                return true;
            }
            for (size_t at = 0; at < s.size();) {  // header lines become strings
                size_t nl = s.find('\n', at);
                if (nl == std::string::npos)
                    nl = s.size();
                std::string line = s.substr(at, nl - at);
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (!line.empty())
                    block->append(line).push_back('\0');
                at = nl + 1;
            }
            return true;
        }
        return false;
    }

    void Abort() override { intr_.abort.store(true); }

private:
    // The decoded length where the header tells it (length: FFmpeg's).
    int64_t HeaderLength(const std::string& location, int64_t length) const
    {
        const bool mp3 = std::strcmp(fmt_->iformat->name, "mp3") == 0,
                   adts = std::strcmp(fmt_->iformat->name, "aac") == 0;
        if (!mp3 && !adts)
            return length;
        AVIOContext* io = nullptr;
        AVDictionary* opts = nullptr;
        av_dict_set(&opts, "protocol_whitelist", "file", 0);
        const int r = avio_open2(&io, location.c_str(), AVIO_FLAG_READ, nullptr, &opts);
        av_dict_free(&opts);
        if (r < 0)
            return length;
        const int64_t at = AfterId3v2(io);
        Mp3InfoFrame info;
        int headerRate = 0;
        if (mp3 && ReadMp3InfoFrame(io, at, &info)) {
            // only where FFmpeg took the same frame (its duration is that count, its start the delay)
            const int64_t skip = av_rescale_q(startPts_, st_->time_base, AVRational{1, rate});
            if (length == info.samples && skip == info.startPad + kMp3DecoderDelay)
                length -= info.startPad + info.endPad;
        } else if (adts) {
            if (const int64_t frames = AdtsFrames(io, at, &headerRate); frames > 0)
                length = av_rescale(frames * 1024, rate, headerRate);
        }
        avio_closep(&io);
        return length;
    }

    // Decodes one more frame into pending_: >0 frames, 0 at the end, -1 on error.
    int DecodeMore()
    {
        for (;;) {
            int r = avcodec_receive_frame(dec_, frame_);
            if (r == 0) {
                const int n = Convert();
                av_frame_unref(frame_);
                if (n < 0)
                    return -1;
                if (n > 0)
                    return n;
                continue;
            }
            if (r == AVERROR_EOF)
                return End();
            if (r != AVERROR(EAGAIN))
                return -1;
            if (draining_)
                return End();
            if (network_)
                intr_.Arm(std::max<DWORD>(Config(CONFIG_NET_TIMEOUT), 100));
            r = av_read_frame(fmt_, pkt_);
            if (network_) {
                intr_.Arm(0);
                PollIcy();
            }
            if (r == AVERROR(EAGAIN))
                return kWouldBlock;
            if (r < 0) {
                if (r != AVERROR_EOF && network_)
                    return -1;  // a stalled or broken connection
                draining_ = true;
                avcodec_send_packet(dec_, nullptr);
                continue;
            }
            if (fmt_->pb)
                filePos_.store(avio_tell(fmt_->pb));
            if (pkt_->stream_index == idx_) {
                if (firstPacketPos_ < 0 && !network_)
                    FirstPacket();
                avcodec_send_packet(dec_, pkt_);  // a broken packet is skipped
            }
            av_packet_unref(pkt_);
        }
    }

    // At the end of the stream: what the resampler still holds, then 0.
    int End()
    {
        if (swr_ && swr_get_delay(swr_, rate) > 0) {
            const int cap = swr_get_out_samples(swr_, 0);
            pending_.resize(size_t(std::max(cap, 1)) * chans);
            uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data());
            const int n = swr_convert(swr_, &out, cap, nullptr, 0);
            pendingAt_ = 0;
            pendingFrames_ = std::max(n, 0);
            if (n > 0)
                return n;
        }
        ended_ = true;
        // a guessed length becomes where the decode ended; a jump past the end counts from the timestamps
        if (lengthGuessed_.load()) {
            const int64_t end = target_ < 0 ? readPos_ : nextFrame_;
            if (end > 0 && end != kUnknownFrame) {
                length_.store(end);
                lengthGuessed_.store(false);
            }
        }
        target_ = -1;
        return 0;
    }

    // Where the stream's first packet lies, and for a WAV of coded blocks, how many samples a block holds.
    void FirstPacket()
    {
        firstPacketPos_ = pkt_->pos;
        firstPacketSize_ = pkt_->size;
        const AVCodecParameters* par = st_->codecpar;
        const int align = par->block_align;
        const bool pcm = par->codec_id >= AV_CODEC_ID_FIRST_AUDIO && par->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
        if (std::strcmp(fmt_->iformat->name, "wav") == 0 && !pcm && align > 0 && pkt_->pos >= 0 && pkt_->duration > 0
            && pkt_->size % align == 0 && pkt_->duration % (pkt_->size / align) == 0)
            blockFrames_ = av_rescale_q(pkt_->duration / (pkt_->size / align), st_->time_base, AVRational{1, rate});
    }

    // The decoder, the resampler and what was decoded ahead start anew after a jump of the demuxer;
    // from a known frame on, samples are counted from there and timestamps are not trusted. Read
    // goes on at target: decoded frames before it are dropped, so the position is exact.
    void Restart(int64_t nextFrame, int64_t target)
    {
        avcodec_flush_buffers(dec_);
        swr_free(&swr_);
        pendingAt_ = pendingFrames_ = 0;
        draining_ = ended_ = false;
        nextFrame_ = nextFrame;
        counting_ = nextFrame != kUnknownFrame;
        target_ = target;
        readPos_ = target;
    }

    // A WAV of blocks that each decode to the same count of samples (ADPCM, GSM): FFmpeg's own search
    // lands far from the place its timestamps then claim, so the block is found by its byte position.
    bool SeekByBlock(int64_t frame, int64_t preroll)
    {
        const int64_t block = std::max<int64_t>(0, frame - preroll) / blockFrames_;
        if (av_seek_frame(fmt_, idx_, firstPacketPos_ + block * st_->codecpar->block_align, AVSEEK_FLAG_BYTE) < 0)
            return false;
        Restart(block * blockFrames_, frame);
        return true;
    }

    // Back to the first packet, which goes to the decoder: by the first timestamp where that finds
    // it (timestamps may be damaged: RealAudio's are all 0), else by where the demuxer's header ended,
    // where its packets start. A packet's own position may be its payload's, past the header the
    // demuxer needs to find it (RealMedia's): a jump there costs packets, and is the last resort.
    bool Rewind(int64_t target)
    {
        if (firstPacketPos_ < 0)
            return false;
        if (av_seek_frame(fmt_, idx_, startPts_, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) >= 0
            && SendPacket(firstPacketPos_, firstPacketPos_ + 1, 0, target))
            return true;
        if (dataStart_ >= 0 && av_seek_frame(fmt_, idx_, dataStart_, AVSEEK_FLAG_BYTE) >= 0
            && SendPacket(firstPacketPos_, firstPacketPos_ + 1, 0, target))
            return true;
        if (av_seek_frame(fmt_, idx_, firstPacketPos_, AVSEEK_FLAG_BYTE) < 0)
            return false;
        Restart(0, target);
        return true;
    }

    // After a jump of the demuxer: whether the stream's next packet has its position in [from, to); if
    // so the decoder starts anew from it, counting from start towards target. Packets the demuxer
    // still held from before the jump (the rest of an interleaved block) have none there and are dropped.
    bool SendPacket(int64_t from, int64_t to, int64_t start, int64_t target)
    {
        Restart(start, target);
        while (av_read_frame(fmt_, pkt_) >= 0) {
            const bool ours = pkt_->stream_index == idx_ && pkt_->pos >= from;
            const bool found = ours && pkt_->pos < to;
            if (found)
                avcodec_send_packet(dec_, pkt_);
            av_packet_unref(pkt_);
            if (ours)
                return found;
        }
        return false;
    }

    // A RealMedia file's packets, searched beside the demuxer; its length where the header gives none.
    void OpenRm(const std::string& location)
    {
        std::vector<int> ids;
        for (unsigned i = 0; i < fmt_->nb_streams; ++i)
            ids.push_back(fmt_->streams[i]->id);
        auto rm = std::make_unique<RmPackets>();
        if (!rm->Open(location, dataStart_, std::move(ids), st_->id))
            return;
        rm_ = std::move(rm);
        // the data chunk counts the packets, or they are counted here; a guess, since the count may be
        // stale or partly estimated, until the decode ends
        if (length_ < 0 && fmt_->nb_streams == 1 && !rm_->Timed() && OneFramePerPacket()) {
            const int64_t packets = rm_->Count() > 0 ? rm_->Count() : rm_->Scan();
            if (packets > 0) {
                length_ = packets * frameSamples_;
                lengthGuessed_ = true;
            }
        }
    }

    // Whether each RealMedia packet holds one frame, of the first one's samples: what packets are
    // counted in, where their timestamps tell nothing.
    bool OneFramePerPacket() const
    {
        return frameSamples_ > 0 && firstPacketSize_ == rm_->First().len - RmPackets::kHeader;
    }

    // A RealMedia packet's first sample by its timestamp in whole ms: on the grid of the codec's
    // frames where a frame lasts more than two ms, so that counting from there is exact.
    int64_t RmSample(int64_t ms) const
    {
        const int64_t at = av_rescale(ms - startPts_, rate, 1000);
        return frameSamples_ > rate / 500 ? (at + frameSamples_ / 2) / frameSamples_ * frameSamples_ : at;
    }

    // RealMedia: decoding starts anew at the packet at or before the place, found by the packets'
    // headers; samples are counted from its start. None where its packets cannot be searched so, a
    // failure where the place is past the last packet.
    std::optional<bool> SeekByPacket(int64_t frame, int64_t preroll)
    {
        const int64_t goal = std::max<int64_t>(0, frame - preroll);
        RmPackets::Packet p;
        int64_t start = 0;
        if (rm_->Timed()) {
            const auto sampleAt = [this](int64_t ms) { return RmSample(ms); };
            p = rm_->FindByTime(goal, sampleAt);
            start = RmSample(p.ms);
        } else if (OneFramePerPacket()) {
            if (!rm_->FindByCount(goal / frameSamples_, &p))
                return false;
            start = goal / frameSamples_ * frameSamples_;
        } else {
            return std::nullopt;
        }
        const int64_t was = readPos_;
        if (av_seek_frame(fmt_, idx_, p.pos, AVSEEK_FLAG_BYTE) >= 0 && SendPacket(p.pos, p.pos + p.len, start, frame))
            return true;
        readPos_ = was;
        return SeekByDecoding(frame);
    }

    // Decodes from the start up to frame, counting samples. A frame past the end is no place to go:
    // the stream goes back to where it was and the seek fails.
    bool SeekByDecoding(int64_t frame)
    {
        const int64_t was = readPos_;
        for (const int64_t to : {frame, was}) {
            if (!Rewind(to))
                return false;
            walking_ = true;
            const int got = DecodeMore();
            walking_ = false;
            if (got > 0)
                return to == frame;
            if (abandoned_) {  // the next seek places the stream
                abandoned_ = false;
                readPos_ = was;
                return false;
            }
        }
        return false;
    }

    // Converts frame_ into pending_ (interleaved float, native rate), dropping what lies before target_.
    // 0 for a frame that cannot be converted: it is skipped, as a broken packet is.
    int Convert()
    {
        if (!frameSamples_)
            frameSamples_ = frame_->nb_samples;
        if (!swr_ || frame_->format != swrFmt_ || frame_->sample_rate != swrRate_
            || av_channel_layout_compare(&frame_->ch_layout, &swrInLayout_) != 0) {
            swr_free(&swr_);
            av_channel_layout_uninit(&swrInLayout_);
            if (frame_->sample_rate <= 0
                || swr_alloc_set_opts2(&swr_, &outLayout_, AV_SAMPLE_FMT_FLT, rate, &frame_->ch_layout,
                                       AVSampleFormat(frame_->format), frame_->sample_rate, 0, nullptr)
                    < 0
                || swr_init(swr_) < 0) {
                swr_free(&swr_);
                return 0;
            }
            av_channel_layout_copy(&swrInLayout_, &frame_->ch_layout);
            swrFmt_ = frame_->format;
            swrRate_ = frame_->sample_rate;
        }
        // the converter writes outLayout_, chans channels, whatever the frame holds
        const int cap = swr_get_out_samples(swr_, frame_->nb_samples);
        if (cap < 0)
            return -1;
        pending_.resize(size_t(std::max(cap, 1)) * chans);
        uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data());
        const int n = swr_convert(swr_, &out, cap, const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
        if (n < 0)
            return -1;
        pendingAt_ = 0;
        pendingFrames_ = n;
        // Where this frame starts: its timestamp less the decoder's lag, else counted on from the
        // last one, since many frames carry none (ADPCM)
        int64_t start = nextFrame_;
        if (const int64_t pts = frame_->best_effort_timestamp; pts != AV_NOPTS_VALUE && !counting_) {
            start = av_rescale_q(pts - startPts_, st_->time_base, AVRational{1, rate});
            if (!lagKnown_) {
                lagKnown_ = true;
                if (readPos_ == 0 && start > 0 && start <= rate / kMaxDecoderLagDivisor)
                    lag_ = start;  // the first sound decoded is where the stream starts
            }
            start -= lag_;
        }
        nextFrame_ = start != kUnknownFrame ? start + n : kUnknownFrame;
        // with nowhere to count from, the frame plays as it comes
        if (target_ >= 0 && start != kUnknownFrame) {
            const int64_t skip = target_ - start;
            if (skip >= n) {
                if (walking_ && seekStale && seekStale()) {
                    abandoned_ = true;
                    return -1;
                }
                return pendingFrames_ = 0, 0;
            }
            if (skip > 0)
                pendingAt_ = int(skip);
        }
        target_ = -1;
        return pendingFrames_ - pendingAt_;
    }

    void PollIcy()
    {
        if (++icyTick_ % 8)
            return;
        uint8_t* meta = nullptr;
        uint8_t* headers = nullptr;
        av_opt_get(fmt_->pb, "icy_metadata_packet", AV_OPT_SEARCH_CHILDREN, &meta);
        if (icyHeadersOnce_ == false)
            av_opt_get(fmt_->pb, "icy_metadata_headers", AV_OPT_SEARCH_CHILDREN, &headers);
        std::lock_guard<std::mutex> g(icyLock_);
        if (meta && *meta)
            icyTitle_ = reinterpret_cast<char*>(meta);
        if (headers && *headers) {
            icyHeaders_ = reinterpret_cast<char*>(headers);
            icyHeadersOnce_ = true;
        }
        av_free(meta);
        av_free(headers);
    }

public:
    void PollIcyNow()
    {
        icyTick_ = 7;
        PollIcy();
    }

private:
    AVFormatContext* fmt_ = nullptr;
    AVStream* st_ = nullptr;
    AVCodecContext* dec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* pkt_ = nullptr;
    SwrContext* swr_ = nullptr;
    AVChannelLayout outLayout_{};
    AVChannelLayout swrInLayout_{};
    int swrFmt_ = -1, swrRate_ = 0;
    int idx_ = -1;
    int64_t startPts_ = 0;
    std::atomic<int64_t> length_{-1};
    std::atomic<bool> lengthGuessed_{false};
    int64_t fileSize_ = -1;
    std::atomic<int64_t> filePos_{0};
    int64_t target_ = -1;
    int64_t nextFrame_ = 0;  // where the next decoded frame starts, or kUnknownFrame
    int64_t readPos_ = 0;    // where the next frame Read gives starts
    int64_t lag_ = 0;        // frames the decoder's timestamps run ahead of its sound
    bool lagKnown_ = false;
    int64_t firstPacketPos_ = -1;  // byte position of the stream's first packet
    int64_t dataStart_ = -1;       // where the demuxer's header ended: its packets start there
    int64_t blockFrames_ = 0;      // samples a block of a coded WAV decodes to; 0 for other files
    int firstPacketSize_ = 0;
    int frameSamples_ = 0;           // of the first decoded frame
    std::unique_ptr<RmPackets> rm_;  // a local RealMedia file's packets
    bool counting_ = false;        // where frames start is counted on from a known frame, not taken from timestamps
    std::vector<float> pending_;
    int pendingAt_ = 0, pendingFrames_ = 0;
    bool draining_ = false, ended_ = false;
    bool walking_ = false;    // decoding from the start towards a seek's place
    bool abandoned_ = false;  // such a walk gave way to a newer seek or a stop
    bool network_ = false, mp4_ = false;
    std::string codec_;
    Interrupt intr_;
    std::mutex icyLock_;
    std::string icyTitle_, icyHeaders_;
    bool icyHeadersOnce_ = false;
    unsigned icyTick_ = 0;
};

// Playlist detection and parsing: only http(s) entries are ever followed.
bool IsHttp(const std::string& u) { return StartsWithNoCase(u, "http://") || StartsWithNoCase(u, "https://"); }

std::vector<std::string> PlaylistEntries(const std::string& text)
{
    std::vector<std::string> out;
    const bool pls = LowerAscii(text.substr(0, 64)).find("[playlist]") != std::string::npos;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find_first_of("\r\n", at);
        if (nl == std::string::npos)
            nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        const size_t b = line.find_first_not_of(" \t");
        if (b == std::string::npos)
            continue;
        line = line.substr(b, line.find_last_not_of(" \t") - b + 1);
        if (pls) {
            if (!StartsWithNoCase(line, "file"))
                continue;
            const size_t eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            out.push_back(line.substr(eq + 1));
        } else if (line[0] != '#') {
            out.push_back(line);
        }
    }
    return out;
}

// Reads the start of an address: a playlist's text (true) or audio (false).
bool FetchPlaylist(const std::string& url, std::string* text, int* error, uint64_t ticket)
{
    Interrupt intr;
    const DWORD timeoutMs = std::max<DWORD>(Config(CONFIG_NET_TIMEOUT), 100);
    intr.Arm(timeoutMs);  // connect, headers and the first bytes
    intr.Opening(ticket);
    AVIOInterruptCB cb{&Interrupt::Check, &intr};
    AVDictionary* opts = nullptr;
    const std::string us = std::to_string(uint64_t(timeoutMs) * 1000);
    av_dict_set(&opts, "timeout", us.c_str(), 0);
    av_dict_set(&opts, "rw_timeout", us.c_str(), 0);
    av_dict_set(&opts, "user_agent", "Tavix", 0);
    AVIOContext* io = nullptr;
    const int r = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, &cb, &opts);
    av_dict_free(&opts);
    if (r < 0) {
        *error = Interrupt::Check(&intr) ? ERROR_TIMEOUT : ERROR_FILEOPEN;
        return false;
    }
    uint8_t* mime = nullptr;
    av_opt_get(io, "mime_type", AV_OPT_SEARCH_CHILDREN, &mime);
    const std::string type = mime ? LowerAscii(reinterpret_cast<char*>(mime)) : std::string();
    av_free(mime);
    std::string head(4096, '\0');
    intr.Arm(timeoutMs);
    int n = avio_read_partial(io, reinterpret_cast<unsigned char*>(head.data()), int(head.size()));
    head.resize(n > 0 ? size_t(n) : 0);
    const std::string lower = LowerAscii(head.substr(0, 512));
    std::string path = LowerAscii(url.substr(0, url.find_first_of("?#")));
    auto ends = [&path](const char* e) { return path.size() >= std::strlen(e) && path.compare(path.size() - std::strlen(e), std::string::npos, e) == 0; };
    const bool hls = lower.find("#ext-x-") != std::string::npos;
    bool playlist = !hls
        && (type.find("scpls") != std::string::npos || type.find("mpegurl") != std::string::npos
            || lower.rfind("[playlist]", 0) == 0 || lower.rfind("#extm3u", 0) == 0 || ends(".pls") || ends(".m3u"));
    if (playlist) {
        while (head.size() < 65536) {  // a playlist is small; anything larger is no playlist
            unsigned char more[4096];
            n = avio_read(io, more, sizeof more);
            if (n <= 0)
                break;
            head.append(reinterpret_cast<char*>(more), size_t(n));
        }
        if (head.find('\0') != std::string::npos)
            playlist = false;  // binary: audio after all
    }
    avio_closep(&io);
    if (playlist)
        *text = head;
    return playlist;
}

}  // namespace

std::unique_ptr<Source> OpenFFmpegFile(const std::string& path, int* error)
{
    auto src = std::make_unique<FFmpegSource>();
    // "file:" names the protocol so that a path containing ':' is never taken for another one
    *error = src->Open("file:" + path, "file", false);
    return *error == ERROR_OK ? std::move(src) : nullptr;
}

void AbortFFmpegOpens() { g_openAborts.fetch_add(1); }

uint64_t FFmpegOpenTicket() { return g_openAborts.load(); }

std::unique_ptr<Source> OpenFFmpegUrl(const std::string& url, int* error, uint64_t ticket)
{
    if (StartsWithNoCase(url, "file://")) {
        auto src = std::make_unique<FFmpegSource>();
        *error = src->Open(url, "file", false);
        return *error == ERROR_OK ? std::move(src) : nullptr;
    }
    std::string target = url;
    for (int depth = 0; depth < 4; ++depth) {
        if (!IsHttp(target)) {
            *error = ERROR_FILEOPEN;  // only file, http and https addresses; playlists lead only to http(s)
            return nullptr;
        }
        std::string text;
        if (Config(CONFIG_NET_PLAYLIST) && FetchPlaylist(target, &text, error, ticket)) {
            std::string next;
            for (const std::string& e : PlaylistEntries(text))
                if (IsHttp(e)) {
                    next = e;
                    break;
                }
            if (next.empty()) {
                *error = ERROR_FILEFORM;
                return nullptr;
            }
            target = next;
            continue;
        }
        if (*error == ERROR_TIMEOUT)
            return nullptr;
        auto src = std::make_unique<FFmpegSource>();
        *error = src->Open(target, "http,https,tcp,tls", true, ticket);
        if (*error != ERROR_OK)
            return nullptr;
        src->PollIcyNow();
        return src;
    }
    *error = ERROR_FILEFORM;
    return nullptr;
}

}  // namespace audio::detail
