// A host mixer and mixer nodes that keep what they are told, for the mixer record and snapshot tests.
#pragma once
#include "audio/hostmixer.h"
#include "hvcore/hvmixer.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace ptest {

// A graph or a view context: an object that saves and loads a few bytes of its own.
class FakePersist final : public IPersistStream {
public:
    explicit FakePersist(std::string data = {}) : data(std::move(data)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG n = --refs;
        if (!n) delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(IStream* stream) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    std::string data;
    ULONG refs = 1;
};
// The class id of FakePersist, registered with COM while a FakeGraphClass lives.
extern const CLSID CLSID_FakePersist;
class FakeGraphClass {
public:
    FakeGraphClass();
    ~FakeGraphClass();

private:
    DWORD cookie_ = 0;
};

struct SendValues {
    float level = 0;
    int32_t setting = 0;
    float value = 0;
    int32_t a = 0, b = 0;
};

class FakeMixer;

class FakeNode final : public IHVMixerNode {
public:
    FakeNode(FakeMixer* mixer, int32_t kind, int32_t number) : mixer(mixer), kind(kind), number(number) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }

    HRESULT STDMETHODCALLTYPE GetSecondName(wchar_t* t, int room) override {
        return Copy(secondName, t, room);
    }
    HRESULT STDMETHODCALLTYPE SetSecondName(const wchar_t* t) override { return Set(secondName, t); }
    HRESULT STDMETHODCALLTYPE GetDefaultName(wchar_t* t, int room) override {
        return Copy(defaultName, t, room);
    }
    HRESULT STDMETHODCALLTYPE SetDefaultName(const wchar_t* t) override { return Set(defaultName, t); }
    HRESULT STDMETHODCALLTYPE GetUserName(wchar_t* t, int room) override { return Copy(userName, t, room); }
    HRESULT STDMETHODCALLTYPE SetUserName(const wchar_t* t) override { return Set(userName, t); }
    HRESULT STDMETHODCALLTYPE GetName(wchar_t* t, int room) override { return Copy(name, t, room); }
    HRESULT STDMETHODCALLTYPE GetKind(int32_t* k) override { return *k = kind, S_OK; }
    HRESULT STDMETHODCALLTYPE GetNodeNumber(int32_t* n) override { return *n = number, S_OK; }
    HRESULT STDMETHODCALLTYPE SetOrderValue(int32_t v) override { return order = v, S_OK; }
    HRESULT STDMETHODCALLTYPE GetOrderValue(int32_t* v) override { return *v = order, S_OK; }
    HRESULT STDMETHODCALLTYPE GetViewContext(int index, IPersistStream** context) override;
    HRESULT STDMETHODCALLTYPE AttachViewContext(IStream* saved) override;
    HRESULT STDMETHODCALLTYPE SetSwitch3(BOOL on) override { return switches[2] = on, S_OK; }
    HRESULT STDMETHODCALLTYPE IsSwitch3Off() override { return switches[2] ? S_FALSE : S_OK; }
    HRESULT STDMETHODCALLTYPE SetSwitch2(BOOL on) override { return switches[1] = on, S_OK; }
    HRESULT STDMETHODCALLTYPE IsSwitch2Off() override { return switches[1] ? S_FALSE : S_OK; }
    HRESULT STDMETHODCALLTYPE SetGain(int32_t mask, double g) override { return gains[mask] = g, S_OK; }
    HRESULT STDMETHODCALLTYPE GetGain(int32_t mask, double* g) override {
        *g = gains.count(mask) ? gains[mask] : 1.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSendLevel(IHVMixerNode* to, float* v) override {
        return *v = sends[to].level, S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSendLevel(IHVMixerNode* to, float v) override {
        return sends[to].level = v, S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSendSetting(IHVMixerNode* to, int32_t* v) override {
        return *v = sends[to].setting, S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSendSetting(IHVMixerNode* to, int32_t v) override {
        return sends[to].setting = v, S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSendValue(IHVMixerNode* to, float v, int32_t a, int32_t b) override {
        sends[to].value = v;
        sends[to].a = a;
        sends[to].b = b;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSendValue(IHVMixerNode* to, float* v, int32_t* a, int32_t* b) override {
        *v = sends[to].value;
        *a = sends[to].a;
        *b = sends[to].b;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIncomingCount(int32_t* n) override;
    HRESULT STDMETHODCALLTYPE GetIncoming(int32_t i, int32_t* k, int32_t* n) override;
    HRESULT STDMETHODCALLTYPE GetOutgoingCount(int32_t* n) override;
    HRESULT STDMETHODCALLTYPE GetOutgoing(int32_t i, int32_t* k, int32_t* n) override;
    HRESULT STDMETHODCALLTYPE SetLevel(int32_t which, double v) override { return levels[which] = v, S_OK; }
    HRESULT STDMETHODCALLTYPE GetLevel(int32_t which, double* v) override {
        *v = levels.count(which) ? levels[which] : 1.0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetPanner(const float* f, const int32_t* i) override;
    HRESULT STDMETHODCALLTYPE GetPanner(float* f, int32_t* i) override;
    HRESULT STDMETHODCALLTYPE SetPannerMode(int32_t v) override { return pannerMode = v, S_OK; }
    HRESULT STDMETHODCALLTYPE SetSwitch1(BOOL on) override { return switches[0] = on, S_OK; }
    HRESULT STDMETHODCALLTYPE IsSwitch1Off() override { return switches[0] ? S_FALSE : S_OK; }
    HRESULT STDMETHODCALLTYPE GetGraph(int32_t which, IUnknown** g) override;
    HRESULT STDMETHODCALLTYPE GetGraphMarker(int32_t which, int32_t* m) override {
        *m = graphs[which - 1] ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetGraph(int32_t which, IUnknown* g) override;
    HRESULT STDMETHODCALLTYPE SetChainPostVolume(int32_t v) override { return chainPost = v, S_OK; }
    HRESULT STDMETHODCALLTYPE IsChainPostVolume() override { return chainPost ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetOutputPort(int32_t, int32_t p) override { return port = p, S_OK; }
    HRESULT STDMETHODCALLTYPE GetOutputPort(int32_t* p) override { return *p = port, S_OK; }
    HRESULT STDMETHODCALLTYPE SetSecondPort(int32_t p, int32_t m) override {
        secondPort = p;
        portMode = m;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSecondPort(int32_t, int32_t* p, int32_t* m) override {
        *p = secondPort;
        *m = portMode;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSoftSynth(IPersistStream** synth) override;

    static HRESULT Copy(const std::wstring& from, wchar_t* to, int room) {
        lstrcpynW(to, from.c_str(), room);
        return S_OK;
    }
    static HRESULT Set(std::wstring& into, const wchar_t* t) {
        into = t ? t : L"";
        return S_OK;
    }

    FakeMixer* mixer;
    int32_t kind, number; // busses from 1
    ULONG refs = 1;
    std::wstring name, secondName, defaultName, userName;
    int32_t order = -1, port = 0, secondPort = -2, portMode = 3, chainPost = 0, pannerMode = 0;
    BOOL switches[3] = {TRUE, TRUE, TRUE};
    std::map<int32_t, double> gains, levels;
    float panner[5] = {};
    int32_t pannerInts[2] = {};
    std::map<IHVMixerNode*, SendValues> sends; // outgoing, by target
    std::vector<std::string> contexts;
    FakePersist* graphs[2] = {};
    FakePersist* synth = nullptr;
};

class FakeMixer final : public IHVMixer {
public:
    FakeMixer();
    ~FakeMixer();
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE CreateBus(int32_t port, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE CreateFxChain(int32_t port, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE CreateAuxInput(int32_t port, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE GetNode(int32_t kind, int32_t number, IHVMixerNode** node) override;
    HRESULT STDMETHODCALLTYPE GetPortCount(int32_t portKind, int32_t* count) override {
        *count = portKind == 1 ? ports : busPorts;
        return S_OK;
    }
    // Adds a node (busses numbered from 1) to the node list.
    FakeNode* Add(int32_t kind, int32_t number);
    FakeNode* Find(int32_t kind, int32_t number); // busses from 1

    ULONG refs = 1;
    int32_t ports = 8, busPorts = 4;
    std::vector<FakeNode*> nodes;
    tHVLIST list{};
};

} // namespace ptest
