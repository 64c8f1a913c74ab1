/*
 * Builds an RGBA PNG in memory. MakeNoticePng writes the pixel rows, compresses them with zlib and
 * wraps the result in chunks through Chunk, which uses PutU32 for PNG's big-endian numbers.
 */
#include "server/notice_image.h"

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace Server {
namespace {

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

// The length counts the data alone while the CRC covers type and data, so the empty IEND chunk has
// length 0 but a CRC over four bytes.
void Chunk(std::string& out, const char type[5], const std::string& data) {
    PutU32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutU32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string MakeNoticePng(int width, int height) {
    std::string raw;
    raw.reserve(size_t(height) * (size_t(width) * 4 + 1));
    for (int y = 0; y < height; ++y) {
        raw += char(0);  // no filter
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 4 || y < 4 || x >= width - 4 || y >= height - 4;
            // In the default 320 x 160 picture the pixel at x = 160, y = 80 gets red 200 + 25 =
            // 225 and green 120 + 40 = 160.
            raw += char(frame ? 250 : 200 + 50 * x / width);
            raw += char(frame ? 240 : 120 + 80 * y / height);
            raw += char(frame ? 230 : 140);
            raw += char(255);
        }
    }
    // Holds the buffer's capacity going into compress2 and the compressed length coming out, which
    // is what IDAT must use.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<Bytef> packed(packedSize);
    compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, uint32_t(width));
    PutU32(header, uint32_t(height));
    header += char(8);  // bits per channel
    header += char(6);  // RGBA
    header += std::string(3, '\0');
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace Server
