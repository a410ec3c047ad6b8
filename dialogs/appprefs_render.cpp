#include "dialogs/appprefs.h"

void AppPrefs_SetVideoRenderDefaults(tHVAPPPREFS* p) {
    p->useVideoReaderThread = 1;
    p->readerThreadMax = 4;
    p->maxTrackCacheElements3D = 8;
    p->maxTotalCacheElements3D = 16;
    p->minVideoRenderThreads = 1;
    p->maxVideoRenderThreads64 = 16;
    p->maxForMaxVideoRenderThreads = 16;
    p->disableMultiCoreRendering = 0;
    p->videoCacheMaxExpected = 16;
    p->ramCacheInsertionThreshold = 100;
    p->enableVideoBypassSelection = 0;
    p->videoBypassSelection[0] = 0.0f;
    p->videoBypassSelection[1] = 0.0f;
    p->videoBypassSelection[2] = 0.5f;
    p->videoBypassSelection[3] = 1.0f;
    p->auxilaryVideoSource = 0;
    p->tileWidth = 0;
    p->tileHeight = 0;
    p->openCLFlushKernels = 0;
    p->openCLFlushUnmaps = 0;
    p->openCLTrackBypass = 0;
    p->rgbChecker1 = 0x00C0C0C0;
    p->rgbChecker2 = 0x00FFFFFF;
}
