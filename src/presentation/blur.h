#pragma once
// Gaussian blur of 32-bit pixels (bytes blue, green, red, alpha), used for the blurred cover. The
// image is extended by its edge pixels, blurred down the columns in place in that buffer, then
// along the rows back into the image; every byte lane is blurred alike.
#include <cstdint>
#include <vector>

namespace presentation {

// A block of pixels: row y begins at Scan0 + y x Stride, so a negative Stride walks up through memory
// (a bottom-up bitmap); PixelFormat holds bits per pixel in bits 8 to 15.
struct TBlurImageData {
    std::uint32_t Width = 0;
    std::uint32_t Height = 0;
    std::int32_t Stride = 0;
    std::uint32_t PixelFormat = 0;
    std::uint8_t* Scan0 = nullptr;
    bool OwnsBuffer = false;
    bool HasAlpha = false;
};

// What a description or a blur refused.
enum class BlurError { None, PixelFormat, Memory, Size };
// The user-facing texts of the two refusals a caller may report.
inline constexpr const char* kPixelFormatError = "Does not support the pixel format images.";
inline constexpr const char* kAllocationError = "Scan line image memory allocation failed.";

// The framework's 32-bit format code (the only one the blur takes).
inline constexpr int kFormat32Bit = 7;

// Describes an existing buffer. formatCode is the framework's pixel format 1 to 7 (1, 4, 8, 15, 16,
// 24 or 32 bits per pixel); stride 0 means the 32-bit aligned row size.
BlurError InitBlurImageData(std::uint32_t width, std::uint32_t height, std::int32_t stride, TBlurImageData& data,
                            bool hasAlpha, int formatCode, std::uint8_t* scan0);
// As InitBlurImageData with a zero-filled buffer of its own (HasAlpha for format 7).
BlurError AllocImageData(std::uint32_t width, std::uint32_t height, int formatCode, TBlurImageData& data);
void FreeImageData(TBlurImageData& data);

// The kernel: the radius used and the normalised weights w'(0) .. w'(R) (summing to 1 with the
// side weights counted twice). A radius of 0 or less is derived from sigma; sigma is taken as
// |sigma| within 0.1 .. 250.
struct GaussianKernel {
    int Radius = 0;
    std::vector<float> Weights;
};
GaussianKernel MakeGaussianKernel(int radius, float sigma);

// Blurs data in place. Refused before any pixel changes: not 32 bits per pixel, an empty size, a
// stride shorter than a row, or an extended buffer whose size does not fit memory arithmetic.
BlurError GaussianBlur(TBlurImageData& data, int radius, float sigma);

}  // namespace presentation
