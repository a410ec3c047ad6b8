#include "media/cralevideoinfo.h"

#include "dialogs/prefs/prefs.h"

namespace Quenmark {

HRESULT CraleVideoInfoBase::SetFromSizeAndFrameProps(const uint32_t size[2], const VideoFrameProps* props) {
    HRESULT hr = VideoInfoBase::SetFromSizeAndFrameProps(size, props);
    if (FAILED(hr) || fieldOrder_ != 0 || GetExactFrameRate() != 24000.0 / 1001.0) return hr;
    int32_t mode = g_AppPrefs.pulldownModeForExternalMonitor;
    pulldown_ = mode == 1 ? PULLDOWN_Mode1 : (mode == 2 ? PULLDOWN_Mode2 : GUID_NULL);
    return hr;
}

} // namespace Quenmark
