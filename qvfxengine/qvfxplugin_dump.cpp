// The two dumps a context record writes into its own log when it is made, and the record's memory estimate.
#include "qvfxengine/qvfxplugin.h"

#include "qvfxengine/qvfxclip.h"
#include "qvfxengine/qvfxlog.h"
#include "qvfxengine/qvfxparam.h"

#include <initializer_list>
#include <cwchar>

namespace {

const wchar_t kQvfxRule[] = L"=========================================================================";

// "    Label                         = 'text'", or NULL for a missing text.
void QvfxDumpText(CLog* log, const wchar_t* label, const wchar_t* text) {
    if (text)
        QVFX_LOG(log, L"    %-30s= '%s'", label, text);
    else
        QVFX_LOG(log, L"    %-30s= NULL", label);
}

void QvfxDumpParamText(CLog* log, const wchar_t* label, const wchar_t* text) {
    if (text)
        QVFX_LOG(log, L"    %-19s= '%s'", label, text);
    else
        QVFX_LOG(log, L"    %-19s= NULL", label);
}

size_t QvfxTextBytes(const wchar_t* text) {
    return text ? (std::wcslen(text) + 1) * 2 : 0;
}

// "         name          = value" lines of the type values.
void QvfxDumpInt(CLog* log, const wchar_t* name, int value) {
    QVFX_LOG(log, L"         %-14s= %d", name, value);
}
void QvfxDumpDouble(CLog* log, const wchar_t* name, double value) {
    QVFX_LOG(log, L"         %-14s= %.6f", name, value);
}
void QvfxDumpInts(CLog* log, const wchar_t* name, const int32_t* v, int n) {
    if (n == 2)
        QVFX_LOG(log, L"         %-14s= [%d,%d]", name, v[0], v[1]);
    else
        QVFX_LOG(log, L"         %-14s= [%d,%d,%d]", name, v[0], v[1], v[2]);
}
void QvfxDumpDoubles(CLog* log, const wchar_t* name, const double* v, int n) {
    if (n == 2)
        QVFX_LOG(log, L"         %-14s= [%.6f,%.6f]", name, v[0], v[1]);
    else
        QVFX_LOG(log, L"         %-14s= [%.6f,%.6f,%.6f]", name, v[0], v[1], v[2]);
}

void QvfxDumpIntLimits(CLog* log, const CQvfxPlugInParameter* p, int n) {
    const QvfxParamValues& v = p->v;
    const struct {
        const wchar_t* name;
        const int32_t* values;
    } rows[] = {{L"nDefault", v.iDefault}, {L"nValue", v.iValue},           {L"nMin", v.iMin},
                {L"nMax", v.iMax},         {L"nDisplayMin", v.iDisplayMin}, {L"nDisplayMax", v.iDisplayMax}};
    for (const auto& row : rows) {
        if (n == 1)
            QvfxDumpInt(log, row.name, row.values[0]);
        else
            QvfxDumpInts(log, row.name, row.values, n);
    }
}

void QvfxDumpDoubleLimits(CLog* log, const CQvfxPlugInParameter* p, int n) {
    const QvfxParamValues& v = p->v;
    const struct {
        const wchar_t* name;
        const double* values;
    } rows[] = {{L"dDefault", v.dDefault}, {L"dValue", v.dValue},           {L"dMin", v.dMin},
                {L"dMax", v.dMax},         {L"dDisplayMin", v.dDisplayMin}, {L"dDisplayMax", v.dDisplayMax}};
    for (const auto& row : rows) {
        if (n == 1)
            QvfxDumpDouble(log, row.name, row.values[0]);
        else
            QvfxDumpDoubles(log, row.name, row.values, n);
    }
    QvfxDumpDouble(log, L"dIncrement", v.increment);
    QvfxDumpInt(log, L"nDigits", v.digits);
}

void QvfxDumpBits(CLog* log, uint32_t bits, std::initializer_list<const wchar_t*> names) {
    int bit = 0;
    for (const wchar_t* name : names) QvfxDumpInt(log, name, (bits >> bit++) & 1);
}

void QvfxDumpTypeValues(CLog* log, const CQvfxPlugInParameter* p) {
    const QvfxParamValues& v = p->v;
    const int n = QvfxParamDimension(p->type);
    switch (p->type) {
        case QVFXPLUGIN_PARAMTYPE_PAGE:
            if (!v.list.cbItem || v.list.nItems == 0) {
                QVFX_LOG(log, L"         NO CHILDREN FOR PAGE hlstChildren = 0x%p", v.list.pItems);
                break;
            }
            for (int i = 0; i < v.list.nItems; ++i) {
                const QvfxPageChild& child = reinterpret_cast<const QvfxPageChild*>(v.list.pItems)[i];
                QVFX_LOG(log, L"      Child %d", i);
                QVFX_LOG(log, L"         %-14s= 0x%p", L"pParent", child.parent);
                QvfxDumpInt(log, L"nIndex", child.index);
                QVFX_LOG(log, L"         %-14s= 0x%p '%s'", L"pParameter", child.child,
                         child.child && child.child->name ? child.child->name : L"");
            }
            break;
        case QVFXPLUGIN_PARAMTYPE_GROUP:
            QvfxDumpInt(log, L"nGroup", v.iValue[0]);
            break;
        case QVFXPLUGIN_PARAMTYPE_PUSHBUTTON:
        case QVFXPLUGIN_PARAMTYPE_IMAGE:
            break;
        case QVFXPLUGIN_PARAMTYPE_BOOLEAN:
            QvfxDumpInt(log, L"fDefault", v.iDefault[0]);
            QvfxDumpInt(log, L"fValue", v.iValue[0]);
            break;
        case QVFXPLUGIN_PARAMTYPE_CHOICE:
            QvfxDumpInt(log, L"nDefault", v.iDefault[0]);
            if (!v.list.cbItem || v.list.nItems == 0) {
                QVFX_LOG(log, L"         NO CHOICES FOR CHOICE hlstChoices = 0x%p", v.list.pItems);
                break;
            }
            for (int i = 0; i < v.list.nItems; ++i) {
                const QvfxChoiceOption& option = reinterpret_cast<const QvfxChoiceOption*>(v.list.pItems)[i];
                QVFX_LOG(log, L"      Choice %d", i);
                QVFX_LOG(log, L"         %-14s= 0x%p", L"pParent", option.parent);
                QvfxDumpInt(log, L"nIndex", option.index);
                QVFX_LOG(log, L"         %-14s= '%s'", L"pszChoice", option.text ? option.text : L"");
            }
            break;
        case QVFXPLUGIN_PARAMTYPE_RGB:
        case QVFXPLUGIN_PARAMTYPE_RGBA: {
            const wchar_t* defaults[] = {L"drDefault", L"dgDefault", L"dbDefault", L"daDefault"};
            const wchar_t* values[] = {L"dr", L"dg", L"db", L"da"};
            for (int c = 0; c < n; ++c) QvfxDumpDouble(log, defaults[c], v.dDefault[c]);
            for (int c = 0; c < n; ++c) QvfxDumpDouble(log, values[c], v.dValue[c]);
            break;
        }
        case QVFXPLUGIN_PARAMTYPE_INTEGER:
        case QVFXPLUGIN_PARAMTYPE_INTEGER2D:
        case QVFXPLUGIN_PARAMTYPE_INTEGER3D:
            QvfxDumpIntLimits(log, p, n);
            break;
        case QVFXPLUGIN_PARAMTYPE_DOUBLE:
            QvfxDumpBits(log, v.doubleType,
                         {L"fPlain", L"fAngle", L"fScale", L"fTime", L"fAbsoluteTime", L"fNormalizedX",
                          L"fNormalizedXAbsolute", L"fNormalizedY", L"fNormalizedYAbsolute"});
            QvfxDumpDoubleLimits(log, p, 1);
            break;
        case QVFXPLUGIN_PARAMTYPE_DOUBLE2D:
        case QVFXPLUGIN_PARAMTYPE_DOUBLE3D:
            QvfxDumpBits(log, v.doubleType, {L"fPlain", L"fScale", L"fNormalizedXY", L"fNormalizedXYAbsolute"});
            QvfxDumpDoubleLimits(log, p, n);
            break;
        case QVFXPLUGIN_PARAMTYPE_STRING:
        case QVFXPLUGIN_PARAMTYPE_CUSTOM:
            if (v.text)
                QVFX_LOG(log, L"         %-14s= '%s'", L"pszValue", v.text);
            else
                QVFX_LOG(log, L"         %-14s= NULL", L"pszValue");
            break;
        default:
            QVFX_LOG(log, L"%hs: unknown parameter eType=%d", "CQvfxPlugIn::LogDumpPlugInParams", p->type);
            break;
    }
}

size_t QvfxParameterMemory(const CQvfxPlugInParameter* p) {
    const QvfxParamValues& v = p->v;
    size_t bytes = 288;
    for (const wchar_t* text : {p->name, p->definition, p->label, p->hint, p->scriptName, p->parentName})
        bytes += QvfxTextBytes(text);
    switch (p->type) {
        case QVFXPLUGIN_PARAMTYPE_PAGE:
            bytes += 24 * static_cast<size_t>(v.list.cbItem ? v.list.nItems : 0);
            break;
        case QVFXPLUGIN_PARAMTYPE_CHOICE:
            for (int i = 0; i < p->GetChoiceCount(); ++i) bytes += 24 + QvfxTextBytes(p->GetChoiceText(i));
            break;
        case QVFXPLUGIN_PARAMTYPE_STRING:
        case QVFXPLUGIN_PARAMTYPE_CUSTOM:
            bytes += QvfxTextBytes(v.text) + QvfxTextBytes(v.textDefault);
            break;
        case QVFXPLUGIN_PARAMTYPE_INTEGER2D:
        case QVFXPLUGIN_PARAMTYPE_INTEGER3D:
        case QVFXPLUGIN_PARAMTYPE_DOUBLE2D:
        case QVFXPLUGIN_PARAMTYPE_DOUBLE3D:
            bytes += 80;
            for (const wchar_t* label : v.labels) bytes += QvfxTextBytes(label);
            break;
        case QVFXPLUGIN_PARAMTYPE_IMAGE:
            if (v.image) bytes += static_cast<size_t>(v.image->biSizeImage);
            break;
        default:
            break;
    }
    return bytes;
}

} // namespace

