#include "video2/render/imagepool/gpucontext.h"

#include "dialogs/appprefs.h"

GPU_ACCELERATION* HvGpu_ContextBlock() {
    // Without a GPU back end the largest image is unbounded for the CPU and no queue exists.
    static GPU_ACCELERATION block = [] {
        GPU_ACCELERATION b{};
        b.cxMaxImage = b.cyMaxImage = 16384;
        return b;
    }();
    return &block;
}

HvOpenCLEntryPoints* HvOpenCL_EntryPoints() {
    static HvOpenCLEntryPoints entries{};
    return &entries;
}

bool HvGpu_PathEnabled(const GPU_ACCELERATION& accel) {
    return AppPrefs_Get()->enableOpenCLPath && accel.clQueue != nullptr;
}
