// The suites the host hands out, by exact name and version. A suite that is not in the table, or another
// version of one that is, is answered with null and the plug-in decides what to do without it.
#include "qvfxengine/qvfxofx.h"

#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxpropertyset.h"
#include "qvfxengine/qvfxsuites.h"
#include "platform/openfx/ofxnames.h"

#include <cstring>

namespace {

struct QvfxSuiteRow {
    const char* name;
    int version;
    const void* (*table)();
};

template <class T, const T* (*Getter)()>
const void* QvfxSuiteOf() {
    return Getter();
}

const QvfxSuiteRow kQvfxSuites[] = {
    {kOfxImageEffectSuite, 1, QvfxSuiteOf<OfxImageEffectSuiteV1, Qvfx_ImageEffectSuiteV1>},
    {kOfxPropertySuite, 1, QvfxSuiteOf<OfxPropertySuiteV1, Qvfx_PropertySuiteV1>},
    {kOfxParameterSuite, 1, QvfxSuiteOf<OfxParameterSuiteV1, Qvfx_ParameterSuiteV1>},
    {kOfxMemorySuite, 1, QvfxSuiteOf<OfxMemorySuiteV1, Qvfx_MemorySuiteV1>},
    {kOfxMultiThreadSuite, 1, QvfxSuiteOf<OfxMultiThreadSuiteV1, Qvfx_MultiThreadSuiteV1>},
    {kOfxCraleKeyframeSuite, 1, QvfxSuiteOf<OfxCraleKeyframeSuiteV1, Qvfx_KeyframeSuiteV1>},
};

} // namespace

const void* FetchSuite(OfxPropertySetHandle host, const char* suiteName, int suiteVersion) {
    if (!host) return nullptr;
    CLog* log = CQvfxPropertySetBase::FromHandle(host)->traceLog;
    QVFX_LOG(log, L"        FetchSuite('%-30hs'): hHost=0x%p, nSuiteVersion=%d", suiteName ? suiteName : "", host,
             suiteVersion);
    if (suiteName) {
        for (const QvfxSuiteRow& row : kQvfxSuites)
            if (row.version == suiteVersion && std::strcmp(row.name, suiteName) == 0) return row.table();
    }
    QVFX_LOG(log, L"            *** SUITE %hs v%d NOT SUPPORTED ***", suiteName ? suiteName : "", suiteVersion);
    return nullptr;
}
