// PlatformHelpers.cpp - rounding multiply-divide, the sorted-table search and
// the two tables of Carbon event parameters.
#include "foundation/PlatformHelpers.h"

#include <cstdlib>

namespace {

// Sizes of the parameter types that hold pointers, in this program.
constexpr uint32_t kPointerSize = sizeof(void *);
constexpr uint32_t kCommandSize = sizeof(HICommand);

constexpr uint32_t code(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
         uint32_t(uint8_t(s[2])) << 8 | uint8_t(s[3]);
}

} // namespace

// Sorted by name as unsigned numbers ('1sto' appears twice; either entry
// answers the same type).
const LookupPair gParamNamesTable[kParamNamesCount] = {
    {code("1sto"), code("bool")}, {code("1sto"), code("bool")}, {code("attr"), code("magn")},
    {code("caup"), code("caup")}, {code("ccnt"), code("magn")}, {code("clac"), code("clac")},
    {code("cmsg"), code("shor")}, {code("cmtm"), code("long")}, {code("cprm"), code("long")},
    {code("cprt"), code("cprt")}, {code("crct"), code("qdrt")}, {code("crsl"), code("long")},
    {code("ctrl"), code("ctrl")}, {code("dims"), code("QDpt")}, {code("enab"), code("bool")},
    {code("evnt"), code("evrf")}, {code("fork"), code("bool")}, {code("graf"), code("graf")},
    {code("grct"), code("qdrt")}, {code("hcmd"), code("hcmd")}, {code("item"), code("midx")},
    {code("kchr"), code("TEXT")}, {code("kcod"), code("magn")}, {code("kmod"), code("magn")},
    {code("mbtn"), code("mbtn")}, {code("mcmd"), code("mcmd")}, {code("mctx"), code("magn")},
    {code("mdrs"), code("magn")}, {code("mdta"), code("QDpt")}, {code("menu"), code("menu")},
    {code("meop"), code("meop")}, {code("micb"), code("qdrt")}, {code("mitb"), code("qdrt")},
    {code("mith"), code("shor")}, {code("mitp"), code("tmit")}, {code("mitw"), code("shor")},
    {code("mloc"), code("QDpt")}, {code("mwax"), code("mwax")}, {code("mwdl"), code("long")},
    {code("orct"), code("qdrt")}, {code("prct"), code("qdrt")}, {code("rgnh"), code("rgnh")},
    {code("wdpc"), code("wdpt")}, {code("wftr"), code("magn")}, {code("wind"), code("wind")},
    {code("wmff"), code("bool")}, {code("wscf"), code("magn")}, {code("wshp"), code("wshp")},
};

// Sorted by type as unsigned numbers (upper case sorts first). 'ctrl',
// 'evrf', 'graf', 'menu', 'rgnh', 'void' and 'wind' hold a pointer and
// 'hcmd' a command record with one.
const LookupPair gTypeSizesTable[kTypeSizesCount] = {
    {code("QDpt"), 4}, {code("TEXT"), 1}, {code("bool"), 1}, {code("caup"), 4},
    {code("clac"), 4}, {code("cprt"), 2}, {code("ctrl"), kPointerSize}, {code("evrf"), kPointerSize},
    {code("graf"), kPointerSize}, {code("hcmd"), kCommandSize}, {code("long"), 4}, {code("magn"), 4},
    {code("mbtn"), 2}, {code("mcmd"), 4}, {code("menu"), kPointerSize}, {code("meop"), 4},
    {code("midx"), 2}, {code("mtmd"), 4}, {code("mwax"), 2}, {code("qdrt"), 8},
    {code("rgnh"), kPointerSize}, {code("shor"), 2}, {code("tmit"), 2}, {code("type"), 4},
    {code("void"), kPointerSize}, {code("wdpt"), 2}, {code("wind"), kPointerSize}, {code("wshp"), 2},
};

// MulDiv16: the sum fits 32 bits (|a| <= 32768, |b| <= 32768), so plain
// integer division truncates as intended.
int16_t MulDiv16(int16_t a, int16_t b, int16_t c) {
  if (c == 0)
    return 0;
  int32_t q = (std::abs(int32_t(a)) * b + (uint16_t(c) >> 1)) / c;
  return int16_t(a < 0 ? -q : q);
}

// MulDiv32: computed exactly in 64 bits rather than in double precision,
// which cannot hold every product |a| x b. Numerator and divisor are doubled
// so that the half of an odd c stays whole: 2|a|b + c lies within
// [-2^63, 2^63 - 1] for every input.
int32_t MulDiv32(int32_t a, int32_t b, uint32_t c) {
  if (c == 0)
    return 0;
  int64_t magnitude = a < 0 ? -int64_t(a) : int64_t(a);
  int64_t q = (2 * (magnitude * b) + int64_t(c)) / (2 * int64_t(c));
  if (a < 0)
    q = -q;
  if (q > INT32_MAX || q < INT32_MIN)
    return INT32_MIN; // 0x80000000
  return int32_t(q);
}

uint32_t TableLookup(const LookupPair *table, int32_t count, uint32_t key) {
  int32_t lo = 0, hi = count - 1;
  while (table && lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (table[mid].key == key)
      return table[mid].value;
    if (table[mid].key < key)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return 0;
}
