// CColor is header-only; these checks hold the byte layout that the pixel
// buffer upload relies on.
#include "framework/CColor.h"

#include <cstddef>
#include <type_traits>

static_assert(sizeof(CColor) == 4, "one ARGB8888 pixel");
static_assert(std::is_standard_layout<CColor>::value &&
                  std::is_trivially_copyable<CColor>::value,
              "plain bytes, copied as a word");
static_assert(offsetof(CColor, b) == 0 && offsetof(CColor, g) == 1 &&
                  offsetof(CColor, r) == 2 && offsetof(CColor, a) == 3,
              "memory order b, g, r, a");
