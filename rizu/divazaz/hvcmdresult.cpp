#include "rizu/divazaz/hvcmdresult.h"

void HvCommandResult_Init(HvCommandResult* result) {
    result->nReportKind = 0;
    result->nMessageId = 0;
    result->hrResult = 0;
    result->strMessage.Empty();
    result->uBoxStyle = 48;
    result->nBoxValue2 = 0;
    result->fReportEnabled = 1;
    result->strText2.Empty();
    result->strText3.Empty();
    result->strText4.Empty();
    result->pReporter = nullptr;
}
