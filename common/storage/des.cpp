/*
 * Runs DES on packed 64-bit words, replacing bit-by-bit permutations with table lookups. Fast()
 * derives the lookup tables from the constant tables below. The round keys come from setKey
 * followed by produceSubKey; after that Run serves both directions, for crypte and decipher as
 * well as for the word functions in the header. The bool arrays are a readable view of the same
 * data, and Pack and Unpack convert between the two forms.
 */
#include "common/storage/des.h"

#include <algorithm>
#include <cstring>

namespace Common::Base {

namespace {

// Entries are 1-based source positions, 1 being the most significant bit: the leading 58 sends
// input bit 58 to output bit 1. The other permutation tables are read the same way.
constexpr std::array<int, 64> kIP = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                     62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                     57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                     61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};

// Undoes kIP. Its first entry is 40, and entry 40 of kIP is 1, so bit 1 returns to its place.
constexpr std::array<int, 64> kBackIP = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                         38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                         36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                         34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};

// Multiples of 8 appear in neither kC0 nor kD0, so the lowest bit of each key byte has no effect:
// 'b' (0x62) and 'c' (0x63) give the same round keys.
constexpr std::array<int, 28> kC0 = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                     10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36};
constexpr std::array<int, 28> kD0 = {63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                     14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

// Left rotations per round. They add up to 28, a full turn of each half.
constexpr std::array<int, 16> kKeyOff = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

// Positions in the joined 56 bits, 1..28 being C and 29..56 D. The first 24 entries stay within C
// and the last 24 within D.
constexpr std::array<int, 48> kPC2 = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                      26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                      51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

// Read only by the compile-time check below; Run gets the same expansion by rotating the half.
constexpr std::array<int, 48> kE = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                    12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                    22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};

constexpr std::array<int, 32> kP = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                    2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

// Each box is four rows of 16 values, stored row after row, so an entry sits at 16 * row + column.
constexpr std::array<std::array<int, 64>, 8> kSBox = {{
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2,  8, 4, 6, 15, 11, 1, 10, 9, 3,  14, 5,  0, 12, 7, 1, 15, 13, 8, 10, 3,  7, 4,  12, 5,  6, 11, 0, 14, 9, 2,
     7,  11, 4, 1, 9, 12, 14, 2, 0,  6, 10, 13, 15, 3, 5,  8, 2, 1,  14, 7, 4,  10, 8, 13, 15, 12, 9, 0,  3, 5,  6, 11},
}};

// The rounds read E as "group b is positions 4b..4b+5 of the half, position 0 being 32"; this is
// exactly the standard's table.
constexpr bool ExpansionIsSixBitWindows() {
    for (int b = 0; b < 8; ++b)
        for (int k = 0; k < 6; ++k) {
            // The + 31 and % 32 wrap both ends: b=0, k=0 gives 32, b=0, k=1 gives 1, and b=7, k=5
            // gives 1 again.
            const int p = (4 * b + k + 31) % 32 + 1;
            if (kE[6 * size_t(b) + size_t(k)] != p) return false;
        }
    return true;
}
// Changing kE so that it no longer matches the rotations in Run stops the build here.
static_assert(ExpansionIsSixBitWindows());

// Bit position p (1-based, 1 = most significant) of a 64-bit block.
constexpr uint64_t Bit64(int p) { return uint64_t(1) << (64 - p); }

// Tables derived once from the standard's: byte-wise lookups for both permutations and the
// eight S-boxes with P already applied to their outputs.
struct FastTables {
    // One table per input byte, most significant byte first. Each source bit belongs to one byte,
    // so the eight results never overlap and can be joined with OR.
    std::array<std::array<uint64_t, 256>, 8> ip{};
    std::array<std::array<uint64_t, 256>, 8> fp{};
    // Indexed by a 6-bit group already XORed with its round key group. The boxes fill separate
    // bits of the result.
    std::array<std::array<uint32_t, 64>, 8> sp{};
    std::array<uint64_t, 256> byteBits{};            // a byte as 8 bool bytes (0/1), most significant first
    std::array<std::array<uint64_t, 256>, 8> pc1{};  // key -> C (bits 55..28) and D (27..0)
    std::array<std::array<uint64_t, 256>, 7> pc2{};  // C D (56 bits) -> round key (bits 47..0)
};

// For each input byte and value, collects the output bits whose source lies in that byte and is
// set. With kIP, output 1 has source 58, which is byte 7 and mask 0x40, so every value with that
// bit set gets bit 63 in out[7].
void FillPermutation(const std::array<int, 64>& table, std::array<std::array<uint64_t, 256>, 8>& out) {
    for (int byte = 0; byte < 8; ++byte)
        for (int v = 0; v < 256; ++v) {
            uint64_t r = 0;
            for (int o = 1; o <= 64; ++o) {
                const int p = table[size_t(o - 1)];
                if ((p - 1) / 8 != byte) continue;
                if (v & (0x80 >> ((p - 1) % 8))) r |= Bit64(o);
            }
            out[size_t(byte)][size_t(v)] = r;
        }
}

