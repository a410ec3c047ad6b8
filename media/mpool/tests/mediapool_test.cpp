#include "audio/streamcaches.h"
#include "dialogs/prefs/prefs.h"
#include "hvcore/hvpath.h"
#include "hvcore/hvresult.h"
#include "media/mpool/generatorprivate.h"
#include "media/mpool/media.h"
#include "media/mpool/mediapool.h"
#include "media/mpool/tests/task_environment.h"
#include "media/mpool/tests/wav_writer.h"
#include "shell/services/appupdate.h"
#include "shell/services/appframe.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// A project pool for one test; its media are released with it.
struct ProjectPool {
    MediaPool pool{};
    ProjectPool() { EXPECT_EQ(MediaPool_InitForProject(&pool, nullptr), S_OK); }
    ~ProjectPool() {
        while (MediaPool_GetNodeCount(&pool) > 0)
            if (MediaPool_ReleaseNode(&pool, MediaPool_GetNode(&pool, 0)) < 0) break;
        MediaPool_Destroy(&pool);
        MediaPool_RemoveUnused(MediaPool_GetGlobal());
    }
};

// Checks the red-black rules and the key order; returns the black height.
int CheckSubtree(const MediaPool* pool, const MediaPoolNode* n, const wchar_t* low, const wchar_t* high) {
    if (n == pool->nil) return 1;
    EXPECT_EQ(n->flags & MEDIAPOOLNODE_NIL, 0);
    if (low) {
        EXPECT_GT(lstrcmpiW(n->key, low), 0);
    }
    if (high) {
        EXPECT_LT(lstrcmpiW(n->key, high), 0);
    }
    EXPECT_EQ(n->key, n->media->path) << "the key is the media's own text";
    if (!(n->flags & MEDIAPOOLNODE_BLACK)) {
        EXPECT_TRUE(n->left->flags & MEDIAPOOLNODE_BLACK);
        EXPECT_TRUE(n->right->flags & MEDIAPOOLNODE_BLACK);
    }
    if (n->left != pool->nil) {
        EXPECT_EQ(n->left->parent, n);
    }
    if (n->right != pool->nil) {
        EXPECT_EQ(n->right->parent, n);
    }
    int l = CheckSubtree(pool, n->left, low, n->key);
    int r = CheckSubtree(pool, n->right, n->key, high);
    EXPECT_EQ(l, r);
    return l + ((n->flags & MEDIAPOOLNODE_BLACK) ? 1 : 0);
}

void CheckTree(const MediaPool* pool) {
    ASSERT_TRUE(pool->valid);
    EXPECT_TRUE(pool->root->flags & MEDIAPOOLNODE_BLACK);
    EXPECT_EQ(pool->nil->parent, pool->nil);
    EXPECT_EQ(pool->nil->left, pool->nil);
    EXPECT_EQ(pool->nil->right, pool->nil);
    CheckSubtree(pool, pool->root, nullptr, nullptr);
    int walked = 0;
    const wchar_t* last = nullptr;
    for (MediaPoolNode* n = MediaPool_FirstNode(pool); !MediaPoolNode_IsNil(n); MediaPoolNode_Next(&n)) {
        if (last) {
            EXPECT_LT(lstrcmpiW(last, n->key), 0);
        }
        last = n->key;
        ++walked;
    }
    EXPECT_EQ(walked, pool->count);
}

std::wstring Name(int i) {
    wchar_t text[64];
    swprintf(text, 64, L"C:\\pool\\clip%03d.wav", i);
    return text;
}

TEST(MediaPoolTree, StaysBalancedAndOrderedThroughRandomInsertsAndRemovals) {
    ProjectPool p;
    std::mt19937 random(7);
    std::vector<int> present;
    for (int step = 0; step < 600; ++step) {
        int i = static_cast<int>(random() % 300);
        auto at = std::find(present.begin(), present.end(), i);
        if (at == present.end()) {
            HVMEDIA* media = HVMEDIA::Create(Name(i).c_str());
            ASSERT_EQ(MediaPool_InsertMedia(&p.pool, media), S_OK);
            HVMEDIA::Release(media);
            present.push_back(i);
        } else {
            ASSERT_EQ(MediaPool_RemoveByPath(&p.pool, Name(i).c_str()), S_OK);
            present.erase(at);
        }
        if (step % 50 == 0) CheckTree(&p.pool);
    }
    CheckTree(&p.pool);
    EXPECT_EQ(MediaPool_GetNodeCount(&p.pool), static_cast<int>(present.size()));
    HVMEDIA* found = nullptr;
    std::wstring upper = Name(present.front());
    std::transform(upper.begin(), upper.end(), upper.begin(), towupper);
    EXPECT_EQ(MediaPool_FindByPath(&p.pool, upper.c_str(), &found), S_OK);
    EXPECT_EQ(MediaPool_FindByPath(&p.pool, L"C:\\pool\\none.wav", &found), HV_E_NOTFOUND);
    EXPECT_EQ(found, nullptr);
    // Inserting a path that is present changes nothing.
    HVMEDIA* twin = HVMEDIA::Create(Name(present.front()).c_str());
    EXPECT_EQ(MediaPool_InsertMedia(&p.pool, twin), S_OK);
    EXPECT_EQ(MediaPool_GetNodeCount(&p.pool), static_cast<int>(present.size()));
    HVMEDIA::Release(twin);
}

