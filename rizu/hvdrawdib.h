// CHvDrawDibManager: the application-wide pool of Video for Windows DrawDib handles. Windows and controls
// that draw DIBs borrow a handle instead of opening their own; handles stay open in the pool until it is
// cleared. Every operation takes the pool's lock, so controls on other threads may borrow too.
#pragma once

#include "hvcore/hvlist.h"
#include "rizu/hvcritsec.h"

#include <vfw.h>

class CHvDrawDibManager {
public:
    CHvDrawDibManager();
    virtual ~CHvDrawDibManager();
    CHvDrawDibManager(const CHvDrawDibManager&) = delete;
    CHvDrawDibManager& operator=(const CHvDrawDibManager&) = delete;

    // Empties the pool, then creates its list.
    HRESULT Init();
    // A free pooled handle, or a new one (HV_E_THREADCREATE when none can be opened). HV_E_NOIMAGEFACTORY
    // without a list. *handle is null on failure.
    HRESULT Acquire(HDRAWDIB* handle);
    // Gives a handle back (it stays open). HV_S_NOTHINGDONE for a null handle; HV_E_NOTFOUND for one not
    // pooled.
    HRESULT Release(HDRAWDIB* handle);
    // Closes every pooled handle and destroys the list.
    void Clear();

private:
    struct Entry {
        HDRAWDIB handle;
        int32_t inUse;
    };

    CHvCriticalSection m_lock;
    tHVLIST m_list = {};
};
