#include "hvcore/hvmem.h"
#include "rizu/hvtype.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

std::unique_ptr<CHvType_Int32_SliderEdit> MakeInt(int32_t def, int32_t minimum, int32_t maximum) {
    auto type = std::make_unique<CHvType_Int32_SliderEdit>();
    HVTYPEINFO_INT32 info{};
    CHvType_Int32_SliderEdit::BuildInfo(&info, def, minimum, maximum, 1, 10, L"n", L"l", L"d", 12, 8);
    EXPECT_EQ(type->Init(&info, sizeof(info)), S_OK);
    return type;
}

TEST(HvType, RecordLayouts) {
    static_assert(sizeof(HVTYPETEXTS) == 384);
    static_assert(sizeof(HVTYPEINFO_INT32) == 384 + 7 * 4);
    static_assert(offsetof(HVTYPEINFO_INT64, nEditor1) == 384 + 40);
    static_assert(offsetof(HVTYPEINFO_DOUBLE, nDecimals) == 384 + 40);
    static_assert(sizeof(HVTYPEINFO_BOOL) == 388);
    static_assert(sizeof(HVTYPEINFO_STRING) == 396);
    static_assert(sizeof(HVTYPEINFO_COLOR) == 400);
    static_assert(offsetof(HVTYPEINFO_ENUM, nEditor1) == 388 && offsetof(HVTYPEINFO_ENUM, szTag) == 404);
    static_assert(sizeof(HVTYPEINFO_ENUM) == 424);
    static_assert(sizeof(HVTYPEDESCRIPTION) == 16 + 384 + 16);
    HVTYPEINFO_BOOL info{};
    std::wstring longText(100, L'x');
    CHvType_Bool_CheckBox::BuildInfo(&info, 1, longText.c_str(), L"label", nullptr);
    EXPECT_EQ(wcslen(info.texts.szName), 63u);
    EXPECT_STREQ(info.texts.szLabel, L"label");
    EXPECT_STREQ(info.texts.szDescription, L"");
}

TEST(HvType, IntegerClampsAndState) {
    auto type = MakeInt(42, 0, 100);
    struct Case {
        int32_t in, out;
    } cases[] = {{-5, 0}, {250, 100}, {42, 42}, {0, 0}, {100, 100}};
    for (const Case& c : cases) {
        int32_t v = c.in;
        EXPECT_EQ(type->ValidateValue(&v, 4), S_OK);
        EXPECT_EQ(v, c.out);
        v = c.in;
        EXPECT_EQ(type->SetValue(&v, 4, HVTYPE_SETVALUE_QUIET), S_OK);
        int32_t got = 0, size = 0;
        EXPECT_EQ(type->GetValue(&got, 4, &size), S_OK);
        EXPECT_EQ(got, c.out);
        EXPECT_EQ(size, 4);
    }
    uint32_t state = 99;
    type->GetState(&state);
    EXPECT_EQ(state, 0u); // quiet sets leave the state alone
    int32_t v = 7;
    type->SetValue(&v, 4, 0);
    type->GetState(&state);
    EXPECT_EQ(state, HVTYPE_STATE_SET);
    type->AddState(0x100);
    type->ClearState(HVTYPE_STATE_SET);
    type->GetState(&state);
    EXPECT_EQ(state, 0x100u);

    int64_t wide = 0;
    EXPECT_EQ(type->GetValue(&wide, 8, nullptr), E_INVALIDARG);
    EXPECT_EQ(type->SetValue(&wide, 8, 0), E_INVALIDARG);
    EXPECT_EQ(type->GetValue(nullptr, 4, nullptr), E_INVALIDARG);
    EXPECT_EQ(type->GetValueSize(nullptr), E_INVALIDARG);
    EXPECT_EQ(type->GetDescription(nullptr), E_INVALIDARG);
    // A maximum below the minimum: everything at or above the minimum becomes the maximum.
    auto odd = MakeInt(0, 10, 5);
    v = 20;
    odd->ValidateValue(&v, 4);
    EXPECT_EQ(v, 5);
    v = 3;
    odd->ValidateValue(&v, 4);
    EXPECT_EQ(v, 10);
}