TEST(MediaPoolTree, A129thEntryTakesASecondBlockThatGoesWithIt) {
    ProjectPool p;
    for (int i = 0; i < 129; ++i) {
        HVMEDIA* media = HVMEDIA::Create(Name(i).c_str());
        ASSERT_EQ(MediaPool_InsertMedia(&p.pool, media), S_OK);
        HVMEDIA::Release(media);
        EXPECT_EQ(MediaPool_GetBlockCount(&p.pool), i < 128 ? 1 : 2);
    }
    // The greatest key has at most one child, so its own node (the 129th, in the second block) is freed.
    ASSERT_EQ(MediaPool_RemoveByPath(&p.pool, Name(128).c_str()), S_OK);
    EXPECT_EQ(MediaPool_GetBlockCount(&p.pool), 1);
    CheckTree(&p.pool);
    EXPECT_EQ(MediaPool_RemoveUnused(&p.pool), S_OK);
    EXPECT_EQ(MediaPool_GetNodeCount(&p.pool), 0);
    EXPECT_EQ(MediaPool_GetBlockCount(&p.pool), 0);
    EXPECT_EQ(p.pool.root, p.pool.nil);
}

TEST(MediaPoolTree, InvalidPoolsAnswerWithoutChanges) {
    MediaPool pool{};
    HVMEDIA* media = HVMEDIA::Create(L"C:\\x.wav");
    HVMEDIA* out = reinterpret_cast<HVMEDIA*>(1);
    EXPECT_EQ(MediaPool_FindByPath(&pool, L"C:\\x.wav", &out), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(MediaPool_AddRefMedia(&pool, media, 0), -1);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&pool, media), -1);
    EXPECT_EQ(MediaPool_ReleaseByPath(&pool, L"C:\\x.wav", 0, nullptr, 0), E_FAIL);
    EXPECT_EQ(MediaPool_ReleaseMedia(&pool, nullptr, 0, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(MediaPool_RemoveByPath(&pool, L"C:\\x.wav"), E_FAIL);
    HVMEDIA::Release(media);
}

// Two project pools share one media object through the program-wide pool.
TEST(MediaPoolRefs, SharedMediaLivesUntilNoPoolUsesIt) {
    std::wstring path = TestFolder(L"poolrefs") + L"shared.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(8000, 1, 800)));
    MediaPool* global = MediaPool_GetGlobal();
    ProjectPool one, two;
    HVMEDIA *a = nullptr, *b = nullptr;
    int added = 0;
    ASSERT_EQ(MediaPool_AddMedia(&one.pool, path.c_str(), nullptr, &a, 0, &added, 0), S_OK);
    EXPECT_EQ(added, 1);
    added = 0;
    ASSERT_EQ(MediaPool_AddMedia(&two.pool, path.c_str(), nullptr, &b, 0, &added, 0), S_OK);
    EXPECT_EQ(a, b);
    EXPECT_EQ(added, 1) << "new to the second project";
    EXPECT_EQ(a->useCount, 2);
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, a), 0);
    EXPECT_EQ(MediaPool_AddRefMedia(&one.pool, a, 0), 2);
    EXPECT_EQ(a->useCount, 3);

    int left = -1;
    EXPECT_EQ(MediaPool_ReleaseMedia(&one.pool, a, 0, &left, 0), S_OK);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(MediaPool_ReleaseMedia(&one.pool, a, 0, &left, 0), S_OK);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&one.pool, a), -1) << "gone from the first project";
    EXPECT_EQ(MediaPool_GetMediaRefCount(&two.pool, a), 1);
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, a), 0);
    EXPECT_EQ(a->useCount, 1);
    EXPECT_EQ(a->flags & MEDIAF_OFFLINE, 0u);

    // A reference taken on the program-wide pool counts like any other.
    EXPECT_EQ(MediaPool_AddRefMedia(global, a, 0), 1);
    EXPECT_EQ(MediaPool_ReleaseMedia(&two.pool, a, 0, &left, 0), S_OK);
    EXPECT_EQ(MediaPool_GetMediaRefCount(global, a), 1);
    EXPECT_EQ(a->flags & MEDIAF_OFFLINE, 0u);
    // Its last use without removeUnused only closes the media: the program-wide pool keeps it cached.
    EXPECT_EQ(MediaPool_ReleaseMedia(global, a, 0, &left, 0), S_OK);
    EXPECT_EQ(a->useCount, 0);
    EXPECT_NE(a->flags & MEDIAF_OFFLINE, 0u);
    HVMEDIA* cached = nullptr;
    ASSERT_EQ(MediaPool_FindByPath(global, path.c_str(), &cached), S_OK);
    EXPECT_EQ(cached, a);
    // Adding it again reopens the cached object, unless bit 2 says to leave it offline.
    ASSERT_EQ(MediaPool_AddMedia(&two.pool, path.c_str(), nullptr, &b, MEDIAPOOL_ADD_NO_REOPEN, nullptr, 0),
              S_OK);
    EXPECT_EQ(b, a);
    EXPECT_NE(a->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_EQ(MediaPool_AddRefMedia(global, a, 0), 1) << "keeps the media while the second project lets go";
    EXPECT_EQ(MediaPool_ReleaseMedia(&two.pool, a, 0, nullptr, 0), S_OK);
    EXPECT_EQ(MediaPool_ReleaseMedia(global, a, 0, nullptr, 0), S_OK);
    ASSERT_EQ(MediaPool_AddMedia(&one.pool, path.c_str(), nullptr, &b, 0, nullptr, 0), S_OK);
    EXPECT_EQ(b, a);
    EXPECT_EQ(a->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_EQ(MediaPool_ReleaseMedia(&one.pool, a, 0, nullptr, 0), S_OK);
    EXPECT_EQ(MediaPool_RemoveUnused(global), S_OK);
    EXPECT_EQ(MediaPool_FindByPath(global, path.c_str(), &cached), HV_E_NOTFOUND);
}

TEST(MediaPoolRefs, RemovalNeedsACountOfZero) {
    ProjectPool p;
    HVMEDIA* media = HVMEDIA::Create(L"C:\\pool\\counted.wav");
    ASSERT_EQ(MediaPool_InsertMedia(&p.pool, media), S_OK);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&p.pool, media), 0);
    EXPECT_EQ(MediaPool_AddRefMedia(&p.pool, media, 0), 1);
    EXPECT_EQ(MediaPool_RemoveMedia(&p.pool, media), E_FAIL);
    EXPECT_EQ(MediaPool_RemoveUnused(&p.pool), S_OK);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&p.pool, media), 1) << "only unused entries go";
    EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, media, 0, nullptr, 0), S_OK);
    EXPECT_EQ(MediaPool_GetMediaRefCount(&p.pool, media), -1);
    EXPECT_EQ(MediaPool_RemoveMedia(&p.pool, media), HV_E_NOTFOUND);
    HVMEDIA::Release(media);
}