const FastTables& Fast() {
    // A function-local static is initialised once, even when several threads arrive together, and
    // is only read afterwards.
    static const FastTables tables = [] {
        FastTables t;
        FillPermutation(kIP, t.ip);
        FillPermutation(kBackIP, t.fp);
        for (int b = 0; b < 8; ++b)
            for (int v = 0; v < 64; ++v) {
                // The two outer bits choose the row and the four inner bits the column. For v = 27
                // (011011) that is row 1, column 13, which in the first box holds 5.
                const int row = ((v >> 5) & 1) * 2 + (v & 1);
                const int col = (v >> 1) & 15;
                const int s = kSBox[size_t(b)][16 * size_t(row) + size_t(col)];
                // The S-box output fills positions 4b+1..4b+4 of P's input; P picks them up.
                uint32_t r = 0;
                for (int o = 1; o <= 32; ++o) {
                    const int p = kP[size_t(o - 1)];
                    if ((p - 1) / 4 != b) continue;
                    if (s & (8 >> ((p - 1) % 4))) r |= uint32_t(1) << (32 - o);
                }
                t.sp[size_t(b)][size_t(v)] = r;
            }
        for (int byte = 0; byte < 8; ++byte)
            for (int v = 0; v < 256; ++v) {
                uint64_t r = 0;
                for (int o = 1; o <= 56; ++o) {
                    // Outputs 1..28 come from kC0 and 29..56 from kD0, so C lands in bits 55..28
                    // and D in bits 27..0.
                    const int p = o <= 28 ? kC0[size_t(o - 1)] : kD0[size_t(o - 29)];
                    if ((p - 1) / 8 == byte && (v & (0x80 >> ((p - 1) % 8)))) r |= uint64_t(1) << (56 - o);
                }
                t.pc1[size_t(byte)][size_t(v)] = r;
            }
        for (int byte = 0; byte < 7; ++byte)
            for (int v = 0; v < 256; ++v) {
                uint64_t r = 0;
                for (int o = 1; o <= 48; ++o) {
                    const int p = kPC2[size_t(o - 1)];
                    if ((p - 1) / 8 == byte && (v & (0x80 >> ((p - 1) % 8)))) r |= uint64_t(1) << (48 - o);
                }
                t.pc2[size_t(byte)][size_t(v)] = r;
            }
        for (int v = 0; v < 256; ++v) {
            uint8_t bytes[8];
            for (int j = 0; j < 8; ++j) bytes[j] = (v >> (7 - j)) & 1;
            // Going through memory keeps the first element in the first byte on any byte order, so
            // copying the word back yields the bools in order. This relies on bool being one byte
            // wide.
            std::memcpy(&t.byteBits[size_t(v)], bytes, 8);
        }
        return t;
    }();
    return tables;
}

// n must be 1 to 31; a shift by 32 is undefined.
constexpr uint32_t Rotr32(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
// x must already fit in 28 bits. The mask drops what the left shift pushes beyond them, while the
// right shift brings those bits in at the bottom.
constexpr uint32_t Rotl28(uint32_t x, int n) { return ((x << n) | (x >> (28 - n))) & 0x0FFFFFFF; }

}  // namespace

// Builds the shared tables now if no earlier call has, so the first block does not pay for it.
DES::DES() { (void)Fast(); }

void DES::char2Bit(std::u16string_view chars, Bits& bits) const {
    const auto& byteBits = Fast().byteBits;
    bits.fill(false);
    const size_t n = std::min<size_t>(chars.size(), 8);
    // The mask keeps the low byte only: U+0141 enters as 0x41, the same as 'A'.
    for (size_t i = 0; i < n; ++i) std::memcpy(&bits[8 * i], &byteBits[chars[i] & 0xFF], 8);
}

void DES::bit2Char(uint64_t value, Block& out) {
    for (size_t i = 0; i < 8; ++i) out[i] = char16_t((value >> (56 - 8 * i)) & 0xFF);
}

uint64_t DES::Pack(const Bits& bits) {
    uint64_t r = 0;
    for (size_t i = 0; i < 8; ++i) {
        uint64_t x;
        // The swap below presumes a little-endian load: it puts the first element in the highest
        // byte.
        std::memcpy(&x, &bits[8 * i], 8);
        // Eight 0/1 bytes, first one most significant, gathered into one byte by a multiply.
        x = __builtin_bswap64(x) & 0x0101010101010101ULL;
        // The first element alone makes x = 1 << 56; the factor's lowest set bit, 0x80, carries it
        // to bit 63, so the byte is 0x80. The last element alone gives x = 1 and the byte 0x01.
        r = (r << 8) | ((x * 0x0102040810204080ULL) >> 56);
    }
    return r;
}

