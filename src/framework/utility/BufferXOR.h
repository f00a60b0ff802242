#pragma once

#include <cstdint>
#include <span>

namespace Framework {

// The payload scrambler's primitives: a keystream XOR from a 32-bit linear
// congruential generator, and arithmetic modulo a 64-bit prime for the key
// exchange. The wire form is fixed by the peer. This obscures payloads; it
// does not protect them: the keystream is short-periodic and the exchange is
// not authenticated.
//
// The keying values are configuration that the game supplies once at start
// (Configure); every primitive that needs them raises InvalidOperationException
// before that. Main thread only.
class BufferXOR {
public:
    struct Configuration {
        std::uint32_t XorMultiply = 0;
        std::uint32_t XorExtra = 0;
        std::uint64_t Base = 0;
        // A prime with its top bit set, so one subtraction reduces any
        // 64-bit value below it.
        std::uint64_t P = 0;
        // Below 32.
        std::uint32_t Shift = 0;
        std::uint32_t Mask = 0;
    };

    // Validates and installs the keying values; ArgumentException when P is
    // not a full-width prime or the shift is 32 or more.
    static void Configure(const Configuration& configuration);
    static bool IsConfigured() noexcept;

    static std::uint32_t XOR_MULTIPLY();
    static std::uint32_t XOR_EXTRA();
    static std::uint64_t Base();
    static std::uint64_t P();

    // Public for the script modules, which run the exchange.
    static inline std::uint32_t SECRET_LOW = 0;
    static inline std::uint32_t SECRET_HIGH = 0;
    static inline std::uint32_t CLIENT_RANDOM_KEY_LOW = 0;
    static inline std::uint32_t CLIENT_RANDOM_KEY_HIGH = 0;

    // Draws both client values, each uniform in [0, 2^31 - 1), from the
    // operating system's random source.
    static void generateClientRandomKey();

    // XORs buffer[index..] in place with the keystream from `seed`; a second
    // run with the same arguments restores the bytes. A negative index raises
    // ArgumentOutOfRangeException.
    static void XorCoding(std::uint32_t seed, std::span<std::uint8_t> buffer, int index, std::uint32_t secretMulti,
                          std::uint32_t secretExtra);
    // One generator step.
    static std::uint32_t CvRand(std::uint32_t randSeed, std::uint32_t secretMulti, std::uint32_t secretExtra);

    // Base to the power (low | high) modulo P: the exponent is the bitwise OR
    // of the two values, as the peer computes it.
    static std::uint64_t LoadDHExchage(std::uint32_t low, std::uint32_t high);
    // a^b mod P; b = 0 gives 1.
    static std::uint64_t PowModP(std::uint64_t a, std::uint64_t b);
    // a*b mod P in plain 64-bit arithmetic.
    static std::uint64_t MulModP(std::uint64_t a, std::uint64_t b);
};

}  // namespace Framework
