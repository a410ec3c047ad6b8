#include "disc/samplestime.h"

int64_t SamplesToTime(int64_t samples, int sampleRate) {
    if (sampleRate <= 0) return 0;
    // Integer arithmetic keeps long sample counts exact; the half rate rounds to nearest.
    __int128 t =
        static_cast<__int128>(samples) * 10000000 + (samples >= 0 ? sampleRate / 2 : -(sampleRate / 2));
    return static_cast<int64_t>(t / sampleRate);
}
