// OpenFX status codes at the plug-in boundary: their HRESULTs in both directions and their names.
#pragma once
#include <windows.h>

#include "platform/openfx/ofxapi.h"

HRESULT OfxStatusToHResult(OfxStatus status);
OfxStatus HResultToOfxStatus(HRESULT hr);
// "kOfxStatOK" ... "kOfxStatReplyDefault" for 0..14, "UnknownOfxStatus" for anything else.
const char* OfxStatusName(OfxStatus status);
