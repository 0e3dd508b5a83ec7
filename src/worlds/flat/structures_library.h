#pragma once
// The optional structures library: an outside shared library that places
// structures on the flat map. It is looked for only as libgen_structures.so
// in the program's own folder, and counts as available only when it exports
// all three functions of structures_abi.h.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "worlds/flat/structures_abi.h"

namespace ardoven {

class StructuresLibrary {
 public:
  static constexpr const char* kFileName = "libgen_structures.so";

  struct Functions {
    ardoven_gen_obl_fn gen_obl = nullptr;
    ardoven_calc_polozh_fn calc_polozh = nullptr;
    ardoven_gen_struct_fn gen_struct = nullptr;
  };

  // Loads the library from exactly this file, which must be an absolute
  // path (so that the loader searches nowhere). Returns nullptr, with the
  // reason in `why` when given, when the file does not load or lacks one of
  // the three exports; the file is unloaded again in that case.
  static std::unique_ptr<StructuresLibrary> load_from(const std::filesystem::path& file, std::string* why = nullptr);
  // Loads kFileName from the running program's folder; nullptr when it is
  // absent or unusable. Never looks in the current folder or the library search path.
  static std::unique_ptr<StructuresLibrary> load_beside_program(std::string* why = nullptr);
  // A library whose functions live in this process (tests, embedding). All
  // three must be non-null.
  static std::unique_ptr<StructuresLibrary> in_process(const Functions& functions);

  StructuresLibrary(const StructuresLibrary&) = delete;
  StructuresLibrary& operator=(const StructuresLibrary&) = delete;
  ~StructuresLibrary();

  const Functions& functions() const { return functions_; }
  // The loaded file; empty for an in-process library.
  const std::filesystem::path& file() const { return file_; }

  // The structures of chunks first_x..last_x, first_z..last_z, in the
  // library's order.
  std::vector<ardoven_structure> gen_obl(int first_x, int first_z, int last_x, int last_z) const;
  void calc_polozh(const ardoven_terrain_view& terrain, ardoven_structure& structure) const {
    functions_.calc_polozh(&terrain, &structure);
  }
  void gen_struct(const ardoven_structure_list& list, int chunk_x, int chunk_z, int map_length, int map_width,
                  std::uint8_t* blocks, std::uint8_t* data, std::uint8_t* height_map) const {
    functions_.gen_struct(&list, chunk_x, chunk_z, map_length, map_width, 0, 0, 0, blocks, data, height_map, nullptr);
  }

 private:
  StructuresLibrary(void* handle, const Functions& functions, std::filesystem::path file)
      : handle_(handle), functions_(functions), file_(std::move(file)) {}

  void* handle_;  // dlopen handle, null for an in-process library
  Functions functions_;
  std::filesystem::path file_;
};

}  // namespace ardoven
