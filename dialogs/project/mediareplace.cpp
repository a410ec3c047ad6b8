#include "dialogs/project/mediareplace.h"

#include "media/mpool/mediapool.h"
#include "project/events.h"
#include "project/project.h"
#include "project/projectaccess.h"
#include "project/projectlock.h"
#include "project/takes.h"

HRESULT Project_ReplaceMediaReferences(HVPROJECT* project, HVMEDIA* oldMedia, HVMEDIA* newMedia, int) {
    if (!project || !oldMedia || !newMedia) return E_POINTER;
    if (oldMedia == newMedia) return S_OK;
    ProjectLockHold hold(project, 1);
    MediaPool* pool = &project->mediaPool;
    HRESULT hr = MediaPool_InsertMedia(pool, newMedia);
    if (FAILED(hr)) return hr;
    for (int i = 0; i < Project_GetTrackCount(project); ++i) {
        HVTRACK* track = Project_GetTrack(project, i);
        for (int e = 0; e < Track_GetEventCount(track); ++e) {
            HVEVENT* event = Track_GetEvent(track, e);
            for (int k = Event_GetTakeCount(event) - 1; k >= 0; --k) {
                HVTAKE* take = Event_GetTake(event, k);
                if (take && take->media == oldMedia && FAILED(hr = Take_ReplaceMedia(take, newMedia))) return hr;
            }
        }
    }
    // What is left of the old media's references (the pool's own) moves over, and its entry goes.
    for (int left = MediaPool_GetMediaRefCount(pool, oldMedia); left > 0; --left) {
        if (FAILED(hr = MediaPool_ReleaseMedia(pool, oldMedia, 0, nullptr, 0))) return hr;
        MediaPool_AddRefMedia(pool, newMedia, 0);
    }
    if (MediaPool_GetMediaRefCount(pool, oldMedia) == 0) MediaPool_RemoveMedia(pool, oldMedia);
    return S_OK;
}
