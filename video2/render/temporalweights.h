// Temporal filter weights: the integral of a filter kernel over the part of a filter window that one frame
// covers. Window length L, interval [s, e], all in one time unit; the accumulator normalises the weights.
#pragma once

double HvTemporalWeight_Box(double length, double start, double end);
double HvTemporalWeight_Tent(double length, double start, double end);
// The integral of 2^(-2x^2) over the window mapped to x in [-2, 2], by the trapezoid rule in 36 steps.
double HvTemporalWeight_Gaussian(double length, double start, double end);
