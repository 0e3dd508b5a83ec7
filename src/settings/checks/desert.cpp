/*
 * Checks the desert settings: an oasis count given as text, the village type flags and the village
 * names. check_desert is the entry for a stored record; it tests the block under the sand, then
 * hands the count as text to check_desert_input, so typed and stored counts meet the same rules.
 * check_desert_input works on a copy of the names and writes to the record only after the last
 * check, so a refused input leaves it as it was.
 */
#include "settings/checks/desert.h"

#include "settings/sid.h"
#include "settings/text.h"

namespace ardoven {

using check_detail::error;

// block_in_list turns each entry into an id with block_id_of_name, so an entry must be spelled the
// way that lookup knows it.
const std::vector<std::string_view> kUnderSandMaterials = {"Stone",
                                                           "Dirt",
                                                           "Cobblestone",
                                                           "Wooden Plank",
                                                           "Sand",
                                                           "Gravel",
                                                           "Wood",
                                                           "Leaves",
                                                           "Sponge",
                                                           "Glass",
                                                           "Sandstone",
                                                           "Cobweb",
                                                           "Double Slabs",
                                                           "Slabs",
                                                           "Brick Block",
                                                           "TNT",
                                                           "Bookshelf",
                                                           "Moss Stone",
                                                           "Obsidian",
                                                           "Ice",
                                                           "Snow Block",
                                                           "Clay Block",
                                                           "Fence",
                                                           "Pumpkin",
                                                           "Netherrack",
                                                           "Soul Sand",
                                                           "Glowstone Block",
                                                           "Jack-O-Lantern",
                                                           "Stone Bricks",
                                                           "Melon",
                                                           "Nether Brick",
                                                           "Nether Brick Fence"};

// Cuts the names in place as it goes, so an error at a later name leaves the earlier ones already
// cut. This is why the copy in check_desert_input matters.
CheckMessages check_village_names(std::vector<std::string>& names) {
  if (names.empty()) {
    return error(
        "You can't delete the last village name.\r\nIf you don't want any villages, uncheck an option \"Generate "
        "villages\"");
  }
  if (names.size() > 40) return error("You can't add more than 40 villages");
  for (std::string& name : names) {
    if (name.empty()) return error("Name of the village can't be empty");
    for (char c : name) {
      // Read as unsigned because bytes of 0x80 and above, as in UTF-8 letters, are negative where
      // char is signed and would pass for control characters.
      auto u = static_cast<unsigned char>(c);
      if (u < 0x20 || u == 0x7F) return error("Village names can't contain control characters");
    }
    name = cut_to_chars(name, 15);
  }
  return {};
}

CheckMessages check_desert_input(std::string_view oasis_count, DesertSettings& d) {
  auto count = parse_integer(oasis_count);
  if (!count) return error("Unknown error");
  if (*count < 1 || *count > 100) return error("Oasis count must be between 1 and 100");
  if (!(d.ruined || d.normal || d.normal_vegetation || d.fortified || d.hidden)) {
    return error("You must choose at least one type of village");
  }
  std::vector<std::string> names = d.village_names;
  if (CheckMessages m = check_village_names(names); has_error(m)) return m;
  DesertSettings probe = d;
  probe.village_names = names;
  // The cut above counts characters, while this limit is on the packed bytes, so the size is
  // measured separately. check_sid_limits_for takes a whole AllSettings, so a default one with
  // just the desert part replaced is built to get the message.
  if (pack_village_names(names).size() > static_cast<std::size_t>(kSidMaxVillageNameBytes)) {
    AllSettings all;
    all.desert = probe;
    return error(check_sid_limits_for(all, static_cast<int>(WorldType::Desert)));
  }
  d.oasis_count = static_cast<std::int32_t>(*count);
  d.village_names = std::move(names);
  // The count is derived from the list, so the two can't disagree after a successful check.
  d.village_count = static_cast<std::int32_t>(d.village_names.size());
  return {};
}

CheckMessages check_desert(DesertSettings& d) {
  if (!block_in_list(d.under_sand_block, kUnderSandMaterials)) {
    return error("Block material under the sand is not in the list");
  }
  return check_desert_input(std::to_string(d.oasis_count), d);
}

}  // namespace ardoven
