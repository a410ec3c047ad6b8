// Progress objects between a long operation and whatever shows its progress: a stage progress posts the
// percentage of the whole job to a window and answers cancellation from a shared word; a weighted progress maps
// its own range onto a span of a parent progress; an aggregate splits a parent into equal or weighted stages.
#pragma once

#include "rizu/hvprogress.h"
#include "rizu/hvrefbase.h"
#include "rizu/hvunknown.h"

#include <windows.h>

// Cancelled by the user; nothing to do.
#define HVPROGRESS_E_CANCELLED ((HRESULT)0x8004E00CL)
#define HVPROGRESS_S_NOTHING ((HRESULT)0x0004E001L)
// Posted with the percentage of a threaded command.
#define WM_HVPROGRESS_PERCENT 1554

class CHvStageProgress : public CHvUnknown<IHvProgress> {
public:
    CHvStageProgress(HWND window, uint32_t stages, UINT message, volatile LONG* cancel, uint32_t parameter);

    STDMETHODIMP Begin(const wchar_t* text, uint64_t total) override;
    STDMETHODIMP SetText(const wchar_t* text) override;
    STDMETHODIMP SetRange(uint64_t total) override;
    STDMETHODIMP SetPos(uint64_t position) override;
    STDMETHODIMP IsCancelled() override;
    STDMETHODIMP End() override;
    void SetStage(uint32_t stage) { m_nStage = stage; }
    uint64_t GetLastPercent() const { return m_nLastPercent; }

private:
    uint64_t m_nTotal = 100;
    HWND m_hwnd;
    uint32_t m_nParameter;
    uint32_t m_nStages;
    uint32_t m_nStage = 0;
    UINT m_nMessage;
    uint64_t m_nLastPercent = 0;
    volatile LONG* m_pCancel;
};

// Weighted-progress states.
enum HvWeightedState {
    HVWP_IDLE = 0,
    HVWP_HELD = 1,
    HVWP_BEGUN = 2,
    HVWP_RUNNING = 3,
    HVWP_ENDED = 4,
    HVWP_COMPLETE = 5,
};

class CHvWeightedProgress : public CHvUnknown<IHvProgress> {
public:
    CHvWeightedProgress() = default;
    ~CHvWeightedProgress() override;

    STDMETHODIMP Begin(const wchar_t* text, uint64_t total) override;
    STDMETHODIMP SetText(const wchar_t* text) override;
    STDMETHODIMP SetRange(uint64_t total) override;
    STDMETHODIMP SetPos(uint64_t position) override;
    STDMETHODIMP IsCancelled() override;
    STDMETHODIMP End() override;
    virtual void ResetRange();
    virtual void AdvanceBase();

    void SetParent(IHvProgress* parent, bool owns);
    void SetLimit(double limit) { m_range.limit = limit; }
    double GetLimit() const { return m_range.limit; }
    void SetSpan(double span) { m_range.span = span; }
    void SetBase(double base) { m_range.base = base; }
    double GetBase() const { return m_range.base; }
    double GetSpan() const { return m_range.span; }
    int GetState() const { return m_nState; }
    void Finish();
    void Complete();
    // The parent position for the own position.
    double Map() const;

protected:
    // Begins the parent once; later texts go to its SetText.
    void BeginParent(const wchar_t* text);
    void MoveTo(int target);
    double EffectiveTotal() const;

    struct Range {
        double limit = 0;
        double base = 0;
        double span = 100;
        double total = 100;
        double position = 0;
    } m_range;
    bool m_fBegun = false;
    int m_nState = HVWP_IDLE;
    IHvProgress* m_pParent = nullptr;
    bool m_fOwnsParent = false;
};

class CHvAggregateProgress : public CHvRefBase {
public:
    class _CCustomWeightedProgress : public CHvWeightedProgress {
    public:
        _CCustomWeightedProgress(const double* weights, int stages) : m_pWeights(weights), m_nStages(stages) {}
        void ResetRange() override;
        void AdvanceBase() override;
        // Moves to the next stage (sizes stage 0 the first time).
        void NextStage();
        int GetStage() const { return m_nStage; }

    private:
        const double* m_pWeights;
        int m_nStages;
        int m_nStage = 0;
    };

    CHvAggregateProgress(IHvProgress* parent, int stages) : m_pParent(parent) { Setup(nullptr, stages); }
    CHvAggregateProgress(IHvProgress* parent, const double* weights, int stages) : m_pParent(parent) {
        Setup(weights, stages);
    }
    ~CHvAggregateProgress() override;

    void Setup(const double* weights, int stages);
    // The progress of the next stage (no reference added), or the parent without stages.
    IHvProgress* GetProgress();
    HRESULT IsCancelled() { return m_pParent ? m_pParent->IsCancelled() : 1; }

private:
    IHvProgress* m_pParent;
    _CCustomWeightedProgress* m_pStage = nullptr;
};
