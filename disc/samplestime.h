// Sample counts and time.
#pragma once
#include <stdint.h>

// The time in 100 ns units of a sample count, rounded to nearest; rate 0 gives 0.
int64_t SamplesToTime(int64_t samples, int sampleRate);