TEST(MediaPoolAdd, FlagsDecideAboutOfflineMediaAndTheProgramWidePool) {
    std::wstring folder = TestFolder(L"poolflags");
    std::wstring gone = folder + L"gone.wav", bad = folder + L"bad.wav", solo = folder + L"solo.wav";
    ASSERT_TRUE(WriteBytes(bad, std::vector<uint8_t>(100, 0x41)));
    ASSERT_TRUE(WriteBytes(solo, MakeToneWav(8000, 1, 80)));
    MediaPool* global = MediaPool_GetGlobal();
    ProjectPool p;
    HVMEDIA* media = nullptr;
    int added = 0;
    // Without bit 0 the media goes with its precise error.
    EXPECT_EQ(MediaPool_AddMedia(&p.pool, gone.c_str(), nullptr, &media, 0, &added, 0), HV_E_NOTFOUND);
    EXPECT_EQ(media, nullptr);
    HRESULT precise = MediaPool_AddMedia(&p.pool, bad.c_str(), nullptr, &media, 0, &added, 0);
    EXPECT_TRUE(FAILED(precise));
    EXPECT_NE(precise, HV_E_MEDIA_OPEN) << "the stored error, not the generic one";
    EXPECT_EQ(media, nullptr);
    EXPECT_EQ(added, 0);
    // With bit 0 it stays offline in both pools; added is not written and nothing is announced.
    EXPECT_EQ(
        MediaPool_AddMedia(&p.pool, bad.c_str(), nullptr, &media, MEDIAPOOL_ADD_KEEP_OFFLINE, &added, 0),
        HV_E_MEDIA_OPEN);
    ASSERT_NE(media, nullptr);
    EXPECT_NE(media->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_EQ(added, 0);
    HVMEDIA* cached = nullptr;
    EXPECT_EQ(MediaPool_FindByPath(global, bad.c_str(), &cached), S_OK);
    EXPECT_EQ(
        MediaPool_AddMedia(&p.pool, gone.c_str(), nullptr, &media, MEDIAPOOL_ADD_KEEP_OFFLINE, &added, 0),
        HV_E_NOTFOUND);
    ASSERT_NE(media, nullptr);
    // Bit 2 leaves an offline media offline; without it the pool tries to reopen it.
    EXPECT_EQ(MediaPool_AddMedia(&p.pool, gone.c_str(), nullptr, &media, MEDIAPOOL_ADD_NO_REOPEN, nullptr, 0),
              S_OK);
    HVMEDIA* offline = media;
    EXPECT_EQ(MediaPool_AddMedia(&p.pool, gone.c_str(), nullptr, &media, 0, nullptr, 0), HV_E_NOTFOUND);
    EXPECT_EQ(media, nullptr);
    EXPECT_NE(offline->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_EQ(
        MediaPool_AddMedia(&p.pool, gone.c_str(), nullptr, &media, MEDIAPOOL_ADD_KEEP_OFFLINE, nullptr, 0),
        S_OK)
        << "with bit 0 a failed reopen is no failure";
    EXPECT_EQ(media, offline);
    // Bit 4: only the project pool holds the media, and nothing is announced.
    MSG msg;
    while (PeekMessageW(&msg, HvApp_GetFrameWindow(), WM_HVMEDIA_ADDED, WM_HVMEDIA_ADDED, PM_REMOVE)) {
    }
    added = 0;
    EXPECT_EQ(MediaPool_AddMedia(&p.pool, solo.c_str(), nullptr, &media, MEDIAPOOL_ADD_NOT_GLOBAL, &added, 0),
              S_OK);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(MediaPool_FindByPath(global, solo.c_str(), &cached), HV_E_NOTFOUND);
    EXPECT_FALSE(PeekMessageW(&msg, HvApp_GetFrameWindow(), WM_HVMEDIA_ADDED, WM_HVMEDIA_ADDED, PM_REMOVE));
    EXPECT_EQ(MediaPool_ReleaseMedia(&p.pool, media, 0, nullptr, 0), S_OK);
    // A media new to a project is announced to the frame with the caller's argument and its id.
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, solo.c_str(), nullptr, &media, 0, &added, 77), S_OK);
    EXPECT_EQ(added, 1);
    ASSERT_TRUE(PeekMessageW(&msg, HvApp_GetFrameWindow(), WM_HVMEDIA_ADDED, WM_HVMEDIA_ADDED, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 77u);
    EXPECT_EQ(msg.lParam, media->mediaId);
}

TEST(MediaPoolSearch, ByIdByTestAndBySubclipSources) {
    ProjectPool p;
    const wchar_t* paths[] = {L"C:\\clips\\a.avi",
                              L"META:\\SubClip\\{C:\\clips\\a.avi} (1)[20000000][50000000][0]",
                              L"META:\\SubClip\\{C:\\clips\\a.avi|C:\\clips\\b.wav} (2)[0|0][10][1]",
                              L"META:\\SubClip\\{C:\\clips\\b.wav} (3)[0][10][0]"};
    HVMEDIA* media[4];
    for (int i = 0; i < 4; ++i) {
        media[i] = HVMEDIA::Create(paths[i]);
        ASSERT_EQ(MediaPool_InsertMedia(&p.pool, media[i]), S_OK);
        HVMEDIA::Release(media[i]);
    }
    media[1]->flags |= MEDIAF_SUBCLIP;
    media[1]->sourceCount = 1;
    media[1]->sourceStart[0] = 20000000;
    media[1]->subclipLength = 50000000;
    media[2]->flags |= MEDIAF_SUBCLIP;
    media[2]->sourceCount = 2;
    media[2]->subclipLength = 10;
    media[2]->reversed = 1;

    HVMEDIA* found = nullptr;
    EXPECT_EQ(MediaPool_FindMediaById(&p.pool, media[2]->mediaId, &found), S_OK);
    EXPECT_EQ(found, media[2]);
    EXPECT_EQ(MediaPool_FindMediaById(&p.pool, -5, &found), HV_E_NOTFOUND);

    auto isReversed = [](HVMEDIA* m, void*) -> HRESULT { return m->reversed ? S_OK : S_FALSE; };
    EXPECT_EQ(MediaPool_FindMedia(&p.pool, isReversed, nullptr, &found), S_OK);
    EXPECT_EQ(found, media[2]);
    auto never = [](HVMEDIA*, void*) -> HRESULT { return S_FALSE; };
    EXPECT_EQ(MediaPool_FindMedia(&p.pool, never, nullptr, &found), S_FALSE);
    auto broken = [](HVMEDIA*, void*) -> HRESULT { return E_ABORT; };
    EXPECT_EQ(MediaPool_FindMedia(&p.pool, broken, nullptr, &found), E_ABORT);

    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, L"C:\\clips\\a.avi", 0, 0, 0, 0, &found, 0), HV_E_NOTFOUND)
        << "mode 0 never matches";
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, L"C:\\clips\\a.avi", 0, 0, 0, 0, &found, 2), E_NOTIMPL);
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, L"C:\\CLIPS\\A.AVI", 20000100, 50000000, 1000, 0, &found, 3),
              S_OK);
    EXPECT_EQ(found, media[1]);
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, L"C:\\clips\\a.avi", 30000000, 50000000, 1000, 0, &found, 3),
              HV_E_NOTFOUND);
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, L"C:\\clips\\a.avi|C:\\clips\\b.wav", 0, 10, 0, 1, &found, 7),
              S_OK);
    EXPECT_EQ(found, media[2]);
    EXPECT_EQ(MediaPool_FindSubclip(&p.pool, L"C:\\clips\\a.avi|C:\\clips\\b.wav", 0, 10, 0, 0, &found, 5),
              HV_E_NOTFOUND);

    struct Seen {
        std::vector<HVMEDIA*> media;
    } seen;
    auto collect = [](HVMEDIA* m, void* user) {
        static_cast<Seen*>(user)->media.push_back(m);
        return 0;
    };
    EXPECT_EQ(MediaPool_ForEachSubclipOfSource(&p.pool, L"c:\\clips\\b.wav", collect, &seen), 0);
    ASSERT_EQ(seen.media.size(), 2u);
    EXPECT_EQ(seen.media[0], media[2]);
    EXPECT_EQ(seen.media[1], media[3]);
    auto stop = [](HVMEDIA*, void*) { return 9; };
    EXPECT_EQ(MediaPool_ForEachSubclipOfSource(&p.pool, L"C:\\clips\\a.avi", stop, nullptr), 9);

    tHVLIST list{};
    ASSERT_EQ(HvList_CreatePtrList(&list, 4, 4), S_OK);
    EXPECT_EQ(MediaPool_CollectSubclipsOfSource(&p.pool, &list, L"C:\\clips\\a.avi", 1), S_OK);
    EXPECT_EQ(MediaPool_CollectSubclipsOfSource(&p.pool, &list, L"C:\\clips\\a.avi", 1), S_OK);
    EXPECT_EQ(list.nItems, 2);
    HvList_Destroy(&list);

    media[0]->flags |= MEDIAF_CHANGED | MEDIAF_STREAMS_CHANGED;
    MediaPool_ClearChangeFlags(&p.pool);
    EXPECT_EQ(media[0]->flags & (MEDIAF_CHANGED | MEDIAF_STREAMS_CHANGED), 0u);
}

