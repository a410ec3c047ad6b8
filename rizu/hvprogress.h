// IHvProgress: the framework's progress interface. Long operations report through it and poll IsCancelled,
// which answers HV_E_CANCELLED once the user has cancelled.
#pragma once

#include <unknwn.h>

#include <cstdint>

// {D6EBCEC1-766C-11D3-9627-00C04F68BE42}
inline constexpr IID IID_IHvProgress = {
    0xD6EBCEC1, 0x766C, 0x11D3, {0x96, 0x27, 0x00, 0xC0, 0x4F, 0x68, 0xBE, 0x42}};

struct IHvProgress : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Begin(const wchar_t* text, uint64_t total) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetText(const wchar_t* text) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetRange(uint64_t total) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPos(uint64_t position) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsCancelled() = 0;
    virtual HRESULT STDMETHODCALLTYPE End() = 0;
};
__CRT_UUID_DECL(IHvProgress, 0xD6EBCEC1, 0x766C, 0x11D3, 0x96, 0x27, 0x00, 0xC0, 0x4F, 0x68, 0xBE, 0x42)
