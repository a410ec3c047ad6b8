#include "audio/automation.h"
#include "hvcore/hvmem.h"
#include "project/persist/undo_log.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/recordservices.h"
#include "project/videoformat.h"
#include "platform/quillet/quilletfiles.h"
#include "windows/mediabin.h"

int Project_Close(HVPROJECT* p, int mixerReleaseMode, int purgeGlobalPool) {
    if (!p) return 0;
    (void)mixerReleaseMode; // the mixer's node lists are not built by this project yet
    Project_Lock(p, 1);
    Project_DestroyVideoFormats(p);
    HvMem_Free(p->pendingBlock);
    p->pendingBlock = nullptr;
    // The video output's chain goes back to the plug-in host that made it.
    RecordObjects_ReleaseChain(&p->videoOutputFx);
    Project_FreeContents(p);

    MediaPool_RemoveUnused(&p->mediaPool);
    for (int i = 0; i < MediaPool_GetNodeCount(&p->mediaPool);) {
        MediaPoolNode* node = MediaPool_GetNode(&p->mediaPool, i);
        int left = MediaPool_ReleaseNode(&p->mediaPool, node);
        if (left < 0) ++i; // a failed release leaves the node; go on with the next
        // A node that reached 0 was removed; the next node now sits at i.
    }
    if (p->nestingDepth == 0 && purgeGlobalPool) MediaPool_RemoveUnused(MediaPool_GetGlobal());
    HvSummary_Free(&p->summary);

    UndoLog_Destroy(p);
    p->undoLog = nullptr;
    MediaBin_Delete(p, p->rootMediaBin);
    p->rootMediaBin = nullptr;
    CVideoBusAutomationInterface::Destroy(p->videoBusAutomation);
    p->videoBusAutomation = nullptr;
    HvEnvelopeSet_RemoveAll(&p->videoBusEnvelopes);
    CompositeState_Reset(&p->compositeState);
    if (p->videoServicesInfo) {
        HvList_Destroy(&p->videoServicesInfo[0]);
        HvList_Destroy(&p->videoServicesInfo[1]);
        HvMem_Free(p->videoServicesInfo);
        p->videoServicesInfo = nullptr;
    }

    // The hold of the start ends as every edit ends, flushing what the close raised.
    Project_Unlock(p, 1);
    if (p->editLock.tryCount != 0) ProjectLock_Delete(&p->editLock);
    if (p->nestingDepth == 0) Project_StoreLastPath(p);

    HvMem_Free(p->interchangeBlock);
    for (int i = 0; i < p->smartFolders.list.nItems; ++i)
        CSearchSmartFolder::Destroy(reinterpret_cast<CSearchSmartFolder**>(p->smartFolders.list.pItems)[i]);
    HvList_Destroy(&p->smartFolders.list);
    Quillet_RemoveFile(p->title);

    Metadata_Release(&p->metadata);
    p->muteSoloState.~CHvUndoMuteSoloState();
    p->undoStamp.~CHvUndoLogicalTimeStamp();
    MediaPool_Destroy(&p->mediaPool);
    HvMem_Free(p);
    return 0;
}