TEST(MediaPoolLog, StartsWithItsHeaderAndTakesTextLiterally) {
    MediaPool_PerfLog(nullptr, L"first 100% $(AppName) %s");
    MediaPool_PerfLog(nullptr, L"second");
    wchar_t folder[MAX_PATH];
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder)));
    std::wstring path = std::wstring(folder) + L"\\Crale\\12.0\\MediaPoolPerf.log";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char bytes[4096] = {};
    DWORD got = 0;
    ReadFile(file, bytes, sizeof bytes - 1, &got, nullptr);
    CloseHandle(file);
    std::string text(bytes, got);
    size_t header = text.find("*** Media Pool Performance Log ***");
    // The second line names the program and its build, as the first line of every diagnostic log does.
    size_t nameAndBuild = text.find("media\\mpool", header + 1);
    ASSERT_NE(nameAndBuild, std::string::npos);
    EXPECT_EQ(text.substr(text.find(": ", nameAndBuild) + 2, 29), "Crale 12.0 (Build 726) 64-bit");
    size_t version = text.find("Version 12.0 (Build 726) 64-bit");
    size_t first = text.find("first 100% $(AppName) %s");
    size_t second = text.find("second");
    EXPECT_NE(header, std::string::npos);
    EXPECT_LT(header, version);
    EXPECT_LT(version, first);
    EXPECT_LT(first, second);
    EXPECT_NE(second, std::string::npos);
    EXPECT_NE(text.find("media\\mpool"), std::string::npos);
}

