#include "project/persist/undo_step_name.h"

void UndoName_Build(int32_t, const wchar_t* text, BOOL, wchar_t name[128]) {
    name[0] = 0;
    if (text) lstrcpynW(name, text, 128);
}
