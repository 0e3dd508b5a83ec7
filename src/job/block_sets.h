#pragma once
// The four block-id sets shared by terrain, lighting and structure code.
// Built at compile time; read-only, so every thread may read them freely.
#include <array>
#include <cstdint>
#include <initializer_list>

namespace ardoven {

class BlockSet {
 public:
  constexpr BlockSet(std::initializer_list<int> ids) {
    for (int id : ids) bits_[static_cast<std::size_t>(id)] = true;
  }
  constexpr bool contains(std::uint8_t id) const { return bits_[id]; }
  constexpr int size() const {
    int n = 0;
    for (bool b : bits_) n += b ? 1 : 0;
    return n;
  }

 private:
  std::array<bool, 256> bits_{};
};

inline constexpr BlockSet solid_blocks{
    1,  2,  3,  4,  5,  7,  12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,  25,  26,  29,  30,  33,  34,  35,
    36, 41, 42, 43, 44, 45, 46, 47, 48, 49, 52, 53, 54, 56, 57, 58, 60, 61, 62,  64,  67,  71,  73,  74,  79,  80,
    81, 82, 84, 85, 86, 87, 88, 89, 91, 92, 95, 96, 97, 98, 99, 100, 101, 102, 103, 107, 108, 109, 110, 112, 113, 114};

inline constexpr BlockSet transparent_blocks{0,  6,  8,  9,  18, 20, 26, 27, 28, 30, 31, 32, 37, 38,  39,  40,  50, 51,
                                             52, 55, 59, 63, 64, 65, 66, 68, 69, 70, 71, 72, 75, 76,  77,  78,  79, 81,
                                             83, 85, 90, 92, 93, 94, 96, 101, 102, 104, 105, 106, 107, 111, 113, 115};

inline constexpr BlockSet light_dimming_blocks{8, 9, 79};

// Light emitted by each luminous block; 0 for every other id.
inline constexpr std::array<std::uint8_t, 256> kLightEmission = [] {
  std::array<std::uint8_t, 256> e{};
  e[10] = 15;
  e[11] = 15;
  e[39] = 1;
  e[50] = 14;
  e[51] = 15;
  e[62] = 13;
  e[74] = 9;
  e[76] = 7;
  e[89] = 15;
  e[90] = 11;
  e[91] = 15;
  e[94] = 9;
  e[95] = 15;
  return e;
}();

inline constexpr bool is_luminous(std::uint8_t id) { return kLightEmission[id] != 0; }

}  // namespace ardoven
