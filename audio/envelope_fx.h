// Effect-parameter envelopes (types 301-400): the binding to a plug-in parameter of the owner's effect chain,
// its information from the plug-in (data type, jumps, label, unit, value names), value texts, retargeting to
// another type, and the utilities around them (names, tooltips, the shown-envelope filter).
#pragma once
#include "audio/envelope.h"

#include <windows.h>

struct IBaseFilter;

// Stores the binding and refreshes the information at once. A null envelope is ignored.
void HvEnvelope_BindToPlugIn(tHVENVELOPE* envelope, uint32_t paramIndex, int32_t plugInIndex, const GUID& cls);
// Asks the bound plug-in for its parameter information; the outcome is paramInfoValid.
void HvEnvelope_RefreshParamInfo(tHVENVELOPE* envelope);
// The plug-in at the envelope's plug-in index in its owner's chain; E_FAIL when there is none.
HRESULT HvEnvelope_GetPlugInFilter(const tHVENVELOPE* envelope, IBaseFilter** filter);
// A value in the plug-in's terms ("%d %s", "%.3f %s", TRUE/FALSE, the enumeration name), at most size-1
// characters.
void HvEnvelope_GetParamValueText(tHVENVELOPE* envelope, double value, wchar_t* text, int size);
// Makes the envelope take a template's type, limits and neutral value, rescaling its points: 1 when there is
// nothing to do, E_FAIL when a discrete template would receive moving curves, else 0.
HRESULT HvEnvelope_TakeTypeAndRange(tHVENVELOPE* envelope, const tHVENVELOPE* templ);
HRESULT HvEnvelope_CheckTemplateCurves(const tHVENVELOPE* envelope, const tHVENVELOPE* templ);
// The Properties point command: moves the timeline cursor to point `index` (or the time under `pixelTime` when
// usePointTime is 0) and shows the owner's chain at the plug-in.
void HvEnvelope_ShowPlugIn(tHVENVELOPE* envelope, int index, int64_t pixelTime, int usePointTime);

int EnvelopeOwner_GetFxCount(const tHVENVELOPESET* set);
void EnvelopeOwner_ShowFxChain(void* owner, int plugInIndex);
// "plug-in: parameter".
void HvEnvelope_GetFxDisplayName(tHVENVELOPE* envelope, wchar_t* buffer, int size);
// "plug-in: parameter at time is value" for a point, "plug-in: parameter" without; the length.
int HvEnvelope_GetPointTooltip(wchar_t* text, int size, tHVENVELOPE* envelope, const tHVENVELOPE_PT* point);
void HvEnvelopeSet_SetFxEnvelopeFilter(tHVENVELOPESET* set, int value);
// Steps the shown effect-parameter envelope forward or backward; 0 when the set has none.
int HvEnvelopeSet_CycleFxEnvelopeFilter(tHVENVELOPESET* set, bool forward);
// Whether the plug-in at an index is automated, by the lowest effect-parameter envelope of the set.
int HvEnvelopeSet_IsPlugInAutomated(const tHVENVELOPESET* set, int plugInIndex);
// True when any filter of an effect graph answers IMediaParamInfo.
bool FxGraph_HasAutomatableFx(IUnknown* graph);
