// The frame's drop target: what it reads from dragged data (shell file lists, regions documents as text or as a
// stream) and how it hands the list to the docked window under the pointer.
#include "shell/dockwindow.h"
#include "shell/frame.h"
#include "shell/framedrop.h"
#include "shell/mainframe.h"

#include "cratest/window_capture.h"
#include "dialogs/open/openlist.h"
#include "media/mpool/tests/wav_writer.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

namespace framedrop_test {

// A data object of hand-built formats: each offered in global memory or as a stream.
class Data final : public IDataObject {
public:
    struct Format {
        CLIPFORMAT format;
        DWORD tymed;
        std::vector<uint8_t> bytes;
    };
    std::vector<Format> formats;
    std::vector<DWORD> fetched; // the media asked for, in order

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = (iid == IID_IUnknown || iid == IID_IDataObject) ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
        for (const Format& offered : formats) {
            if (offered.format != f->cfFormat || !(offered.tymed & f->tymed)) continue;
            fetched.push_back(f->tymed);
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, offered.bytes.size());
            std::memcpy(GlobalLock(h), offered.bytes.data(), offered.bytes.size());
            GlobalUnlock(h);
            m->pUnkForRelease = nullptr;
            if (f->tymed == TYMED_ISTREAM) {
                m->tymed = TYMED_ISTREAM;
                return CreateStreamOnHGlobal(h, TRUE, &m->pstm);
            }
            m->tymed = TYMED_HGLOBAL;
            m->hGlobal = h;
            return S_OK;
        }
        return DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
        out->ptd = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
        if (direction != DATADIR_GET) return E_NOTIMPL;
        std::vector<FORMATETC> list;
        for (const Format& f : formats) list.push_back({f.format, nullptr, DVASPECT_CONTENT, -1, f.tymed});
        return SHCreateStdEnumFmtEtc(static_cast<UINT>(list.size()), list.data(), out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    LONG refs = 1;
};

std::vector<uint8_t> Utf16(const std::wstring& text) {
    std::vector<uint8_t> bytes((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.c_str(), text.size() * 2);
    return bytes;
}

// A DROPFILES block: the offset of the names, a point, the non-client flag, the wide flag; then the names.
std::vector<uint8_t> DropFiles(const std::vector<std::wstring>& names, bool wide) {
    std::vector<uint8_t> bytes(20, 0);
    bytes[0] = 20;
    bytes[16] = wide ? 1 : 0;
    for (const std::wstring& name : names) {
        if (wide) {
            std::vector<uint8_t> n = Utf16(name);
            bytes.insert(bytes.end(), n.begin(), n.end());
        } else {
            for (wchar_t c : name) bytes.push_back(static_cast<uint8_t>(c));
            bytes.push_back(0);
        }
    }
    bytes.insert(bytes.end(), wide ? 2 : 1, 0);
    return bytes;
}

const wchar_t kSample[] = L"Z:\\work\\shared\\samples\\media\\16bit-8khz-bext-mono.wav";

std::wstring Regions(const std::wstring& regions) {
    return std::wstring(L"<Drag><MediaFileRegion FilePath=\"") + kSample + L"\"><Regions>" + regions +
           L"</Regions></MediaFileRegion></Drag>";
}

CLIPFORMAT RegionsFormat() {
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(HVREGIONS_FORMAT_NAME));
}

struct Entry {
    std::wstring path;
    int64_t start, length;
    uint32_t flags;
};

std::vector<Entry> Entries(tHVLIST* list) {
    std::vector<Entry> out;
    for (int i = 0; i < OpenList_GetCount(list); ++i) {
        const tHVOPENLISTITEM* e = OpenList_GetEntry(list, i);
        out.push_back({e->path, e->rangeStart, e->rangeLength, e->flags & HVOPENLIST_F_REGIONDROP});
    }
    return out;
}

class FrameDrop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        folder = TestFolder(L"framedrop");
        for (const wchar_t* name : {L"a.wav", L"b.wav", L"c.wav"}) {
            files.push_back(folder + name);
            ASSERT_TRUE(WriteBytes(files.back(), MakeToneWav(8000, 1, 800)));
        }
    }
    void TearDown() override {
        OpenList_Free(&list);
        OleUninitialize();
    }
    std::wstring folder;
    std::vector<std::wstring> files;
    tHVLIST* list = nullptr;
};

TEST_F(FrameDrop, AShellFileListGivesOneEntryPerFileWithoutATimeRange) {
    for (bool wide : {true, false}) {
        OpenList_Free(&list);
        Data data;
        data.formats.push_back({CF_HDROP, TYMED_HGLOBAL, DropFiles(files, wide)});
        ASSERT_EQ(FrameDrop_ReadFileList(&data, &list), S_OK) << wide;
        std::vector<Entry> got = Entries(list);
        ASSERT_EQ(got.size(), 3u) << wide;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].path, files[i]);
            EXPECT_EQ(got[i].start, 0);
            EXPECT_EQ(got[i].length, -1);
            EXPECT_EQ(got[i].flags, 0u);
        }
    }
}

