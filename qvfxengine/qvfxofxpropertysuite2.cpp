// "OfxPropertySuite" version 1: each entry forwards to the matching slot of the property set and, for a traced
// plug-in, writes the property traffic with its values and statuses into the plug-in's log.
#include "qvfxengine/qvfxsuites.h"

#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxpropertyset.h"
#include "qvfxengine/qvfxstatus.h"

namespace {

CQvfxPropertySetBase* QvfxSet(OfxPropertySetHandle handle) {
    return CQvfxPropertySetBase::FromHandle(handle);
}

const char* QvfxTraceString(OfxStatus status, const char* value) {
    return status == kOfxStatOK && value ? value : "";
}

OfxStatus PropSetPointer(OfxPropertySetHandle handle, const char* name, int index, void* value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropSetPointer %-25hs[%d] <- 0x%p", set->GetTypeName(), name, index, value);
    return set->SetPointer(name, index, value);
}

OfxStatus PropSetString(OfxPropertySetHandle handle, const char* name, int index, const char* value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropSetString  %-25hs[%d] <- %hs", set->GetTypeName(), name, index,
                 value ? value : "");
    return set->SetString(name, index, value);
}

OfxStatus PropSetDouble(OfxPropertySetHandle handle, const char* name, int index, double value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropSetDouble  %-25hs[%d] <- %f", set->GetTypeName(), name, index, value);
    return set->SetDouble(name, index, value);
}

OfxStatus PropSetInt(OfxPropertySetHandle handle, const char* name, int index, int value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropSetInt     %-25hs[%d] <- %d", set->GetTypeName(), name, index, value);
    return set->SetInt(name, index, value);
}

OfxStatus PropSetPointerN(OfxPropertySetHandle handle, const char* name, int count, void* const* values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropSetPointerN %-25hs[0..%d]", set->GetTypeName(), name, count);
        for (int i = 0; i < count; ++i) QVFX_LOG(log, L"                        [%d] <- 0x%p", i, values[i]);
    }
    return set->SetPointerN(name, count, values);
}

OfxStatus PropSetStringN(OfxPropertySetHandle handle, const char* name, int count, const char* const* values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropSetStringN  %-25hs[0..%d]", set->GetTypeName(), name, count);
        for (int i = 0; i < count; ++i)
            QVFX_LOG(log, L"                        [%d] <- %hs", i, values[i] ? values[i] : "");
    }
    return set->SetStringN(name, count, values);
}

OfxStatus PropSetDoubleN(OfxPropertySetHandle handle, const char* name, int count, const double* values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropSetDoubleN  %-25hs[0..%d]", set->GetTypeName(), name, count);
        for (int i = 0; i < count; ++i) QVFX_LOG(log, L"                        [%d] <- %f", i, values[i]);
    }
    return set->SetDoubleN(name, count, values);
}

OfxStatus PropSetIntN(OfxPropertySetHandle handle, const char* name, int count, const int* values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropSetIntN     %-25hs[0..%d]", set->GetTypeName(), name, count);
        for (int i = 0; i < count; ++i) QVFX_LOG(log, L"                        [%d] <- %d", i, values[i]);
    }
    return set->SetIntN(name, count, values);
}

OfxStatus PropGetPointer(OfxPropertySetHandle handle, const char* name, int index, void** value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetPointer(name, index, value);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropGetPointer %-25hs[%d] -> 0x%p %hs", set->GetTypeName(), name, index,
                 *value, OfxStatusName(status));
    return status;
}

OfxStatus PropGetString(OfxPropertySetHandle handle, const char* name, int index, char** value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetString(name, index, value);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropGetString  %-25hs[%d] -> %hs %hs", set->GetTypeName(), name, index,
                 QvfxTraceString(status, *value), OfxStatusName(status));
    return status;
}

OfxStatus PropGetDouble(OfxPropertySetHandle handle, const char* name, int index, double* value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetDouble(name, index, value);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropGetDouble  %-25hs[%d] -> %f %hs", set->GetTypeName(), name, index, *value,
                 OfxStatusName(status));
    return status;
}

OfxStatus PropGetInt(OfxPropertySetHandle handle, const char* name, int index, int* value) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetInt(name, index, value);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropGetInt     %-25hs[%d] -> %d %hs", set->GetTypeName(), name, index, *value,
                 OfxStatusName(status));
    return status;
}

OfxStatus PropGetPointerN(OfxPropertySetHandle handle, const char* name, int count, void** values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetPointerN(name, count, values);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropGetPointerN %-25hs[0..%d] -> %hs", set->GetTypeName(), name, count,
                 OfxStatusName(status));
        for (int i = 0; i < count; ++i) QVFX_LOG(log, L"                          [%d] -> 0x%p", i, values[i]);
    }
    return status;
}

OfxStatus PropGetStringN(OfxPropertySetHandle handle, const char* name, int count, char** values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetStringN(name, count, values);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropGetStringN  %-25hs[0..%d] -> %hs", set->GetTypeName(), name, count,
                 OfxStatusName(status));
        for (int i = 0; i < count; ++i)
            QVFX_LOG(log, L"                          [%d] -> %hs", i, QvfxTraceString(status, values[i]));
    }
    return status;
}

OfxStatus PropGetDoubleN(OfxPropertySetHandle handle, const char* name, int count, double* values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetDoubleN(name, count, values);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropGetDoubleN %-25hs[0..%d] -> %hs", set->GetTypeName(), name, count,
                 OfxStatusName(status));
        for (int i = 0; i < count; ++i) QVFX_LOG(log, L"                          [%d] -> %f", i, values[i]);
    }
    return status;
}

OfxStatus PropGetIntN(OfxPropertySetHandle handle, const char* name, int count, int* values) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetIntN(name, count, values);
    if (CLog* log = set->traceLog) {
        QVFX_LOG(log, L"    %-27hs PropGetIntN    %-25hs[0..%d] -> %hs", set->GetTypeName(), name, count,
                 OfxStatusName(status));
        for (int i = 0; i < count; ++i) QVFX_LOG(log, L"                          [%d] -> %d", i, values[i]);
    }
    return status;
}

OfxStatus PropReset(OfxPropertySetHandle handle, const char* name) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->Reset(name);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropReset -> %hs", set->GetTypeName(), OfxStatusName(status));
    return status;
}

OfxStatus PropGetDimension(OfxPropertySetHandle handle, const char* name, int* count) {
    if (!handle) return kOfxStatErrBadHandle;
    CQvfxPropertySetBase* set = QvfxSet(handle);
    const OfxStatus status = set->GetDimension(name, count);
    if (CLog* log = set->traceLog)
        QVFX_LOG(log, L"    %-27hs PropGetDimension %hs -> %d %hs", set->GetTypeName(), name, *count,
                 OfxStatusName(status));
    return status;
}

const OfxPropertySuiteV1 kQvfxPropertySuiteV1 = {
    PropSetPointer,  PropSetString,  PropSetDouble,  PropSetInt,     PropSetPointerN, PropSetStringN,
    PropSetDoubleN,  PropSetIntN,    PropGetPointer, PropGetString,  PropGetDouble,   PropGetInt,
    PropGetPointerN, PropGetStringN, PropGetDoubleN, PropGetIntN,    PropReset,       PropGetDimension,
};

} // namespace

const OfxPropertySuiteV1* Qvfx_PropertySuiteV1() {
    return &kQvfxPropertySuiteV1;
}
