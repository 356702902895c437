// The equaliser's joint pass over a stereo block, built once per instruction set in its own file
// (eq_avx2.cpp, eq_avx512.cpp, compiled for that set): nothing else may be compiled that way, or
// the linker could hand the wider code to callers on processors without it.
#pragma once

namespace audio::detail::eq {

// One peaking band of the pass: its coefficients and both channels' state (direct form I).
struct Band {
    double b0, b1, b2, a1, a2;
    double x1[2], x2[2], y1[2], y2[2];
};

// Runs bands[0..n) in order over frames of interleaved stereo, in place; n at most 16.
void CascadeAvx2(Band* bands, int n, float* buf, int frames);
void CascadeAvx512(Band* bands, int n, float* buf, int frames);

}  // namespace audio::detail::eq
