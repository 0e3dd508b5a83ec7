#pragma once
// Setting any field of the settings records by its name, from text: what the
// command line's --set FIELD=VALUE does. Values are checked against the
// field's type here; the dialogs' rules (ranges, corrections and their
// notices) are applied by check_all() of settings/validation.h afterwards, so
// that the command line refuses and corrects exactly as the window does.
#include <string>
#include <string_view>
#include <vector>

#include "settings/records.h"

namespace ardoven {

struct FieldHelp {
  std::string name;         // as accepted by set_field, e.g. "wall_thickness"
  std::string record;       // "level", "border", "flat", "desert", "planetoids", "biospheres", "tunnels", "map"
  std::string description;  // one line
};

// Every settable field, in record order.
const std::vector<FieldHelp>& settable_fields();

// Sets one field. `name` is a field name, optionally qualified by its record
// ("biospheres.min_distance"); a name that several records have resolves to
// the record of `world_type`. The fields every world type's record has
// (map_width, map_length, seed, populate) go to the record of `world_type`.
// Returns "" on success or what is wrong with the name or the value; on an
// error the settings are unchanged.
std::string set_field(AllSettings& s, int world_type, std::string_view name, std::string_view value);

// "name=value" as one argument.
std::string set_field_assignment(AllSettings& s, int world_type, std::string_view assignment);

}  // namespace ardoven
