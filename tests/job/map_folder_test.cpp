// The names a map folder's files are known by.
#include "job/map_folder.h"

#include <gtest/gtest.h>

namespace ardoven {
namespace {

TEST(MapFolderTest, RegionAndTemporaryNames) {
  struct Case {
    const char* name;
    bool region, temporary;
  } cases[] = {
      {"r.0.0.mcr", true, false},   {"r.-12.3.mcr", true, false},        {"r.1.-1.mca", true, false},
      {"r.a.0.mcr", false, false},  {"r.0.mcr", false, false},           {"r.0.0.mcr.bak", false, false},
      {"x.0.0.mcr", false, false},  {".r.0.0.mcr.5-6.tmp", false, true}, {".level.dat.123-0.tmp", false, true},
      {".notes.tmp", false, false}, {"level.dat.1-2.tmp", false, false}, {".a.1x-2.tmp", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_region_file_name(c.name), c.region) << c.name;
    EXPECT_EQ(is_temporary_file_name(c.name), c.temporary) << c.name;
  }
}

}  // namespace
}  // namespace ardoven
