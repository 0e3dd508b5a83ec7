#pragma once
// A folder held open and worked in by name. Every file and folder below it
// is reached relative to the open folder and never through a link, so that a
// link planted in a map folder (or swapped in while a job runs) cannot lead
// the program's writes, moves or removals anywhere else.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ardoven {

// What a name in a folder is, looked at without following a link.
enum class EntryKind { Missing, File, Folder, Link, Other };

// The system's text for an error number.
std::string reason_of(int err);

class Folder {
 public:
  Folder() = default;
  ~Folder();
  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  // Opens the folder at `path`. The links in a path the user gave are the
  // user's; only what lies below an open folder is kept free of them.
  // Returns 0 or the error number.
  static int open(const std::filesystem::path& path, Folder& out);
  // Opens the folder `name` inside this one; a link in its place is refused
  // (ELOOP or ENOTDIR), as is anything that is not a folder.
  int open_child(const std::string& name, Folder& out) const;
  // Makes the folder `name` here; EEXIST when something has that name.
  int make_child(const std::string& name) const;

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }
  // For messages.
  std::string path_of(const std::string& name) const { return (path_ / name).string(); }

  // What is at `name`; `err` (when given) receives the error number of a
  // name that cannot be looked at (then Missing is returned).
  EntryKind kind_of(const std::string& name, int* err = nullptr) const;
  int stat_of(const std::string& name, struct stat& st) const;
  int stat_self(struct stat& st) const;
  // The names in the folder (without "." and ".."), in no particular order.
  int entries(std::vector<std::string>& names) const;

  // Writes the parts one after another to a new hidden temporary file of
  // this folder, flushes it to the disk, and renames it to `name`. A link,
  // folder or special file at `name` is never replaced: only a regular file
  // or nothing. Returns "" or the reason; on failure the temporary file is
  // removed and an earlier file at `name` is untouched.
  std::string write_file(const std::string& name, std::span<const std::span<const std::uint8_t>> parts) const;
  // write_file in two halves, so that the disk writes the bytes while the
  // caller does other work: write_unsynced leaves them in a temporary file
  // whose writeback has begun; finish flushes it and renames it to its name
  // (or removes it and says why not); abandon just removes it.
  struct PendingFile {
    int fd = -1;
    std::string temporary, name;
    bool pending() const { return fd >= 0; }
  };
  std::string write_unsynced(const std::string& name, std::span<const std::span<const std::uint8_t>> parts,
                             PendingFile& out) const;
  std::string finish(PendingFile& file) const;
  void abandon(PendingFile& file) const;

  // Reads the regular file `name` (never through a link); EFBIG when it is
  // longer than `limit` bytes.
  int read_file(const std::string& name, std::string& out, std::size_t limit) const;

  // Renames `name` here to `to_name` in `to` (one file system).
  int move(const std::string& name, const Folder& to, const std::string& to_name) const;
  // Removes the file (or link itself) `name`.
  int remove_file(const std::string& name) const;
  // Removes `name` and, when it is a folder, everything in it, never
  // following a link (a link is removed, not what it leads to). A missing
  // name is no error.
  int remove_tree(const std::string& name) const;
  // Flushes the folder's entries (names made, moved or removed) to the disk.
  int sync() const;
  // 0 when this process may make, rename and remove names here, otherwise
  // the error number (EACCES, EROFS).
  int check_writable() const;

 private:
  void close();
  int fd_ = -1;
  std::filesystem::path path_;
};

}  // namespace ardoven
