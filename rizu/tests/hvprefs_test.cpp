#include "hvcore/hvmem.h"
#include "rizu/cgraphics/hvdibdrawmode.h"
#include "rizu/hvfwprefs.h"
#include "xml_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using xmltest::ReadFile;
using xmltest::WriteFile;

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\r\n\r\n";

class TestHost : public IHvPrefsHost {
public:
    HRESULT GetAppDataFolder(wchar_t* buffer, int size) override {
        std::wstring folder = path + L"\\Company\\Product\\";
        if (static_cast<int>(folder.size()) >= size) return HV_E_PATHTOOLONG;
        CreateDirectoryW((path + L"\\Company").c_str(), nullptr);
        CreateDirectoryW((path + L"\\Company\\Product").c_str(), nullptr);
        wcscpy(buffer, folder.c_str());
        return S_OK;
    }
    DWORD GetStartupFlags() override { return startup; }
    HWND GetMainWnd() override { return main; }
    std::wstring path;
    DWORD startup = 0;
    HWND main = nullptr;
};

// A set with one preference of every kind the store writes, and one it never writes.
#pragma pack(push, 4)
struct AllKinds {
    int32_t count;
    int64_t big;
    double level;
    wchar_t name[8];
    float color[4];
    int32_t flag;
    void* pointer;
};
#pragma pack(pop)
static_assert(sizeof(AllKinds) == 4 + 8 + 8 + 16 + 16 + 4 + 8);

template <typename T, typename Info> HRESULT Make(CHvType** out, const Info& info, int32_t version = 2) {
    auto* type = new (std::nothrow) T;
    if (!type) return E_OUTOFMEMORY;
    type->SetVersion(version);
    HRESULT hr = type->Init(&info, sizeof(info));
    if (FAILED(hr)) {
        delete type;
        return hr;
    }
    *out = type;
    return S_OK;
}

const PFNHVTYPECREATOR kAllKinds[] = {
    [](CHvType** out) {
        HVTYPEINFO_INT32 i{};
        CHvType_Int32_SliderEdit::BuildInfo(&i, 5, 0, 10, 1, 2, L"count", L"", L"", 0, 0);
        return Make<CHvType_Int32_SliderEdit>(out, i);
    },
    [](CHvType** out) {
        HVTYPEINFO_INT64 i{};
        CHvType_Int64_SliderEdit::BuildInfo(&i, 1LL << 40, -100, 1LL << 50, 1, 2, L"big", L"", L"", 0, 0);
        return Make<CHvType_Int64_SliderEdit>(out, i);
    },
    [](CHvType** out) {
        HVTYPEINFO_DOUBLE i{};
        CHvType_Double_SliderEdit::BuildInfo(&i, 0.25, 0.0, 1.0, 0.1, 0.2, 3, L"level", L"", L"", 0, 0);
        return Make<CHvType_Double_SliderEdit>(out, i);
    },
    [](CHvType** out) {
        HVTYPEINFO_STRING i{};
        CHvType_String_Edit::BuildInfo(&i, 8, HVTYPE_STRING_FIXED, L"name", L"", L"", 12);
        HRESULT hr = Make<CHvType_String_Edit>(out, i);
        if (SUCCEEDED(hr)) (*out)->SetValue(L"def", 8, 0);
        return hr;
    },
    [](CHvType** out) {
        HVTYPEINFO_COLOR i{};
        CHvType_FloatRGBA_ColorPicker::BuildInfo(&i, 0.0f, 0.0f, 0.0f, 1.0f, L"color", L"", L"");
        return Make<CHvType_FloatRGBA_ColorPicker>(out, i);
    },
    [](CHvType** out) {
        HVTYPEINFO_BOOL i{};
        CHvType_Bool_CheckBox::BuildInfo(&i, 1, L"flag", L"", L"");
        return Make<CHvType_Bool_CheckBox>(out, i);
    },
    [](CHvType** out) {
        HVTYPEINFO_POINTER i{};
        CHvType_Pointer_Value::BuildInfo(&i, L"pointer", L"", L"");
        return Make<CHvType_Pointer_Value>(out, i);
    },
};

