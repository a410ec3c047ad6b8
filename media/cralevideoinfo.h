// The application's video descriptions: the library's, except that a description made from a size and a frame
// record at 24000/1001 progressive takes the external monitor's pulldown cadence from the preference
// "Pulldown Mode for External Monitor".
#pragma once
#include "media/qmvideoinfo.h"

namespace Quenmark {

class CraleVideoInfoBase : public VideoInfoBase {
public:
    using VideoInfoBase::VideoInfoBase;
    STDMETHODIMP SetFromSizeAndFrameProps(const uint32_t size[2], const VideoFrameProps* props) override;
};

class CraleVideoInfoRO final : public CraleVideoInfoBase {
public:
    using CraleVideoInfoBase::CraleVideoInfoBase;
    QM_DELETING_DESTRUCTOR(CraleVideoInfoRO)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return AnswerReadOnly(riid, ppv); }
    STDMETHODIMP CopyReadOnly(REFIID riid, void** ppv) override { return QueryInterface(riid, ppv); }
};

class CraleVideoInfo final : public CraleVideoInfoBase {
public:
    using CraleVideoInfoBase::CraleVideoInfoBase;
    QM_DELETING_DESTRUCTOR(CraleVideoInfo)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return AnswerEditable(riid, ppv); }
};

} // namespace Quenmark
