#include "media/qmtimecode.h"

#include "hvcore/hvsmpte.h"
#include "hvcore/hvvideo.h"

#include <cmath>
#include <stdio.h>

namespace Quenmark {

namespace {
constexpr uint32_t kLastType = 6;
constexpr int64_t kUnitsPerDay = 864000000000LL;

uint32_t Digits(uint32_t value) {
    return ((value / 10) % 10) << 4 | (value % 10);
}
} // namespace

bool IsTimecodeType(uint32_t type) {
    return type <= kLastType;
}

double TimecodeTypeRate(uint32_t type) {
    return type > kLastType ? 0.0 : HVSMPTE_TypeRate(static_cast<int32_t>(type));
}

bool IsValidTimecodeFrame(uint32_t type, uint32_t minutes, uint32_t seconds, uint32_t frames) {
    if (type == 0) return frames < 100;
    if (type == 2) return frames < 30 && !(seconds == 0 && minutes % 10 != 0 && frames < 2);
    return frames < static_cast<uint32_t>(std::ceil(TimecodeTypeRate(type)));
}

int64_t TimecodeFrameDuration(uint32_t type) {
    if (type < 1 || type > kLastType) return 0;
    return static_cast<int64_t>(std::nearbyint(10000000.0 / TimecodeTypeRate(type) + 0.00001 - 0.499999985));
}

SMPTETimecodeBase::SMPTETimecodeBase(CopyingPool<SMPTETimecodeBase>* owner,
                                     ObjectPool<SMPTETimecodeBase>* pool)
    : Copying(owner, pool), timecodeType_(0), record_{}, frameRate_(0.0) {}

HRESULT SMPTETimecodeBase::AnswerReadOnly(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_ISMPTETimecode || riid == IID_ICopying)
        *ppv = static_cast<ISMPTETimecode*>(this);
    else if (riid == IID_IUnknown)
        *ppv = static_cast<Unknown*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

HRESULT SMPTETimecode::QueryInterface(REFIID riid, void** ppv) {
    if (ppv && riid == IID_IEditSMPTETimecode) {
        *ppv = static_cast<IEditSMPTETimecode*>(this);
        AddRef();
        return S_OK;
    }
    return AnswerReadOnly(riid, ppv);
}

void SMPTETimecodeBase::OnRecycle() {
    timecodeType_ = 0;
    record_ = HVSMPTE{};
    frameRate_ = 0.0;
}

void SMPTETimecodeBase::CopyTo(SMPTETimecodeBase* target) {
    target->timecodeType_ = timecodeType_;
    target->record_ = record_;
    target->frameRate_ = frameRate_;
}

SMPTETimecodeBase* SMPTETimecodeBase::CloneReadOnly() {
    SMPTETimecodeBase* copy = NewObject<SMPTETimecodeRO>(owner_, OwnerPool(true));
    if (copy) CopyTo(copy);
    return copy;
}

SMPTETimecodeBase* SMPTETimecodeBase::CloneEditable() {
    SMPTETimecodeBase* copy = NewObject<SMPTETimecode>(owner_, OwnerPool(false));
    if (copy) CopyTo(copy);
    return copy;
}

void SMPTETimecodeBase::TakeType(uint32_t type) {
    timecodeType_ = type;
    record_.type = static_cast<int32_t>(type);
    record_.reserved = 0;
    frameRate_ = TimecodeTypeRate(type);
}

int32_t SMPTETimecodeBase::Compare(ISMPTETimecode* other) {
    if (!other) return 1; // anything sorts after nothing
    int64_t mine = GetNanoTime(), theirs = other->GetNanoTime();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

uint32_t SMPTETimecodeBase::GetBCD() {
    return Digits(static_cast<uint32_t>(record_.hours)) << 24 |
           Digits(static_cast<uint32_t>(record_.minutes)) << 16 |
           Digits(static_cast<uint32_t>(record_.seconds)) << 8 |
           Digits(static_cast<uint32_t>(record_.frames));
}

HRESULT SMPTETimecodeBase::GetText(BSTR* out) {
    if (!out) return E_POINTER;
    wchar_t text[260];
    _snwprintf(text, 260, timecodeType_ == 2 ? L"%02u:%02u:%02u;%02u" : L"%02u:%02u:%02u:%02u",
               static_cast<unsigned>(record_.hours), static_cast<unsigned>(record_.minutes),
               static_cast<unsigned>(record_.seconds), static_cast<unsigned>(record_.frames));
    text[259] = 0;
    *out = SysAllocString(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT SMPTETimecodeBase::SetType(uint32_t type) {
    if (type == timecodeType_) return S_OK;
    if (!IsTimecodeType(type)) return E_INVALIDARG;
    if (!IsValidTimecodeFrame(type, GetMinutes(), GetSeconds(), GetFrames())) return E_UNEXPECTED;
    TakeType(type);
    return S_OK;
}

HRESULT SMPTETimecodeBase::SetHours(uint32_t hours) {
    if (hours > 23) return E_INVALIDARG;
    record_.hours = static_cast<int32_t>(hours);
    return S_OK;
}

HRESULT SMPTETimecodeBase::SetMinutes(uint32_t minutes) {
    if (minutes >= 60) return E_INVALIDARG;
    record_.minutes = static_cast<int32_t>(minutes);
    return S_OK;
}

HRESULT SMPTETimecodeBase::SetSeconds(uint32_t seconds) {
    if (seconds >= 60) return E_INVALIDARG;
    record_.seconds = static_cast<int32_t>(seconds);
    return S_OK;
}

HRESULT SMPTETimecodeBase::SetFrames(uint32_t frames) {
    if (!IsValidTimecodeFrame(timecodeType_, GetMinutes(), GetSeconds(), frames)) return E_INVALIDARG;
    record_.frames = static_cast<int32_t>(frames);
    return S_OK;
}

HRESULT SMPTETimecodeBase::AssignFrom(ISMPTETimecode* source) {
    if (!source) return E_POINTER;
    TakeType(source->GetType());
    record_.hours = static_cast<int32_t>(source->GetHours());
    record_.minutes = static_cast<int32_t>(source->GetMinutes());
    record_.seconds = static_cast<int32_t>(source->GetSeconds());
    record_.frames = static_cast<int32_t>(source->GetFrames());
    return S_OK;
}

HRESULT SMPTETimecodeBase::Assign(uint32_t type, uint32_t hours, uint32_t minutes, uint32_t seconds,
                                  uint32_t frames) {
    if (!IsTimecodeType(type) || hours > 23 || minutes >= 60 || seconds >= 60 ||
        !IsValidTimecodeFrame(type, minutes, seconds, frames))
        return E_INVALIDARG;
    TakeType(type);
    record_.hours = static_cast<int32_t>(hours);
    record_.minutes = static_cast<int32_t>(minutes);
    record_.seconds = static_cast<int32_t>(seconds);
    record_.frames = static_cast<int32_t>(frames);
    return S_OK;
}

bool SMPTETimecodeBase::ParseBCD(uint32_t type, uint32_t bcd, HVSMPTE* out) {
    uint32_t hoursTens = (bcd >> 28) & 0x3, hoursUnits = (bcd >> 24) & 0xF;
    uint32_t minutesTens = (bcd >> 20) & 0x7, minutesUnits = (bcd >> 16) & 0xF;
    uint32_t secondsTens = (bcd >> 12) & 0x7, secondsUnits = (bcd >> 8) & 0xF;
    uint32_t frames = ((bcd >> 4) & 0xF) * 10 + (bcd & 0xF);
    if (hoursTens > 2 || hoursUnits > 9 || (hoursTens == 2 && hoursUnits > 3)) return false;
    if (minutesTens > 5 || minutesUnits > 9 || secondsTens > 5 || secondsUnits > 9) return false;
    uint32_t minutes = minutesTens * 10 + minutesUnits, seconds = secondsTens * 10 + secondsUnits;
    if (!IsValidTimecodeFrame(type, minutes, seconds, frames)) return false;
    *out = HVSMPTE{static_cast<int32_t>(type),    static_cast<int32_t>(hoursTens * 10 + hoursUnits),
                   static_cast<int32_t>(minutes), static_cast<int32_t>(seconds),
                   static_cast<int32_t>(frames),  0};
    return true;
}

HRESULT SMPTETimecodeBase::AssignBCD(uint32_t type, uint32_t bcd) {
    HVSMPTE parsed;
    if (!IsTimecodeType(type) || !ParseBCD(type, bcd, &parsed)) return E_INVALIDARG;
    TakeType(type);
    record_ = parsed;
    return S_OK;
}

HRESULT SMPTETimecodeBase::AssignFrameCount(uint32_t type, uint32_t count) {
    if (!IsTimecodeType(type)) return E_INVALIDARG;
    TakeType(type);
    HVSMPTE_FrameCountToSMPTE(&record_, count);
    return S_OK;
}

HRESULT SMPTETimecodeBase::AssignNanoTime(uint32_t type, int64_t time) {
    if (!IsTimecodeType(type)) return E_INVALIDARG;
    TakeType(type);
    HvNanoTimeToHMSF(time, &record_, frameRate_);
    return S_OK;
}

HRESULT SMPTETimecodeBase::AssignText(uint32_t type, const wchar_t* text) {
    if (!text) return E_POINTER;
    if (!IsTimecodeType(type)) return E_INVALIDARG;
    TakeType(type);
    HVSMPTE_TextToSMPTE(text, &record_);
    return S_OK;
}

HRESULT SMPTETimecodeBase::SetFrameCount(uint32_t count) {
    HVSMPTE_FrameCountToSMPTE(&record_, count);
    return S_OK;
}

HRESULT SMPTETimecodeBase::SetNanoTime(int64_t time) {
    HvNanoTimeToHMSF(time, &record_, frameRate_);
    return S_OK;
}

HRESULT SMPTETimecodeBase::SetText(const wchar_t* text) {
    if (!text) return E_POINTER;
    HVSMPTE_TextToSMPTE(text, &record_);
    return S_OK;
}

void SMPTETimecodeBase::Apply(const HVSMPTE& amount, int sign) {
    if (sign > 0)
        HVSMPTE_AddSMPTE(&record_, &amount);
    else
        HVSMPTE_SubtractSMPTE(&record_, &amount);
}

HRESULT SMPTETimecodeBase::Combine(ISMPTETimecode* other, int sign) {
    if (!other) return E_POINTER;
    HVSMPTE amount{static_cast<int32_t>(other->GetType()),    static_cast<int32_t>(other->GetHours()),
                   static_cast<int32_t>(other->GetMinutes()), static_cast<int32_t>(other->GetSeconds()),
                   static_cast<int32_t>(other->GetFrames()),  0};
    Apply(amount, sign);
    return S_OK;
}

HRESULT SMPTETimecodeBase::CombineBCD(uint32_t bcd, int sign) {
    HVSMPTE amount;
    if (!ParseBCD(timecodeType_, bcd, &amount)) return E_INVALIDARG;
    Apply(amount, sign);
    return S_OK;
}

HRESULT SMPTETimecodeBase::CombineNanoTime(int64_t time, int sign) {
    if (time == 0) return S_OK;
    // Everything wraps at 24 hours, so a day's remainder is the same amount and has a positive counterpart.
    time %= kUnitsPerDay;
    if (time < 0) {
        time = -time;
        sign = -sign;
    }
    HVSMPTE amount = record_;
    HvNanoTimeToHMSF(time, &amount, frameRate_);
    Apply(amount, sign);
    return S_OK;
}

HRESULT SMPTETimecodeBase::CombineField(int field, int32_t n, int sign) {
    if (n == 0) return S_OK;
    static const int64_t kPerDay[3] = {24, 24 * 60, 24 * 3600};
    int64_t value = n;
    int64_t day = field < 3 ? kPerDay[field] : static_cast<int64_t>(HVSMPTE_FramesPerDay(record_.type));
    if (day > 0) value %= day;
    if (value < 0) {
        value = -value;
        sign = -sign;
    }
    HVSMPTE amount{record_.type, 0, 0, 0, 0, 0};
    switch (field) {
        case 0:
            amount.hours = static_cast<int32_t>(value);
            break;
        case 1:
            amount.minutes = static_cast<int32_t>(value);
            break;
        case 2:
            amount.seconds = static_cast<int32_t>(value);
            break;
        default:
            amount = record_;
            HVSMPTE_FrameCountToSMPTE(&amount, static_cast<DWORD>(value));
            break;
    }
    Apply(amount, sign);
    return S_OK;
}

// ---- factory ----

HRESULT CreateSMPTETimecode::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    IUnknown* face;
    if (riid == IID_ICreateSMPTETimecode)
        face = static_cast<ICreateSMPTETimecode*>(this);
    else if (riid == IID_IUnknown)
        face = static_cast<CopyingPool<SMPTETimecodeBase>*>(this);
    else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    face->AddRef();
    *ppv = face;
    return S_OK;
}

template <class Face, class Init> HRESULT CreateSMPTETimecode::Make(bool readOnly, Face** out, Init&& init) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ObjectPool<SMPTETimecodeBase>& pool = readOnly ? readOnly_ : editable_;
    SMPTETimecodeBase* timecode = pool.Acquire();
    if (!timecode)
        timecode = readOnly ? static_cast<SMPTETimecodeBase*>(NewObject<SMPTETimecodeRO>(this, &pool))
                            : static_cast<SMPTETimecodeBase*>(NewObject<SMPTETimecode>(this, &pool));
    if (!timecode) return E_OUTOFMEMORY;
    return CreateAndFill(S_OK, timecode, out, init,
                         [](SMPTETimecodeBase* o) { return static_cast<IEditSMPTETimecode*>(o); });
}

HRESULT CreateSMPTETimecode::CreateFromTimecode(ISMPTETimecode* source, ISMPTETimecode** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    SMPTETimecodeBase* live = nullptr;
    if (source && readOnly_.FindInUse(source, &live) == S_OK) {
        *out = static_cast<IEditSMPTETimecode*>(live);
        return S_OK;
    }
    return Make(true, out, [&](SMPTETimecodeBase* o) { return o->AssignFrom(source); });
}

HRESULT CreateSMPTETimecode::Create(uint32_t type, uint32_t hours, uint32_t minutes, uint32_t seconds,
                                    uint32_t frames, ISMPTETimecode** out) {
    return Make(true, out,
                [&](SMPTETimecodeBase* o) { return o->Assign(type, hours, minutes, seconds, frames); });
}

HRESULT CreateSMPTETimecode::CreateFromBCD(uint32_t type, uint32_t bcd, ISMPTETimecode** out) {
    return Make(true, out, [&](SMPTETimecodeBase* o) { return o->AssignBCD(type, bcd); });
}

HRESULT CreateSMPTETimecode::CreateFromFrameCount(uint32_t type, uint32_t count, ISMPTETimecode** out) {
    return Make(true, out, [&](SMPTETimecodeBase* o) { return o->AssignFrameCount(type, count); });
}

HRESULT CreateSMPTETimecode::CreateFromNanoTime(uint32_t type, int64_t time, ISMPTETimecode** out) {
    return Make(true, out, [&](SMPTETimecodeBase* o) { return o->AssignNanoTime(type, time); });
}

HRESULT CreateSMPTETimecode::CreateFromText(uint32_t type, const wchar_t* text, ISMPTETimecode** out) {
    return Make(true, out, [&](SMPTETimecodeBase* o) { return o->AssignText(type, text); });
}

HRESULT CreateSMPTETimecode::CreateEditable(IEditSMPTETimecode** out) {
    return Make(false, out, [](SMPTETimecodeBase*) { return S_OK; });
}

HRESULT CreateSMPTETimecode::CreateEditableFromTimecode(ISMPTETimecode* source, IEditSMPTETimecode** out) {
    return Make(false, out, [&](SMPTETimecodeBase* o) { return o->AssignFrom(source); });
}

HRESULT CreateSMPTETimecode::CreateEditableWith(uint32_t type, uint32_t hours, uint32_t minutes,
                                                uint32_t seconds, uint32_t frames, IEditSMPTETimecode** out) {
    return Make(false, out,
                [&](SMPTETimecodeBase* o) { return o->Assign(type, hours, minutes, seconds, frames); });
}

HRESULT CreateSMPTETimecode::CreateEditableFromBCD(uint32_t type, uint32_t bcd, IEditSMPTETimecode** out) {
    return Make(false, out, [&](SMPTETimecodeBase* o) { return o->AssignBCD(type, bcd); });
}

HRESULT CreateSMPTETimecode::CreateEditableFromFrameCount(uint32_t type, uint32_t count,
                                                          IEditSMPTETimecode** out) {
    return Make(false, out, [&](SMPTETimecodeBase* o) { return o->AssignFrameCount(type, count); });
}

HRESULT CreateSMPTETimecode::CreateEditableFromNanoTime(uint32_t type, int64_t time,
                                                        IEditSMPTETimecode** out) {
    return Make(false, out, [&](SMPTETimecodeBase* o) { return o->AssignNanoTime(type, time); });
}

HRESULT CreateSMPTETimecode::CreateEditableFromText(uint32_t type, const wchar_t* text,
                                                    IEditSMPTETimecode** out) {
    return Make(false, out, [&](SMPTETimecodeBase* o) { return o->AssignText(type, text); });
}

uint32_t CreateSMPTETimecode::TypeFromFrameRate(double rate) {
    return HvVideo_ApproxFrameRateToSmpteType(rate);
}

} // namespace Quenmark