TEST_F(FrameDrop, AFileListThatIsMissingDamagedOrEmptyGivesNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> unterminated = DropFiles({files[0]}, true);
    unterminated.resize(unterminated.size() - 6);
    std::vector<uint8_t> farOffset = DropFiles({files[0]}, true);
    farOffset[1] = 0x10;
    const Case cases[] = {
        {"no names", DropFiles({}, true)},
        {"a name that runs off the block", unterminated},
        {"names beyond the block", farOffset},
        {"shorter than the header", std::vector<uint8_t>(12, 0)},
    };
    for (const Case& c : cases) {
        OpenList_Free(&list);
        Data data;
        data.formats.push_back({CF_HDROP, TYMED_HGLOBAL, c.bytes});
        EXPECT_EQ(FrameDrop_ReadFileList(&data, &list), E_FAIL) << c.what;
        EXPECT_EQ(OpenList_GetCount(list), 0) << c.what;
    }
    Data none;
    EXPECT_EQ(FrameDrop_ReadFileList(&none, &list), E_FAIL);
}

TEST_F(FrameDrop, ARegionsDocumentGivesOneEntryPerRegionOfItsFile) {
    const std::wstring text = L"\xFEFF" + Regions(L"<Region Position=\"1000\" Length=\"5000\"/>"
                                                  L"<Region Position=\"123456789012\"/><Region/>");
    ASSERT_EQ(FrameDrop_ReadRegionsText(text.c_str(), &list), S_OK);
    std::vector<Entry> got = Entries(list);
    ASSERT_EQ(got.size(), 3u);
    const int64_t expected[3][2] = {{1000, 5000}, {123456789012LL, -1}, {0, -1}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[i].path, kSample);
        EXPECT_EQ(got[i].start, expected[i][0]) << i;
        EXPECT_EQ(got[i].length, expected[i][1]) << i;
        EXPECT_EQ(got[i].flags, HVOPENLIST_F_REGIONDROP);
    }
}

TEST_F(FrameDrop, ARegionsDocumentWithoutItsPartsIsRefused) {
    struct Case {
        const char* what;
        std::wstring text;
        HRESULT expected;
    };
    const Case cases[] = {
        {"no MediaFileRegion", L"<Drag><Regions><Region Position=\"1\"/></Regions></Drag>", E_FAIL},
        {"an empty Regions element", Regions(L""), E_UNEXPECTED},
        {"no Regions element", std::wstring(L"<MediaFileRegion FilePath=\"") + kSample + L"\"/>", E_UNEXPECTED},
        {"no file path", L"<MediaFileRegion><Regions><Region/></Regions></MediaFileRegion>", E_UNEXPECTED},
        {"not XML", L"<MediaFileRegion FilePath=", E_FAIL},
        {"plain text", L"some words", E_FAIL},
    };
    for (const Case& c : cases) {
        OpenList_Free(&list);
        EXPECT_EQ(FrameDrop_ReadRegionsText(c.text.c_str(), &list), c.expected) << c.what;
        EXPECT_EQ(OpenList_GetCount(list), 0) << c.what;
    }
}

TEST_F(FrameDrop, RegionsOfferedAsAStreamAndInMemoryAreReadFromTheStream) {
    Data data;
    data.formats.push_back({RegionsFormat(), TYMED_ISTREAM | TYMED_HGLOBAL,
                            Utf16(L"\xFEFF" + Regions(L"<Region Position=\"7\" Length=\"8\"/>"))});
    ASSERT_EQ(FrameDrop_ReadRegions(&data, &list), S_OK);
    ASSERT_EQ(data.fetched, std::vector<DWORD>{TYMED_ISTREAM});
    ASSERT_EQ(OpenList_GetCount(list), 1);
    EXPECT_EQ(OpenList_GetEntry(list, 0)->rangeStart, 7);
    EXPECT_EQ(OpenList_GetEntry(list, 0)->rangeLength, 8);
}

