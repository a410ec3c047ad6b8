#include "hvcore/hvslothash.h"

namespace {

bool IsPrime(int n) {
    if (n < 2) return false;
    if (n % 2 == 0) return n == 2;
    for (int d = 3; d <= n / d; d += 2)
        if (n % d == 0) return false;
    return true;
}

} // namespace

HVCORE_FN(int) HvSlotHash_GetAdjustedTableSize(int used, int grow, int oldSize) {
    if (used < 0) used = 0;
    if (used > 0x0FFFFFFF) return 0;
    int least = 4 * (used + 1);
    if (least < 17) least = 17;
    if (!grow && oldSize >= least && oldSize / 2 >= used + 1) return oldSize;
    int n = least;
    while (!IsPrime(n)) ++n;
    return n;
}
