#include "rizu/cgraphics/hvwic.h"

#include <mutex>
#include <wincodec.h>

namespace {

std::mutex g_lock;
IWICImagingFactory* g_factory = nullptr;
int g_users = 0;
bool g_comInitialised = false;

} // namespace

HRESULT HvInitWIC() {
    std::lock_guard guard(g_lock);
    if (g_users > 0) {
        ++g_users;
        return S_OK;
    }
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool initialised = SUCCEEDED(com);
    IWICImagingFactory* factory = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        if (initialised) CoUninitialize();
        return hr;
    }
    g_factory = factory;
    g_comInitialised = initialised;
    g_users = 1;
    return S_OK;
}

void HvDeInitWIC() {
    std::lock_guard guard(g_lock);
    if (g_users == 0 || --g_users > 0) return;
    g_factory->Release();
    g_factory = nullptr;
    if (g_comInitialised) CoUninitialize();
    g_comInitialised = false;
}

IWICImagingFactory* HvGetWICFactory() {
    std::lock_guard guard(g_lock);
    return g_factory;
}
