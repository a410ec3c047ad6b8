#include "media/qmtimecode.h"

#include <gtest/gtest.h>

using namespace Quenmark;

namespace {

class TimecodeTest : public testing::Test {
protected:
    void SetUp() override {
        factory = OwnedFactory<CreateSMPTETimecode>::New();
        ASSERT_EQ(factory->CreateEditable(&tc), S_OK);
    }
    void TearDown() override {
        tc->Release();
        EXPECT_EQ(factory->RefCount(), 1);
        factory->Release();
    }
    std::wstring Text() {
        BSTR text = nullptr;
        EXPECT_EQ(tc->GetText(&text), S_OK);
        std::wstring s = text ? text : L"";
        SysFreeString(text);
        return s;
    }
    OwnedFactory<CreateSMPTETimecode>* factory = nullptr;
    IEditSMPTETimecode* tc = nullptr;
};

TEST_F(TimecodeTest, AssignChecksFieldsAgainstTheType) {
    struct Case {
        uint32_t type, h, m, s, f;
        HRESULT hr;
    } cases[] = {
        {2, 0, 1, 0, 0, E_INVALIDARG},  {2, 0, 1, 0, 1, E_INVALIDARG},   {2, 0, 1, 0, 2, S_OK},
        {2, 0, 10, 0, 0, S_OK},         {2, 0, 0, 0, 0, S_OK},           {2, 0, 1, 1, 0, S_OK},
        {2, 0, 0, 0, 30, E_INVALIDARG}, {3, 0, 0, 0, 25, E_INVALIDARG},  {3, 0, 0, 0, 24, S_OK},
        {5, 0, 0, 0, 29, S_OK},         {4, 0, 0, 0, 24, E_INVALIDARG},  {6, 0, 0, 0, 23, S_OK},
        {0, 0, 0, 0, 99, S_OK},         {0, 0, 0, 0, 100, E_INVALIDARG}, {7, 0, 0, 0, 0, E_INVALIDARG},
        {1, 24, 0, 0, 0, E_INVALIDARG}, {1, 0, 60, 0, 0, E_INVALIDARG},  {1, 0, 0, 60, 0, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        tc->Assign(1, 5, 5, 5, 5);
        EXPECT_EQ(tc->Assign(c.type, c.h, c.m, c.s, c.f), c.hr)
            << c.type << " " << c.m << ":" << c.s << ":" << c.f;
        if (FAILED(c.hr)) {
            EXPECT_EQ(tc->GetHours(), 5u); // nothing changed
        }
    }
    EXPECT_EQ(tc->SetHours(24), E_INVALIDARG);
    EXPECT_EQ(tc->SetMinutes(60), E_INVALIDARG);
    EXPECT_EQ(tc->SetSeconds(60), E_INVALIDARG);
    EXPECT_EQ(tc->SetHours(23), S_OK);
    ASSERT_EQ(tc->Assign(2, 0, 1, 0, 2), S_OK);
    EXPECT_EQ(tc->SetFrames(1), E_INVALIDARG);
    EXPECT_EQ(tc->SetFrames(29), S_OK);
}

TEST_F(TimecodeTest, TypeChangesKeepTheFields) {
    ASSERT_EQ(tc->Assign(1, 0, 1, 0, 0), S_OK);
    EXPECT_EQ(tc->SetType(2), E_UNEXPECTED);
    EXPECT_EQ(tc->GetType(), 1u);
    ASSERT_EQ(tc->Assign(1, 0, 0, 0, 29), S_OK);
    EXPECT_EQ(tc->SetType(3), E_UNEXPECTED);
    EXPECT_EQ(tc->SetType(1), S_OK);
    EXPECT_EQ(tc->SetType(9), E_INVALIDARG);
    EXPECT_EQ(tc->SetType(5), S_OK);
    EXPECT_EQ(tc->GetFrames(), 29u);
}

TEST_F(TimecodeTest, TextOfTheTypes) {
    tc->Assign(2, 1, 2, 3, 4);
    EXPECT_EQ(Text(), L"01:02:03;04");
    tc->SetType(5);
    EXPECT_EQ(Text(), L"01:02:03:04");
    EXPECT_EQ(tc->GetText(nullptr), E_POINTER);
    EXPECT_EQ(tc->AssignText(2, L"00:09:59;29"), S_OK);
    EXPECT_EQ(tc->GetFrameCount(), 17981u);
    EXPECT_EQ(tc->SetText(nullptr), E_POINTER);
    EXPECT_EQ(tc->AssignText(8, L"00:00:00:00"), E_INVALIDARG);
}

TEST_F(TimecodeTest, PackedBcd) {
    ASSERT_EQ(tc->Assign(1, 23, 59, 59, 29), S_OK);
    EXPECT_EQ(tc->GetBCD(), 0x23595929u);
    IEditSMPTETimecode* other = nullptr;
    ASSERT_EQ(factory->CreateEditableFromBCD(1, 0x23595929u, &other), S_OK);
    EXPECT_EQ(other->Compare(tc), 0);
    other->Release();
    struct Case {
        uint32_t bcd;
        HRESULT hr;
    } cases[] = {
        {0x24000000u, E_INVALIDARG}, {0x00600000u, E_INVALIDARG}, {0x00000030u, E_INVALIDARG},
        {0x0A000000u, E_INVALIDARG}, {0x00000A00u, E_INVALIDARG}, {0xC0808000u | 0x12345612u, S_OK},
        {0x19595929u, S_OK},
    };
    for (const Case& c : cases) EXPECT_EQ(tc->AssignBCD(1, c.bcd), c.hr) << std::hex << c.bcd;
    ASSERT_EQ(tc->AssignBCD(1, 0xC0808000u | 0x12345612u), S_OK); // flag bits 15, 23, 30, 31 are ignored
    EXPECT_EQ(tc->GetHours(), 12u);
    EXPECT_EQ(tc->GetMinutes(), 34u);
    EXPECT_EQ(tc->GetSeconds(), 56u);
    EXPECT_EQ(tc->GetFrames(), 12u);
    EXPECT_EQ(tc->AssignBCD(2, 0x00010000u), E_INVALIDARG); // 00:01:00;00 is dropped
    EXPECT_EQ(tc->AddBCD(0x00000030u), E_INVALIDARG);
}

TEST_F(TimecodeTest, ArithmeticAndNegativeAmounts) {
    IEditSMPTETimecode* other = nullptr;
    ASSERT_EQ(factory->CreateEditable(&other), S_OK);
    ASSERT_EQ(tc->Assign(1, 10, 0, 0, 0), S_OK);
    EXPECT_EQ(tc->AddFrames(0), S_OK);
    EXPECT_EQ(tc->GetFrameCount(), 10u * 108000);
    other->AssignFrom(tc);
    tc->AddFrames(-5);
    other->SubtractFrames(5);
    EXPECT_EQ(tc->Compare(other), 0);
    EXPECT_EQ(tc->GetSeconds(), 59u);
    EXPECT_EQ(tc->GetFrames(), 25u);
    tc->AddHours(-1);
    other->SubtractHours(1);
    EXPECT_EQ(tc->Compare(other), 0);
    EXPECT_EQ(tc->GetHours(), 8u);
    tc->AddMinutes(90);
    EXPECT_EQ(tc->GetHours(), 10u);
    EXPECT_EQ(tc->GetMinutes(), 29u);
    tc->SubtractSeconds(INT32_MIN); // the most negative amount: added as its day remainder
    tc->AddNanoTime(INT64_MIN);
    tc->Assign(1, 0, 0, 0, 0);
    tc->SubtractFrames(1);
    EXPECT_EQ(tc->GetHours(), 23u);
    EXPECT_EQ(tc->GetFrames(), 29u);
    tc->Assign(3, 0, 0, 1, 0);
    tc->AddNanoTime(400000); // one PAL frame
    EXPECT_EQ(tc->GetFrames(), 1u);
    tc->SubtractNanoTime(-400000);
    EXPECT_EQ(tc->GetFrames(), 2u);
    other->Assign(3, 0, 0, 0, 3);
    EXPECT_EQ(tc->Compare(other), 1);
    EXPECT_EQ(other->Compare(tc), -1);
    EXPECT_EQ(tc->Subtract(other), S_OK);
    EXPECT_EQ(tc->GetSeconds(), 0u);
    EXPECT_EQ(tc->GetFrames(), 24u);
    EXPECT_EQ(tc->Add(nullptr), E_POINTER);
    other->Release();
}

TEST_F(TimecodeTest, DropFrameRoundTripsOverADay) {
    DWORD day = HVSMPTE_FramesPerDay(2);
    for (uint32_t n = 0; n < day; n += 7) {
        ASSERT_EQ(tc->AssignFrameCount(2, n), S_OK);
        ASSERT_EQ(tc->GetFrameCount(), n);
        uint32_t bcd = tc->GetBCD();
        int64_t t = tc->GetNanoTime();
        ASSERT_EQ(tc->AssignBCD(2, bcd), S_OK) << n; // every label produced is a valid one
        ASSERT_EQ(tc->AssignNanoTime(2, t), S_OK);
        ASSERT_EQ(tc->GetFrameCount(), n);
    }
}

TEST_F(TimecodeTest, FactoryHelpersAndSharing) {
    EXPECT_EQ(factory->FrameDuration(0), 0);
    EXPECT_EQ(factory->FrameDuration(9), 0);
    EXPECT_EQ(factory->FrameDuration(1), 333333);
    EXPECT_EQ(factory->FrameDuration(2), 333666);
    EXPECT_EQ(factory->FrameDuration(3), 400000);
    EXPECT_EQ(factory->FrameDuration(4), 416666);
    EXPECT_EQ(factory->FrameDuration(5), 333666);
    EXPECT_EQ(factory->FrameDuration(6), 417083);
    EXPECT_EQ(factory->TypeFromFrameRate(25.0), 3u);
    ISMPTETimecode* ro = nullptr;
    ASSERT_EQ(factory->Create(3, 1, 2, 3, 4, &ro), S_OK);
    ISMPTETimecode* shared = nullptr;
    ASSERT_EQ(factory->CreateFromTimecode(ro, &shared), S_OK);
    EXPECT_EQ(shared, ro);
    shared->Release();
    ISMPTETimecode* bad = nullptr;
    EXPECT_EQ(factory->Create(3, 1, 2, 3, 25, &bad), E_INVALIDARG);
    EXPECT_EQ(bad, nullptr);
    EXPECT_EQ(factory->CreateFromText(3, nullptr, &bad), E_POINTER);
    // A read-only copy made from an idle pooled object answers like its source.
    void* copy = nullptr;
    tc->Assign(6, 2, 0, 0, 5);
    ASSERT_EQ(tc->CopyReadOnly(IID_ISMPTETimecode, &copy), S_OK);
    EXPECT_EQ(static_cast<ISMPTETimecode*>(copy)->GetNanoTime(), tc->GetNanoTime());
    EXPECT_EQ(static_cast<ISMPTETimecode*>(copy)->GetType(), 6u);
    static_cast<ISMPTETimecode*>(copy)->Release();
    ro->Release();
}

} // namespace
