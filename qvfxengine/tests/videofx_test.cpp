#include "qvfxtest_discovery.h"

#include "qvfxengine/qvfxparam.h"
#include "qvfxengine/videofxchain.h"
#include "qvfxengine/videoplugininstanceqvfx.h"
#include "qvfxengine/videopluginregistry.h"
#include "project/objectio.h"
#include "project/recordservices.h"
#include "video2/render/effectlist.h"
#include "video2/render/imagepool/gpucontext.h"
#include "video2/render/imagepool/imagebufferpool.h"
#include "video2/render/renderdesc.h"
#include "video2/render/slicebuild/recordfill.h"
#include "video2/render/teardown.h"
#include "video2/render/videoplugin.h"
#include "hvcore/hvdib.h"
#include "hvcore/hvresult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace videofx_test {

using qvfxtest::Discovery;
using qvfxtest::Scratch;

constexpr int64_t kSecond = 10000000;

// The test plug-ins discovered by an engine, registered as video plug-ins and installed as the program
// installs them, with one chain to work on.
class VideoFx : public ::testing::Test {
protected:
    void SetUp() override {
        for (const wchar_t* name : {L"TestGain", L"TestColour", L"TestWipe", L"TestBoom"})
            scratch_.AddBundle(scratch_ / L"p", name);
        discovery_ = std::make_unique<Discovery>(scratch_ / L"data");
        ASSERT_TRUE(SUCCEEDED(discovery_->Run(scratch_ / L"x" / L"crale.exe", (scratch_ / L"p").wstring())));
        HvVideoFx_InstallServices();
        ASSERT_NE(HvVideoPluginRegistry_Get(), nullptr);
    }
    void TearDown() override {
        HvVideoFxChain_Destroy(chain_);
        chain_ = nullptr;
        HvVideoFx_UninstallServices();
        discovery_.reset();
    }
    CVideoPluginDescriptor* Find(const wchar_t* classId, int kind) {
        return HvVideoPlugin_FindByClassId(HvVideoPluginRegistry_Get(), classId, kind, 0);
    }
    CVideoPluginInstanceQvfx* Add(const wchar_t* classId, int kind) {
        CVideoPluginDescriptor* d = Find(classId, kind);
        EXPECT_NE(d, nullptr) << classId;
        CVideoPluginInstance* made = nullptr;
        EXPECT_EQ(HvVideoFxChain_AddPlugin(&chain_, d, &made, nullptr, 0, 0, -1), S_OK);
        return static_cast<CVideoPluginInstanceQvfx*>(made);
    }
    CQvfxPlugInParameter* Param(CVideoPluginInstanceQvfx* fx, const wchar_t* name) {
        return fx->plugInRecord->FindParameterByName(name);
    }

    Scratch scratch_;
    std::unique_ptr<Discovery> discovery_;
    CVideoEffectChain* chain_ = nullptr;
};

// A 32-bit BGRA frame filled with one pixel value.
struct Frame {
    Frame(int w, int h, BYTE b, BYTE g, BYTE r, BYTE a) {
        EXPECT_EQ(HvDibAlloc(&header, HVPIXELTYPE_BGRA32, w, h), S_OK);
        auto* p = static_cast<BYTE*>(HvDibGetBits(header));
        for (int i = 0; i < w * h; ++i) p[4 * i] = b, p[4 * i + 1] = g, p[4 * i + 2] = r, p[4 * i + 3] = a;
    }
    ~Frame() { HvDibFree(header); }
    HvPluginFrame Plugin() const { return HvPluginFrame{header, HvDibGetBits(header), 0, 0}; }
    const BYTE* Pixel(int i) const { return static_cast<const BYTE*>(HvDibGetBits(header)) + 4 * i; }
    int Count() const { return header->biWidth * header->biHeight; }
    BITMAPINFOHEADER* header = nullptr;
};

HvPluginRenderArgs ArgsAt(const HvFrameDescription* d, int64_t time) {
    return HvPluginRenderArgs{d, 0, time, 0, 1, 0, 4, RECT{}, nullptr};
}

