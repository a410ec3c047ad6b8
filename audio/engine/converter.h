// The audio data converter chain: a short pull pipeline of workers that turns a media stream into frames of
// the engine's render format at its rate. The head reads the stream's samples into the working sample type;
// then channels are picked or remapped, the direction reversed, the rate changed and mono widened.
#pragma once
#include <windows.h>
#include <mmreg.h>

#include <stdint.h>

#include <vector>

struct HVMEDIASTREAM;
struct IHvReadAudioStream;

// The description of one chain. Callers zero it before filling it: a cached chain is kept while a byte-wise
// comparison with its copy finds no difference.
struct tHVCONVERTERSETUP {
    int32_t valid;
    int64_t ownerId; // the caller's identifier of what the chain plays (the track stream: an event id)
    HVMEDIASTREAM* stream;
    int32_t streamTag;
    int32_t monitorSource;
    int32_t monitorDevice;
    int32_t monitorKind;
    void* beatInfo;
    int32_t requestValue;
    int64_t startTime;       // nanotime into the media
    int64_t startOffsetTime; // nanotime, added to the start time
    int64_t loopLength;
    int64_t loopStart;
    double rate;    // playback rate; negative plays backwards
    double stretch; // 0: no stretching
    int32_t stretchMethod;
    int32_t stretchMode;
    int32_t loop; // positions wrap around the media's length
    WAVEFORMATEX destination;
    int32_t requestClass;
    int32_t resampleQuality;
    int32_t channelMode; // 1000 none, 1001 right only, 1002 left only, 1003/1004 a side muted, 1005 mono, 1006 swapped
    int16_t firstChannel;
    int16_t channelCount;
    double pitch;
    int32_t pitchOn;
    void* graph;
};

// The scratch memory of the thread that reads chains (a stream worker, the mixer's inline renderer).
class CHvDataConverterInstance {
public:
    // A scratch block of at least bytes (valid until the next call on the same instance).
    void* Scratch(size_t bytes);

private:
    std::vector<uint8_t> scratch_;
};

HRESULT HvConverterInstance_Create(CHvDataConverterInstance** out);
void HvConverterInstance_Destroy(CHvDataConverterInstance** instance);

struct tHVCONVERTERBUFFER {
    void* data;
    int32_t poolIndex; // -1: the data is the worker's own
    int32_t borrowed;
};

class CHvDataConverterWorker {
public:
    virtual ~CHvDataConverterWorker();
    // Bytes a read of frames at a position needs at this worker and above it.
    virtual int32_t GetBufferBytes(int64_t position, int32_t frames);
    // Frames at a position in this worker's output frames relative to the chain's start. Flags: 1 read
    // backwards, 2 bypass effects, 4 wait for blocks.
    virtual HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context, int32_t frames,
                         int32_t flags, int32_t* outFrames, tHVCONVERTERBUFFER** out) = 0;

    tHVCONVERTERBUFFER output{};
    CHvDataConverterWorker* upstream = nullptr;
    WAVEFORMATEX format{}; // this worker's output format

protected:
    // The worker's own output block, at least bytes.
    void* Own(size_t bytes);
    // The own block for frames of this worker's format, published as its output (null when out of memory).
    void* OwnOutput(int32_t frames, tHVCONVERTERBUFFER** out);

private:
    std::vector<uint8_t> own_;
};

class CHvReaderDataConverter {
public:
    CHvReaderDataConverter();
    ~CHvReaderDataConverter();
    HRESULT BuildChain(const tHVCONVERTERSETUP* setup);
    HRESULT ClearChain();
    // Reads frames of the destination format at a position (frames after the chain's start frame). The data
    // stays valid until the next read through the same chain.
    HRESULT Read(CHvDataConverterInstance* instance, int64_t position, uint32_t context, int32_t frames,
                 int32_t flags, void** data);
    // Exchanges the chain's effect graph: S_FALSE (1) when the chain has no graph stage.
    HRESULT SetGraph(void* graph, void* context);
    bool IsBuilt() const { return built_ != 0; }
    const tHVCONVERTERSETUP& GetSetup() const { return setup_; }

    int64_t startFrame = 0;

private:
    tHVCONVERTERSETUP setup_{};
    CHvDataConverterWorker* last_ = nullptr;
    int32_t built_ = 0;
};

// The media stream's reader: one reference handed out (the media code opens it on demand).
HRESULT HvConverter_GetStreamReader(HVMEDIASTREAM* stream, IHvReadAudioStream** reader);