TEST(HvType, DefaultsAndDescriptions) {
    CHvType_Double_SliderEdit d;
    ASSERT_EQ(d.Init(nullptr, 0), S_OK);
    double value = 0;
    d.GetValue(&value, 8, nullptr);
    EXPECT_DOUBLE_EQ(value, 0.5);
    EXPECT_EQ(d.GetInfoRecord().nDecimals, 3);
    EXPECT_EQ(d.Init(nullptr, 12), E_FAIL);
    HVTYPEINFO_DOUBLE info{};
    EXPECT_EQ(d.Init(&info, sizeof(info) - 1), E_FAIL);

    CHvType_Int32_SliderEdit i;
    i.Init(nullptr, 0);
    EXPECT_EQ(i.GetInfoRecord().nMaximum, 100);
    EXPECT_EQ(i.Get(), 50);

    HVTYPEDESCRIPTION description;
    memset(&description, 0xCC, sizeof(description));
    auto type = MakeInt(1, 0, 2);
    ASSERT_EQ(type->GetDescription(&description), S_OK);
    EXPECT_TRUE(IsEqualGUID(description.kind, HVTYPE_KIND_INT32));
    EXPECT_STREQ(description.szName, L"n");
    EXPECT_STREQ(description.szDescription, L"d");
    for (uint8_t b : description.reserved) EXPECT_EQ(b, 0);

    HVTYPEINFO_INT32 record{};
    int size = 0;
    EXPECT_EQ(type->GetInfoSize(&size), S_OK);
    EXPECT_EQ(size, static_cast<int>(sizeof(record)));
    EXPECT_EQ(type->GetInfo(&record, size, nullptr), S_OK);
    EXPECT_EQ(record.nEditor1, 12);
    EXPECT_EQ(type->GetInfo(&record, size - 4, nullptr), E_INVALIDARG);

    CHvType_FloatRGBA_ColorPicker color;
    EXPECT_EQ(color.Init(nullptr, 400), S_OK); // any missing record or size gives the defaults
    HVTYPEINFO_COLOR colorInfo{};
    CHvType_FloatRGBA_ColorPicker::BuildInfo(&colorInfo, 0.2f, 0.4f, 0.6f, 0.8f, L"c", L"", L"");
    EXPECT_FLOAT_EQ(colorInfo.fDefault[0], 0.6f);
    EXPECT_FLOAT_EQ(colorInfo.fDefault[2], 0.2f);
    ASSERT_EQ(color.Init(&colorInfo, sizeof(colorInfo)), S_OK);
    EXPECT_FLOAT_EQ(color.Get().m[3], 0.8f);

    CHvType_Pointer_Value pointer;
    pointer.Init(nullptr, 0);
    int pointerSize = 0;
    pointer.GetValueSize(&pointerSize);
    EXPECT_EQ(pointerSize, 8);
    EXPECT_EQ(pointer.Get(), nullptr);
}

TEST(HvType, CloneCopiesRecordValueAndState) {
    auto type = MakeInt(1, 0, 100);
    type->SetVersion(1);
    type->SetFlags(HVTYPE_FLAG_RESTART);
    int32_t v = 77;
    type->SetValue(&v, 4, 0);
    CHvType* copy = nullptr;
    ASSERT_EQ(type->Clone(&copy), S_OK);
    std::unique_ptr<CHvType> holder(copy);
    EXPECT_EQ(copy->GetVersion(), 0);
    EXPECT_EQ(copy->GetFlags(), 0u);
    int32_t got = 0;
    copy->GetValue(&got, 4, nullptr);
    EXPECT_EQ(got, 77);
    uint32_t state = 0;
    copy->GetState(&state);
    EXPECT_EQ(state, HVTYPE_STATE_SET);
    EXPECT_EQ(type->Clone(nullptr), E_INVALIDARG);
}