TEST(MediaPoolWalks, CloseAllAndReopenOffline) {
    std::wstring folder = TestFolder(L"poolwalks");
    std::wstring kept = folder + L"kept.wav", lost = folder + L"lost.wav";
    ASSERT_TRUE(WriteBytes(kept, MakeToneWav(8000, 1, 800)));
    ASSERT_TRUE(WriteBytes(lost, MakeToneWav(8000, 1, 800)));
    ProjectPool p;
    HVMEDIA *a = nullptr, *b = nullptr;
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, kept.c_str(), nullptr, &a, 0, nullptr, 0), S_OK);
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, lost.c_str(), nullptr, &b, 0, nullptr, 0), S_OK);
    HvApp_GetUpdateWord(HVUPDATE_FIRST)[0] = 0;
    MediaPool_CloseAll(&p.pool);
    EXPECT_NE(a->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_NE(b->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_NE(HvApp_GetUpdateWord(HVUPDATE_FIRST)[0] & HVUPD1_PROJECTMEDIA, 0u);
    ASSERT_TRUE(DeleteFileW(lost.c_str()));
    EXPECT_EQ(MediaPool_ReopenOffline(&p.pool), HV_S_SOME_MEDIA_NOT_REOPENED);
    EXPECT_EQ(a->flags & MEDIAF_OFFLINE, 0u);
    EXPECT_NE(b->flags & MEDIAF_OFFLINE, 0u);
    // A media the user chose to leave offline is not reported again.
    b->flags |= MEDIAF_KEEP_OFFLINE;
    EXPECT_EQ(MediaPool_ReopenOffline(&p.pool), S_OK);
    ASSERT_TRUE(WriteBytes(lost, MakeToneWav(8000, 1, 800)));
    EXPECT_EQ(MediaPool_ReopenOffline(&p.pool), S_OK);
    EXPECT_EQ(b->flags & (MEDIAF_OFFLINE | MEDIAF_KEEP_OFFLINE), 0u);
}

} // namespace

