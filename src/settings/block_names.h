#pragma once
// Block names by id, shared by the settings report, the settings loader, the
// dialogs' block lists and the command line.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ardoven {

inline constexpr int kNamedBlockCount = 116;   // ids 0..115 have names
inline constexpr std::uint8_t kNoBlock = 255;  // block_id_of_name's "no such name"

// 117 entries: ids 0..115, then the end marker "End of the array". The texts are
// the program's own, spelling included ("Pison", "Trapdor").
extern const std::array<std::string_view, 117> block_names;

// The name of a block id, "Unknown block" for ids without a name.
std::string_view block_name_of_id(int id);

// The id of a name, compared without regard to ASCII case; 255 when no block
// has that name. "Piston" is accepted for id 33, whose table text is "Pison",
// so that a name typed from the dialogs' lists always resolves.
std::uint8_t block_id_of_name(std::string_view name);

// The name of a data value of a block, as the flat map layers show it:
// "Item data not available" for blocks without data names.
std::string_view block_data_name(int block, int data);
// How many data values the block's name table holds (1 for blocks without one:
// only data 0).
int block_data_count(int block);

}  // namespace ardoven
