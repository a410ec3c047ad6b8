// Frame keys: SHA-1 digests of how a frame was made. Equal keys name the same frame, so the pool's cache hands
// back a frame instead of rendering or reading it again.
#pragma once
#include <stddef.h>
#include <stdint.h>

class IHash {
public:
    virtual ~IHash() = default;
    virtual void Update(const void* bytes, size_t length) = 0;
    // The digest of what was fed so far (the state goes on).
    virtual void GetDigest(uint8_t digest[20]) const = 0;
    virtual bool IsEqual(const IHash* other) const = 0;
    // Takes over another key's state.
    virtual void CopyFrom(const IHash* other) = 0;
};

class CSHA1 : public IHash {
public:
    CSHA1();
    void Update(const void* bytes, size_t length) override;
    void GetDigest(uint8_t digest[20]) const override;
    bool IsEqual(const IHash* other) const override;
    void CopyFrom(const IHash* other) override;

private:
    void Block(const uint8_t* block);
    uint32_t state_[5];
    uint64_t length_ = 0;
    uint8_t buffer_[64] = {};
};
