/*
 * Finds the first error among a check's messages, and matches a block id against a list of names
 * by resolving each name to its id.
 */
#include "settings/checks/check_messages.h"

#include "settings/block_names.h"

namespace ardoven {

bool block_in_list(int block, const std::vector<std::string_view>& list) {
  for (std::string_view name : list) {
    if (block_id_of_name(name) == block) return true;
  }
  return false;
}

// An Error with an empty text counts as no error, so errors need a text.
bool has_error(const CheckMessages& messages) { return !first_error(messages).empty(); }

std::string first_error(const CheckMessages& messages) {
  for (const CheckMessage& m : messages) {
    if (m.kind == CheckKind::Error) return m.text;
  }
  return "";
}

}  // namespace ardoven
