#pragma once
// Damage found while reading a map's region files, gathered per file so
// that a map with thousands of bad chunks reads as a few lines: a file's
// own fault, or its first bad chunk and how many more there are.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ardoven {

class DamageReport {
 public:
  // A file (or the region folder) that could not be read at all; `message`
  // names it ("r.0.0.mcr: the file is 0 bytes long, ...").
  void add_file(const std::string& file, std::string message);
  // A chunk of a readable file ("r.0.0.mcr, chunk (1, 0): ...").
  void add_chunk(const std::string& file, std::string message);
  void merge(const DamageReport& other);

  bool empty() const { return files_.empty(); }
  int damaged_files() const;            // files left out whole
  std::int64_t damaged_chunks() const;  // chunks left out of readable files
  // Every message, by file name.
  std::vector<std::string> all() const;
  // What the user reads: with `verbose` every message; else one line per
  // file (its fault, or its first bad chunk with the count of the others),
  // and past `max_files` files only how many more there are.
  std::vector<std::string> lines(bool verbose, std::size_t max_files = 20) const;
  // "1 region file and 3 chunks", "2 chunks", ...
  std::string counts_text() const;

 private:
  struct File {
    std::string whole;                // why the whole file was left out
    std::vector<std::string> chunks;  // one message per bad chunk
  };
  std::map<std::string, File> files_;
};

}  // namespace ardoven
