// The suite tables the host hands out through FetchSuite, one getter per table.
#pragma once
#include "platform/openfx/ofxapi.h"

const OfxPropertySuiteV1* Qvfx_PropertySuiteV1();
const OfxParameterSuiteV1* Qvfx_ParameterSuiteV1();
const OfxImageEffectSuiteV1* Qvfx_ImageEffectSuiteV1();
const OfxCraleKeyframeSuiteV1* Qvfx_KeyframeSuiteV1();
const OfxMemorySuiteV1* Qvfx_MemorySuiteV1();
const OfxMultiThreadSuiteV1* Qvfx_MultiThreadSuiteV1();