namespace mediapool_walks_test {

struct CacheReleases {
    std::vector<HVMEDIASTREAM*> streams;
    static void Release(HVMEDIASTREAM* stream, void* user) {
        static_cast<CacheReleases*>(user)->streams.push_back(stream);
    }
    CacheReleases() { AudioEngine_RegisterStreamCache(Release, this); }
    ~CacheReleases() { AudioEngine_UnregisterStreamCache(Release, this); }
};

TEST(MediaPoolWalks, AReopenedMediaHasItsMarkersAndTheEngineDropsItsCaches) {
    std::wstring path = TestFolder(L"poolreopen") + L"marked.wav";
    ASSERT_TRUE(WriteBytes(path, MakeToneWav(8000, 2, 16000, {{8000, 0, L"Hit"}})));
    ProjectPool p;
    HVMEDIA* media = nullptr;
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, path.c_str(), nullptr, &media, 0, nullptr, 0), S_OK);
    HVMEDIA::DropSnapList(media);
    MediaPool_CloseAll(&p.pool);
    ASSERT_NE(media->flags & MEDIAF_OFFLINE, 0u);
    CacheReleases releases;
    EXPECT_EQ(MediaPool_ReopenOffline(&p.pool), S_OK);
    EXPECT_EQ(media->flags & MEDIAF_OFFLINE, 0u);
    ASSERT_FALSE(releases.streams.empty());
    EXPECT_EQ(releases.streams.back(), HVMEDIA::FindStreamOfType(media, MEDIASTREAM_AUDIO))
        << "the engine reads the media's first audio stream afresh";
    EXPECT_TRUE(media->snapListBuilt) << "the timeline shows media markers: the list is rebuilt";
    EXPECT_EQ(media->snapList.nItems, 1);

    // Without media markers on the timeline the list waits until it is asked for.
    tHVAPPPREFS saved = g_AppPrefs;
    g_AppPrefs.showMediaMarkers = 0;
    HVMEDIA::DropSnapList(media);
    MediaPool_CloseAll(&p.pool);
    EXPECT_EQ(MediaPool_ReopenOffline(&p.pool), S_OK);
    EXPECT_FALSE(media->snapListBuilt);
    g_AppPrefs = saved;
}