size_t CQvfxPlugIn::ApproxMemory() const {
    size_t bytes = 1320;
    for (const wchar_t* text : {label, shortLabel, longLabel, grouping, description, helpFile})
        bytes += text ? (std::wcslen(text) + 1) * 2 : 0;
    if (presetLibrary) bytes += 1592;
    if (ownLog) bytes += 1120;
    for (int i = 0; i < clipCount; ++i) {
        const CQvfxClip* clip = clips[i];
        bytes += 256;
        for (const wchar_t* text : {clip->name, clip->label, clip->shortLabel, clip->longLabel})
            bytes += QvfxTextBytes(text);
    }
    for (int i = 0; i < parameters.Count(); ++i)
        if (parameters.At(i)) bytes += QvfxParameterMemory(parameters.At(i));
    return bytes;
}

void CQvfxPlugIn::LogDumpPlugInInfo(CLog* log) {
    if (!log) return;
    if (!parent && IsDescribePending()) EnsureDescribed();
    QVFX_LOG(log, L"%s", kQvfxRule);
    QVFX_LOG(log, L"**** Dumping video plug-in Information ****");
    QVFX_LOG(log, L"    %-30s= 0x%p", L"pPlugin Address", this);
    QVFX_LOG(log, L"    %-30s= 0x%x", L"pPlugin Memory Approx", static_cast<unsigned>(ApproxMemory()));
    static const char* const kEffectTypes[] = {"Unknown",   "Compositor", "General", "Filter",
                                               "Generator", "Transition", "Retimer", "Paint"};
    if (contextKind >= 0 && contextKind <= 7) QVFX_LOG(log, L"    %-30s= %-11hs", L"EffectType", kEffectTypes[contextKind]);
    QvfxDumpText(log, L"UniqueID", GetIdentifier());
    QvfxDumpText(log, L"Label", label);
    QvfxDumpText(log, L"Short Label", shortLabel);
    QvfxDumpText(log, L"Long Label", longLabel);
    QvfxDumpText(log, L"Grouping", grouping);
    QvfxDumpText(log, L"Description", description);
    QvfxDumpText(log, L"Plugin Path", GetPath());
    int major = 0, minor = 0;
    GetVersion(&major, &minor);
    QVFX_LOG(log, L"    %-30s= %d.%d", L"Version", major, minor);
    static const char* const kSafety[] = {"Unsafe", "Instance Safe", "Fully Safe"};
    QVFX_LOG(log, L"    %-30s= %hs", L"Thread Safety",
             threadSafety >= 0 && threadSafety <= 2 ? kSafety[threadSafety] : "");
    static const wchar_t* const kEffectFlags[] = {
        L"Supports MultiResolution", L"Supports Multiple Clip Depths", L"Supports Multiple Clip PARs",
        L"Supports Tiles",           L"Temporal Clip Access",          L"Field Render Twice Always",
        L"Host Frame Threading",     L"Single Instance"};
    for (int bit = 0; bit < 8; ++bit) QVFX_LOG(log, L"    %-30s= %d", kEffectFlags[bit], (effectFlags >> bit) & 1);
    static const wchar_t* const kDepths[] = {L"BGRA Byte", L"BGRA Short", L"BGRA Float", L"BGRA Double",
                                             L"RGBA Byte", L"RGBA Short", L"RGBA Float", L"RGBA Double"};
    for (int bit = 0; bit < 8; ++bit)
        if (bitDepths & (1u << bit)) QVFX_LOG(log, L"    %-30s: %s", L"BitDepth Available", kDepths[bit]);
    QVFX_LOG(log, L"    %-30s= 0x%p", L"pHWndInteract Address", reinterpret_cast<void*>(hwndInteractMain));
    QVFX_LOG(log, L"%s", kQvfxRule);
    QVFX_LOG(log, L"**** %d Clips defined ****", clipCount);
    static const wchar_t* const kComponents[] = {L"None", L"RGBA", L"Alpha"};
    static const wchar_t* const kExtractions[] = {L"Both", L"Single", L"Double"};
    for (int i = 0; i < clipCount; ++i) {
        const CQvfxClip* clip = clips[i];
        QVFX_LOG(log, L"    Clip %d", i);
        QVFX_LOG(log, L"        Name = '%s'", clip->name ? clip->name : L"");
        QVFX_LOG(log, L"        Label = '%s'", clip->label ? clip->label : L"");
        QVFX_LOG(log, L"        Temporal Access = %d", (clip->flags & QVFX_CLIP_TEMPORAL) ? 1 : 0);
        QVFX_LOG(log, L"        Optional = %d", (clip->flags & QVFX_CLIP_OPTIONAL) ? 1 : 0);
        QVFX_LOG(log, L"        Is Mask = %d", (clip->flags & QVFX_CLIP_ISMASK) ? 1 : 0);
        QVFX_LOG(log, L"        Supports Tiles = %d", (clip->flags & QVFX_CLIP_TILES) ? 1 : 0);
        for (int bit = 0; bit < 3; ++bit)
            if (clip->components & (1u << bit)) QVFX_LOG(log, L"        Supported Component : %s", kComponents[bit]);
        if (clip->fieldExtraction >= 0 && clip->fieldExtraction <= 2)
            QVFX_LOG(log, L"        Field Extraction = %s", kExtractions[clip->fieldExtraction]);
    }
}

