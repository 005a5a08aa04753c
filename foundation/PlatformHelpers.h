// PlatformHelpers.h - rounding multiply-divide and the sorted tables of Carbon event parameters.
//
// Shared by both programs: the drawing and scaling code divides with
// rounding through MulDiv16 and MulDiv32, and the Carbon event code finds a
// parameter's type and size in the two tables through TableLookup.
#pragma once

#include "foundation/VXTypes.h"

/// One {key, value} pair of a table sorted by key (unsigned), for TableLookup.
struct LookupPair {
  uint32_t key;   // four-character code the table is searched by
  uint32_t value; // what the key stands for
};

/// a × b / c rounded, halves away from zero for positive b and c:
/// (|a| × b + c / 2) / c in integers, with a's sign put back and the result
/// cut to 16 bits (c / 2 halves c as unsigned). 0 when c is 0.
int16_t MulDiv16(int16_t a, int16_t b, int16_t c);
/// The same for 32 bits with c unsigned, truncated toward zero;
/// 0x80000000 when the result lies outside the signed 32-bit range, 0 when c
/// is 0.
int32_t MulDiv32(int32_t a, int32_t b, uint32_t c);
/// The value paired with key in table, count pairs sorted by key (binary
/// search, unsigned compare); 0 when the key is absent.
uint32_t TableLookup(const LookupPair *table, int32_t count, uint32_t key);

inline constexpr int32_t kParamNamesCount = 48;
inline constexpr int32_t kTypeSizesCount = 28;
/// Carbon event parameter name -> the parameter's type, sorted by name.
extern const LookupPair gParamNamesTable[kParamNamesCount];
/// Parameter type -> the parameter's size in bytes, sorted by type.
extern const LookupPair gTypeSizesTable[kTypeSizesCount];
