#include "rizu/hvprogressobj.h"

#include <algorithm>

// ---- CHvStageProgress ----

CHvStageProgress::CHvStageProgress(HWND window, uint32_t stages, UINT message, volatile LONG* cancel,
                                   uint32_t parameter)
    : m_hwnd(window), m_nParameter(parameter), m_nStages(stages ? stages : 1), m_nMessage(message),
      m_pCancel(cancel) {}

STDMETHODIMP CHvStageProgress::IsCancelled() {
    return m_pCancel && InterlockedCompareExchange(m_pCancel, 0, 0) ? HVPROGRESS_E_CANCELLED : S_OK;
}

STDMETHODIMP CHvStageProgress::Begin(const wchar_t* text, uint64_t total) {
    HRESULT hr = SetText(text);
    if (FAILED(hr)) return hr;
    hr = SetRange(total);
    return FAILED(hr) ? hr : S_OK;
}

STDMETHODIMP CHvStageProgress::SetText(const wchar_t*) {
    return IsCancelled();
}

STDMETHODIMP CHvStageProgress::SetRange(uint64_t total) {
    if (total) m_nTotal = total;
    return IsCancelled();
}

STDMETHODIMP CHvStageProgress::SetPos(uint64_t position) {
    const uint64_t p = std::min(position, m_nTotal);
    const uint64_t percent = ((p + m_nTotal * m_nStage) * 100) / (m_nTotal * m_nStages);
    if (percent > m_nLastPercent) {
        PostMessageW(m_hwnd, m_nMessage, m_nParameter, static_cast<LPARAM>(percent));
        m_nLastPercent = percent;
    }
    return IsCancelled();
}

STDMETHODIMP CHvStageProgress::End() {
    SetPos(m_nTotal);
    m_nStage = m_nStages;
    return IsCancelled();
}

// ---- CHvWeightedProgress ----

CHvWeightedProgress::~CHvWeightedProgress() {
    Finish();
    if (m_fOwnsParent && m_pParent) m_pParent->Release();
}

void CHvWeightedProgress::SetParent(IHvProgress* parent, bool owns) {
    if (m_fOwnsParent && m_pParent) m_pParent->Release();
    m_pParent = parent;
    m_fOwnsParent = owns && parent;
    if (m_fOwnsParent) parent->AddRef();
}

double CHvWeightedProgress::EffectiveTotal() const {
    if (m_range.limit) return m_range.limit;
    return m_range.total ? m_range.total : 100;
}

double CHvWeightedProgress::Map() const {
    if (m_range.limit == 0) return m_range.position;
    if (m_range.total == 0) return m_range.base;
    return std::min(m_range.base + m_range.span * m_range.position / m_range.total, m_range.limit);
}

void CHvWeightedProgress::BeginParent(const wchar_t* text) {
    if (!m_fBegun) {
        if (m_pParent) m_pParent->Begin(text, static_cast<uint64_t>(EffectiveTotal()));
        m_fBegun = true;
    } else if (text && m_pParent) {
        m_pParent->SetText(text);
    }
}

void CHvWeightedProgress::ResetRange() {
    m_range.total = 100;
    m_range.position = 0;
}

void CHvWeightedProgress::AdvanceBase() {
    m_range.position = 0;
    m_range.base = m_range.limit ? std::min(m_range.base + m_range.span, m_range.limit) : 0;
    if (m_pParent) m_pParent->SetPos(static_cast<uint64_t>(Map()));
}

void CHvWeightedProgress::MoveTo(int target) {
    const int from = m_nState;
    // R = ResetRange, A = AdvanceBase; the table of states says what each move runs.
    switch (target) {
        case HVWP_IDLE:
            if (from >= HVWP_HELD && from <= HVWP_RUNNING) AdvanceBase();
            break;
        case HVWP_HELD:
            if (from >= HVWP_HELD && from <= HVWP_RUNNING) AdvanceBase();
            ResetRange();
            break;
        case HVWP_BEGUN:
            if (from == HVWP_HELD) return;
            if (from == HVWP_BEGUN || from == HVWP_RUNNING) AdvanceBase();
            ResetRange();
            break;
        case HVWP_RUNNING:
            if (from == HVWP_HELD || from == HVWP_RUNNING) return;
            if (from != HVWP_BEGUN) ResetRange();
            break;
        case HVWP_ENDED:
            if (from == HVWP_HELD) return;
            if (from == HVWP_IDLE || from >= HVWP_ENDED) ResetRange();
            AdvanceBase();
            break;
        case HVWP_COMPLETE:
            if (from == HVWP_ENDED) break;
            if (from == HVWP_IDLE || from == HVWP_COMPLETE) ResetRange();
            AdvanceBase();
            break;
        default:
            return;
    }
    m_nState = target;
}

