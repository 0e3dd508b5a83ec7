#pragma once
// The error every reader of map files throws for damaged or unreadable input;
// its text names the file or chunk and the fault, ready to show to the user.
#include <stdexcept>

namespace ardoven {

class MapReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ardoven
