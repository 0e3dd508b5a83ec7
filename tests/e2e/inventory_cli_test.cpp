// End-to-end: a map whose player starts with an inventory, made by
// ardoven-cli and read back by the project's readers and the map checker.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "format/level_reader.h"
#include "settings/loader.h"
#include "support/run_command.h"

namespace ardoven {
namespace {

using testing::cli;
using testing::CommandResult;
using testing::fresh_temp_folder;
using testing::mapcheck;
using testing::mapcheck_script;
using testing::shell_quote;

TEST(InventoryCliTest, MapWithAnInventoryReadsBack) {
  const auto dir = fresh_temp_folder("inventory");
  // An entry reads slot:item:count:number. The list is deliberately out of slot order, mixes upper
  // and lower case, and leaves out trailing parts: "0:Stone Pickaxe" has neither count nor number
  // and becomes one item with number 0.
  const CommandResult r =
      cli("generate -q --type flat --size 6 --seed 5 --set " +
          shell_quote("inventory=103:diamond helmet:1:10, 0:Stone Pickaxe, 1:torch:16, 9:wool:3:14") + " --name Kit " +
          shell_quote(dir.string()));
  ASSERT_EQ(r.exit_code, 0) << r.output;
  const auto map = dir / "Kit";
  // The fields here are id, number, count and slot, in another order than in the typed entry:
  // "9:wool:3:14" becomes {35, 14, 3, 9}. The list is sorted by slot, so the helmet typed first
  // comes last.
  const std::vector<InventoryItem> expected = {{274, 0, 1, 0}, {50, 0, 16, 1}, {35, 14, 3, 9}, {310, 10, 1, 103}};
  EXPECT_EQ(read_level_file(map).inventory, expected);

  std::ifstream in(map / "settings.txt", std::ios::binary);
  const std::string report{std::istreambuf_iterator<char>(in), {}};
  // The report names the items in its own spelling ("Diamond Helmet" for "diamond helmet") and in
  // slot order. Its lines end in \r\n, while the same text printed by info below ends in \n.
  EXPECT_NE(report.find("\r\nInventory: 1 x Stone Pickaxe (slot 0), 16 x Torch (slot 1), 3 x Wool (slot 9), "
                        "1 x Diamond Helmet (slot 103)\r\n"),
            std::string::npos)
      << report;
  const CommandResult info = cli("info " + shell_quote(map.string()));
  EXPECT_NE(info.output.find("\nInventory: 1 x Stone Pickaxe (slot 0), 16 x Torch (slot 1), 3 x Wool (slot 9), "
                             "1 x Diamond Helmet (slot 103)\n"),
            std::string::npos)
      << info.output;
  // The last way back in: the report is parsed as a settings file and applied to fresh settings.
  // apply_settings returns an error text, so the empty string means success.
  const OpenResult opened = read_settings_file(map / "settings.txt");
  ASSERT_TRUE(opened.ok()) << opened.error;
  AllSettings loaded;
  ASSERT_EQ(apply_settings(opened.records, loaded), "");
  EXPECT_EQ(loaded.level.inventory, expected);

  if (!mapcheck_script().empty()) {
    // The checker knows the files of a player without an inventory: the
    // filled list and the SID's inventory record are all it may object to.
    const CommandResult check = mapcheck(map, "--expect-chunks 36 --max-per-check 0");
    std::istringstream lines(check.output);
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 tests for a prefix. Lines that don't begin with FAIL are passed
      // over, and each one that does must be one of the two known objections.
      if (line.rfind("FAIL", 0) != 0) continue;
      const bool inventory_list = line.find("Player Inventory has 4 items, expected none") != std::string::npos;
      const bool inventory_record = line.find("SID record tags are 02 04 03 05 06 08 09 01") != std::string::npos;
      EXPECT_TRUE(inventory_list || inventory_record) << line;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(InventoryCliTest, RefusedEntryIsNamedAndNothingIsWritten) {
  const auto dir = fresh_temp_folder("inventory_refused");
  // The first entry is valid and the second is not. One bad entry refuses the whole command, and
  // the message quotes that entry so it can be found in a long list.
  const CommandResult r = cli("generate -q --type flat --size 6 --set " + shell_quote("inventory=0:stone,36:dirt") +
                              " --name Kit " + shell_quote(dir.string()));
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.output.find("Entry \"36:dirt\": Slot 36 does not exist"), std::string::npos) << r.output;
  // Not even an empty map folder may remain, so the inventory has to be checked before the folder
  // is made.
  EXPECT_FALSE(std::filesystem::exists(dir / "Kit"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ardoven