void DES::Unpack(uint64_t value, Bits& bits) {
    const auto& byteBits = Fast().byteBits;
    for (size_t i = 0; i < 8; ++i) std::memcpy(&bits[8 * i], &byteBits[(value >> (56 - 8 * i)) & 0xFF], 8);
}

void DES::setKey(std::u16string_view key) {
    if (key.empty() || key.size() > 8) return;
    // A shorter key leaves the tail of the previous one: "xy" after "abcdefgh" makes "xycdefgh".
    // The round keys stay as they were until produceSubKey runs.
    std::copy(key.begin(), key.end(), m_key.begin());
    char2Bit(m_key, m_bkey);
}

void DES::setMsg(std::u16string_view msg) {
    // Unlike setKey this lets an empty text through, which leaves the block as it was.
    if (msg.size() > 8) return;
    std::copy(msg.begin(), msg.end(), m_msg.begin());
    char2Bit(m_msg, m_bMsg);
}

void DES::produceSubKey() {
    const FastTables& t = Fast();
    const uint64_t key = Pack(m_bkey);
    uint64_t cd = 0;
    for (size_t i = 0; i < 8; ++i) cd |= t.pc1[i][(key >> (56 - 8 * i)) & 0xFF];
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFF, d = uint32_t(cd) & 0x0FFFFFFF;
    for (size_t round = 0; round < 16; ++round) {
        // The rotations build up from round to round, so the round keys have to be derived in this
        // order.
        c = Rotl28(c, kKeyOff[round]);
        d = Rotl28(d, kKeyOff[round]);
        const uint64_t joined = (uint64_t(c) << 28) | d;  // position 1 at bit 55
        uint64_t k = 0;
        for (size_t i = 0; i < 7; ++i) k |= t.pc2[i][(joined >> (48 - 8 * i)) & 0xFF];
        auto& bits = m_subkey[round];
        for (size_t i = 0; i < 6; ++i) std::memcpy(&bits[8 * i], &t.byteBits[(k >> (40 - 8 * i)) & 0xFF], 8);
        // The same 48 bits as m_subkey, cut into the groups Run uses: group 0 is bits 47..42 and
        // group 7 bits 5..0.
        for (size_t g = 0; g < 8; ++g) mRoundGroups[round][g] = uint8_t((k >> (42 - 6 * g)) & 63);
    }
}

uint64_t DES::Run(uint64_t block, bool decipher) const {
    const FastTables& t = Fast();
    uint64_t x = 0;
    for (size_t i = 0; i < 8; ++i) x |= t.ip[i][(block >> (56 - 8 * i)) & 0xFF];
    uint32_t l = uint32_t(x >> 32), r = uint32_t(x);
    for (size_t round = 0; round < 16; ++round) {
        // Deciphering is the same computation with the round keys taken last to first.
        const auto& k = mRoundGroups[decipher ? 15 - round : round];
        // E: group b takes positions 4b..4b+5 of the half (position 0 being 32), found by rotating.
        const uint32_t rr = Rotr32(r, 1);
        // rr serves seven windows with shifts 26 down to 2; the eighth would need a shift of -2.
        // Rotating left instead puts positions 28..32 and 1 in the low six bits.
        const uint32_t rl = (r << 1) | (r >> 31);
        const uint32_t f = t.sp[0][((rr >> 26) & 63) ^ k[0]] | t.sp[1][((rr >> 22) & 63) ^ k[1]] |
                           t.sp[2][((rr >> 18) & 63) ^ k[2]] | t.sp[3][((rr >> 14) & 63) ^ k[3]] |
                           t.sp[4][((rr >> 10) & 63) ^ k[4]] | t.sp[5][((rr >> 6) & 63) ^ k[5]] |
                           t.sp[6][((rr >> 2) & 63) ^ k[6]] | t.sp[7][(rl & 63) ^ k[7]];
        const uint32_t next = l ^ f;
        l = r;
        r = next;
    }
    // Joined right half first, which undoes the last round's swap. Without this, running the
    // rounds with reversed keys would not restore the block.
    const uint64_t pre = (uint64_t(r) << 32) | l;
    uint64_t out = 0;
    for (size_t i = 0; i < 8; ++i) out |= t.fp[i][(pre >> (56 - 8 * i)) & 0xFF];
    return out;
}

// Needs the bits from setMsg and the keys from produceSubKey. It leaves m_bCryptedMsg filled, so
// decipher can follow directly.
void DES::crypte() {
    const uint64_t out = Run(Pack(m_bMsg), false);
    Unpack(out, m_bCryptedMsg);
    bit2Char(out, m_cryptedMsg);
}

void DES::decipher() {
    const uint64_t out = Run(Pack(m_bCryptedMsg), true);
    Unpack(out, m_bDecipher);
    bit2Char(out, m_decipher);
}

}  // namespace Common::Base
