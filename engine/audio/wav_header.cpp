/*
 * Walks the chunks of a RIFF/WAVE file from its start and works out the sample format and frame
 * count without reading a sample. The format chunk has to come first, since its block size turns
 * the data chunk's byte count into frames. The first data chunk ends the walk; a failure returns a
 * reason, on which the mixer's LoadClip decodes the file instead.
 */
#include "engine/audio/wav_header.h"

#include <cstdint>
#include <cstring>
#include <fstream>

namespace Engine {

namespace {
// Little-endian, built from the last byte down: 0x22 0x56 gives 0x56, then 0x5622, which is 22050.
uint32_t Le(const unsigned char* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
}  // namespace

Expected<WavHeader> ReadWavHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Unexpected("cannot open " + file.string());
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(file, ec);
    if (ec) return Unexpected("cannot read " + file.string() + ": " + ec.message());
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return Unexpected("not a WAV file");
    WavHeader header;
    int blockAlign = 0;
    bool haveFormat = false;
    // Offset of the next chunk header; once 8 is added in the loop, of the current chunk's body.
    unsigned long long at = 12;
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        const uint32_t size = Le(chunk + 4, 4);
        at += 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return Unexpected("damaged WAV format chunk");
            const uint32_t format = Le(fmt, 2);
            if (format != 1 && format != 0xFFFE) return Unexpected("not PCM samples");
            header.channels = int(Le(fmt + 2, 2));
            header.frequency = int(Le(fmt + 4, 4));
            blockAlign = int(Le(fmt + 12, 2));
            header.bitsPerSample = int(Le(fmt + 14, 2));
            if (header.channels <= 0 || header.frequency <= 0 || blockAlign <= 0)
                return Unexpected("damaged WAV format chunk");
            haveFormat = true;
            // Seeks from the body's start, so format bytes beyond the 16 read are skipped, as is
            // the pad byte after an odd size.
            in.seekg(std::streamoff(at + size + (size & 1)));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) return Unexpected("WAV samples before their format");
            if (at + size > fileSize) return Unexpected("WAV samples cut short");
            // The format branch refused a zero blockAlign; 44100 bytes at 2 per frame make 22050
            // frames.
            header.frames = (long long)(size / uint32_t(blockAlign));
            return header;
        } else {
            in.seekg(std::streamoff(at + size + (size & 1)));
        }
        at += size + (size & 1);
    }
    return Unexpected("WAV file without samples");
}

}  // namespace Engine
