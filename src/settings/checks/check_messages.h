#pragma once
// What a check answers: nothing (the values are stored), an Error (nothing
// is stored) or Notices of the corrections it made; and the helpers every
// dialog's checks share.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ardoven {

enum class CheckKind { Error, Notice };

struct CheckMessage {
  CheckKind kind;
  std::string text;
  bool operator==(const CheckMessage&) const = default;
};
using CheckMessages = std::vector<CheckMessage>;

bool has_error(const CheckMessages& messages);
// The first error's text, or "".
std::string first_error(const CheckMessages& messages);

// True when the block's name is one of the list's entries.
bool block_in_list(int block, const std::vector<std::string_view>& list);

// For the check files: an answer of one error, and a notice added to one.
namespace check_detail {
inline CheckMessages error(std::string text) { return {{CheckKind::Error, std::move(text)}}; }
inline void notice(CheckMessages& out, std::string text) { out.push_back({CheckKind::Notice, std::move(text)}); }
}  // namespace check_detail

}  // namespace ardoven
