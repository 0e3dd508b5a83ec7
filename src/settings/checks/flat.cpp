/*
 * Validates the layers of a flat map and works out where each one starts. check_flat_layers goes
 * through a copy of the list from the bottom layer up, keeping a running height that becomes the
 * next layer's start, and replaces the caller's list only when the last layer has passed. Start
 * values that come in are ignored and overwritten.
 */
#include "settings/checks/flat.h"

#include "settings/block_names.h"
#include "settings/sid.h"
#include "settings/text.h"

namespace ardoven {

using check_detail::error;

// check_flat_layers doesn't consult this list: it accepts an id from 0 up to kNamedBlockCount - 1,
// whether or not its name is offered here.
const std::vector<std::string_view> kFlatMaterials = {"Air",
                                                      "Stone",
                                                      "Grass",
                                                      "Dirt",
                                                      "Cobblestone",
                                                      "Wooden Plank",
                                                      "Bedrock",
                                                      "Stationary water",
                                                      "Stationary lava",
                                                      "Sand",
                                                      "Gravel",
                                                      "Gold Ore",
                                                      "Iron Ore",
                                                      "Coal Ore",
                                                      "Wood",
                                                      "Leaves",
                                                      "Sponge",
                                                      "Glass",
                                                      "Lapis Lazuli Ore",
                                                      "Lapis Lazuli Block",
                                                      "Sandstone",
                                                      "Sticky Piston",
                                                      "Cobweb",
                                                      "Piston",
                                                      "Wool",
                                                      "Gold Block",
                                                      "Iron Block",
                                                      "Double Slabs",
                                                      "Slabs",
                                                      "Brick Block",
                                                      "TNT",
                                                      "Bookshelf",
                                                      "Moss Stone",
                                                      "Obsidian",
                                                      "Diamond Ore",
                                                      "Diamond Block",
                                                      "Crafting Table",
                                                      "Redstone Ore",
                                                      "Glowing Redstone Ore",
                                                      "Ice",
                                                      "Snow Block",
                                                      "Cactus",
                                                      "Clay Block",
                                                      "Fence",
                                                      "Pumpkin",
                                                      "Netherrack",
                                                      "Soul Sand",
                                                      "Glowstone Block",
                                                      "Jack-O-Lantern",
                                                      "Hidden Silverfish",
                                                      "Stone Bricks",
                                                      "Huge Brown Mushroom",
                                                      "Huge Red Mushroom",
                                                      "Melon",
                                                      "Mycelium",
                                                      "Nether Brick",
                                                      "Nether Brick Fence"};

CheckMessages check_flat_layers(FlatmapSettings& flat) {
  if (flat.layers.empty()) return error("There must be at least one layer");
  // Layers of zero width add no height, so the height limit in the loop would not bound the number
  // of layers by itself.
  if (static_cast<int>(flat.layers.size()) > kSidMaxFlatLayers) {
    return error("Too many flat map layers (" + std::to_string(flat.layers.size()) +
                 "): the settings file can hold at most " + std::to_string(kSidMaxFlatLayers) + " layers");
  }
  // Starts and names change layer by layer, so without the copy an error halfway would leave the
  // caller's list partly recomputed.
  std::vector<FlatLayer> layers = flat.layers;
  std::int64_t start = 0;
  for (FlatLayer& layer : layers) {
    // A negative width would pull the running height down and make later layers overlap earlier
    // ones. Zero passes; such a layer shares its start with the next one.
    if (layer.width < 0) return error("Layer width can't be negative");
    // The start is taken before the width is added: widths 1, 3 and 60 give the starts 0, 1 and 4
    // and a total height of 64.
    layer.start = static_cast<std::int32_t>(start);
    start += layer.width;
    // The total may reach 127 but not pass it: widths 100 and 27 are accepted, while 100 and 28
    // make 128 and fail. Testing in each pass also keeps the 64-bit sum small enough for the cast
    // to the next layer's 32-bit start.
    if (start > 127) return error("Width is too high for this altitude");
    // Only named blocks: the game of this format crashes on or drops the others.
    if (layer.block < 0 || layer.block >= kNamedBlockCount) {
      return error("Layer material must be a block id between 0 and " + std::to_string(kNamedBlockCount - 1));
    }
    // Comes after the id check, so block_data_count and block_name_of_id are asked only about ids
    // in the named range. The count is one more than the highest data value: with a count of 4, 3
    // passes and 4 doesn't.
    if (layer.block_data >= block_data_count(layer.block)) {
      return error("Data value " + std::to_string(layer.block_data) + " is not available for " +
                   std::string(block_name_of_id(layer.block)));
    }
    layer.name = cut_to_chars(layer.name, 26);
  }
  flat.layers = std::move(layers);
  return {};
}

}  // namespace ardoven
