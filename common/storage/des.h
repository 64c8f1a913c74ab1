#pragma once
// DES (FIPS 46-3) on one 64-bit block held as 8 characters.
//
// Characters are 16-bit units (char16_t): this is the one place where the cipher's framing meets
// text. Only the low byte of each character enters a block or the key, most significant bit first,
// and every enciphered or deciphered character is one byte value (0..255).
//
// The public state reads one bit per element, as the standard prints it; the rounds themselves run
// on packed words with combined S-box/permutation tables derived once from the standard's tables
// (shared by all instances: they never change), so reusing an instance over many blocks is cheap.
#include <array>
#include <cstdint>
#include <string_view>

namespace Common::Base {

class DES {
public:
    using Bits = std::array<bool, 64>;
    using RoundKey = std::array<bool, 48>;
    using Block = std::array<char16_t, 8>;

    DES();

    // 1 to 8 characters replace the first positions of the key; any other length changes nothing.
    void setKey(std::u16string_view key);
    void produceSubKey();
    // 0 to 8 characters replace the first positions of the block; more than 8 change nothing.
    void setMsg(std::u16string_view msg);
    void crypte();
    // Deciphers m_bCryptedMsg (the caller fills it, normally with char2Bit of m_cryptedMsg).
    void decipher();

    // One block as a word (first character's low byte most significant) under the round keys of
    // the last produceSubKey; the instance is not changed, so one schedule serves any number of
    // blocks and callers.
    uint64_t encipherWord(uint64_t block) const { return Run(block, false); }
    uint64_t decipherWord(uint64_t block) const { return Run(block, true); }

    // Low byte of character i, most significant bit first, into elements 8i..8i+7; the rest zero.
    void char2Bit(std::u16string_view chars, Bits& bits) const;
    void char2Bit(const Block& chars, Bits& bits) const { char2Bit(std::u16string_view(chars.data(), 8), bits); }

    const Block& msg() const { return m_msg; }
    const Bits& bMsg() const { return m_bMsg; }
    const Block& key() const { return m_key; }
    const Bits& bkey() const { return m_bkey; }
    const RoundKey& subKey(int round) const { return m_subkey[size_t(round)]; }

    // Enciphering writes these two; deciphering reads m_bCryptedMsg and writes the other two.
    Bits m_bCryptedMsg{};
    Block m_cryptedMsg{};
    Bits m_bDecipher{};
    Block m_decipher{};

private:
    uint64_t Run(uint64_t block, bool decipher) const;
    static uint64_t Pack(const Bits& bits);
    static void Unpack(uint64_t value, Bits& bits);
    static void bit2Char(uint64_t value, Block& out);

    Block m_msg{};
    Bits m_bMsg{};
    Block m_key{};
    Bits m_bkey{};
    std::array<RoundKey, 16> m_subkey{};
    // Round key i as its eight 6-bit groups, ready for the S-box lookups.
    std::array<std::array<uint8_t, 8>, 16> mRoundGroups{};
};

}  // namespace Common::Base
