#pragma once
// Keys by the values SDL gives their key codes, so events map without a table.
#include <cstdint>

namespace Engine {

enum class KeyCode : int32_t {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0', Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Delete = 127,
    RightArrow = (1 << 30) | 79,
    LeftArrow = (1 << 30) | 80,
    DownArrow = (1 << 30) | 81,
    UpArrow = (1 << 30) | 82,
    Home = (1 << 30) | 74,
    End = (1 << 30) | 77,
    LeftShift = (1 << 30) | 225,
    RightShift = (1 << 30) | 229,
    LeftControl = (1 << 30) | 224,
    RightControl = (1 << 30) | 228,
};

}  // namespace Engine