void ExpectEveryPixel(const Frame& f, BYTE b, BYTE g, BYTE r, BYTE a, const char* what) {
    for (int i = 0; i < f.Count(); ++i) {
        const BYTE* p = f.Pixel(i);
        ASSERT_NEAR(p[0], b, 1) << what << " pixel " << i;
        ASSERT_NEAR(p[1], g, 1) << what << " pixel " << i;
        ASSERT_NEAR(p[2], r, 1) << what << " pixel " << i;
        ASSERT_EQ(p[3], a) << what << " pixel " << i;
    }
}

HvFrameDescription Progressive30() {
    HvFrameDescription d{};
    d.size = sizeof d;
    d.frameRate = 30;
    d.pixelAspect = 1;
    return d;
}

// The gain filter scales every colour channel by its keyframed gain at the effect's time, at full size and
// at half and quarter size, on its render clones; the channel order and alpha come out as they went in.
TEST_F(VideoFx, AGainFilterRendersItsKeyframedGainAtSeveralScales) {
    CVideoPluginInstanceQvfx* gain = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(gain->GetThreadSafety()) << "the test plug-ins keep the default thread safety";
    gain->plugInRecord->SetFrameRate(30);
    CQvfxPlugInParameter* p = Param(gain, L"gain");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->SetDoubleKey(0, 0.0), S_OK);
    ASSERT_EQ(p->SetDoubleKey(2 * kSecond, 2.0), S_OK);
    const HvFrameDescription d = Progressive30();
    struct Case {
        int width, height;
        int64_t time;
        double gain;
    };
    for (const Case& c : {Case{16, 8, 0, 0.0}, Case{8, 4, kSecond, 1.0}, Case{4, 2, 2 * kSecond, 2.0},
                          Case{16, 8, 3 * kSecond, 2.0}, Case{8, 4, kSecond / 2, 0.5}}) {
        Frame in(c.width, c.height, 40, 80, 100, 200), out(c.width, c.height, 0, 0, 0, 0);
        std::unique_ptr<CVideoPluginCookedInfo> cooked(gain->Cook(c.time, 0, 10 * kSecond, 0));
        ASSERT_NE(cooked, nullptr);
        ASSERT_EQ(cooked->RenderEffectCPU(out.Plugin(), in.Plugin(), ArgsAt(&d, c.time)), S_OK) << c.time;
        const double g = c.gain;
        ExpectEveryPixel(out, BYTE(std::min(255.0, 40 * g + 0.5)), BYTE(std::min(255.0, 80 * g + 0.5)),
                         BYTE(std::min(255.0, 100 * g + 0.5)), 200, "gain");
        ExpectEveryPixel(in, 40, 80, 100, 200, "the source is left as it was");
    }
}

// The generator fills its output with its colour in the frame's own B, G, R order; the transition mixes its
// two sources by its progress through the owner's length.
TEST_F(VideoFx, AGeneratorAndATransitionRenderWhatTheirParametersSay) {
    CVideoPluginInstanceQvfx* colour = Add(L"{Qvfx:org.crale.test.colour}", VIDEOPLUGIN_KIND_GENERATOR);
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(Param(colour, L"colour")->SetRGB(1.0, 0.5, 0.0), S_OK);
    const HvFrameDescription d = Progressive30();
    Frame out(6, 4, 1, 2, 3, 4);
    std::unique_ptr<CVideoPluginCookedInfo> cooked(colour->Cook(0, 0, kSecond, 0));
    ASSERT_NE(cooked, nullptr);
    ASSERT_EQ(cooked->RenderEffectCPU(out.Plugin(), HvPluginFrame{}, ArgsAt(&d, 0)), S_OK);
    ExpectEveryPixel(out, 0, 128, 255, 255, "colour");

    CVideoPluginInstanceQvfx* wipe = Add(L"{Qvfx:org.crale.test.wipe}", VIDEOPLUGIN_KIND_TRANSITION);
    ASSERT_NE(wipe, nullptr);
    for (int64_t at : {int64_t(0), kSecond / 4, kSecond}) {
        Frame from(4, 4, 0, 0, 0, 255), to(4, 4, 200, 100, 40, 255), mixed(4, 4, 0, 0, 0, 0);
        std::unique_ptr<CVideoPluginCookedInfo> step(wipe->Cook(at, 0, kSecond, 0));
        ASSERT_NE(step, nullptr);
        ASSERT_EQ(step->RenderTransitionCPU(mixed.Plugin(), from.Plugin(), to.Plugin(), ArgsAt(&d, at)), S_OK);
        const double t = double(at) / kSecond;
        ExpectEveryPixel(mixed, BYTE(200 * t + 0.5), BYTE(100 * t + 0.5), BYTE(40 * t + 0.5), 255, "wipe");
    }
}

