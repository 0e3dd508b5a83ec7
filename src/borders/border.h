#pragma once
// The border step, applied by every world type to each chunk of the region
// buffer right after generating it.
#include "job/region_buffer.h"
#include "settings/records.h"

namespace ardoven {

// Changes chunk (cx, cz) in place for the border. width and length are the
// widened rectangle's size in chunks (the rectangle is centred on 0).
void apply_border(int cx, int cz, int width, int length, Chunk& chunk, const BorderSettings& border);

}  // namespace ardoven
