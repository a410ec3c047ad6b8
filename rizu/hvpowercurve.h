// CHvPowerCurve: the parameters of a gamma-like power curve that image adjustment and rendering share. Setting
// the power derives a gain, an offset and an exponent term that keep the curve's steep start finite; users
// may hang two lookup tables built from those on the curve, which the curve then owns.
#pragma once

#include <windows.h>

#include <cstdint>

class CHvPowerCurve {
public:
    CHvPowerCurve() { Construct(); }
    ~CHvPowerCurve() { FreeTables(); }
    CHvPowerCurve(const CHvPowerCurve&) = delete;
    CHvPowerCurve& operator=(const CHvPowerCurve&) = delete;

    void Construct();
    // Frees the tables, stores the power and derives the other parameters from it.
    void SetPower(float power);
    // Frees both tables (blocks of the global heap) and clears their pointers.
    void FreeTables();

    uint8_t m_fLowPower; // the power is at most 1 (or not a number)
    float m_flPower;
    float m_flGain;
    float m_flOffset;
    float m_flScale; // set only for powers above 1
    float m_flExponent;
    int32_t m_nUser;
    HGLOBAL m_hTables[2];
};
