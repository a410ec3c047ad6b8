#include "media/mpool/tests/avi_writer.h"

#include "platform/corelib/tests/fio_fixtures.h"

namespace testavi {

using fiotest::Bytes;
using fiotest::Chunk;
using fiotest::List;

std::vector<uint8_t> MakeAvi() {
    Bytes avih;
    avih.u32(1000000 / kFps).u32(0).u32(0).u32(0x10).u32(kFrames).u32(0).u32(2).u32(0).u32(kW).u32(kH);
    for (int i = 0; i < 4; ++i) avih.u32(0);
    Bytes vh;
    vh.id("vids").u32(0).u32(0).u16(0).u16(0).u32(0).u32(1).u32(kFps).u32(0).u32(kFrames).u32(0);
    vh.u32(0xFFFFFFFF).u32(0).u16(0).u16(0).u16(kW).u16(kH);
    Bytes bih;
    bih.u32(40).u32(kW).u32(kH).u16(1).u16(24).u32(0).u32(kW * kH * 3).u32(0).u32(0).u32(0).u32(0);
    Bytes ah;
    ah.id("auds").u32(0).u32(0).u16(0).u16(0).u32(0).u32(2).u32(kRate * 2).u32(0).u32(kFrames *
                                                                                      kSamplesPerFrame);
    ah.u32(0).u32(0xFFFFFFFF).u32(2).u16(0).u16(0).u16(0).u16(0);
    Bytes wfx;
    wfx.u16(1).u16(1).u32(kRate).u32(kRate * 2).u16(2).u16(16).u16(0);
    auto hdrl =
        List("hdrl", {Chunk("avih", avih.b), List("strl", {Chunk("strh", vh.b), Chunk("strf", bih.b)}),
                      List("strl", {Chunk("strh", ah.b), Chunk("strf", wfx.b)})});
    std::vector<std::vector<uint8_t>> chunks;
    Bytes idx;
    uint32_t offset = 4; // from the "movi" type
    for (int f = 0; f < kFrames; ++f) {
        Bytes picture, sound;
        for (int i = 0; i < kW * kH * 3; ++i) picture.u8(Pixel(f, i));
        for (int i = 0; i < kSamplesPerFrame; ++i)
            sound.u16(static_cast<uint16_t>(Sample(f * kSamplesPerFrame + i)));
        chunks.push_back(Chunk("00db", picture.b));
        idx.id("00db").u32(0x10).u32(offset).u32(static_cast<uint32_t>(picture.size()));
        offset += static_cast<uint32_t>(chunks.back().size());
        chunks.push_back(Chunk("01wb", sound.b));
        idx.id("01wb").u32(0x10).u32(offset).u32(static_cast<uint32_t>(sound.size()));
        offset += static_cast<uint32_t>(chunks.back().size());
    }
    Bytes riff;
    riff.id("AVI ").raw(hdrl).raw(List("movi", chunks)).raw(Chunk("idx1", idx.b));
    return Chunk("RIFF", riff.b);
}

} // namespace testavi
