#include "render/block_colours.h"

#include <array>

#include "settings/block_names.h"

namespace ardoven {

namespace {

constexpr Rgb hex(std::uint32_t v) {
  return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Ids 0..115 in the order of the block-name table.
constexpr std::array<Rgb, 116> kNamed = {
    hex(0x000000), hex(0x7D7D7D), hex(0x5D9C3A),
    hex(0x866043), hex(0x7A7A7A),  // air, stone, grass, dirt, cobble
    hex(0x9C7F4E), hex(0x4A8F28), hex(0x333333),
    hex(0x2F5FD0), hex(0x2F5FD0),  // plank, sapling, bedrock, water x2
    hex(0xD85A12), hex(0xD85A12), hex(0xDBD3A0),
    hex(0x857F7E), hex(0x8F8C7D),  // lava x2, sand, gravel, gold ore
    hex(0x87827E), hex(0x737373), hex(0x665132),
    hex(0x2B5716), hex(0xC3C34A),  // iron ore, coal ore, wood, leaves, sponge
    hex(0xC0E8F0), hex(0x667085), hex(0x1D47A6),
    hex(0x6F6F6F), hex(0xD8CC98),  // glass, lapis ore/block, dispenser, sandstone
    hex(0x644432), hex(0x8E1616), hex(0x9A7A4A),
    hex(0x7F6A55), hex(0x7A9A5A),  // note block, bed, rails, sticky piston
    hex(0xDCDCDC), hex(0x5A9A32), hex(0x7B5A2F),
    hex(0x9A8A6A), hex(0x9A8A6A),  // cobweb, tall grass, shrub, piston x2
    hex(0xE8E8E8), hex(0x9A8A6A), hex(0xF1F904),
    hex(0xC2140B), hex(0x916D55),  // wool, moved, dandelion, rose, mushroom
    hex(0xE21B1B), hex(0xF9EC4E), hex(0xDCDCDC),
    hex(0xA8A8A8), hex(0xA8A8A8),  // red mushroom, gold, iron, slabs x2
    hex(0x96503E), hex(0xDB441A), hex(0x6B5433),
    hex(0x667F66), hex(0x14121E),  // brick, TNT, bookshelf, moss, obsidian
    hex(0xFFD800), hex(0xFF8C00), hex(0x1B2A35),
    hex(0x9C7F4E), hex(0x8F6A30),  // torch, fire, spawner, stairs, chest
    hex(0xA00000), hex(0x818C8F), hex(0x61DBD5),
    hex(0x7A5830), hex(0x56A32A),  // wire, diamond ore/block, table, seeds
    hex(0x573B20), hex(0x5F5F5F), hex(0x6F5F4F),
    hex(0x9C7F4E), hex(0x7F6240),  // farmland, furnaces, sign, door
    hex(0x8A6A3A), hex(0x7F7060), hex(0x7A7A7A),
    hex(0x9C7F4E), hex(0x6A5A4A),  // ladder, rails, stairs, wall sign, lever
    hex(0x7D7D7D), hex(0xB0B0B0), hex(0x9C7F4E),
    hex(0x845F5F), hex(0x9A5F5F),  // plates, iron door, redstone ores
    hex(0x6A2A1A), hex(0xFF3000), hex(0x7D7D7D),
    hex(0xF0FBFB), hex(0x8AB4F8),  // redstone torches, button, snow, ice
    hex(0xF0FBFB), hex(0x0F7A1F), hex(0x9FA4B1),
    hex(0x94C065), hex(0x6A4A3A),  // snow block, cactus, clay, cane, jukebox
    hex(0x9C7F4E), hex(0xC07615), hex(0x6F3634),
    hex(0x544033), hex(0xF9D49C),  // fence, pumpkin, netherrack, soul sand, glowstone
    hex(0x5A0AB4), hex(0xC98A1A), hex(0xE4CDCE),
    hex(0x9A8A8A), hex(0xB07070),  // portal, lantern, cake, repeaters
    hex(0x8F6A30), hex(0x7F6240), hex(0x7D7D7D),
    hex(0x7A7A7A), hex(0x8D6A53),  // locked chest, trapdoor, silverfish, bricks, huge brown
    hex(0xB52A27), hex(0x6D6D6D), hex(0xC0E8F0),
    hex(0x979924), hex(0x7A9A3A),  // huge red, bars, pane, melon, pumpkin stem
    hex(0x7A9A3A), hex(0x3A6A1A), hex(0x9C7F4E),
    hex(0x96503E), hex(0x7A7A7A),  // melon stem, vines, gate, brick/stone stairs
    hex(0x6F6369), hex(0x207030), hex(0x2C161A),
    hex(0x2C161A), hex(0x2C161A),  // mycelium, lily pad, nether brick x3
    hex(0x8A1A1A),                 // nether wart
};
static_assert(kNamed.size() == static_cast<std::size_t>(kNamedBlockCount), "a colour for every named block");

// Ids of the named blocks the picture looks through.
constexpr std::uint8_t kGlass = 20, kCobweb = 30, kIce = 79, kIronBars = 101, kGlassPane = 102;

}  // namespace

int see_through_opacity(std::uint8_t id) {
  switch (id) {
    case kGlass:
      return 30;
    case kGlassPane:
      return 25;
    case kIronBars:
      return 35;
    case kCobweb:
      return 40;
    case kIce:
      return 55;
    default:
      return 0;
  }
}

Rgb block_colour(std::uint8_t id) {
  if (id < kNamed.size()) return kNamed[id];
  // Unnamed ids: a saturated colour spread over the hue circle by the id.
  const std::uint32_t h = static_cast<std::uint32_t>(id) * 2654435761u;
  return {static_cast<std::uint8_t>(96 + (h >> 24) % 160), static_cast<std::uint8_t>(96 + (h >> 16) % 160),
          static_cast<std::uint8_t>(96 + (h >> 8) % 160)};
}

}  // namespace ardoven
