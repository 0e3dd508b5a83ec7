#pragma once
// A 128-bit signed integer for the exact geometry tests, whose products of
// squared lengths and radii exceed 64 bits on large maps.
namespace ardoven {
__extension__ typedef __int128 WideInt;
}  // namespace ardoven
