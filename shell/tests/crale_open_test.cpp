// Opening and saving through the real crale.exe from the command line, without windows.
#include "crale_projects.h"
#include "crale_runner.h"

#include "media/mpool/tests/wav_writer.h"
#include "project/events.h"
#include "project/projectaccess.h"
#include "project/takes.h"
#include "project/track.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crale_open_test {

using cralerun::RunCrale;
using cralerun::RunOptions;
using cralerun::RunResult;
using namespace craleproj;
using craleproj::Narrow; // before any other test file's helper of that name

class CraleOpen : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder(L"crale_open");
        sound = folder + L"tone.wav";
        WriteBytes(sound, MakeToneWav(48000, 2, 4800));
    }
    std::wstring folder, sound;
};

TEST_F(CraleOpen, OpensAProjectWithoutWindowsAndSavesItUnderANewName) {
    const std::wstring a = folder + L"a.crp", b = folder + L"b.crp";
    WriteProject(a, sound, 2, 3);
    RunResult r = RunCrale(L"-NOWINDOW " + Quoted(L"-OPEN:", a) + L" " + Quoted(L"-SAVEAS:", b) + L" -EXIT", false);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_TRUE(r.errors.empty()) << r.errors;
    EXPECT_FALSE(r.frameSeen);
    ReadBack saved(b);
    ASSERT_EQ(saved.result, S_OK) << r.log;
    EXPECT_EQ(Project_GetTrackCount(saved.project), 2);
    EXPECT_EQ(saved.Events(), 6);
}

TEST_F(CraleOpen, OpensAMediaFileOntoTheTimelineAsAnOptionOrABareArgument) {
    for (const std::wstring& form : {Quoted(L"-OPEN:", sound), L"\"" + sound + L"\""}) {
        const std::wstring out = folder + L"media.crp";
        DeleteFileW(out.c_str());
        RunResult r = RunCrale(L"-NOWINDOW " + form + L" " + Quoted(L"-SAVEAS:", out) + L" -EXIT", false);
        EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
        ReadBack saved(out);
        ASSERT_EQ(saved.result, S_OK) << r.log;
        ASSERT_EQ(saved.Events(), 1) << Narrow(form);
        for (int t = 0; t < Project_GetTrackCount(saved.project); ++t) {
            HVTRACK* track = Project_GetTrack(saved.project, t);
            if (!Track_GetEventCount(track)) continue;
            EXPECT_EQ(track->mediaType, 2) << "the sound goes onto an audio track";
            HVTAKE* take = Event_GetTake(Track_GetEvent(track, 0), -1);
            ASSERT_NE(take, nullptr);
            EXPECT_EQ(lstrcmpiW(take->media->path, sound.c_str()), 0);
            EXPECT_EQ(Track_GetEvent(track, 0)->length, kSecond / 10);
        }
    }
}

TEST_F(CraleOpen, AMissingOrDamagedFileEndsWith2AndSaysWhy) {
    const std::wstring damagedProject = folder + L"damaged.crp";
    WriteProject(damagedProject, sound, 1, 2);
    std::vector<uint8_t> bytes = ReadAll(damagedProject);
    bytes.resize(bytes.size() / 2);
    for (size_t i = 40; i < bytes.size(); i += 7) bytes[i] ^= 0xA5;
    WriteBytes(damagedProject, bytes);
    const std::wstring damagedSound = folder + L"damaged.wav";
    std::vector<uint8_t> wav = MakeToneWav(48000, 2, 4800);
    wav.resize(20);
    WriteBytes(damagedSound, wav);
    for (const std::wstring& path : {folder + L"missing.crp", folder + L"missing.wav", damagedProject, damagedSound}) {
        RunResult r = RunCrale(L"-NOWINDOW " + Quoted(L"-OPEN:", path) + L" -EXIT", false);
        EXPECT_EQ(r.exitCode, 2u) << Narrow(path) << "\n" << r.log;
        EXPECT_NE(r.errors.find(Narrow(path)), std::string::npos) << "standard error names the file\n" << r.errors;
        EXPECT_NE(r.errors.find("Error 0x8004E0"), std::string::npos) << r.errors;
        EXPECT_NE(r.log.find(Narrow(path)), std::string::npos) << "so does the log\n" << r.log;
        EXPECT_NE(r.log.find("exit: 2"), std::string::npos);
    }
}