// A plug-in that faults while it renders gives the exception's error; the program goes on and the next render
// fails the same clean way, leaving the output to the renderer.
TEST_F(VideoFx, APlugInThatCrashesWhileRenderingFailsTheRenderAndNothingElse) {
    CVideoPluginInstanceQvfx* boom = Add(L"{Qvfx:org.crale.test.boom}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_NE(boom, nullptr);
    const HvFrameDescription d = Progressive30();
    for (int attempt = 0; attempt < 2; ++attempt) {
        Frame in(4, 4, 10, 20, 30, 255), out(4, 4, 7, 7, 7, 7);
        std::unique_ptr<CVideoPluginCookedInfo> cooked(boom->Cook(0, 0, kSecond, 0));
        ASSERT_NE(cooked, nullptr);
        EXPECT_TRUE(FAILED(cooked->RenderEffectCPU(out.Plugin(), in.Plugin(), ArgsAt(&d, 0)))) << attempt;
        ExpectEveryPixel(in, 10, 20, 30, 255, "the source");
    }
}

// Through the frame renderer: the renderer cooks the chain (the bypassed effect is left out) and runs it over
// a frame; the crashing effect ends the list and the frame keeps what the effects before it made.
TEST_F(VideoFx, TheFrameRendererRunsAChainAndAFailingEffectLeavesTheFrameAsItWas) {
    CVideoPluginInstanceQvfx* half = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    CVideoPluginInstanceQvfx* skipped = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    CVideoPluginInstanceQvfx* boom = Add(L"{Qvfx:org.crale.test.boom}", VIDEOPLUGIN_KIND_FILTER);
    CVideoPluginInstanceQvfx* twice = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_TRUE(half && skipped && boom && twice);
    ASSERT_EQ(Param(half, L"gain")->SetDouble(0.5), S_OK);
    ASSERT_EQ(Param(skipped, L"gain")->SetDouble(0.0), S_OK);
    skipped->SetBypass(true);
    ASSERT_EQ(Param(twice, L"gain")->SetDouble(2.0), S_OK);

    struct Run {
        bool withBoom;
        float expected; // blue, green and red after the list
    };
    for (const Run& run : {Run{false, 0.4f}, Run{true, 0.2f}}) {
        boom->SetBypass(!run.withBoom);
        HvEffectEntry* entries = nullptr;
        const int32_t count = HvEffectEntries_Build(&entries, nullptr, chain_, 0, 0, kSecond, 0, 0, 0, 0, 0);
        ASSERT_EQ(count, run.withBoom ? 3 : 2);
        CImageBufferPool pool;
        const GPU_ACCELERATION& gpu = *HvGpu_ContextBlock();
        const tHVDIBPIXEL grey{0.4f, 0.4f, 0.4f, 1};
        CImageBuffer* frame = pool.AcquireFilled(8, 4, HVPIXELTYPE_BGRA32, 0.0, &grey, false);
        const HvFrameDescription params = Progressive30();
        const HvEffectRenderContext context{&params, 0, 1, 0, 4};
        frame = HvEffectList_Apply(frame, nullptr, &pool, HVPIXELTYPE_BGRA32, 0.0, context, 0, gpu, entries, count, 0, 0);
        ASSERT_NE(frame, nullptr);
        const auto* p = static_cast<const BYTE*>(frame->LockBits(false));
        const int want = int(run.expected * 255 + 0.5);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want, 2) << "boom " << run.withBoom << " channel " << c;
        pool.Release(frame);
        HvEffectEntries_Free(entries, count);
    }
}

