// The skin manager of framework applications: the skin engine's manager with the framework's reactions
// (refreshing the application's top windows, reporting exceptions of subclassed skinned controls).
#pragma once

#include "skin/hvskyn.h"

class CHvWSkynManagerFramework : public CHvWSkynManager {
public:
    // Every top-level window whose owner chain reaches the main window (the main window included) is told of
    // the change and redrawn; nothing without a main window or with flag 0.
    void RefreshTopWindows(int ignored, int flag) override;
    HRESULT LoadSkin(const wchar_t* name, CHvErrorLog* log) override;
    LONG FilterSubclassedCtlException(EXCEPTION_POINTERS* exception) override;
};
