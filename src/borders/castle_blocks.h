#pragma once
// Block and item ids the borders build with.
#include <cstdint>

namespace ardoven {

inline constexpr std::uint8_t kAir = 0;
inline constexpr std::uint8_t kCobblestone = 4;
inline constexpr std::uint8_t kBedrock = 7;
inline constexpr std::uint8_t kPoweredRail = 27;
inline constexpr std::uint8_t kDetectorRail = 28;
inline constexpr std::uint8_t kDoubleSlab = 43;
inline constexpr std::uint8_t kSlab = 44;
inline constexpr std::uint8_t kTorch = 50;
inline constexpr std::uint8_t kChest = 54;
inline constexpr std::uint8_t kLadder = 65;
inline constexpr std::uint8_t kRail = 66;
inline constexpr std::uint8_t kRedstoneTorchOff = 75;
inline constexpr std::uint8_t kRedstoneTorch = 76;
inline constexpr std::uint8_t kStoneButton = 77;

inline constexpr std::uint8_t kCobblestoneSlab = 3;  // slab data value
inline constexpr std::uint8_t kStanding = 5;         // torch data: on the floor
inline constexpr std::uint8_t kPowered = 8;          // powered-rail data bit

inline constexpr std::int16_t kMinecartItem = 328;

}  // namespace ardoven
