// Tracker modules through libopenmpt (MO3, IT, XM, S3M, MTM, MOD, UMX and the rest it reads).
#include "engine/audio/internal.h"

#include <libopenmpt/libopenmpt.h>

#include <dlfcn.h>

#include <cmath>
#include <fstream>

namespace audio::detail {
namespace {

// libopenmpt and the decoders it links are opened with the first module rather than at every start.
// clang-format off
#define TAVIX_MPT_CALLS(X)                                                                                \
    X(openmpt_module_create_from_memory2) X(openmpt_module_destroy) X(openmpt_log_func_silent)          \
    X(openmpt_error_func_ignore) X(openmpt_module_set_render_param) X(openmpt_module_get_duration_seconds) \
    X(openmpt_module_read_interleaved_float_stereo) X(openmpt_module_set_position_seconds)
// clang-format on

TAVIX_LAZY_LIBRARY(Mpt, LoadMpt, "libopenmpt.so.0", TAVIX_MPT_CALLS)

class MptSource : public Source {
public:
    ~MptSource() override
    {
        if (mod_)
            mpt_->openmpt_module_destroy(mod_);
    }
    // Reads the whole file into memory, loads libopenmpt only after the read succeeds, and builds
    // the module with logging silenced and errors ignored. Empty files and files over 512 MiB are
    // refused.
    int Open(const std::string& path, DWORD flags, int rate_)
    {
        std::ifstream f(path, std::ios::binary | std::ios::ate);
        if (!f)
            return ERROR_FILEOPEN;
        const std::streamoff size = f.tellg();
        if (size <= 0 || size > (512 << 20))
            return ERROR_FILEFORM;
        std::vector<char> data(static_cast<size_t>(size));
        f.seekg(0);
        if (!f.read(data.data(), size))
            return ERROR_FILEOPEN;
        mpt_ = LoadMpt();
        if (!mpt_)
            return ERROR_CODEC;
        int err = 0;
        mod_ = mpt_->openmpt_module_create_from_memory2(data.data(), data.size(), mpt_->openmpt_log_func_silent, nullptr,
                                                        mpt_->openmpt_error_func_ignore, nullptr, &err, nullptr, nullptr);
        if (!mod_)
            return ERROR_FILEFORM;
        rate = rate_;
        chans = 2;
        ctype = CTYPE_MUSIC_MOD;
        origres = 16;
        codec = "openmpt";
        // volume ramping only when asked for; seeking always stops the notes that sounded
        mpt_->openmpt_module_set_render_param(mod_, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                        (flags & (MUSIC_RAMP | MUSIC_RAMPS)) ? -1 : 0);
        // The length in frames comes from libopenmpt's duration estimate at the output rate.
        length_ = int64_t(std::llround(mpt_->openmpt_module_get_duration_seconds(mod_) * rate));
        fileSize_ = size;
        return ERROR_OK;
    }
    // Renders at most the frames left before length_ as interleaved stereo.
    int Read(float* dst, int frames) override
    {
        const int64_t left = length_ - done_;
        if (left <= 0)
            return 0;
        const int want = int(std::min<int64_t>(frames, left));
        const size_t n = mpt_->openmpt_module_read_interleaved_float_stereo(mod_, int32_t(rate), size_t(want), dst);
        done_ += int64_t(n);
        // If the module stops before the estimated length, the stream is marked finished so the
        // next Read returns 0.
        if (n == 0)
            done_ = length_;
        return int(n);
    }
    // A frame equal to length_ is accepted; the position is handed to libopenmpt in seconds, and
    // done_ takes the requested frame.
    bool Seek(int64_t frame) override
    {
        if (frame > length_)
            return false;
        mpt_->openmpt_module_set_position_seconds(mod_, double(frame) / rate);
        done_ = frame;
        return true;
    }
    int64_t Length() const override { return length_; }
    int64_t FileSize() const override { return fileSize_; }

private:
    const Mpt* mpt_ = nullptr;
    openmpt_module* mod_ = nullptr;
    int64_t length_ = 0, done_ = 0, fileSize_ = 0;
};

}  // namespace

std::unique_ptr<Source> OpenOpenMpt(const std::string& path, DWORD flags, int rate, int* error)
{
    auto src = std::make_unique<MptSource>();
    *error = src->Open(path, flags, rate);
    return *error == ERROR_OK ? std::move(src) : nullptr;
}

}  // namespace audio::detail