// Releasing an instance while two renders hold clones of it leaves it alive until the second clone is back.
TEST_F(VideoFx, AnInstanceReleasedDuringRendersIsDestroyedWhenItsLastCloneReturns) {
    CVideoPluginDescriptor* d = Find(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_NE(d, nullptr);
    CQvfxPlugIn* record = d->PlugIn();
    const int before = record->instances.Count();
    HRESULT hr = E_FAIL;
    CQvfxPlugIn* instance = CQvfxPlugIn::CreateInstance(record, &hr, 0);
    ASSERT_EQ(hr, S_OK);
    CQvfxPlugIn *a = nullptr, *b = nullptr;
    ASSERT_EQ(instance->AcquireRenderClone(&a), S_OK);
    ASSERT_EQ(instance->AcquireRenderClone(&b), S_OK);
    ASSERT_NE(a, b);
    EXPECT_EQ(record->instances.Count(), before + 3);
    CQvfxPlugIn::Release(instance);
    EXPECT_EQ(record->instances.Count(), before + 3) << "two clones are still out";
    CQvfxPlugIn::ReleaseRenderClone(a);
    EXPECT_EQ(record->instances.Count(), before + 3);
    CQvfxPlugIn::ReleaseRenderClone(b);
    EXPECT_EQ(record->instances.Count(), before) << "the last clone back destroyed the instance and its pool";

    CQvfxPlugIn* wrong = CQvfxPlugIn::CreateInstance(record, &hr, 0);
    ASSERT_NE(wrong, nullptr);
    EXPECT_EQ(CQvfxPlugIn::CreateInstance(wrong, &hr, 0), nullptr) << "instances come from plug-in records only";
    EXPECT_EQ(hr, E_FAIL);
    CQvfxPlugIn::Release(wrong);
}

// A reused clone renders with the values its instance has now.
TEST_F(VideoFx, AReusedCloneTakesTheInstancesLatestValues) {
    CVideoPluginInstanceQvfx* gain = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_NE(gain, nullptr);
    const HvFrameDescription d = Progressive30();
    for (double g : {0.5, 2.0, 1.0}) {
        ASSERT_EQ(Param(gain, L"gain")->SetDouble(g), S_OK);
        Frame in(2, 2, 50, 50, 50, 255), out(2, 2, 0, 0, 0, 0);
        std::unique_ptr<CVideoPluginCookedInfo> cooked(gain->Cook(0, 0, kSecond, 0));
        ASSERT_EQ(cooked->RenderEffectCPU(out.Plugin(), in.Plugin(), ArgsAt(&d, 0)), S_OK);
        ExpectEveryPixel(out, BYTE(50 * g), BYTE(50 * g), BYTE(50 * g), 255, "gain");
    }
}

IStream* NewStream() {
    IStream* s = nullptr;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &s), S_OK);
    return s;
}

