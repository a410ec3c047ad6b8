#include "rizu/hvpowercurve.h"

#include <cmath>

void CHvPowerCurve::Construct() {
    m_fLowPower = 0;
    m_flPower = 0;
    m_flGain = 0;
    m_flOffset = 0;
    m_flScale = 0;
    m_flExponent = 0;
    m_nUser = 0;
    m_hTables[0] = m_hTables[1] = nullptr;
    SetPower(1.0f);
}

void CHvPowerCurve::FreeTables() {
    for (HGLOBAL& table : m_hTables) {
        if (table) GlobalFree(table);
        table = nullptr;
    }
}

void CHvPowerCurve::SetPower(float power) {
    FreeTables();
    m_flPower = power;
    const float r = 1.0f / power;
    const float bend = powf(r, 1.8836104f); // twice the gain's exponent
    if (power < 1.0f) {
        m_flGain = powf(r, -0.9418052f) * 0.038183767f;
        const float a = powf(m_flGain, power);
        m_flOffset = (bend * m_flGain - a) / (a - 1.0f);
        m_fLowPower = 1;
    } else if (power > 1.0f) {
        m_flGain = powf(r, -0.9418052f) * 0.038183767f;
        const float y = powf(bend * m_flGain, r);
        m_flOffset = (m_flGain - y) / (y - 1.0f);
        m_flScale = 1.0f / (m_flOffset + 1.0f);
        m_fLowPower = 0;
    } else {
        // A power of 1 and not-a-number both leave the curve straight.
        m_flOffset = 0;
        m_flGain = 100.0f;
        m_fLowPower = 1;
    }
    m_flExponent = bend;
}
