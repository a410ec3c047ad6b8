// An engine over a scratch data folder, run the way start-up runs it, for the engine's tests.
#pragma once
#include "qvfxtest_scratch.h"

#include "qvfxengine/qvfxengine.h"
#include "qvfxengine/qvfxplugin.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvfxtest {

namespace fs = std::filesystem;

// One engine over a scratch data folder; OFX_PLUGIN_PATH is set for its discovery only.
class Discovery {
public:
    explicit Discovery(const fs::path& data, const wchar_t* probe = L"", DWORD probeTimeout = 0) {
        fs::create_directories(data);
        engine_.reset(new CQvfxEngine());
        EXPECT_EQ(engine_->Init(data.c_str()), S_OK);
        engine_->uiLcid = 0x409;
        lstrcpynW(engine_->probeProgram, probe, MAX_PATH);
        if (probeTimeout) engine_->probeTimeout = probeTimeout;
        log_ = data / QVFX_GROVEL_LOG_NAME;
    }
    ~Discovery() { engine_->Shutdown(); }

    HRESULT Run(const fs::path& program, const std::wstring& environment, BOOL freshScan = FALSE) {
        SetEnvironmentVariableW(L"OFX_PLUGIN_PATH", environment.empty() ? nullptr : environment.c_str());
        const HRESULT hr = engine_->DiscoverPlugIns(program.c_str(), freshScan);
        SetEnvironmentVariableW(L"OFX_PLUGIN_PATH", nullptr);
        return hr;
    }
    CQvfxEngine& Engine() { return *engine_; }
    std::string Log() const { return qvfxtest::ReadBytes(log_); }

    // identifier -> contexts of its records, in list order.
    std::map<std::wstring, std::vector<int>> Contexts() const {
        std::map<std::wstring, std::vector<int>> found;
        for (int i = 0; i < engine_->GetPlugInCount(); ++i) {
            CQvfxPlugIn* record = engine_->GetPlugIn(i);
            found[record->GetIdentifier()].push_back(record->contextKind);
        }
        return found;
    }
    CQvfxPlugIn* Find(const wchar_t* identifier, int context) const {
        for (int i = 0; i < engine_->GetPlugInCount(); ++i) {
            CQvfxPlugIn* record = engine_->GetPlugIn(i);
            if (std::wstring(record->GetIdentifier()) == identifier && record->contextKind == context) return record;
        }
        return nullptr;
    }

private:
    std::unique_ptr<CQvfxEngine> engine_;
    fs::path log_;
};

inline bool Contains(const std::string& text, const std::string& piece) {
    return text.find(piece) != std::string::npos;
}

} // namespace qvfxtest
