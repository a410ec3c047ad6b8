// The argument sets of a Custom parameter's interpolation callback. The parameter's key list keeps one of
// each and refills the input set for every evaluation.
#pragma once
#include "qvfxengine/qvfxpropertyset.h"

struct QvfxKey;
struct QvfxKeyList;
class CQvfxPlugInParameter;

class CQvfxPropertySetCustomInterpInArg : public CQvfxPropertySetBase {
public:
    explicit CQvfxPropertySetCustomInterpInArg(CQvfxPlugInParameter* parameter);
    ~CQvfxPropertySetCustomInterpInArg() override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDouble(const char* name, int index, double* value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "CustomParamInterpV1InArgs"; }

    // Time, amount and key times every time; the two value texts only when the key pair changed.
    void Fill(const QvfxKey* a, const QvfxKey* b, double time, double amount);

private:
    double time_ = 0, amount_ = 0, keyTimes_[2] = {0, 0};
    QvfxUtf8Cache values_[2];
    QvfxUtf8Cache name_;
    const QvfxKey* lastA_ = nullptr;
    const QvfxKey* lastB_ = nullptr;
};

class CQvfxPropertySetCustomInterpOutArg : public CQvfxPropertySetBase {
public:
    CQvfxPropertySetCustomInterpOutArg() : CQvfxPropertySetBase(nullptr) {}
    ~CQvfxPropertySetCustomInterpOutArg() override;
    OfxStatus SetString(const char* name, int index, const char* value) override;
    OfxStatus GetString(const char* name, int index, char** value) override;
    OfxStatus GetDimension(const char* name, int* count) override;
    const char* GetTypeName() override { return "CustomParamInterpV1OutArgs"; }

    const wchar_t* Value() const { return value_; }
    void Clear() { QvfxFreeString(&value_); }

private:
    wchar_t* value_ = nullptr;
    QvfxUtf8Cache cache_;
};

// Calls the parameter's interpolation callback for keys a and b at the time with the amount (0..1); the
// text it returned, or null when it gave none or faulted.
const wchar_t* QvfxInterpArgs_Interpolate(QvfxKeyList* list, const QvfxKey* a, const QvfxKey* b, double time,
                                          double amount);
void QvfxInterpArgs_Destroy(CQvfxPropertySetCustomInterpInArg* in, CQvfxPropertySetCustomInterpOutArg* out);