STDMETHODIMP CHvWeightedProgress::Begin(const wchar_t* text, uint64_t total) {
    BeginParent(text);
    MoveTo(HVWP_BEGUN);
    m_range.total = static_cast<double>(total);
    return S_OK;
}

STDMETHODIMP CHvWeightedProgress::SetText(const wchar_t* text) {
    if (!text) return HVPROGRESS_S_NOTHING;
    return m_pParent ? m_pParent->SetText(text) : 1;
}

STDMETHODIMP CHvWeightedProgress::SetRange(uint64_t total) {
    const double t = std::max({static_cast<double>(total), 1.0, m_range.position});
    if (t == m_range.total) return HVPROGRESS_S_NOTHING;
    m_range.total = t;
    if (m_range.position == 0) return S_OK;
    return m_pParent ? m_pParent->SetPos(static_cast<uint64_t>(Map())) : 1;
}

STDMETHODIMP CHvWeightedProgress::SetPos(uint64_t position) {
    BeginParent(nullptr);
    MoveTo(HVWP_RUNNING);
    const double p = std::min(static_cast<double>(position), m_range.total);
    if (p == m_range.position) return HVPROGRESS_S_NOTHING;
    m_range.position = p;
    return m_pParent ? m_pParent->SetPos(static_cast<uint64_t>(Map())) : 1;
}

STDMETHODIMP CHvWeightedProgress::IsCancelled() {
    return m_pParent ? m_pParent->IsCancelled() : 1;
}

STDMETHODIMP CHvWeightedProgress::End() {
    BeginParent(nullptr);
    MoveTo(HVWP_ENDED);
    return S_OK;
}

void CHvWeightedProgress::Finish() {
    if (m_nState >= HVWP_HELD && m_nState <= HVWP_RUNNING) AdvanceBase();
    m_nState = HVWP_IDLE;
    if (m_fBegun) {
        if (m_pParent) m_pParent->End();
        m_fBegun = false;
    }
}

void CHvWeightedProgress::Complete() {
    BeginParent(nullptr);
    MoveTo(HVWP_COMPLETE);
}

// ---- CHvAggregateProgress ----

void CHvAggregateProgress::_CCustomWeightedProgress::ResetRange() {
    CHvWeightedProgress::ResetRange();
    if (m_nStage < 0 || m_nStage >= m_nStages)
        m_range.span = 0;
    else if (m_nStage == m_nStages - 1)
        m_range.span = m_range.limit - m_range.base; // the last stage ends exactly at the limit
    else
        m_range.span = m_pWeights ? m_pWeights[m_nStage] * m_range.limit : m_range.limit / m_nStages;
}

void CHvAggregateProgress::_CCustomWeightedProgress::AdvanceBase() {
    CHvWeightedProgress::AdvanceBase();
    ++m_nStage;
}

void CHvAggregateProgress::_CCustomWeightedProgress::NextStage() {
    if (!m_fBegun) {
        if (m_pParent) m_pParent->Begin(nullptr, 100);
        m_fBegun = true;
    }
    MoveTo(HVWP_HELD);
}

CHvAggregateProgress::~CHvAggregateProgress() {
    if (m_pStage) m_pStage->Release();
}

void CHvAggregateProgress::Setup(const double* weights, int stages) {
    if (m_pStage) m_pStage->Release();
    m_pStage = nullptr;
    if (!m_pParent || stages <= 0) return;
    m_pStage = new (std::nothrow) _CCustomWeightedProgress(weights, stages);
    if (!m_pStage) return;
    m_pStage->AddRef();
    m_pStage->SetParent(m_pParent, false);
    m_pStage->SetLimit(100);
}

IHvProgress* CHvAggregateProgress::GetProgress() {
    if (!m_pStage) return m_pParent;
    m_pStage->NextStage();
    return m_pStage;
}
