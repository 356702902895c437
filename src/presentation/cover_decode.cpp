#include "presentation/cover_decode.h"
#include "platform/file_name.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

namespace presentation {

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr int kPngSignatureBytes = 8;
constexpr int kRgbaBytes = 4;
constexpr unsigned kOpaque = 255;

bool IsPng(const QByteArray& bytes) { return bytes.startsWith(QByteArray::fromRawData(kPngSignature, kPngSignatureBytes)); }

bool IsJpeg(const QByteArray& bytes) { return bytes.size() >= 3 && bytes.startsWith("\xFF\xD8\xFF"); }

// A JPEG whose data stops before its end marker: libjpeg would fill the rest of the picture with grey.
// The scan data never holds FF D9 (an FF in it is followed by 00 or a restart marker), so an end
// marker after the first scan's start means the picture is whole.
bool JpegTruncated(const QByteArray& bytes)
{
    const qsizetype scan = bytes.indexOf("\xFF\xDA");
    return scan < 0 || bytes.indexOf("\xFF\xD9", scan + 2) < 0;
}

// A bitmap stored uncompressed whose pixel rows stop before the height it declares: the reader would
// make the whole declared picture (from 55 bytes, tens of millions of pixels) and fill it with black.
bool BmpTruncated(const QByteArray& bytes)
{
    constexpr int kFileHeaderBytes = 14, kCoreHeaderBytes = 12, kInfoHeaderBytes = 40;
    constexpr quint32 kUncompressed = 0, kBitFields = 3, kAlphaBitFields = 6;
    if (bytes.size() < kFileHeaderBytes + kCoreHeaderBytes || !bytes.startsWith("BM"))
        return false;
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const auto le16 = [b](int at) { return quint32(b[at]) | quint32(b[at + 1]) << 8; };
    const auto le32 = [&](int at) { return le16(at) | le16(at + 2) << 16; };
    const quint32 dataAt = le32(10);
    const quint32 header = le32(kFileHeaderBytes);
    qint64 width = 0, height = 0;
    quint32 bits = 0, compression = kUncompressed;
    if (header == kCoreHeaderBytes) {
        width = le16(18), height = le16(20), bits = le16(24);
    } else if (header >= kInfoHeaderBytes && bytes.size() >= kFileHeaderBytes + kInfoHeaderBytes) {
        width = qint32(le32(18)), height = qint32(le32(22)), bits = le16(28), compression = le32(30);
    } else {
        return false;  // the reader refuses it anyway
    }
    if (compression != kUncompressed && compression != kBitFields && compression != kAlphaBitFields)
        return false;  // run-length data may rightly be far smaller than the picture
    constexpr quint32 kMaxBitsPerPixel = 32;
    width = std::abs(width), height = std::abs(height);
    if (bits == 0 || bits > kMaxBitsPerPixel || width * height > kMaxCoverPixels)
        return false;  // the reader refuses these by their header alone
    const qint64 rowBytes = (width * bits + 31) / 32 * 4;
    return qint64(bytes.size()) < qint64(dataAt) + rowBytes * height;
}

// --- PNG, row by row into the reduced picture: only one row of the full size is held at a time

struct PngWork {
    const uchar* data = nullptr;
    size_t size = 0, at = 0;
    std::vector<png_byte> row;
    std::vector<quint64> sums;  // premultiplied channel sums of the output row being gathered
    std::vector<quint32> across;  // how many input columns fall into each output column
    QImage out;
};

void PngRead(png_structp png, png_bytep to, png_size_t n)
{
    auto* w = static_cast<PngWork*>(png_get_io_ptr(png));
    if (w->size - w->at < n)
        png_error(png, "truncated");
    std::memcpy(to, w->data + w->at, n);
    w->at += n;
}

[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

enum class PngResult { Done, Failed, Interlaced };

void FlushRow(PngWork& w, int outY, quint64 rows)
{
    auto* line = reinterpret_cast<QRgb*>(w.out.scanLine(outY));
    for (int x = 0; x < w.out.width(); ++x) {
        const quint64 n = quint64(w.across[size_t(x)]) * rows;
        const quint64* s = &w.sums[size_t(x) * kRgbaBytes];
        line[x] = qRgba(int(s[0] / n), int(s[1] / n), int(s[2] / n), int(s[3] / n));
    }
    std::fill(w.sums.begin(), w.sums.end(), 0);
}

// Everything the decode touches lives in work (on the heap, handed to libpng), so a jump back from
// an error finds it as it was left.
PngResult DecodePngRows(PngWork* work, QSize bound, QSize* original)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (!png)
        return PngResult::Failed;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return PngResult::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        work->out = QImage();
        return PngResult::Failed;
    }
    png_set_read_fn(png, work, PngRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    *original = QSize(int(width), int(height));
    if (width == 0 || height == 0 || qint64(width) * qint64(height) > kMaxCoverPixels) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::Failed;
    }
    if (interlace != PNG_INTERLACE_NONE) {  // its passes need the whole picture at once
        png_destroy_read_struct(&png, &info, nullptr);
        return PngResult::Interlaced;
    }
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * kRgbaBytes)
        png_error(png, "unexpected row layout");

    const QSize target = CoverDecodeSize(*original, bound);
    work->out = QImage(target, QImage::Format_ARGB32_Premultiplied);
    if (work->out.isNull())
        png_error(png, "no memory");
    work->row.resize(size_t(width) * kRgbaBytes);
    work->sums.assign(size_t(target.width()) * kRgbaBytes, 0);
    work->across.assign(size_t(target.width()), 0);
    for (png_uint_32 x = 0; x < width; ++x)
        ++work->across[size_t(quint64(x) * quint64(target.width()) / width)];
    int outY = 0;
    quint64 rows = 0;
    for (png_uint_32 y = 0; y < height; ++y) {
        const int lineY = int(quint64(y) * quint64(target.height()) / height);
        if (lineY != outY) {
            FlushRow(*work, outY, rows);
            outY = lineY;
            rows = 0;
        }
        png_read_row(png, work->row.data(), nullptr);
        const png_byte* p = work->row.data();
        for (png_uint_32 x = 0; x < width; ++x, p += kRgbaBytes) {
            quint64* s = &work->sums[size_t(quint64(x) * quint64(target.width()) / width) * kRgbaBytes];
            const unsigned a = p[3];
            s[0] += p[0] * a / kOpaque;
            s[1] += p[1] * a / kOpaque;
            s[2] += p[2] * a / kOpaque;
            s[3] += a;
        }
        ++rows;
    }
    FlushRow(*work, outY, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return PngResult::Done;
}