std::vector<BYTE> BytesOf(IStream* s) {
    STATSTG stat{};
    s->Stat(&stat, STATFLAG_NONAME);
    std::vector<BYTE> bytes(size_t(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    ULONG got = 0;
    if (!bytes.empty()) s->Read(bytes.data(), ULONG(bytes.size()), &got);
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return bytes;
}

IStream* StreamOf(const std::vector<BYTE>& bytes) {
    IStream* s = NewStream();
    ULONG done = 0;
    s->Write(bytes.data(), ULONG(bytes.size()), &done);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    return s;
}

template <typename T> void Put(std::vector<BYTE>& bytes, T value) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

void PutText(std::vector<BYTE>& bytes, const std::wstring& text, bool counted) {
    if (counted) Put<uint32_t>(bytes, uint32_t(text.size() * 2 + 2));
    for (wchar_t c : text) Put<uint16_t>(bytes, uint16_t(c));
    Put<uint16_t>(bytes, 0);
}

// A new instance starts from the defaults the plug-in declared, not from its descriptor's values (which nothing
// sets): a gain filter added to a chain leaves frames as they are until its gain is changed.
TEST_F(VideoFx, ANewInstanceStartsFromItsParametersDefaults) {
    CVideoPluginInstanceQvfx* gain = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_NE(gain, nullptr);
    double v = -1;
    ASSERT_EQ(Param(gain, L"gain")->GetDouble(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 1.0);
}

// The saved stream of a gain filter is the header, the class-id text, the empty preset name and the block of
// its one persistent parameter, byte for byte; it reads back with its switches and value.
TEST_F(VideoFx, AnInstanceSavesItsStreamByteForByteAndReadsItBack) {
    CVideoPluginInstanceQvfx* gain = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_NE(gain, nullptr);
    ASSERT_EQ(Param(gain, L"gain")->SetDouble(0.25), S_OK);
    gain->SetPinFront(true);
    gain->SetViewBypass(true, 3);
    const std::wstring classId = L"{Qvfx:org.crale.test.gain}";

    std::vector<BYTE> expected;
    Put<int32_t>(expected, 48);
    const BYTE format[16] = {0x41, 0x1A, 0xFC, 0xA2, 0xF6, 0x01, 0x0E, 0x46,
                             0xAE, 0x5A, 0x2B, 0xE4, 0xAF, 0x57, 0xB9, 0x2E};
    expected.insert(expected.end(), format, format + 16);
    Put<int32_t>(expected, 2);                       // a filter
    Put<int32_t>(expected, 1);                       // version 1.0 of the plug-in
    Put<int32_t>(expected, 0);
    Put<uint32_t>(expected, 0x40 | (0x400u << 3));   // pinned to the front, view 3 bypassed
    Put<int32_t>(expected, 0);                       // variant
    Put<int32_t>(expected, int32_t(classId.size() * 2 + 2));
    Put<int32_t>(expected, 2);                       // no preset name
    PutText(expected, classId, false);
    PutText(expected, L"", false);
    const uint32_t nameField = 4 + (4 + 1) * 2;      // "gain" counted
    Put<uint32_t>(expected, 4 + nameField + 12);     // total
    Put<uint32_t>(expected, 1);                      // count
    Put<uint32_t>(expected, 12);                     // a double and no keys
    PutText(expected, L"gain", true);
    Put<double>(expected, 0.25);
    Put<uint32_t>(expected, 0);

    IStream* s = NewStream();
    ASSERT_EQ(HvVideoFxChain_SaveAll(chain_, s, 0), S_OK);
    EXPECT_EQ(BytesOf(s), expected);

    CVideoEffectChain* read = nullptr;
    ASSERT_EQ(HvVideoFxChain_Create(&read), S_OK);
    wchar_t error[260] = {};
    CVideoPluginInstance* back = nullptr;
    ASSERT_EQ(HvVideoFxChain_AddFromStream(read, s, &back, nullptr, 0, 0, error, 260), S_OK);
    auto* again = static_cast<CVideoPluginInstanceQvfx*>(back);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->switches, gain->switches);
    EXPECT_EQ(again->instanceId, 17);
    double v = 0;
    ASSERT_EQ(Param(again, L"gain")->GetDouble(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 0.25);
    HvVideoFxChain_Destroy(read);
    s->Release();
}

// A saved plug-in that is not installed names itself and is read past; a stream cut short is refused.
TEST_F(VideoFx, AnUninstalledOrTruncatedInstanceIsReportedAndLosesNothingElse) {
    CVideoPluginInstanceQvfx* gain = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_NE(gain, nullptr);
    IStream* s = NewStream();
    ASSERT_EQ(gain->Save(s, 0), S_OK);
    std::vector<BYTE> bytes = BytesOf(s);
    s->Release();
    const size_t saved = bytes.size();
    // "gain" becomes "gone": the same lengths, another plug-in.
    const std::vector<BYTE> from = {'g', 0, 'a', 0, 'i', 0, 'n', 0, '}', 0};
    auto at = std::search(bytes.begin() + 48, bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    at[2] = 'o', at[4] = 'n', at[6] = 'e';
    bytes.push_back(0xAB); // what follows the instance in its container

    CVideoEffectChain* read = nullptr;
    ASSERT_EQ(HvVideoFxChain_Create(&read), S_OK);
    IStream* gone = StreamOf(bytes);
    wchar_t error[260] = {};
    EXPECT_EQ(HvVideoFxChain_AddFromStream(read, gone, nullptr, nullptr, 0, 0, error, 260), REGDB_E_CLASSNOTREG);
    EXPECT_STREQ(error, L"{Qvfx:org.crale.test.gone}");
    EXPECT_EQ(HvVideoFxChain_Count(read), 0);
    ULARGE_INTEGER pos{};
    gone->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &pos);
    EXPECT_EQ(pos.QuadPart, saved) << "the stream is left after the instance";
    gone->Release();

    bytes.resize(30);
    IStream* cut = StreamOf(bytes);
    EXPECT_TRUE(FAILED(HvVideoFxChain_AddFromStream(read, cut, nullptr, nullptr, 0, 0, error, 260)));
    EXPECT_EQ(HvVideoFxChain_Count(read), 0);
    cut->Release();
    HvVideoFxChain_Destroy(read);
}

// Ids start at 17 and are never reused while larger ones live; pinned instances move to their ends.
TEST_F(VideoFx, ChainsNumberTheirInstancesAndKeepPinnedOnesAtTheirEnds) {
    CVideoPluginInstanceQvfx* a = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    CVideoPluginInstanceQvfx* b = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->instanceId, 17);
    EXPECT_EQ(b->instanceId, 18);
    EXPECT_GT(b->serial, a->serial);
    HvVideoFxChain_RemoveAt(chain_, 0);
    CVideoPluginInstanceQvfx* c = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    CVideoPluginInstanceQvfx* d = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    EXPECT_EQ(c->instanceId, 19);
    CVideoPluginInstanceQvfx* first = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    // Chain: b, c, d, first. Pin b to the back and d to the front: d, c, first, b.
    b->SetPinBack(true);
    d->SetPinFront(true);
    EXPECT_EQ(HvVideoFxChain_Reorder(chain_, 0), 3) << "b, which was at 0, ends last";
    const CVideoPluginInstance* order[] = {d, c, first, b};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(HvVideoFxChain_At(chain_, i), order[i]) << i;
    EXPECT_EQ(HvVideoFxChain_TogglePin(chain_, 0, 1), 0);
    EXPECT_FALSE(d->IsPinFront());
}

// Lookups by class-id text need the exact prefix and the kind the context maps to.
TEST_F(VideoFx, TheRegistryFindsPlugInsByClassIdTextAndKind) {
    struct Case {
        const wchar_t* text;
        int kind;
        bool found;
    };
    for (const Case& c : {Case{L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER, true},
                          Case{L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_TRANSITION, false},
                          Case{L"{Qvfx:org.crale.test.wipe}", VIDEOPLUGIN_KIND_TRANSITION, true},
                          Case{L"{qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER, false},
                          Case{L"{Qvfx:}", VIDEOPLUGIN_KIND_FILTER, false},
                          Case{L"{Qvfx:", VIDEOPLUGIN_KIND_FILTER, false}}) {
        CVideoPluginDescriptor* d = Find(c.text, c.kind);
        EXPECT_EQ(d != nullptr, c.found) << c.text << " " << c.kind;
        if (d) {
            wchar_t text[100];
            d->GetClassIdText(text, 100);
            EXPECT_STREQ(text, c.text);
        }
    }
}

// The project model saves and reads an owner's chain through the installed record services: the count, then
// each instance, and every instance comes back bound to the owner.
TEST_F(VideoFx, AnOwnersChainGoesThroughTheProjectsChainRecords) {
    CVideoPluginInstanceQvfx* gain = Add(L"{Qvfx:org.crale.test.gain}", VIDEOPLUGIN_KIND_FILTER);
    Add(L"{Qvfx:org.crale.test.colour}", VIDEOPLUGIN_KIND_GENERATOR);
    ASSERT_EQ(Param(gain, L"gain")->SetDouble(3.0), S_OK);
    IStream* s = NewStream();
    ASSERT_EQ(FxChain_Write(chain_, s, 1), S_OK);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    int32_t count = 0;
    ULONG got = 0;
    s->Read(&count, 4, &got);
    EXPECT_EQ(count, 2);
    int owner = 0;
    void* holder = nullptr;
    ASSERT_EQ(FxChain_ReadEntries(s, count, 1, &holder, &owner, HVFXOWNER_TRACK, 0), S_OK);
    auto* read = static_cast<CVideoEffectChain*>(holder);
    ASSERT_EQ(HvVideoFxChain_Count(read), 2);
    auto* back = static_cast<CVideoPluginInstanceQvfx*>(HvVideoFxChain_At(read, 0));
    EXPECT_EQ(back->owner.owner, &owner);
    EXPECT_EQ(back->owner.ownerKind, HVFXOWNER_TRACK);
    double v = 0;
    ASSERT_EQ(Param(back, L"gain")->GetDouble(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 3.0);
    RecordObjects_ReleaseChain(&holder);
    EXPECT_EQ(holder, nullptr);
    s->Release();
}

} // namespace videofx_test
