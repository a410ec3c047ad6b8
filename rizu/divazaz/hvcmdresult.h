// The result record of a command run: how a failure is reported and with which texts.
#pragma once

#include "rizu/hvstring.h"

class IHvCommandReporter;

struct HvCommandResult {
    int32_t nReportKind;
    uint32_t nMessageId;
    HRESULT hrResult;
    CHvString strMessage;
    uint32_t uBoxStyle;
    int32_t nBoxValue2;
    int32_t fReportEnabled;
    CHvString strText2;
    CHvString strText3;
    CHvString strText4;
    IHvCommandReporter* pReporter;
};

// A record that reports a failed run in a warning box (style 48): kind 0, no message id, no code, empty
// texts.
void HvCommandResult_Init(HvCommandResult* result);
