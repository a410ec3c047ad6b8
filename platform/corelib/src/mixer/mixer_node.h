// A node of the engine mixer: the master, a bus, an assignable effect chain, a soft synth, an aux input, a
// device output port or the preview node. It keeps what the program sets (names, gains, levels, switches,
// panner, routing, sends, effect graphs, view contexts); the mixer reads the values it renders with.
#pragma once
#include "hvcore/hvmixer.h"

#include <map>
#include <string>
#include <vector>

namespace hvmix {

class EngineMixer;

enum : int32_t {
    kNodePort = 1,
    kNodeMaster = 2,
    kNodeBus = 3,
    kNodeFx = 4,
    kNodeSynth = 5,
    kNodePreview = 7,
    kNodeAux = 11,
};

class MixerNode final : public IHVMixerNode {
public:
    MixerNode(EngineMixer* mixer, int32_t kind, int32_t number);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetSecondName(wchar_t* text, int room) override;
    HRESULT STDMETHODCALLTYPE SetSecondName(const wchar_t* text) override;
    HRESULT STDMETHODCALLTYPE GetDefaultName(wchar_t* text, int room) override;
    HRESULT STDMETHODCALLTYPE SetDefaultName(const wchar_t* text) override;
    HRESULT STDMETHODCALLTYPE GetUserName(wchar_t* text, int room) override;
    HRESULT STDMETHODCALLTYPE SetUserName(const wchar_t* text) override;
    HRESULT STDMETHODCALLTYPE GetName(wchar_t* text, int room) override;
    HRESULT STDMETHODCALLTYPE GetKind(int32_t* kind) override;
    HRESULT STDMETHODCALLTYPE GetNodeNumber(int32_t* number) override;
    HRESULT STDMETHODCALLTYPE SetOrderValue(int32_t value) override;
    HRESULT STDMETHODCALLTYPE GetOrderValue(int32_t* value) override;
    HRESULT STDMETHODCALLTYPE GetViewContext(int index, IPersistStream** context) override;
    HRESULT STDMETHODCALLTYPE AttachViewContext(IStream* saved) override;
    HRESULT STDMETHODCALLTYPE SetSwitch3(BOOL on) override;
    HRESULT STDMETHODCALLTYPE IsSwitch3Off() override;
    HRESULT STDMETHODCALLTYPE SetSwitch2(BOOL on) override;
    HRESULT STDMETHODCALLTYPE IsSwitch2Off() override;
    HRESULT STDMETHODCALLTYPE SetGain(int32_t mask, double gain) override;
    HRESULT STDMETHODCALLTYPE GetGain(int32_t mask, double* gain) override;
    HRESULT STDMETHODCALLTYPE GetSendLevel(IHVMixerNode* to, float* level) override;
    HRESULT STDMETHODCALLTYPE SetSendLevel(IHVMixerNode* to, float level) override;
    HRESULT STDMETHODCALLTYPE GetSendSetting(IHVMixerNode* to, int32_t* setting) override;
    HRESULT STDMETHODCALLTYPE SetSendSetting(IHVMixerNode* to, int32_t setting) override;
    HRESULT STDMETHODCALLTYPE SetSendValue(IHVMixerNode* to, float value, int32_t a, int32_t b) override;
    HRESULT STDMETHODCALLTYPE GetSendValue(IHVMixerNode* to, float* value, int32_t* a, int32_t* b) override;
    HRESULT STDMETHODCALLTYPE GetIncomingCount(int32_t* count) override;
    HRESULT STDMETHODCALLTYPE GetIncoming(int32_t i, int32_t* kind, int32_t* number) override;
    HRESULT STDMETHODCALLTYPE GetOutgoingCount(int32_t* count) override;
    HRESULT STDMETHODCALLTYPE GetOutgoing(int32_t i, int32_t* kind, int32_t* number) override;
    HRESULT STDMETHODCALLTYPE SetLevel(int32_t which, double level) override;
    HRESULT STDMETHODCALLTYPE GetLevel(int32_t which, double* level) override;
    HRESULT STDMETHODCALLTYPE SetPanner(const float* floats5, const int32_t* ints2) override;
    HRESULT STDMETHODCALLTYPE GetPanner(float* floats5, int32_t* ints2) override;
    HRESULT STDMETHODCALLTYPE SetPannerMode(int32_t value) override;
    HRESULT STDMETHODCALLTYPE SetSwitch1(BOOL on) override;
    HRESULT STDMETHODCALLTYPE IsSwitch1Off() override;
    HRESULT STDMETHODCALLTYPE GetGraph(int32_t which, IUnknown** graph) override;
    HRESULT STDMETHODCALLTYPE GetGraphMarker(int32_t which, int32_t* marker) override;
    HRESULT STDMETHODCALLTYPE SetGraph(int32_t which, IUnknown* graph) override;
    HRESULT STDMETHODCALLTYPE SetChainPostVolume(int32_t value) override;
    HRESULT STDMETHODCALLTYPE IsChainPostVolume() override;
    HRESULT STDMETHODCALLTYPE SetOutputPort(int32_t portKind, int32_t port) override;
    HRESULT STDMETHODCALLTYPE GetOutputPort(int32_t* port) override;
    HRESULT STDMETHODCALLTYPE SetSecondPort(int32_t port, int32_t mode) override;
    HRESULT STDMETHODCALLTYPE GetSecondPort(int32_t reserved, int32_t* port, int32_t* mode) override;
    HRESULT STDMETHODCALLTYPE GetSoftSynth(IPersistStream** synth) override;

    int32_t Kind() const { return kind_; }
    int32_t Number() const { return number_; }
    void SetNumber(int32_t number) { number_ = number; }
    // The mixer lets go of its nodes: later calls find no mixer.
    void Detach();
    // The render gains of the node: the pair's levels times the switches (a muted node renders silence).
    void GetRenderGains(float* gains);
    bool HasSendTo(const IHVMixerNode* to);

private:
    struct Send {
        float level = 0;
        int32_t setting = 0;
        float value = 0;
        int32_t a = 0, b = 0;
    };
    ~MixerNode();
    static HRESULT CopyOut(const std::wstring& from, wchar_t* to, int room);

    volatile LONG refs_ = 1;
    EngineMixer* mixer_;
    int32_t kind_, number_;
    SRWLOCK lock_ = SRWLOCK_INIT;
    std::wstring name_, secondName_, defaultName_, userName_;
    int32_t order_ = -1, port_ = 0, secondPort_ = -2, portMode_ = 3, chainPost_ = 0, pannerMode_ = 0;
    BOOL switches_[3] = {TRUE, TRUE, TRUE};
    std::map<int32_t, double> gains_, levels_;
    float panner_[5] = {0, 0, 0, 1, 0};
    int32_t pannerInts_[2] = {};
    std::map<const IHVMixerNode*, Send> sends_;
    std::vector<std::string> contexts_;
    IUnknown* graphs_[2] = {};
};

} // namespace hvmix
