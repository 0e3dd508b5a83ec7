#pragma once
// The error after which a map cannot be written on: a chunk record too large
// for its region file, a file the system refuses. Whoever writes the map ends
// the work as failed and removes what it wrote (a job knows it as JobFailed).
#include <stdexcept>

namespace ardoven {

class MapWriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ardoven
