/*
 * Gathers damage messages in a map keyed by file name and turns them into lines for the user. An
 * entry may hold a fault of the whole file, messages for single chunks, or both, and the counting
 * and listing methods read the two apart. Since the map is sorted by text, r.10.0.mcr is listed
 * before r.2.0.mcr.
 */
#include "format/map_damage.h"

namespace ardoven {

namespace {

std::string counted(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// A second fault for the same file replaces the first, whereas add_chunk keeps each message.
void DamageReport::add_file(const std::string& file, std::string message) { files_[file].whole = std::move(message); }

void DamageReport::add_chunk(const std::string& file, std::string message) {
  files_[file].chunks.push_back(std::move(message));
}

void DamageReport::merge(const DamageReport& other) {
  for (const auto& [name, f] : other.files_) {
    File& mine = files_[name];
    // An empty fault in other must not wipe out one already recorded here; chunk messages are
    // appended after the present ones.
    if (!f.whole.empty()) mine.whole = f.whole;
    mine.chunks.insert(mine.chunks.end(), f.chunks.begin(), f.chunks.end());
  }
}

int DamageReport::damaged_files() const {
  int n = 0;
  // A file with only bad chunks also has an entry, so the entries alone cannot be counted.
  for (const auto& [name, f] : files_) n += f.whole.empty() ? 0 : 1;
  return n;
}

std::int64_t DamageReport::damaged_chunks() const {
  std::int64_t n = 0;
  for (const auto& [name, f] : files_) n += static_cast<std::int64_t>(f.chunks.size());
  return n;
}

std::vector<std::string> DamageReport::all() const {
  std::vector<std::string> out;
  for (const auto& [name, f] : files_) {
    if (!f.whole.empty()) out.push_back(f.whole);
    out.insert(out.end(), f.chunks.begin(), f.chunks.end());
  }
  return out;
}

std::vector<std::string> DamageReport::lines(bool verbose, std::size_t max_files) const {
  if (verbose) return all();
  std::vector<std::string> out;
  std::size_t shown = 0;
  for (const auto& [name, f] : files_) {
    // With 25 files and a limit of 20, the 21st pass adds "... and 5 more damaged files" and
    // stops; with exactly 20 no such line appears.
    if (shown++ == max_files) {
      out.push_back(
          "... and " +
          counted(static_cast<std::int64_t>(files_.size() - max_files), "more damaged file", "more damaged files") +
          " (--verbose lists every one)");
      break;
    }
    if (!f.whole.empty()) out.push_back(f.whole);
    if (f.chunks.size() == 1) out.push_back(f.chunks.front());
    if (f.chunks.size() > 1) {
      // Four bad chunks give the first message followed by "(and 3 more damaged chunks in ...".
      out.push_back(
          f.chunks.front() + " (and " +
          counted(static_cast<std::int64_t>(f.chunks.size() - 1), "more damaged chunk", "more damaged chunks") +
          " in " + name + "; --verbose lists every one)");
    }
  }
  return out;
}

std::string DamageReport::counts_text() const {
  const int files = damaged_files();
  const std::int64_t chunks = damaged_chunks();
  std::string text;
  if (files > 0) text = counted(files, "region file", "region files");
  if (files > 0 && chunks > 0) text += " and ";
  // With nothing recorded the text is "0 chunks" rather than empty; one bad file alone gives just
  // "1 region file".
  if (chunks > 0 || files == 0) text += counted(chunks, "chunk", "chunks");
  return text;
}

}  // namespace ardoven