TEST_F(FrameDrop, AFormatThatDoesNotReadIsSkippedForTheNextOne) {
    Data data;
    data.formats.push_back({CF_TEXT, TYMED_HGLOBAL, {'x', 0}});
    data.formats.push_back({RegionsFormat(), TYMED_HGLOBAL, Utf16(L"<Other/>")});
    data.formats.push_back({CF_UNICODETEXT, TYMED_HGLOBAL, Utf16(Regions(L"<Region Length=\"9\"/>"))});
    ASSERT_EQ(FrameDrop_ReadRegions(&data, &list), S_OK);
    ASSERT_EQ(OpenList_GetCount(list), 1);
    EXPECT_EQ(OpenList_GetEntry(list, 0)->rangeStart, 0);
    EXPECT_EQ(OpenList_GetEntry(list, 0)->rangeLength, 9);

    OpenList_Free(&list);
    Data nothing;
    nothing.formats.push_back({CF_UNICODETEXT, TYMED_HGLOBAL, Utf16(L"just text")});
    EXPECT_EQ(FrameDrop_ReadRegions(&nothing, &list), E_FAIL);
    EXPECT_EQ(list, nullptr);
}

// The docked window under the pointer takes the frame's drags: what it was told, in order.
std::vector<std::pair<int, int>>* g_told;

LRESULT RecordDrag(HvDockWindow*, tHVLIST* list, POINT, int notification) {
    g_told->push_back({notification, OpenList_GetCount(list)});
    return notification == HVDOCK_DRAG_OVER ? 16 : 0;
}
LRESULT DockProc(HvDockWindow* dock, UINT message, WPARAM wParam, LPARAM lParam) {
    return HvDockWindow_DefProc(dock, message, wParam, lParam);
}
const HvDockWindowOps kDragOps = {DockProc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, RecordDrag};

// Needs the frame on top of the shared screen: it runs with the input tests, alone.
TEST_F(FrameDrop, DragRoutingTheDockedWindowUnderThePointerTakesTheDropWithTheRightButtonFlag) {
    std::vector<std::pair<int, int>> told;
    g_told = &told;
    HWND frame = shell::MainFrame_Create(GetModuleHandleW(nullptr));
    ASSERT_NE(frame, nullptr);
    HvFrame* f = HvFrame_Get();
    ASSERT_NE(f->dropTarget, nullptr) << "the frame registers its drop target when it is created";
    SetWindowPos(frame, HWND_TOPMOST, 50, 50, 800, 600, SWP_SHOWWINDOW);
    HvDockWindow* dock = HvDockWindow_Create(HVDOCK_F_DOCKED, 20, &kDragOps, L"Drops", nullptr, 7, nullptr, 0, nullptr);
    ASSERT_NE(dock, nullptr);
    ShowWindow(dock->window, SW_SHOW);
    HvFrame_Layout();
    RECT r;
    GetWindowRect(dock->window, &r);
    const POINTL over = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    cratest::PumpMessages(20);
    ASSERT_EQ(HvDockWindow_FromWindow(WindowFromPoint(POINT{over.x, over.y})), dock);

    for (DWORD keys : {static_cast<DWORD>(MK_LBUTTON), static_cast<DWORD>(MK_RBUTTON)}) {
        told.clear();
        Data data;
        data.formats.push_back({CF_HDROP, TYMED_HGLOBAL, DropFiles({files[0], files[1]}, true)});
        DWORD effect = DROPEFFECT_COPY;
        ASSERT_EQ(f->dropTarget->DragEnter(&data, keys, over, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        EXPECT_EQ(data.refs, 2) << "the target holds the data while it is dragged";
        effect = DROPEFFECT_COPY;
        ASSERT_EQ(f->dropTarget->DragOver(keys, over, &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
        effect = DROPEFFECT_COPY;
        ASSERT_EQ(f->dropTarget->Drop(&data, 0, over, &effect), S_OK);
        const int dropCode = keys == MK_RBUTTON ? HVDOCK_DRAG_DROPRIGHT : HVDOCK_DRAG_DROP;
        EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{HVDOCK_DRAG_OVER, 2}, {dropCode, 2}})) << keys;
        EXPECT_EQ(data.refs, 1) << "the data is let go after the drop";
        EXPECT_FALSE(f->dragging);
    }

    // Data that is neither files nor regions is refused without a word; a leave lets the data go.
    told.clear();
    Data other;
    other.formats.push_back({CF_TEXT, TYMED_HGLOBAL, {'x', 0}});
    DWORD effect = DROPEFFECT_COPY;
    EXPECT_EQ(f->dropTarget->DragEnter(&other, MK_LBUTTON, over, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    effect = DROPEFFECT_COPY;
    EXPECT_EQ(f->dropTarget->DragOver(MK_LBUTTON, over, &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
    EXPECT_EQ(f->dropTarget->DragLeave(), S_OK);
    EXPECT_EQ(other.refs, 1);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(f->dropTarget->DragOver(MK_LBUTTON, over, &effect), E_INVALIDARG) << "nothing is held";
    EXPECT_EQ(f->dropTarget->DragEnter(nullptr, 0, over, &effect), E_INVALIDARG);

    DestroyWindow(frame);
    cratest::PumpMessages(20);
}

} // namespace framedrop_test