TEST(HvType, Strings) {
    CHvType_String_Edit fixed;
    HVTYPEINFO_STRING info{};
    CHvType_String_Edit::BuildInfo(&info, 260, HVTYPE_STRING_FIXED, L"s", L"", L"", 12);
    ASSERT_EQ(fixed.Init(&info, sizeof(info)), S_OK);
    int size = 0;
    fixed.GetValueSize(&size);
    EXPECT_EQ(size, 520);
    EXPECT_EQ(fixed.SetValue(L"abc", 8, 0), S_OK);
    fixed.GetValueSize(&size);
    EXPECT_EQ(size, 520); // whatever text it holds
    wchar_t buffer[260];
    EXPECT_EQ(fixed.GetValue(buffer, 100, nullptr), E_INVALIDARG);
    EXPECT_EQ(fixed.GetValue(buffer, sizeof(buffer), &size), S_OK);
    EXPECT_STREQ(buffer, L"abc");
    EXPECT_EQ(fixed.SetValue(buffer, 522, 0), E_INVALIDARG);
    EXPECT_EQ(fixed.SetValue(L"abc", 3, 0), E_INVALIDARG); // odd size for UTF-16
    CHvType_String_Edit tooShort;
    CHvType_String_Edit::BuildInfo(&info, 1, HVTYPE_STRING_FIXED, L"s", L"", L"", 12);
    EXPECT_EQ(tooShort.Init(&info, sizeof(info)), E_INVALIDARG);

    CHvType_String_Edit free;
    ASSERT_EQ(free.Init(nullptr, 0), S_OK);
    free.GetValueSize(&size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(free.SetValue(L"abc", 2, 0), S_OK); // the text to its terminator, whatever the size said
    free.GetValueSize(&size);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(free.SetValue(L"", 0, 0), E_INVALIDARG);
    CHvType* copy = nullptr;
    ASSERT_EQ(free.Clone(&copy), S_OK);
    std::unique_ptr<CHvType> holder(copy);
    wchar_t back[4] = {};
    EXPECT_EQ(copy->GetValue(back, 8, nullptr), S_OK);
    EXPECT_STREQ(back, L"abc");

    CHvType_String_Edit narrow;
    CHvType_String_Edit::BuildInfo(&info, 0, HVTYPE_STRING_NARROW, L"s", L"", L"", 12);
    ASSERT_EQ(narrow.Init(&info, sizeof(info)), S_OK);
    EXPECT_EQ(narrow.SetValue("hello", 3, 0), S_OK);
    narrow.GetValueSize(&size);
    EXPECT_EQ(size, 6);
    EXPECT_TRUE(narrow.IsNarrow());
}

TEST(HvType, Binary) {
    CHvType_Binary_Edit binary;
    ASSERT_EQ(binary.Init(nullptr, 0), S_OK);
    uint8_t data[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(binary.SetValue(data, 5, 0), S_OK);
    int size = 0;
    binary.GetValueSize(&size);
    EXPECT_EQ(size, 5);
    uint8_t out[5] = {};
    EXPECT_EQ(binary.GetValue(out, 4, nullptr), E_INVALIDARG);
    EXPECT_EQ(binary.GetValue(out, 5, nullptr), S_OK);
    EXPECT_EQ(out[4], 5);
    EXPECT_EQ(binary.SetValue(data, 0, 0), S_OK);
    binary.GetValueSize(&size);
    EXPECT_EQ(size, 0);
    HVTYPEDESCRIPTION description;
    binary.GetDescription(&description);
    EXPECT_TRUE(IsEqualGUID(description.kind, HVTYPE_KIND_BINARY));
    HVTYPEINFO_BINARY info{};
    CHvType_Binary_Edit::BuildInfo(&info, HVTYPE_BINARY_ALT, L"b", L"", L"", 16);
    binary.Init(&info, sizeof(info));
    binary.GetDescription(&description);
    EXPECT_TRUE(IsEqualGUID(description.kind, HVTYPE_KIND_BINARY2));
}

TEST(HvType, Enumeration) {
    CHvType_Enum_ComboBox placeholder;
    EXPECT_EQ(placeholder.Init(nullptr, 0), E_FAIL);
    EXPECT_FALSE(placeholder.IsReady());
    int32_t index = 1;
    EXPECT_EQ(placeholder.SetValue(&index, 4, 0), E_FAIL);
    EXPECT_EQ(placeholder.ValidateValue(&index, 4), E_FAIL);
    CHvType* copy = nullptr;
    EXPECT_EQ(placeholder.Clone(&copy), E_INVALIDARG);
    auto* record = static_cast<const HVTYPEINFO_ENUM*>(placeholder.GetInfoPtr());
    EXPECT_EQ(record->nItems, 1);
    EXPECT_EQ(record->nEditor2, 10);
    EXPECT_STREQ(record->szTag, L"Hello");
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(record + 1), L"Default");

    HVTYPEINFO_ENUM* info =
        CHvType_Enum_ComboBox::BuildInfo(1, 3, 2, L"one\0two\0three\0", L"e", L"E", L"enum", 4);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->cbSize, sizeof(HVTYPEINFO_ENUM) + 14 * sizeof(wchar_t));
    CHvType_Enum_ComboBox type;
    EXPECT_EQ(type.Init(info, sizeof(HVTYPEINFO_ENUM) - 1), E_FAIL);
    ASSERT_EQ(type.Init(info, static_cast<int>(info->cbSize)), S_OK);
    HvMem_Free(info);
    EXPECT_EQ(type.GetIndex(), 2);
    index = 7;
    type.SetValue(&index, 4, 0);
    EXPECT_EQ(type.GetIndex(), 3); // the item count itself is accepted
    index = -1;
    type.ValidateValue(&index, 4);
    EXPECT_EQ(index, 0);
    int size = 0;
    type.GetInfoSize(&size);
    EXPECT_EQ(size, static_cast<int>(sizeof(HVTYPEINFO_ENUM)));
    ASSERT_EQ(type.Clone(&copy), S_OK);
    std::unique_ptr<CHvType> holder(copy);
    int32_t got = 0;
    copy->GetValue(&got, 4, nullptr);
    EXPECT_EQ(got, 3);
    auto* copied = static_cast<const HVTYPEINFO_ENUM*>(copy->GetInfoPtr());
    EXPECT_STREQ(reinterpret_cast<const wchar_t*>(copied + 1) + 8, L"three");
}

} // namespace
