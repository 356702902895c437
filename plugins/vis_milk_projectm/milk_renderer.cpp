/*
 * Draws projectM off screen, into an EGL pbuffer bound to an OpenGL 3.3 core context, and hands
 * each frame to the host as top-down opaque ARGB words. Make either takes over the bundle that the
 * last freed renderer parked in kept, resizing its surface if needed, or builds the display,
 * config, context, surface and projectM from scratch. The destructor unbinds the context from its
 * thread and parks the bundle rather than destroying projectM. Per frame, AddPcm feeds sound,
 * RenderFrame draws into the current pbuffer and ReadBack copies it into pixels_. All of these run
 * on the thread where Make made the context current.
 */
#include "milk_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <libprojectM/projectM.hpp>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace milk {

// These settings are used only when projectM is built anew. A taken-over instance keeps the ones
// it was made with, its shuffle flag included.
constexpr int kTextureSize = 512;
constexpr int kMeshX = 32, kMeshY = 24, kFps = 30;
constexpr int kPcmChunk = 512;  // projectM takes at most this many frames at a time

// Holds everything that can outlive a renderer. The recorded surface size is compared on reuse to
// decide whether a new pbuffer is needed.
struct Renderer::Gl {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLConfig config = nullptr;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    int surfaceWidth = 0, surfaceHeight = 0;
    std::unique_ptr<projectM> pm;
};

namespace {

// The context and projectM of the last renderer freed; never destroyed (see the header).
std::mutex keptLock;
// Allocated on the heap and never deleted, so it has no destructor to run at exit. It holds at
// most one bundle, and Make empties it when it takes that bundle.
std::unique_ptr<Renderer::Gl>* kept = new std::unique_ptr<Renderer::Gl>;

// A name selects that preset and locks it. An empty name unlocks, so that projectM runs its
// playlist.
void ShowPreset(projectM& pm, const std::string& lockedPreset)
{
    if (!lockedPreset.empty())
        pm.selectPresetByName(lockedPreset, true);
    pm.setPresetLock(!lockedPreset.empty());
}

}  // namespace

std::unique_ptr<Renderer> Renderer::Make(int width, int height, const std::string& lockedPreset)
{
    std::unique_ptr<Renderer> r(new Renderer);
    // Sizes are clamped to at least 1, so a 0 x 0 request gets a 1 x 1 pbuffer.
    r->width_ = std::max(width, 1);
    r->height_ = std::max(height, 1);
    {
        std::lock_guard<std::mutex> hold(keptLock);
        r->gl_ = std::move(*kept);
    }
    if (r->gl_) {
        Gl& g = *r->gl_;
        // the bound API is the thread's own; a surface of another size would be made anew (and a
        // surface made for every start would leak in the driver)
        if (!eglBindAPI(EGL_OPENGL_API))
            return nullptr;
        // A bundle of the same size only has its surface made current on this thread. Any other
        // size gets a new pbuffer, and projectM is told the new size.
        if (g.surfaceWidth == r->width_ && g.surfaceHeight == r->height_) {
            if (!eglMakeCurrent(g.display, g.surface, g.surface, g.context))
                return nullptr;
        } else {
            if (!r->MakeSurface())
                return nullptr;
            g.pm->projectM_resetGL(r->width_, r->height_);
        }
        ShowPreset(*g.pm, lockedPreset);
        return r;
    }
    r->gl_ = std::make_unique<Gl>();
    Gl& g = *r->gl_;
    // the surfaceless platform needs no display server; the default display is the fallback
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay)
        g.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    // The surfaceless platform is tried first. If it yields no display or fails to initialise, the
    // default display is tried.
    if (g.display == EGL_NO_DISPLAY || !eglInitialize(g.display, nullptr, nullptr)) {
        g.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (g.display == EGL_NO_DISPLAY || !eglInitialize(g.display, nullptr, nullptr))
            return nullptr;
    }
    if (!eglBindAPI(EGL_OPENGL_API))
        return nullptr;
    // Asks for a pbuffer-capable desktop OpenGL config with 8 bits per channel, alpha included,
    // and takes only the first match.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                                    EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(g.display, configAttribs, &g.config, 1, &count) || count < 1)
        return nullptr;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    g.context = eglCreateContext(g.display, g.config, EGL_NO_CONTEXT, contextAttribs);
    // An early return destroys r. Because pm is still null, the destructor then destroys this
    // surface and context instead of keeping them.
    if (g.context == EGL_NO_CONTEXT || !r->MakeSurface())
        return nullptr;
    projectM::Settings s;
    s.meshX = kMeshX;
    s.meshY = kMeshY;
    s.fps = kFps;
    s.textureSize = kTextureSize;
    s.windowWidth = r->width_;
    s.windowHeight = r->height_;
    s.presetURL = kPresetFolder;
    s.datadir = kDataFolder;
    s.shuffleEnabled = lockedPreset.empty();
    // An exception from projectM's constructor ends Make with null.
    try {
        g.pm = std::make_unique<projectM>(s);
    } catch (...) {
        return nullptr;
    }
    ShowPreset(*g.pm, lockedPreset);
    return r;
}