class AllKindsPrefs : public CHvPrefs {
public:
    HRESULT RegisterTable() override {
        const int count = sizeof(kAllKinds) / sizeof(kAllKinds[0]);
        HVPREFSTABLE record = {count, sizeof(AllKinds), count * 8, 77, 0};
        auto* creators = static_cast<PFNHVTYPECREATOR*>(HvMem_AllocZ(record.cbCreators));
        for (int i = 0; i < count; ++i) creators[i] = kAllKinds[i];
        return SetTable(record, HvMem_AllocZ(record.cbValues), creators);
    }
    HRESULT Load() override { return LoadFile(L"all.xml"); }
    AllKinds* Values() const { return static_cast<AllKinds*>(GetValues()); }
};

class Prefs : public testing::Test {
protected:
    void SetUp() override {
        host.path = folder.Path();
        HvPrefs_SetHost(&host);
    }
    void TearDown() override { HvPrefs_SetHost(nullptr); }

    std::wstring FilePath(const wchar_t* name = HVFWPREFS_FILE_NAME) const {
        return folder.Path() + L"\\Company\\Product\\" + name;
    }
    bool FileExists(const wchar_t* name = HVFWPREFS_FILE_NAME) const {
        return GetFileAttributesW(FilePath(name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // A framework set loaded from a file with these PREF elements (or this whole document when it has a
    // declaration).
    void LoadFramework(CHvFRMWRKPrefs& prefs, const std::string& prefElements) {
        std::string doc = prefElements.rfind("<?xml", 0) == 0 ? prefElements
                                                              : std::string(kDeclaration) + "<ROOT><PREFS>" +
                                                                    prefElements + "</PREFS></ROOT>";
        wchar_t buffer[MAX_PATH];
        host.GetAppDataFolder(buffer, MAX_PATH);
        WriteFile(FilePath(), doc);
        ASSERT_EQ(prefs.RegisterTable(), S_OK);
        ASSERT_EQ(prefs.Load(), S_OK);
    }

    TempFolder folder;
    TestHost host;
};

TEST_F(Prefs, FreshProfileHasTheDefaultsAndWritesNothing) {
    CHvFRMWRKPrefs prefs;
    prefs.SetSaveEnabled(FALSE);
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    ASSERT_EQ(prefs.Load(), S_OK);
    prefs.SetSaveEnabled(TRUE);
    const HVFWPREFS* p = prefs.GetPrefs();
    EXPECT_EQ(prefs.GetCount(), 12);
    EXPECT_EQ(prefs.GetValuesSize(), 572);
    EXPECT_EQ(prefs.GetSetId(), 4000);
    EXPECT_EQ(p->fNewMenus, 1);
    EXPECT_EQ(p->fShowSplash, 1);
    EXPECT_EQ(p->dwSplashDelay, 3000);
    EXPECT_EQ(p->fPassOnException, 0);
    EXPECT_EQ(p->fShowCmdErrors, 1);
    EXPECT_EQ(p->fEnableXPThemes, 1);
    EXPECT_DOUBLE_EQ(p->flUIBlendLevel, 0.2);
    EXPECT_DOUBLE_EQ(p->flUISaturationLevel, 0.5);
    EXPECT_EQ(p->fCmdLineShowErrorUI, 0);
    EXPECT_EQ(p->eDrawDibMode, 0);
    EXPECT_STREQ(p->szCurrentSkyn, L"");
    EXPECT_EQ(p->fShowSkynLoadErrors, 0);
    EXPECT_EQ(std::wstring(prefs.GetFilePath()), FilePath());
    ASSERT_EQ(prefs.Save(), S_OK);
    EXPECT_FALSE(FileExists());
}

TEST_F(Prefs, DescriptionsOfTheFrameworkSet) {
    CHvFRMWRKPrefs prefs;
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    const uint8_t* base = static_cast<const uint8_t*>(prefs.GetValues());
    struct Expect {
        size_t offset;
        const wchar_t* name;
        GUID kind;
        int32_t version;
        uint32_t flags;
    } expected[] = {
        {0, L"fNewMenus", HVTYPE_KIND_BOOL, 1, 0},
        {20, L"fEnableXPThemes", HVTYPE_KIND_BOOL, 1, HVTYPE_FLAG_RESTART},
        {24, L"flUIBlendLevel", HVTYPE_KIND_DOUBLE, 1, 0},
        {44, L"eDrawDibMode", HVTYPE_KIND_INT32, 1, 0},
        {48, L"szCurrentSkyn", HVTYPE_KIND_STRING, 4, 0},
        {568, L"fShowSkynLoadErrors", HVTYPE_KIND_BOOL, 1, 0},
    };
    for (const Expect& e : expected) {
        CHvType* type = prefs.TypeAt(base + e.offset);
        ASSERT_NE(type, nullptr) << e.offset;
        HVTYPEDESCRIPTION description;
        type->GetDescription(&description);
        EXPECT_STREQ(description.szName, e.name);
        EXPECT_TRUE(IsEqualGUID(description.kind, e.kind)) << e.offset;
        EXPECT_EQ(type->GetVersion(), e.version) << e.offset;
        EXPECT_EQ(type->GetFlags(), e.flags) << e.offset;
        delete type;
    }
    EXPECT_EQ(prefs.TypeAt(base + 2), nullptr);
    CHvType* delay = prefs.TypeAt(base + 8);
    ASSERT_NE(delay, nullptr);
    auto* info = static_cast<const HVTYPEINFO_INT32*>(delay->GetInfoPtr());
    EXPECT_EQ(info->nMaximum, 30000);
    EXPECT_EQ(info->nLargeStep, 1000);
    EXPECT_EQ(info->nEditor1, 12);
    EXPECT_EQ(info->nEditor2, 8);
    EXPECT_STREQ(info->texts.szLabel, L"Splash Screen Delay");
    delete delay;
}

TEST_F(Prefs, OneChangedValueIsTheWholeFile) {
    CHvFRMWRKPrefs prefs;
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    ASSERT_EQ(prefs.Load(), S_OK);
    prefs.GetPrefs()->eDrawDibMode = 2;
    ASSERT_EQ(prefs.Save(), S_OK);
    const std::string file = ReadFile(FilePath());
    EXPECT_EQ(file, std::string(kDeclaration) + "<ROOT>\r\n"
                                                "  <PREFS>\r\n"
                                                "    <PREF name=\"eDrawDibMode\" type=\"Int32\">\r\n"
                                                "      <VERSION>1</VERSION>\r\n"
                                                "      <VALUE>2</VALUE>\r\n"
                                                "    </PREF>\r\n"
                                                "\r\n"
                                                "  </PREFS>\r\n"
                                                "\r\n"
                                                "</ROOT>\r\n"
                                                "\r\n");

    HvDib_SetDrawMode(0);
    CHvFRMWRKPrefs next;
    ASSERT_EQ(next.RegisterTable(), S_OK);
    ASSERT_EQ(next.Load(), S_OK);
    EXPECT_EQ(next.GetPrefs()->eDrawDibMode, 2);
    EXPECT_EQ(HvDib_GetDrawMode(), 2);
    // Written again unchanged, the file keeps every byte.
    ASSERT_EQ(next.Save(), S_OK);
    EXPECT_EQ(ReadFile(FilePath()), file);
    // Back at the default: the file goes.
    next.GetPrefs()->eDrawDibMode = 0;
    next.Save();
    EXPECT_FALSE(FileExists());
}

TEST_F(Prefs, EveryKindRoundTrips) {
    AllKindsPrefs prefs;
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    ASSERT_EQ(prefs.Load(), S_OK);
    AllKinds* v = prefs.Values();
    EXPECT_EQ(v->count, 5);
    EXPECT_EQ(v->big, 1LL << 40);
    EXPECT_STREQ(v->name, L"def");
    EXPECT_EQ(v->color[3], 1.0f);
    v->count = 9;
    v->big = -7;
    v->level = 0.75;
    wcscpy(v->name, L"a<b&c");
    v->color[0] = 0.1f, v->color[1] = 0.2f, v->color[2] = 0.3f, v->color[3] = 0.5f;
    v->flag = 0;
    v->pointer = v;
    ASSERT_EQ(prefs.Save(), S_OK);
    std::string file = ReadFile(FilePath(L"all.xml"));
    EXPECT_NE(
        file.find(
            "<PREF name=\"big\" type=\"Int64\">\r\n      <VERSION>2</VERSION>\r\n      <VALUE>-7</VALUE>"),
        std::string::npos);
    EXPECT_NE(file.find("<VALUE>0.75</VALUE>"), std::string::npos);
    EXPECT_NE(
        file.find("type=\"String\">\r\n      <VERSION>2</VERSION>\r\n      <VALUE>a&#60;b&#38;c</VALUE>"),
        std::string::npos);
    EXPECT_NE(file.find("type=\"Color\">\r\n      <VERSION>2</VERSION>\r\n      <VALUE>0.300, 0.200, 0.100, "
                        "0.500</VALUE>"),
              std::string::npos);
    EXPECT_NE(file.find("<VALUE>FALSE</VALUE>"), std::string::npos);
    EXPECT_EQ(file.find("pointer"), std::string::npos); // other kinds are never saved

    AllKindsPrefs back;
    ASSERT_EQ(back.RegisterTable(), S_OK);
    ASSERT_EQ(back.Load(), S_OK);
    AllKinds* w = back.Values();
    EXPECT_EQ(w->count, 9);
    EXPECT_EQ(w->big, -7);
    EXPECT_DOUBLE_EQ(w->level, 0.75);
    EXPECT_STREQ(w->name, L"a<b&c");
    EXPECT_FLOAT_EQ(w->color[0], 0.1f);
    EXPECT_FLOAT_EQ(w->color[2], 0.3f);
    EXPECT_FLOAT_EQ(w->color[3], 0.5f);
    EXPECT_EQ(w->flag, 0);
    EXPECT_EQ(w->pointer, nullptr);
}

TEST_F(Prefs, FileEntriesThatDoNotFitAreIgnored) {
    struct Case {
        const char* what;
        std::string prefs;
        int32_t showSplash, splashDelay;
        const wchar_t* skin;
    } cases[] = {
        {"kind mismatch",
         "<PREF name=\"fShowSplash\" type=\"Int32\"><VERSION>1</VERSION><VALUE>0</VALUE></PREF>", 1, 3000,
         L""},
        {"version 0",
         "<PREF name=\"fShowSplash\" type=\"Bool\"><VERSION>0</VERSION><VALUE>FALSE</VALUE></PREF>", 1, 3000,
         L""},
        {"no version", "<PREF name=\"fShowSplash\" type=\"Bool\"><VALUE>FALSE</VALUE></PREF>", 1, 3000, L""},
        {"old skin version",
         "<PREF name=\"szCurrentSkyn\" type=\"String\"><VERSION>3</VERSION><VALUE>old</VALUE></PREF>", 1,
         3000, L""},
        {"skin",
         "<PREF name=\"szCurrentSkyn\" type=\"String\"><VERSION>4</VERSION><VALUE>Dark &amp; "
         "Blue</VALUE></PREF>",
         1, 3000, L"Dark & Blue"},
        {"clamped",
         "<PREF name=\"dwSplashDelay\" type=\"Int32\"><VERSION>1</VERSION><VALUE>50000</VALUE></PREF>", 1,
         30000, L""},
        {"first duplicate counts even unusable",
         "<PREF name=\"fShowSplash\" type=\"Bool\"><VERSION>9</VERSION><VALUE>FALSE</VALUE></PREF>"
         "<PREF name=\"fShowSplash\" type=\"Bool\"><VERSION>1</VERSION><VALUE>FALSE</VALUE></PREF>",
         1, 3000, L""},
        {"case of elements and names",
         "<pref name=\"FSHOWSPLASH\" type=\"bool\"><version>1</version><value>false</value></pref>", 0, 3000,
         L""},
        {"attribute names are exact",
         "<PREF Name=\"fShowSplash\" type=\"Bool\"><VERSION>1</VERSION><VALUE>0</VALUE></PREF>", 1, 3000,
         L""},
        {"missing type", "<PREF name=\"fShowSplash\"><VERSION>1</VERSION><VALUE>0</VALUE></PREF>", 1, 3000,
         L""},
        {"unknown type",
         "<PREF name=\"fShowSplash\" type=\"Boolean\"><VERSION>1</VERSION><VALUE>0</VALUE></PREF>", 1, 3000,
         L""},
        {"noise is ignored",
         "stray text<PREF name=\"dwSplashDelay\" "
         "type=\"Int32\">x<EXTRA>1</EXTRA><VERSION>1</VERSION><VALUE>250</VALUE></PREF>"
         "<OTHER/>",
         1, 250, L""},
        {"missing value keeps the default",
         "<PREF name=\"dwSplashDelay\" type=\"Int32\"><VERSION>1</VERSION></PREF>", 1, 3000, L""},
        {"unreadable value keeps the default",
         "<PREF name=\"dwSplashDelay\" type=\"Int32\"><VERSION>1</VERSION><VALUE>soon</VALUE></PREF>", 1,
         3000, L""},
        {"syntax error anywhere",
         "<PREF name=\"fShowSplash\" type=\"Bool\"><VERSION>1</VERSION><VALUE>0</VALUE></PREF>"
         "<PREF name=\"dwSplashDelay\" type=\"Int32\"><VERSION>1</VERSION><VALUE>250</VALUE></PREF><broken",
         1, 3000, L""},
        {"another document element name reads the same",
         std::string(kDeclaration) +
             "<Settings><PREFS><PREF name=\"dwSplashDelay\" type=\"Int32\"><VERSION>1</VERSION>"
             "<VALUE>10</VALUE></PREF></PREFS></Settings>",
         1, 10, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CHvFRMWRKPrefs prefs;
        LoadFramework(prefs, c.prefs);
        EXPECT_EQ(prefs.GetPrefs()->fShowSplash, c.showSplash);
        EXPECT_EQ(prefs.GetPrefs()->dwSplashDelay, c.splashDelay);
        EXPECT_STREQ(prefs.GetPrefs()->szCurrentSkyn, c.skin);
    }
}

TEST_F(Prefs, LongStringsAreCutToTheirField) {
    CHvFRMWRKPrefs prefs;
    std::string skin(400, 's');
    LoadFramework(prefs, "<PREF name=\"szCurrentSkyn\" type=\"String\"><VERSION>4</VERSION><VALUE>" + skin +
                             "</VALUE></PREF>");
    EXPECT_EQ(wcslen(prefs.GetPrefs()->szCurrentSkyn), 259u);
}

TEST_F(Prefs, DamagedFileIsKeptUntilARealChange) {
    const std::string damaged =
        std::string(kDeclaration) + "<ROOT><PREFS><PREF name=\"fShowSplash\" type=\"Bool\">";
    {
        CHvFRMWRKPrefs prefs;
        LoadFramework(prefs, damaged);
        EXPECT_TRUE(prefs.IsFileDamaged());
        EXPECT_EQ(prefs.GetPrefs()->fShowSplash, 1);
        prefs.Save(); // nothing differs from the defaults: the user's file stays as it was
        EXPECT_EQ(ReadFile(FilePath()), damaged);
    }
    {
        CHvFRMWRKPrefs prefs;
        LoadFramework(prefs, damaged);
        prefs.GetPrefs()->fShowSplash = 0;
        prefs.Save();
        EXPECT_NE(ReadFile(FilePath()).find("<VALUE>FALSE</VALUE>"), std::string::npos);
    }
}

TEST_F(Prefs, SavingNeedsTheMarkAndResetDeletesTheFile) {
    CHvFRMWRKPrefs prefs;
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    ASSERT_EQ(prefs.Load(), S_OK);
    prefs.GetPrefs()->fShowSplash = 0;
    prefs.SetSaveEnabled(FALSE);
    prefs.Save();
    EXPECT_FALSE(FileExists());
    prefs.SetSaveEnabled(TRUE);
    prefs.Save();
    EXPECT_TRUE(FileExists());

    host.startup = HVPREFS_STARTUP_RESET;
    CHvFRMWRKPrefs reset;
    ASSERT_EQ(reset.RegisterTable(), S_OK);
    ASSERT_EQ(reset.Load(), S_OK);
    EXPECT_FALSE(FileExists());
    EXPECT_EQ(reset.GetPrefs()->fShowSplash, 1);
}

TEST_F(Prefs, WithoutHostOrTableNothingHappens) {
    HvPrefs_SetHost(nullptr);
    CHvFRMWRKPrefs prefs;
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    EXPECT_EQ(prefs.Load(), S_OK);
    EXPECT_STREQ(prefs.GetFilePath(), L"");
    prefs.GetPrefs()->fShowSplash = 0;
    EXPECT_EQ(prefs.Save(), S_OK);
    EXPECT_EQ(prefs.NotifyChanged(prefs.GetValues(), prefs.GetValues()), 1);
    prefs.FreeData();
    EXPECT_EQ(prefs.GetValues(), nullptr);

    AllKindsPrefs none;
    HVPREFSTABLE record = {1, 4, 8, 1, 0};
    EXPECT_EQ(none.SetTable(record, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(none.SetTable(record, HvMem_AllocZ(4), nullptr), E_INVALIDARG);
}

TEST_F(Prefs, FillDefaultsMatchesAFreshBlock) {
    CHvFRMWRKPrefs prefs;
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    HVFWPREFS defaults;
    memset(&defaults, 0xAB, sizeof(defaults));
    ASSERT_EQ(prefs.FillDefaults(&defaults), S_OK);
    prefs.GetPrefs()->dwSplashDelay = 1;
    EXPECT_NE(memcmp(&defaults, prefs.GetValues(), sizeof(defaults)), 0);
    prefs.ResetToDefaults();
    EXPECT_EQ(memcmp(&defaults, prefs.GetValues(), sizeof(defaults)), 0);
}

// Counts the change messages a window receives and checks the record they carry.
struct Seen {
    int count = 0;
    WPARAM setId = 0;
    int32_t newMode = -1, oldMode = -1;
};

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == HvPrefs_GetChangeMessage()) {
        auto* seen = reinterpret_cast<Seen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        auto* change = reinterpret_cast<const HVPREFCHANGE*>(lParam);
        ++seen->count;
        seen->setId = wParam;
        seen->newMode = static_cast<const HVFWPREFS*>(change->pNewValues)->eDrawDibMode;
        seen->oldMode = static_cast<const HVFWPREFS*>(change->pOldValues)->eDrawDibMode;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND MakeWindow(HWND owner, Seen* seen) {
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = CountingProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"RizuPrefsTestWindow";
        return RegisterClassW(&wc);
    }();
    HWND window = CreateWindowExW(0, MAKEINTATOM(atom), L"", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, owner,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(seen));
    return window;
}

TEST_F(Prefs, ChangesReachTheMainWindowAndItsOwnedWindows) {
    Seen mainSeen, ownedSeen, strangerSeen;
    HWND main = MakeWindow(nullptr, &mainSeen);
    HWND owned = MakeWindow(main, &ownedSeen);
    HWND stranger = MakeWindow(nullptr, &strangerSeen);
    ASSERT_TRUE(main && owned && stranger);
    host.main = main;

    CHvFRMWRKPrefs prefs;
    ASSERT_EQ(prefs.RegisterTable(), S_OK);
    HVFWPREFS before = *prefs.GetPrefs();
    prefs.GetPrefs()->eDrawDibMode = 1;
    HvDib_SetDrawMode(0);
    EXPECT_EQ(prefs.NotifyChanged(prefs.GetValues(), &before), 1);
    EXPECT_EQ(HvDib_GetDrawMode(), 1);
    EXPECT_EQ(mainSeen.count, 1);
    EXPECT_EQ(ownedSeen.count, 1);
    EXPECT_EQ(strangerSeen.count, 0);
    EXPECT_EQ(mainSeen.setId, 4000u);
    EXPECT_EQ(ownedSeen.newMode, 1);
    EXPECT_EQ(ownedSeen.oldMode, 0);
    DestroyWindow(owned);
    DestroyWindow(main);
    DestroyWindow(stranger);
    EXPECT_EQ(HvPrefs_GetChangeMessage(),
              RegisterWindowMessageW(L"WM_PREFCHANGE_1C6E1E01-7E15-11d6-8183-00B0D0494062"));
}

} // namespace
