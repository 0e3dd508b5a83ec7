#pragma once
// The checks the window and its dialogs make before settings are accepted,
// with their messages, shared by every front end (the desktop window and the
// command line). Each dialog's check comes in two forms: one over the texts of
// the dialog's fields (what a window has), and one over a record whose fields
// are already numbers (what the command line has after --set), which runs the
// same checks. A check either refuses (an Error, nothing is stored) or stores
// the values, possibly corrected, with a Notice for each correction.
//
// Each dialog's checks live in a file of their own in settings/checks/; this
// header brings them all, with the check of a whole set of settings.
#include "settings/checks/biospheres.h"
#include "settings/checks/border.h"
#include "settings/checks/check_messages.h"
#include "settings/checks/desert.h"
#include "settings/checks/flat.h"
#include "settings/checks/forest.h"
#include "settings/checks/general.h"
#include "settings/checks/inventory.h"
#include "settings/checks/islands.h"
#include "settings/checks/planetoids.h"
#include "settings/checks/player.h"
#include "settings/checks/tunnels.h"
#include "settings/records.h"

namespace ardoven {

// Every check that applies to the settings of the chosen world type: its
// dialog's, the border's, the player's (inventory included) and the SID
// limits. For the command line before it starts a job (the general settings
// are checked as texts).
CheckMessages check_all(AllSettings& s);

}  // namespace ardoven
