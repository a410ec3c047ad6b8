// The factory lives behind a lock so that loaders on worker threads (thumbnails, previews) can borrow it
// while the UI thread initialises or releases it.
#include "rizu/cgraphics/hvwic.h"

#include <mutex>

namespace {

std::mutex g_lock;
IWICImagingFactory* g_factory = nullptr;
long g_users = 0;
bool g_comInitialised = false; // COM was initialised here for the factory's lifetime

} // namespace

HRESULT HvInitWIC() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_factory) {
        // Start-up may run before anything initialised COM on the UI thread.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        IWICImagingFactory* factory = nullptr;
        const HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
        if (FAILED(hr)) {
            if (SUCCEEDED(com)) CoUninitialize();
            return hr;
        }
        g_factory = factory;
        g_comInitialised = SUCCEEDED(com);
    }
    ++g_users;
    return S_OK;
}

void HvDeInitWIC() {
    IWICImagingFactory* release = nullptr;
    bool uninitialise = false;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_users == 0) return;
        if (--g_users == 0) {
            release = g_factory;
            g_factory = nullptr;
            uninitialise = g_comInitialised;
            g_comInitialised = false;
        }
    }
    if (release) release->Release();
    if (uninitialise) CoUninitialize();
}

IWICImagingFactory* HvWIC_GetFactory() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_factory) g_factory->AddRef();
    return g_factory;
}
