/*
 * Loads an outside shared library, resolves its three exports and wraps them in an object that
 * owns the handle. load_beside_program only builds the full path and passes it to load_from, which
 * returns at the first check that fails and leaves the reason in why. A StructuresLibrary is built
 * only once all three pointers are known to be non-null, so the calls made through it do not test
 * them again. gen_obl gathers what the library's callback delivers into a vector.
 */
#include "worlds/flat/structures_library.h"

#include <dlfcn.h>

#include <exception>
#include <system_error>

#include "worlds/program_path.h"

namespace ardoven {

namespace {

void set_reason(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
}

// Collects gen_obl's structures. An exception must not cross the library's C
// frames, so a failure is kept and rethrown once gen_obl has returned.
struct Collector {
  std::vector<ardoven_structure> list;
  std::exception_ptr failure;

  // The structure is copied, so the library may reuse its memory after the call. Once a push_back
  // has failed, later structures are skipped, because gen_obl throws the list away anyway.
  static void add(void* context, const ardoven_structure* structure) {
    auto* self = static_cast<Collector*>(context);
    if (self->failure || structure == nullptr) return;
    try {
      self->list.push_back(*structure);
    } catch (...) {
      self->failure = std::current_exception();
    }
  }
};

}  // namespace

std::unique_ptr<StructuresLibrary> StructuresLibrary::load_from(const std::filesystem::path& file, std::string* why) {
  // A relative name would make the loader search (or resolve against the
  // current folder); only a full path is accepted.
  if (!file.is_absolute()) {
    set_reason(why, "not an absolute path: " + file.string());
    return nullptr;
  }
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    set_reason(why, "no such file: " + file.string());
    return nullptr;
  }
  dlerror();
  // RTLD_NOW resolves every function here, so a library with an unresolved one fails now and not
  // in the middle of a job; RTLD_LOCAL keeps its names out of the lookup of libraries loaded
  // later.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* err = dlerror();
    set_reason(why, err != nullptr ? err : "cannot load " + file.string());
    return nullptr;
  }
  Functions f;
  f.gen_obl = reinterpret_cast<ardoven_gen_obl_fn>(dlsym(handle, "gen_obl"));
  f.calc_polozh = reinterpret_cast<ardoven_calc_polozh_fn>(dlsym(handle, "calc_polozh"));
  f.gen_struct = reinterpret_cast<ardoven_gen_struct_fn>(dlsym(handle, "gen_struct"));
  if (f.gen_obl == nullptr || f.calc_polozh == nullptr || f.gen_struct == nullptr) {
    std::string missing;
    if (f.gen_obl == nullptr) missing += " gen_obl";
    if (f.calc_polozh == nullptr) missing += " calc_polozh";
    if (f.gen_struct == nullptr) missing += " gen_struct";
    set_reason(why, file.string() + " lacks the export(s)" + missing);
    dlclose(handle);
    return nullptr;
  }
  return std::unique_ptr<StructuresLibrary>(new StructuresLibrary(handle, f, file));
}

std::unique_ptr<StructuresLibrary> StructuresLibrary::load_beside_program(std::string* why) {
  const std::filesystem::path folder = program_folder();
  if (folder.empty() || !folder.is_absolute()) {
    set_reason(why, "the program's folder is unknown");
    return nullptr;
  }
  return load_from(folder / kFileName, why);
}

std::unique_ptr<StructuresLibrary> StructuresLibrary::in_process(const Functions& functions) {
  if (functions.gen_obl == nullptr || functions.calc_polozh == nullptr || functions.gen_struct == nullptr) {
    return nullptr;
  }
  return std::unique_ptr<StructuresLibrary>(new StructuresLibrary(nullptr, functions, {}));
}

StructuresLibrary::~StructuresLibrary() {
  // Function pointers taken from functions() point into the loaded file, so the object must
  // outlive every call through them.
  if (handle_ != nullptr) dlclose(handle_);
}

std::vector<ardoven_structure> StructuresLibrary::gen_obl(int first_x, int first_z, int last_x, int last_z) const {
  Collector collector;
  const ardoven_structure_sink sink{&collector, &Collector::add};
  functions_.gen_obl(first_x, first_z, last_x, last_z, &sink);
  if (collector.failure) std::rethrow_exception(collector.failure);
  // A member of a local is not moved by a plain return; without std::move the list would be
  // copied.
  return std::move(collector.list);
}

}  // namespace ardoven
