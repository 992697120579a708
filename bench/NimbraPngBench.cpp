// PNG decode beside libpng decoding the same file into the same row layout,
// and beside zlib inflating the file's image data alone (the floor no PNG
// reader goes below).
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "VORN_RT/media/NimbraPng.h"
#include "VORN_RT/platform/core/Streams.h"
#include "bench/BenchReference.h"

namespace {

constexpr int kW = 480, kH = 256;  // the size of a tileset

// A tileset-like picture written with one filter on every row; an indexed
// picture or, for Rgb, the same pattern in three channels.
struct TPngFile {
    std::vector<uint8_t> png, zlibData;
    size_t rawSize = 0;
    TPngFile(bool rgb, int filter) {
        TBitmap b;
        b.SetPixelFormat(rgb ? TPixelFormat::pf24bit : TPixelFormat::pf8bit);
        b.SetSize(kW, kH);
        for (int y = 0; y < kH; ++y)
            for (int64_t i = 0; i < b.RowBytes(); ++i) {
                const int x = static_cast<int>(rgb ? i / 3 : i);
                b.ScanLine(y)[i] = static_cast<uint8_t>((x / 16 + y / 16) * 5 + (x ^ y) % 7 + (rgb ? i % 3 * 40 : 0));
            }
        TMemoryStream s;
        WritePng(b, s, filter, 8192);
        png = s.Bytes();
        rawSize = static_cast<size_t>(b.RowBytes() + 1) * kH;
        for (size_t at = 8; at + 8 <= png.size();) {
            const size_t length = (size_t{png[at]} << 24) | (size_t{png[at + 1]} << 16) | (size_t{png[at + 2]} << 8) | png[at + 3];
            if (std::memcmp(&png[at + 4], "IDAT", 4) == 0)
                zlibData.insert(zlibData.end(), png.begin() + static_cast<long>(at + 8),
                                png.begin() + static_cast<long>(at + 8 + length));
            at += 12 + length;
        }
    }
};

struct TCursor {
    const uint8_t* at;
    size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* c = static_cast<TCursor*>(png_get_io_ptr(png));
    if (n > c->left) png_error(png, "read past the end");
    std::memcpy(out, c->at, n);
    c->at += n;
    c->left -= n;
}

// libpng's ordinary decode: indexed bytes, or BGR as the platform stores it.
// Nothing here has a destructor, so libpng's longjmp on an error skips none.
void LibpngDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& pixels, std::vector<png_bytep>& rows) {
    TCursor cursor{file.data(), file.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return;
    }
    png_set_read_fn(png, &cursor, &ReadFromMemory);
    png_read_info(png, info);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB) png_set_bgr(png);
    png_read_update_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.assign(rowBytes * h, 0);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

void BM_PngDecode480x256(benchmark::State& state) {
    const TPngFile f(state.range(0) != 0, static_cast<int>(state.range(1)));
    std::vector<uint8_t> out(f.rawSize);
    RunWithReferences(
        state,
        [&] {
            TMemoryStream s(f.png.data(), static_cast<int64_t>(f.png.size()));
            TBitmap b;
            ReadPng(b, s);
            benchmark::DoNotOptimize(b.ScanLine(0));
        },
        {{"libpng",
          [&] {
              std::vector<uint8_t> pixels;
              std::vector<png_bytep> rows;
              LibpngDecode(f.png, pixels, rows);
              benchmark::DoNotOptimize(pixels.data());
          }},
         {"inflate", [&] {
              uLongf size = static_cast<uLongf>(out.size());
              uncompress(out.data(), &size, f.zlibData.data(), static_cast<uLong>(f.zlibData.size()));
              benchmark::DoNotOptimize(out.data());
          }}});
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.rawSize));
}
BENCHMARK(BM_PngDecode480x256)->ArgsProduct({{0, 1}, {0, 4}})->ArgNames({"rgb", "filter"})->UseManualTime();

}  // namespace
