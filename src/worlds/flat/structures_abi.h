/*
 * The plain C interface between the flat map and an outside structures
 * library (libgen_structures.so in the program's folder). The library exports
 * three functions with C linkage, "gen_obl", "calc_polozh" and "gen_struct",
 * of the types below; it counts as usable only when all three are present.
 *
 * Order of calls during one job, all on the worker's thread except gen_struct:
 *   1. gen_obl once, for the map's (widened) chunk rectangle;
 *   2. calc_polozh once per structure that survived the first culling, with
 *      the flat terrain of the structure's chunks generated into a scratch
 *      area whose cell [0][0] is the structure's first chunk;
 *   3. gen_struct once per generated chunk. It may run for several chunks at
 *      the same time from different threads, so it must only read the list and
 *      write the arrays it is given.
 *
 * Blocks and data hold one byte per block at x * 2048 + z * 128 + y (x, z
 * 0..15, y 0..127); height maps hold 256 bytes at z * 16 + x.
 */
#ifndef ARDOVEN_WORLDS_STRUCTURES_ABI_H
#define ARDOVEN_WORLDS_STRUCTURES_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A structure's mark after a culling pass has dropped it. Every other value
 * belongs to the library. */
#define ARDOVEN_STRUCTURE_DROPPED (-1)

/* One structure: kind 0..4 decides which overlaps the first culling pass
 * tolerates; the box is in world block coordinates, corners inclusive. */
typedef struct ardoven_structure {
  int32_t mark;
  uint8_t kind;
  int32_t x1, y1, z1;
  int32_t x2, y2, z2;
} ardoven_structure;

/* Where gen_obl hands over its structures, one call per structure, in the
 * order the library wants them considered. */
typedef struct ardoven_structure_sink {
  void* context;
  void (*add)(void* context, const ardoven_structure* structure);
} ardoven_structure_sink;

/* Read-only arrays of one chunk of the scratch terrain. */
typedef struct ardoven_chunk_arrays {
  const uint8_t* blocks;
  const uint8_t* data;
  const uint8_t* height_map;
} ardoven_chunk_arrays;

/* The scratch terrain for calc_polozh: cells_x x cells_z chunks (36 x 36);
 * cell [i][j] is cells[i * cells_z + j] and holds map chunk
 * (first_chunk_x + i, first_chunk_z + j). Only the structure's own chunks
 * are generated; every other cell is all zero. */
typedef struct ardoven_terrain_view {
  int32_t cells_x;
  int32_t cells_z;
  int32_t first_chunk_x;
  int32_t first_chunk_z;
  const ardoven_chunk_arrays* cells;
} ardoven_terrain_view;

/* The structures handed to gen_struct: those whose box touches the chunk,
 * in list order. */
typedef struct ardoven_structure_list {
  const ardoven_structure* items;
  int32_t count;
} ardoven_structure_list;

/* Fills the sink with the structures of chunks first_x..last_x,
 * first_z..last_z. */
typedef void (*ardoven_gen_obl_fn)(int32_t first_chunk_x, int32_t first_chunk_z, int32_t last_chunk_x,
                                   int32_t last_chunk_z, const ardoven_structure_sink* sink);

/* May move or resize the structure's box to fit the terrain, and change its
 * mark (ARDOVEN_STRUCTURE_DROPPED drops the structure). A box that spans more
 * than 36 chunks along x or z, before or after this call, is refused. */
typedef void (*ardoven_calc_polozh_fn)(const ardoven_terrain_view* terrain, ardoven_structure* structure);

/* Writes the parts of the listed structures that fall into chunk
 * (chunk_x, chunk_z) into its arrays, after the chunk's terrain, border and
 * provisional height map. Called for every generated chunk, also with an
 * empty list, and again for a chunk that several regions' margins share, so
 * the result must depend only on the arguments. map_length and map_width are the map's
 * size in chunks; reserved1..3 are passed as 0; window is an opaque pointer
 * of the caller (may be null). */
typedef void (*ardoven_gen_struct_fn)(const ardoven_structure_list* list, int32_t chunk_x, int32_t chunk_z,
                                      int32_t map_length, int32_t map_width, int32_t reserved1, int32_t reserved2,
                                      int32_t reserved3, uint8_t* blocks, uint8_t* data, uint8_t* height_map,
                                      void* window);

/* A library's own sources define ARDOVEN_STRUCTURES_LIBRARY before including
 * this header to get the export declarations. */
#ifdef ARDOVEN_STRUCTURES_LIBRARY
#define ARDOVEN_STRUCTURES_EXPORT __attribute__((visibility("default")))
ARDOVEN_STRUCTURES_EXPORT void gen_obl(int32_t first_chunk_x, int32_t first_chunk_z, int32_t last_chunk_x,
                                       int32_t last_chunk_z, const ardoven_structure_sink* sink);
ARDOVEN_STRUCTURES_EXPORT void calc_polozh(const ardoven_terrain_view* terrain, ardoven_structure* structure);
ARDOVEN_STRUCTURES_EXPORT void gen_struct(const ardoven_structure_list* list, int32_t chunk_x, int32_t chunk_z,
                                          int32_t map_length, int32_t map_width, int32_t reserved1, int32_t reserved2,
                                          int32_t reserved3, uint8_t* blocks, uint8_t* data, uint8_t* height_map,
                                          void* window);
#endif

#ifdef __cplusplus
}
#endif

#endif /* ARDOVEN_WORLDS_STRUCTURES_ABI_H */