// A generator's video stream: counts the forgotten keys.
class FakeGeneratorStream final : public IHvReadVideoStream, public IHvVideoGeneratorPrivate {
public:
    int resets = 0;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IHvReadStream) ||
            IsEqualIID(iid, IID_IHvReadVideoStream))
            *out = static_cast<IHvReadVideoStream*>(this);
        else if (IsEqualIID(iid, IID_IHvVideoGeneratorPrivate))
            *out = static_cast<IHvVideoGeneratorPrivate*>(this);
        if (!*out) return E_NOINTERFACE;
        ++refs;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    int refs = 1;
#define NOT_HERE(...) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFileClass(IHvReadFileClass**) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetFile(IHvReadFile**) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetStreamFlags(int*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetStreamPosition(int*, int*, int*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetDuration(int64_t*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetStart(int64_t*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE Control(unsigned) NOT_HERE()
    HRESULT STDMETHODCALLTYPE Flush() NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetLength(int64_t*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetFormat(_HVFILESTREAMFORMATINFOv2*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetNativeFormat(_HVFILESTREAMFORMATINFOv2*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE SetFormat(_HVFILESTREAMFORMATINFOv2*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetFrameBufferSize(int64_t, const HVGETFRAMEARGS*, int*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetFrameInfo(int64_t, const HVGETFRAMEARGS*, HVGETFRAMEINFO*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE ReadFrame(int64_t, const HVGETFRAMEARGS*, _hvmemorytoken*, HVGETFRAMEINFO*,
                                        int*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE Reserved18() NOT_HERE()
    HRESULT STDMETHODCALLTYPE Reserved19() NOT_HERE()
    HRESULT STDMETHODCALLTYPE QueryOption20() NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetAspectValue(double*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetFrameRate(double*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE Reserved3() NOT_HERE()
    HRESULT STDMETHODCALLTYPE Reserved4() NOT_HERE()
    HRESULT STDMETHODCALLTYPE Reserved5() NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetStreamId(int32_t*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetMediaUniqueId(int64_t*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetFxChain(void**) NOT_HERE()
    HRESULT STDMETHODCALLTYPE ReplaceGenerator(void*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE SetFxChain(void*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetReadFile(IHvReadFile**) NOT_HERE()
    HRESULT STDMETHODCALLTYPE SetFrameFormat(const SIZE*, double) NOT_HERE()
    HRESULT STDMETHODCALLTYPE LoadState(IStream*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE SaveState(IStream*, int) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetStateBlock(void**) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetClassIdText(wchar_t*, int) NOT_HERE()
    HRESULT STDMETHODCALLTYPE BumpChange() NOT_HERE()
    HRESULT STDMETHODCALLTYPE SetLength(int64_t) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetMediaPath(wchar_t*, int) NOT_HERE()
    HRESULT STDMETHODCALLTYPE SetMediaPath(const wchar_t*) NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetPluginName(wchar_t*, int) NOT_HERE()
    HRESULT STDMETHODCALLTYPE LockStream() NOT_HERE()
    HRESULT STDMETHODCALLTYPE UnlockStream() NOT_HERE()
    HRESULT STDMETHODCALLTYPE GetRenderState(void*) NOT_HERE()
#undef NOT_HERE
    HRESULT STDMETHODCALLTYPE ResetLastKey() override {
        ++resets;
        return S_OK;
    }
};

TEST(MediaPoolWalks, GeneratedMediaForgetTheirLastFrame) {
    ProjectPool p;
    HVMEDIA* generated = HVMEDIA::Create(L"META:\\Video Generator\\{B95592D6-8A2E-11d2-95F4-00C04F8EDC2D} (1)");
    HVMEDIA* plain = HVMEDIA::Create(L"C:\\clips\\plain.avi");
    FakeGeneratorStream generator, other;
    for (HVMEDIA* m : {generated, plain}) {
        HVMEDIASTREAM* video = HVMEDIA::AddStream(m, MEDIASTREAM_VIDEO);
        video->typedReader = static_cast<IHvReadVideoStream*>(m == generated ? &generator : &other);
        video->frameInfoStale = 0;
        ASSERT_EQ(MediaPool_InsertMedia(&p.pool, m), S_OK);
        HVMEDIA::Release(m);
    }
    generated->flags |= MEDIAF_GENERATED;
    generated->flags &= ~MEDIAF_STREAMS_CHANGED;
    plain->flags &= ~MEDIAF_STREAMS_CHANGED;
    MediaPool_ResetGeneratorCaches(&p.pool);
    EXPECT_EQ(generator.resets, 1);
    EXPECT_EQ(other.resets, 0) << "only generated media";
    EXPECT_NE(generated->flags & MEDIAF_STREAMS_CHANGED, 0u);
    EXPECT_EQ(plain->flags & MEDIAF_STREAMS_CHANGED, 0u);
    EXPECT_EQ(HVMEDIA::GetStream(generated, 0)->frameInfoStale, 1);
    EXPECT_EQ(generator.refs, 1) << "every reference taken was given back";
    for (HVMEDIA* m : {generated, plain}) HVMEDIA::GetStream(m, 0)->typedReader = nullptr;
}

TEST(MediaPoolWalks, ClosingKeepsProxyFilesOpenUnlessAsked) {
    std::wstring folder = TestFolder(L"poolproxy");
    std::wstring source = folder + L"source.wav", proxy = folder + L"source.hvap0";
    ASSERT_TRUE(WriteBytes(source, MakeToneWav(8000, 1, 800)));
    ASSERT_TRUE(WriteBytes(proxy, MakeToneWav(8000, 1, 800)));
    ProjectPool p;
    HVMEDIA* media = nullptr;
    ASSERT_EQ(MediaPool_AddMedia(&p.pool, source.c_str(), nullptr, &media, 0, nullptr, 0), S_OK);
    HVMEDIASTREAM* s = HVMEDIA::GetStream(media, 0);
    IHvReadFile* proxyFile = nullptr;
    ASSERT_EQ(Media_GetFileIOManager()->OpenReadFile(proxy.c_str(), &proxyFile, 0), S_OK);
    s->proxyFile = proxyFile;
    s->flags |= STREAMF_PROXY;
    wchar_t named[MAX_PATH];
    ASSERT_EQ(MediaStream_GetProxyPath(s, named, MAX_PATH), S_OK);
    EXPECT_EQ(named, proxy);
    EXPECT_EQ(MediaStream_GetProxyPath(s, named, 0), E_INVALIDARG);

    EXPECT_EQ(HVMEDIA::CloseReader(media, 0), S_OK);
    EXPECT_EQ(proxyFile->IsOpen(), S_OK) << "closeProxies 0 leaves the proxy open";
    EXPECT_EQ(s->proxyFile, proxyFile);
    EXPECT_EQ(HVMEDIA::Reopen(media, 0), S_OK);
    EXPECT_EQ(HVMEDIA::CloseReader(media, 1), S_OK);
    EXPECT_EQ(proxyFile->IsOpen(), S_FALSE) << "closeProxies 1 closes it";
    s->flags &= ~STREAMF_PROXY;
    EXPECT_EQ(MediaStream_CloseProxyFile(s), E_FAIL) << "no proxy in use";
    EXPECT_EQ(MediaStream_GetProxyPath(s, named, MAX_PATH), E_FAIL);
}

TEST(MediaPoolTree, PathsCompareAsFileSystemsCompareNames) {
    EXPECT_EQ(HvPath_Compare(L"C:\\Clips\\a.WAV", L"c:\\clips\\A.wav"), 0);
    EXPECT_LT(HvPath_Compare(L"C:\\a", L"C:\\b"), 0);
    EXPECT_GT(HvPath_Compare(L"C:\\ab", L"C:\\a"), 0);
    EXPECT_LT(HvPath_Compare(L"C:\\a", L"C:\\a_"), 0);
    // Ordinal, not by the locale: the underscore sorts after the letters, as upper-cased code points do.
    EXPECT_GT(HvPath_Compare(L"C:\\_x", L"C:\\Zx"), 0);
    EXPECT_EQ(HvPath_Compare(L"C:\\\u00e9t\u00e9", L"C:\\\u00c9T\u00c9"), 0) << "beyond ASCII too";
    EXPECT_EQ(HvPath_CompareN(L"META:\\SubClip\\{a}", L"meta:\\subclip\\{A} (1)", 17), 0);
    EXPECT_NE(HvPath_CompareN(L"META:\\SubClip\\{a}", L"meta:\\subclip\\{B}", 17), 0);

    // The pool finds a path in any case.
    ProjectPool p;
    HVMEDIA* m = HVMEDIA::Create(L"C:\\\u00c9t\u00e9\\Take.wav");
    ASSERT_EQ(MediaPool_InsertMedia(&p.pool, m), S_OK);
    HVMEDIA::Release(m);
    HVMEDIA* found = nullptr;
    EXPECT_EQ(MediaPool_FindByPath(&p.pool, L"c:\\\u00e9T\u00c9\\TAKE.WAV", &found), S_OK);
    EXPECT_EQ(found, m);
}

} // namespace mediapool_walks_test

