// SMPTE time codes as pooled COM objects: hours, minutes, seconds and frames under one of seven time-code
// types, checked against the type (drop frame included), converted to and from BCD, frame counts, nanotime
// and text.
#pragma once
#include "media/qmformat.h"

#include "hvcore/hvsmpte.h"

namespace Quenmark {

// {B224007B-8A42-4B8C-8612-D62928B36390}
inline constexpr GUID IID_ISMPTETimecode = {
    0xB224007B, 0x8A42, 0x4B8C, {0x86, 0x12, 0xD6, 0x29, 0x28, 0xB3, 0x63, 0x90}};
// {9C59C6C1-859F-4B15-9AFF-B73B6D1103C6}
inline constexpr GUID IID_IEditSMPTETimecode = {
    0x9C59C6C1, 0x859F, 0x4B15, {0x9A, 0xFF, 0xB7, 0x3B, 0x6D, 0x11, 0x03, 0xC6}};
// {CD5A8110-DF48-49D3-A4D2-EE99B122979F}
inline constexpr GUID IID_ICreateSMPTETimecode = {
    0xCD5A8110, 0xDF48, 0x49D3, {0xA4, 0xD2, 0xEE, 0x99, 0xB1, 0x22, 0x97, 0x9F}};

struct ISMPTETimecode : public ICopying {
    virtual uint32_t STDMETHODCALLTYPE GetType() = 0; // 5
    virtual uint32_t STDMETHODCALLTYPE GetHours() = 0;
    virtual uint32_t STDMETHODCALLTYPE GetMinutes() = 0;
    virtual uint32_t STDMETHODCALLTYPE GetSeconds() = 0;
    virtual uint32_t STDMETHODCALLTYPE GetFrames() = 0;
    virtual int32_t STDMETHODCALLTYPE Compare(ISMPTETimecode* other) = 0; // 10
    virtual uint32_t STDMETHODCALLTYPE GetBCD() = 0;
    virtual uint32_t STDMETHODCALLTYPE GetFrameCount() = 0;
    virtual int64_t STDMETHODCALLTYPE GetNanoTime() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetText(BSTR* out) = 0; // 14
};

struct IEditSMPTETimecode : public ISMPTETimecode {
    virtual HRESULT STDMETHODCALLTYPE SetType(uint32_t type) = 0; // 15
    virtual HRESULT STDMETHODCALLTYPE SetHours(uint32_t hours) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMinutes(uint32_t minutes) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSeconds(uint32_t seconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrames(uint32_t frames) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFrom(ISMPTETimecode* source) = 0; // 20
    virtual HRESULT STDMETHODCALLTYPE Assign(uint32_t type, uint32_t hours, uint32_t minutes,
                                             uint32_t seconds, uint32_t frames) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignBCD(uint32_t type, uint32_t bcd) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignFrameCount(uint32_t type, uint32_t count) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignNanoTime(uint32_t type, int64_t time) = 0;
    virtual HRESULT STDMETHODCALLTYPE AssignText(uint32_t type, const wchar_t* text) = 0; // 25
    virtual HRESULT STDMETHODCALLTYPE SetBCD(uint32_t bcd) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFrameCount(uint32_t count) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetNanoTime(int64_t time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetText(const wchar_t* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE Add(ISMPTETimecode* other) = 0; // 30
    virtual HRESULT STDMETHODCALLTYPE Subtract(ISMPTETimecode* other) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddBCD(uint32_t bcd) = 0;
    virtual HRESULT STDMETHODCALLTYPE SubtractBCD(uint32_t bcd) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddNanoTime(int64_t time) = 0;
    virtual HRESULT STDMETHODCALLTYPE SubtractNanoTime(int64_t time) = 0; // 35
    virtual HRESULT STDMETHODCALLTYPE AddHours(int32_t n) = 0;
    virtual HRESULT STDMETHODCALLTYPE SubtractHours(int32_t n) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddMinutes(int32_t n) = 0;
    virtual HRESULT STDMETHODCALLTYPE SubtractMinutes(int32_t n) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddSeconds(int32_t n) = 0; // 40
    virtual HRESULT STDMETHODCALLTYPE SubtractSeconds(int32_t n) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddFrames(int32_t n) = 0;
    virtual HRESULT STDMETHODCALLTYPE SubtractFrames(int32_t n) = 0; // 43
};

struct ICreateSMPTETimecode : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateFromTimecode(ISMPTETimecode* source,
                                                         ISMPTETimecode** out) = 0; // 3
    virtual HRESULT STDMETHODCALLTYPE Create(uint32_t type, uint32_t hours, uint32_t minutes,
                                             uint32_t seconds, uint32_t frames, ISMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromBCD(uint32_t type, uint32_t bcd, ISMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromFrameCount(uint32_t type, uint32_t count,
                                                           ISMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromNanoTime(uint32_t type, int64_t time,
                                                         ISMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateFromText(uint32_t type, const wchar_t* text,
                                                     ISMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditable(IEditSMPTETimecode** out) = 0; // 9
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromTimecode(ISMPTETimecode* source,
                                                                 IEditSMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableWith(uint32_t type, uint32_t hours, uint32_t minutes,
                                                         uint32_t seconds, uint32_t frames,
                                                         IEditSMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromBCD(uint32_t type, uint32_t bcd,
                                                            IEditSMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromFrameCount(uint32_t type, uint32_t count,
                                                                   IEditSMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromNanoTime(uint32_t type, int64_t time,
                                                                 IEditSMPTETimecode** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateEditableFromText(uint32_t type, const wchar_t* text,
                                                             IEditSMPTETimecode** out) = 0; // 15
    virtual uint32_t STDMETHODCALLTYPE TypeFromFrameRate(double rate) = 0;
    virtual int64_t STDMETHODCALLTYPE FrameDuration(uint32_t type) = 0; // 17
};

// Frame rate of a time-code type (0 for type 0), and whether the type number exists.
double TimecodeTypeRate(uint32_t type);
bool IsTimecodeType(uint32_t type);
// The frame-number rule of a type (drop frame skips frames 0 and 1 at second 0 of minutes not divisible by
// 10).
bool IsValidTimecodeFrame(uint32_t type, uint32_t minutes, uint32_t seconds, uint32_t frames);
// One frame of a type in 100 ns units, rounded down; 0 for type 0 and unknown types.
int64_t TimecodeFrameDuration(uint32_t type);

class SMPTETimecodeBase : public Copying<SMPTETimecodeBase, IEditSMPTETimecode> {
public:
    SMPTETimecodeBase(CopyingPool<SMPTETimecodeBase>* owner, ObjectPool<SMPTETimecodeBase>* pool);

    void OnRecycle() override;
    void CopyTo(SMPTETimecodeBase* target) override;
    SMPTETimecodeBase* CloneReadOnly() override;
    SMPTETimecodeBase* CloneEditable() override;

    STDMETHODIMP_(uint32_t) GetType() override { return timecodeType_; }
    STDMETHODIMP_(uint32_t) GetHours() override { return static_cast<uint32_t>(record_.hours); }
    STDMETHODIMP_(uint32_t) GetMinutes() override { return static_cast<uint32_t>(record_.minutes); }
    STDMETHODIMP_(uint32_t) GetSeconds() override { return static_cast<uint32_t>(record_.seconds); }
    STDMETHODIMP_(uint32_t) GetFrames() override { return static_cast<uint32_t>(record_.frames); }
    STDMETHODIMP_(int32_t) Compare(ISMPTETimecode* other) override;
    STDMETHODIMP_(uint32_t) GetBCD() override;
    STDMETHODIMP_(uint32_t) GetFrameCount() override { return HVSMPTE_SMPTEToFrameCount(&record_); }
    STDMETHODIMP_(int64_t) GetNanoTime() override { return HvHMSFToNanoTime(&record_, frameRate_); }
    STDMETHODIMP GetText(BSTR* out) override;

    STDMETHODIMP SetType(uint32_t type) override;
    STDMETHODIMP SetHours(uint32_t hours) override;
    STDMETHODIMP SetMinutes(uint32_t minutes) override;
    STDMETHODIMP SetSeconds(uint32_t seconds) override;
    STDMETHODIMP SetFrames(uint32_t frames) override;
    STDMETHODIMP AssignFrom(ISMPTETimecode* source) override;
    STDMETHODIMP Assign(uint32_t type, uint32_t hours, uint32_t minutes, uint32_t seconds,
                        uint32_t frames) override;
    STDMETHODIMP AssignBCD(uint32_t type, uint32_t bcd) override;
    STDMETHODIMP AssignFrameCount(uint32_t type, uint32_t count) override;
    STDMETHODIMP AssignNanoTime(uint32_t type, int64_t time) override;
    STDMETHODIMP AssignText(uint32_t type, const wchar_t* text) override;
    STDMETHODIMP SetBCD(uint32_t bcd) override { return AssignBCD(timecodeType_, bcd); }
    STDMETHODIMP SetFrameCount(uint32_t count) override;
    STDMETHODIMP SetNanoTime(int64_t time) override;
    STDMETHODIMP SetText(const wchar_t* text) override;
    STDMETHODIMP Add(ISMPTETimecode* other) override { return Combine(other, 1); }
    STDMETHODIMP Subtract(ISMPTETimecode* other) override { return Combine(other, -1); }
    STDMETHODIMP AddBCD(uint32_t bcd) override { return CombineBCD(bcd, 1); }
    STDMETHODIMP SubtractBCD(uint32_t bcd) override { return CombineBCD(bcd, -1); }
    STDMETHODIMP AddNanoTime(int64_t time) override { return CombineNanoTime(time, 1); }
    STDMETHODIMP SubtractNanoTime(int64_t time) override { return CombineNanoTime(time, -1); }
    STDMETHODIMP AddHours(int32_t n) override { return CombineField(0, n, 1); }
    STDMETHODIMP SubtractHours(int32_t n) override { return CombineField(0, n, -1); }
    STDMETHODIMP AddMinutes(int32_t n) override { return CombineField(1, n, 1); }
    STDMETHODIMP SubtractMinutes(int32_t n) override { return CombineField(1, n, -1); }
    STDMETHODIMP AddSeconds(int32_t n) override { return CombineField(2, n, 1); }
    STDMETHODIMP SubtractSeconds(int32_t n) override { return CombineField(2, n, -1); }
    STDMETHODIMP AddFrames(int32_t n) override { return CombineField(3, n, 1); }
    STDMETHODIMP SubtractFrames(int32_t n) override { return CombineField(3, n, -1); }

    const HVSMPTE& Record() const { return record_; }
    double FrameRate() const { return frameRate_; }

protected:
    HRESULT AnswerReadOnly(REFIID riid, void** ppv);
    void TakeType(uint32_t type);
    static bool ParseBCD(uint32_t type, uint32_t bcd, HVSMPTE* out);
    void Apply(const HVSMPTE& amount, int sign);
    HRESULT Combine(ISMPTETimecode* other, int sign);
    HRESULT CombineBCD(uint32_t bcd, int sign);
    HRESULT CombineNanoTime(int64_t time, int sign);
    HRESULT CombineField(int field, int32_t n, int sign);

    uint32_t timecodeType_;
    HVSMPTE record_;
    double frameRate_;
};

class SMPTETimecodeRO final : public SMPTETimecodeBase {
public:
    using SMPTETimecodeBase::SMPTETimecodeBase;
    QM_DELETING_DESTRUCTOR(SMPTETimecodeRO)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return AnswerReadOnly(riid, ppv); }
    STDMETHODIMP CopyReadOnly(REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
};

class SMPTETimecode final : public SMPTETimecodeBase {
public:
    using SMPTETimecodeBase::SMPTETimecodeBase;
    QM_DELETING_DESTRUCTOR(SMPTETimecode)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
};

class CreateSMPTETimecode : public CopyingPool<SMPTETimecodeBase>, public ICreateSMPTETimecode {
public:
    CreateSMPTETimecode() : CopyingPool(128, 16) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return CopyingPool::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CopyingPool::Release(); }

    STDMETHODIMP CreateFromTimecode(ISMPTETimecode* source, ISMPTETimecode** out) override;
    STDMETHODIMP Create(uint32_t type, uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                        ISMPTETimecode** out) override;
    STDMETHODIMP CreateFromBCD(uint32_t type, uint32_t bcd, ISMPTETimecode** out) override;
    STDMETHODIMP CreateFromFrameCount(uint32_t type, uint32_t count, ISMPTETimecode** out) override;
    STDMETHODIMP CreateFromNanoTime(uint32_t type, int64_t time, ISMPTETimecode** out) override;
    STDMETHODIMP CreateFromText(uint32_t type, const wchar_t* text, ISMPTETimecode** out) override;
    STDMETHODIMP CreateEditable(IEditSMPTETimecode** out) override;
    STDMETHODIMP CreateEditableFromTimecode(ISMPTETimecode* source, IEditSMPTETimecode** out) override;
    STDMETHODIMP CreateEditableWith(uint32_t type, uint32_t hours, uint32_t minutes, uint32_t seconds,
                                    uint32_t frames, IEditSMPTETimecode** out) override;
    STDMETHODIMP CreateEditableFromBCD(uint32_t type, uint32_t bcd, IEditSMPTETimecode** out) override;
    STDMETHODIMP CreateEditableFromFrameCount(uint32_t type, uint32_t count,
                                              IEditSMPTETimecode** out) override;
    STDMETHODIMP CreateEditableFromNanoTime(uint32_t type, int64_t time, IEditSMPTETimecode** out) override;
    STDMETHODIMP CreateEditableFromText(uint32_t type, const wchar_t* text,
                                        IEditSMPTETimecode** out) override;
    STDMETHODIMP_(uint32_t) TypeFromFrameRate(double rate) override;
    STDMETHODIMP_(int64_t) FrameDuration(uint32_t type) override { return TimecodeFrameDuration(type); }

private:
    template <class Face, class Init> HRESULT Make(bool readOnly, Face** out, Init&& init);
};

} // namespace Quenmark