TEST_F(CraleOpen, MissingMediaOfAProjectWithoutWindowsFailTheOpenAndAreNamed) {
    const std::wstring gone = folder + L"gone.wav";
    WriteBytes(gone, MakeToneWav(48000, 2, 4800));
    const std::wstring project = folder + L"missing_media.crp";
    WriteProject(project, gone, 1, 1);
    DeleteFileW(gone.c_str());
    RunResult r = RunCrale(L"-NOWINDOW " + Quoted(L"-OPEN:", project) + L" -EXIT", false);
    EXPECT_EQ(r.exitCode, 2u) << r.log;
    EXPECT_NE(r.errors.find("could not be found"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find(Narrow(gone)), std::string::npos) << r.errors;
}

TEST_F(CraleOpen, AProgramKilledInTheMiddleOfASaveLeavesThePreviousFileWhole) {
    // Big enough that its save takes a while, and saved over itself.
    const std::wstring target = folder + L"big.crp";
    WriteProject(target, sound, 2, 5000);
    const std::vector<uint8_t> before = ReadAll(target);
    ASSERT_GT(before.size(), 1000000u);
    // The program's temporary folder is the test's own: what appears there is the save being written.
    const std::wstring temp = folder + L"temp\\";
    CreateDirectoryW(temp.c_str(), nullptr);
    for (const auto& f : FilesIn(temp)) DeleteFileW((temp + f.first).c_str());

    RunOptions options;
    options.environment = {{L"TEMP", temp}, {L"TMP", temp}};
    bool killed = false;
    options.whileRunning = [&](HANDLE process, HWND) {
        // Watched closely: the save itself lasts a fraction of a second.
        for (;;) {
            for (const auto& f : FilesIn(temp)) {
                // The project being written, once it has begun to fill.
                if (f.second == 0 || f.first.rfind(L"saveprj", 0) != 0) continue;
                TerminateProcess(process, 77);
                WaitForSingleObject(process, 10000);
                killed = true;
                return false;
            }
            if (WaitForSingleObject(process, 1) == WAIT_OBJECT_0) return false;
        }
    };
    RunResult r = RunCrale(L"-NOWINDOW " + Quoted(L"-OPEN:", target) + L" " + Quoted(L"-SAVEAS:", target) + L" -EXIT",
                           options);
    ASSERT_TRUE(killed) << "the save was caught while it wrote its temporary file\n" << r.log;
    EXPECT_EQ(r.exitCode, 77u);
    EXPECT_FALSE(FilesIn(temp).empty()) << "the save had not finished";

    EXPECT_EQ(ReadAll(target), before) << "the previous file is whole";
    {
        ReadBack old(target);
        ASSERT_EQ(old.result, S_OK);
        EXPECT_EQ(old.Events(), 10000);
    }

    // What the killed save left behind does not stand in the way of the next one, which keeps a backup.
    for (const auto& f : FilesIn(temp)) DeleteFileW((temp + f.first).c_str());
    r = RunCrale(L"-NOWINDOW " + Quoted(L"-OPEN:", target) + L" " + Quoted(L"-SAVEAS:", target) + L" -EXIT", false);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    EXPECT_EQ(ReadAll(target + L".bak"), before) << "the previous file is kept as the backup";
    EXPECT_EQ(GetFileAttributesW((target + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    ReadBack saved(target);
    ASSERT_EQ(saved.result, S_OK);
    EXPECT_EQ(saved.Events(), 10000);
}

TEST_F(CraleOpen, ProjectOptionsSoloATrackOfTheOpenedProject) {
    const std::wstring a = folder + L"solo.crp", b = folder + L"soloed.crp";
    WriteProject(a, sound, 3, 1);
    RunResult r = RunCrale(L"-NOWINDOW " + Quoted(L"-OPENPROJ:", a) + L" -SOLOTRACK:1 -TIMESELECT:2;1.5 " +
                               Quoted(L"-SAVEAS:", b) + L" -EXIT",
                           false);
    EXPECT_EQ(r.exitCode, 0u) << r.log << r.errors;
    ReadBack saved(b);
    ASSERT_EQ(saved.result, S_OK);
    ASSERT_EQ(Project_GetTrackCount(saved.project), 3);
    EXPECT_FALSE(Project_GetTrack(saved.project, 0)->flags & HVTRACK_F_SOLO);
    EXPECT_TRUE(Project_GetTrack(saved.project, 1)->flags & HVTRACK_F_SOLO);

    struct Refusal {
        std::wstring options;
        const char* said;
    };
    const Refusal refusals[] = {
        {Quoted(L"-OPENPROJ:", a) + L" -SOLOTRACK:7", "names no track"},
        {Quoted(L"-OPENPROJ:", a) + L" -TIMEFORMAT:weeks -TIMESELECT:1;2", "is not a time format"},
        {Quoted(L"-OPENPROJ:", a) + L" -TIMESELECT:1-2", "is not a time selection"},
        {L"-SOLOTRACK:1", "need /OPENPROJ"},
    };
    for (const Refusal& x : refusals) {
        RunResult refused = RunCrale(L"-NOWINDOW " + x.options + L" -EXIT", false);
        EXPECT_EQ(refused.exitCode, 2u) << Narrow(x.options) << "\n" << refused.log;
        EXPECT_NE(refused.errors.find(x.said), std::string::npos) << Narrow(x.options) << "\n" << refused.errors;
    }
}

} // namespace crale_open_test