// --- everything else through Qt's readers, at the reduced size where the format allows

DecodedCover DecodeWithQt(const QByteArray& bytes, QSize bound)
{
    DecodedCover d;
    QByteArray data = bytes;  // the buffer needs a device over bytes that stay put
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    d.original = reader.size();
    if (!d.original.isValid() || qint64(d.original.width()) * d.original.height() > kMaxCoverPixels)
        return d;
    d.animated = reader.supportsAnimation() && reader.imageCount() > 1;
    const QSize target = CoverDecodeSize(d.original, bound);
    if (target != d.original)
        reader.setScaledSize(target);
    d.image = reader.read();
    // a frame larger than the size the picture declares is a broken picture, not a bigger one
    if (d.image.width() > d.original.width() || d.image.height() > d.original.height())
        d.image = QImage();
    return d;
}

}  // namespace

QSize CoverDecodeSize(QSize picture, QSize bound)
{
    if (picture.isEmpty() || bound.isEmpty())
        return picture;
    const double s = std::max(double(bound.width()) / picture.width(), double(bound.height()) / picture.height());
    if (s >= 1)
        return picture;
    return QSize(std::max(1, int(std::lround(picture.width() * s))), std::max(1, int(std::lround(picture.height() * s))));
}

DecodedCover DecodeCover(const QByteArray& bytes, QSize bound)
{
    if (IsPng(bytes)) {
        auto work = std::make_unique<PngWork>();
        work->data = reinterpret_cast<const uchar*>(bytes.constData());
        work->size = size_t(bytes.size());
        DecodedCover d;
        const PngResult r = DecodePngRows(work.get(), bound, &d.original);
        if (r == PngResult::Done) {
            d.image = std::move(work->out);
            return d;
        }
        if (r == PngResult::Failed)
            return d;
    }
    if ((IsJpeg(bytes) && JpegTruncated(bytes)) || BmpTruncated(bytes))
        return {};
    return DecodeWithQt(bytes, bound);
}

DecodedCover DecodeCoverFile(const QString& path, QSize bound)
{
    QFile file;
    if (!platform::OpenForReading(file, path) || file.size() > kMaxCoverFileBytes)
        return {};
    return DecodeCover(file.readAll(), bound);
}

}  // namespace presentation
