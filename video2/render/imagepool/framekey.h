// Frame keys: SHA-1 digests of everything that decides a picture. Equal keys name the same frame, so the
// pool's cache hands back a frame instead of rendering or reading it again. Keys are built incrementally:
// a finished digest can be reopened and more data added on top of it, and one key can take in another's
// digest, which is how slice keys merge into frame keys.
#pragma once
#include <unknwn.h>
#include <stdint.h>

// {941A8249-7A54-49A9-A9B3-ACDAF401800F}
inline constexpr GUID IID_IHash = {0x941A8249, 0x7A54, 0x49A9, {0xA9, 0xB3, 0xAC, 0xDA, 0xF4, 0x01, 0x80, 0x0F}};

struct IHash : public IUnknown {
    // Takes over another hash's whole state; null resets to the initial state.
    virtual void STDMETHODCALLTYPE CopyFrom(IHash* other) = 0;
    virtual void STDMETHODCALLTYPE Update(const void* data, int32_t length) = 0;
    // 1 until the hash is finalised.
    virtual int32_t STDMETHODCALLTYPE IsOpen() = 0;
    // The 20-byte digest (finalising first when needed); length receives 20.
    virtual const uint8_t* STDMETHODCALLTYPE GetDigest(int32_t* length) = 0;
    // Clears the finalised mark so that more data goes on top of the finalised state.
    virtual void STDMETHODCALLTYPE Reopen() = 0;
    // Feeds the other hash's digest into this one.
    virtual void STDMETHODCALLTYPE UpdateFromHash(IHash* other) = 0;
    // 0 when the other's digest equals this hash's current state words, 1 otherwise.
    virtual int32_t STDMETHODCALLTYPE Compare(IHash* other) = 0;
    virtual void STDMETHODCALLTYPE Unused8() = 0;
    // Writes the state words as "[%08x]" each, then "<%08x>" of the sum of the buffered bytes (at least 60
    // characters of room).
    virtual void STDMETHODCALLTYPE Format(wchar_t* text) = 0;
};

class CSHA1 final : public IHash {
public:
    CSHA1();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    void STDMETHODCALLTYPE CopyFrom(IHash* other) override;
    void STDMETHODCALLTYPE Update(const void* data, int32_t length) override;
    int32_t STDMETHODCALLTYPE IsOpen() override;
    const uint8_t* STDMETHODCALLTYPE GetDigest(int32_t* length) override;
    void STDMETHODCALLTYPE Reopen() override;
    void STDMETHODCALLTYPE UpdateFromHash(IHash* other) override;
    int32_t STDMETHODCALLTYPE Compare(IHash* other) override;
    void STDMETHODCALLTYPE Unused8() override {}
    void STDMETHODCALLTYPE Format(wchar_t* text) override;
    virtual ~CSHA1() = default;

private:
    void Block(const uint8_t* block);
    void Finalise();

    uint32_t state_[5];
    uint32_t bitsLow_ = 0, bitsHigh_ = 0;
    int32_t buffered_ = 0;
    uint8_t buffer_[64] = {};
    int32_t finalised_ = 0;
    int32_t corrupted_ = 0;
    volatile LONG refs_ = 1;
};

// A new SHA-1 key with one reference; null when memory is short.
IHash* HvHash_CreateSHA1();

// Keys fed with plain values: the bytes of the value as stored.
template <class T> inline void HvHash_Feed(IHash* hash, const T& value) {
    hash->Update(&value, int32_t(sizeof(T)));
}
