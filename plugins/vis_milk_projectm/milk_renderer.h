#pragma once
// projectM drawing off screen: an OpenGL 3.3 context of its own through EGL (no window, no display
// server), the presets of projectm-data, each frame read back as 32-bit ARGB rows, top row first.
// One renderer belongs to one thread: it is made, used and freed there. Its OpenGL context and
// projectM instance outlive it and are taken up by the next renderer: libprojectM's destructor frees
// its preset factory before the active preset, which then writes into the freed factory.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace milk {

inline const char* const kPresetFolder = "/usr/share/projectM/presets";
inline const char* const kDataFolder = "/usr/share/projectM";

class Renderer {
public:
    // Null when no OpenGL 3.3 context or no projectM could be had. lockedPreset: a preset's file
    // name to show alone (tests and benchmarks); empty: projectM's own playlist.
    static std::unique_ptr<Renderer> Make(int width, int height, const std::string& lockedPreset);
    ~Renderer();
    void Resize(int width, int height);
    // Interleaved 16-bit samples, one or two channels.
    void AddPcm(const int16_t* samples, int frames, int channels);
    // Draws one frame and reads it back into Pixels().
    void RenderFrame();
    void ReadBack();
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    struct Gl;

private:
    Renderer() = default;
    bool MakeSurface();
    std::unique_ptr<Gl> gl_;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> rows_, pixels_;
    std::vector<int16_t> stereo_;
};

}  // namespace milk