void CQvfxPlugIn::LogDumpPlugInParams(CLog* log) {
    if (!log) return;
    QVFX_LOG(log, L"%s", kQvfxRule);
    QVFX_LOG(log, L"**** Dumping video plug-in Parameters ****");
    for (int i = 0; i < parameters.Count(); ++i) {
        const CQvfxPlugInParameter* p = parameters.At(i);
        QVFX_LOG(log, L"");
        if (!p) {
            QVFX_LOG(log, L"  == Plug-In Parameter is NULL ==");
            continue;
        }
        QVFX_LOG(log, L"  == Plug-In Parameter %d ==", i);
        QVFX_LOG(log, L"    %-19s= 0x%p", L"pParam Address", p);
        QvfxDumpParamText(log, L"Name", p->name);
        QvfxDumpParamText(log, L"Definition", p->definition);
        QvfxDumpParamText(log, L"Label", p->label);
        QvfxDumpParamText(log, L"Hint", p->hint);
        QvfxDumpParamText(log, L"Script Name", p->scriptName);
        QVFX_LOG(log, L"    %-19s= %s", L"Parent", p->parentName ? p->parentName : L"***NONE***");
        const struct {
            const wchar_t* name;
            uint32_t bit;
        } kFlags[] = {{L"Slaved", QVFX_PARAM_SLAVED},     {L"Enabled", QVFX_PARAM_ENABLED},
                      {L"Secret", QVFX_PARAM_SECRET},     {L"Can Animate", QVFX_PARAM_ANIMATES},
                      {L"Persist", QVFX_PARAM_PERSISTENT}, {L"Evaluate On Change", QVFX_PARAM_EVALONCHANGE}};
        for (const auto& flag : kFlags)
            QVFX_LOG(log, L"    %-19s= %hs", flag.name, (p->flags & flag.bit) ? "YES" : "NO");
        const char* typeName = QvfxParamTypeEnumName(p->type);
        if (typeName) QVFX_LOG(log, L"    --QVFXPLUGIN_PARAMTYPE_%hs", typeName);
        QvfxDumpTypeValues(log, p);
    }
}
