#include "qvfxtest_discovery.h"

#include "qvfxengine/qvfxkeys.h"
#include "qvfxengine/qvfxparam.h"

#include <gtest/gtest.h>

#include <memory>

namespace qvfxparam_test {

using qvfxtest::Discovery;
using qvfxtest::Scratch;

constexpr int64_t kSecond = 10000000; // timeline ticks

// The gain filter's own "gain" parameter as the plug-in defined it: its default, and keys that the value
// follows between them and holds outside them.
TEST(QvfxParam, ThePlugInsDoubleParameterKeepsItsDefaultAndFollowsItsKeys) {
    Scratch scratch;
    scratch.AddBundle(scratch / L"p", L"TestGain");
    Discovery discovery(scratch / L"data");
    ASSERT_TRUE(SUCCEEDED(discovery.Run(scratch / L"x" / L"crale.exe", (scratch / L"p").wstring())));
    CQvfxPlugIn* gain = discovery.Find(L"org.crale.test.gain", QVFX_CONTEXT_FILTER);
    ASSERT_NE(gain, nullptr);
    CQvfxPlugInParameter* descriptor = gain->FindParameterByName(L"gain");
    ASSERT_NE(descriptor, nullptr);
    double v = -1;
    EXPECT_EQ(descriptor->GetDouble(&v), E_FAIL) << "values belong to instances, not to the description";
    HRESULT hr = E_FAIL;
    std::unique_ptr<CQvfxPlugInParameter, void (*)(CQvfxPlugInParameter*)> instance(
        descriptor->CloneForInstance(true, &hr), CQvfxPlugInParameter::Delete);
    ASSERT_EQ(hr, S_OK);
    ASSERT_NE(instance, nullptr);
    CQvfxPlugInParameter* p = instance.get();

    ASSERT_EQ(p->GetDouble(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 1.0);
    EXPECT_FALSE(p->HasKeys() && QvfxKeys_Count(p->keys) > 0);

    ASSERT_EQ(p->SetDoubleKey(kSecond, 0.5), S_OK);
    ASSERT_EQ(p->SetDoubleKey(3 * kSecond, 2.5), S_OK);
    ASSERT_TRUE(p->HasKeys());
    EXPECT_EQ(QvfxKeys_Count(p->keys), 2);
    struct At {
        int64_t ticks;
        double value;
    };
    // Before the first key and after the last the nearest key holds; half-way the curves of every kind meet.
    for (const At& at : {At{0, 0.5}, At{kSecond, 0.5}, At{2 * kSecond, 1.5}, At{3 * kSecond, 2.5}, At{9 * kSecond, 2.5}}) {
        ASSERT_EQ(p->GetDoubleAt(at.ticks, &v), S_OK);
        EXPECT_NEAR(v, at.value, 1e-9) << at.ticks;
    }
    // Setting a key at an existing time replaces it rather than adding one.
    ASSERT_EQ(p->SetDoubleKey(kSecond, 1.5), S_OK);
    EXPECT_EQ(QvfxKeys_Count(p->keys), 2);
    ASSERT_EQ(p->GetDoubleAt(2 * kSecond, &v), S_OK);
    EXPECT_NEAR(v, 2.0, 1e-9);

    p->RemoveAnimation();
    EXPECT_FALSE(p->HasKeys() && QvfxKeys_Count(p->keys) > 0);
    p->ResetToDefault();
    ASSERT_EQ(p->GetDouble(&v), S_OK);
    EXPECT_DOUBLE_EQ(v, 1.0);
}

} // namespace qvfxparam_test