// Unbinds and destroys the old pbuffer before making a new one of width_ x height_ current. The
// size is recorded even when creation fails, and the result is then false.
bool Renderer::MakeSurface()
{
    Gl& g = *gl_;
    if (g.surface != EGL_NO_SURFACE) {
        eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroySurface(g.display, g.surface);
    }
    const EGLint attribs[] = {EGL_WIDTH, width_, EGL_HEIGHT, height_, EGL_NONE};
    g.surface = eglCreatePbufferSurface(g.display, g.config, attribs);
    g.surfaceWidth = width_;
    g.surfaceHeight = height_;
    return g.surface != EGL_NO_SURFACE && eglMakeCurrent(g.display, g.surface, g.surface, g.context);
}

// Unbinds the context from this thread. Without projectM, the surface and context are destroyed.
// With it, the whole bundle goes to kept for the next Make, and the display is never terminated.
Renderer::~Renderer()
{
    if (!gl_)
        return;
    Gl& g = *gl_;
    if (g.display == EGL_NO_DISPLAY)
        return;
    eglMakeCurrent(g.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (!g.pm) {
        // projectM never started: nothing of it to keep
        if (g.surface != EGL_NO_SURFACE)
            eglDestroySurface(g.display, g.surface);
        if (g.context != EGL_NO_CONTEXT)
            eglDestroyContext(g.display, g.context);
        eglReleaseThread();
        return;
    }
    eglReleaseThread();
    std::lock_guard<std::mutex> hold(keptLock);
    *kept = std::move(gl_);
}

void Renderer::Resize(int width, int height)
{
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    // A new pbuffer is made even when the size has not changed.
    MakeSurface();
    gl_->pm->projectM_resetGL(width_, height_);
}

// Hands projectM at most kPcmChunk stereo frames per call. Mono is duplicated into both channels,
// and channels beyond two are dropped. For example, 1470 frames go in as 512, 512 and 446.
void Renderer::AddPcm(const int16_t* samples, int frames, int channels)
{
    if (frames <= 0 || channels <= 0)
        return;
    for (int done = 0; done < frames; done += kPcmChunk) {
        const int n = std::min(kPcmChunk, frames - done);
        stereo_.resize(size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            const int16_t* f = samples + size_t(done + i) * size_t(channels);
            stereo_[size_t(i) * 2] = f[0];
            stereo_[size_t(i) * 2 + 1] = channels > 1 ? f[1] : f[0];
        }
        gl_->pm->pcm()->addPCM16Data(stereo_.data(), short(n));
    }
}

void Renderer::RenderFrame()
{
    gl_->pm->renderFrame();
}

void Renderer::ReadBack()
{
    const size_t w = size_t(width_), h = size_t(height_);
    rows_.resize(w * h);
    pixels_.resize(w * h);
    // Each row is w * 4 bytes, always a multiple of 4, so rows are packed without padding and row
    // y starts at rows_[y * w].
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // BGRA bytes are ARGB words on this little-endian machine; OpenGL's rows run bottom up
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, rows_.data());
    // Output row y takes GL row h - 1 - y. With h = 270, the top row comes from GL row 269.
    for (size_t y = 0; y < h; ++y)
        std::memcpy(&pixels_[y * w], &rows_[(h - 1 - y) * w], w * 4);
    for (uint32_t& p : pixels_)
        p |= 0xFF000000u;  // the panel takes the picture as opaque
}

}  // namespace milk
