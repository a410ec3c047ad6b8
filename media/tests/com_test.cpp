#include "media/qmcom.h"

#include <gtest/gtest.h>

using namespace Quenmark;

namespace {

int g_destroyed = 0;

class Plain final : public Quenmark::Unknown {
public:
    ~Plain() {
        // A reference taken and dropped while dying must not start a second destruction.
        AddRef();
        Release();
        ++g_destroyed;
    }
    QM_DELETING_DESTRUCTOR(Plain)
};

class Marshalled final : public FTMUnknown {
public:
    QM_DELETING_DESTRUCTOR(Marshalled)
};

class Ordered final : public Quenmark::Unknown, public IObjectOrder {
public:
    explicit Ordered(int key) : key_(key) {}
    QM_DELETING_DESTRUCTOR(Ordered)
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv && riid == IID_IObjectOrder) {
            *ppv = static_cast<IObjectOrder*>(this);
            AddRef();
            return S_OK;
        }
        return Quenmark::Unknown::QueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return Quenmark::Unknown::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return Quenmark::Unknown::Release(); }
    int32_t STDMETHODCALLTYPE CompareTo(IUnknown* other) override {
        IObjectOrder* o = nullptr;
        if (FAILED(other->QueryInterface(IID_IObjectOrder, reinterpret_cast<void**>(&o)))) return 1;
        int otherKey = static_cast<Ordered*>(o)->key_;
        o->Release();
        return key_ - otherKey;
    }
    int key_;
};

HRESULT CreatePlain(IUnknown* outer, REFIID riid, void** ppv) {
    if (outer) return CLASS_E_NOAGGREGATION;
    Plain* p = NewObject<Plain>();
    HRESULT hr = p->QueryInterface(riid, ppv);
    p->Release();
    return hr;
}

TEST(ComBase, NewObjectStartsAtOneAndOneReleaseDestroys) {
    LONG live = LiveObjectCount();
    g_destroyed = 0;
    Plain* p = NewObject<Plain>();
    EXPECT_EQ(p->CurrentRefCount(), 1);
    EXPECT_EQ(LiveObjectCount(), live + 1);
    EXPECT_EQ(p->AddRef(), 2u);
    EXPECT_EQ(p->Release(), 1u);
    EXPECT_EQ(p->Release(), 0u);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(LiveObjectCount(), live);
}

TEST(ComBase, QueryInterfaceAnswersOnlyIUnknown) {
    Plain* p = NewObject<Plain>();
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(p->QueryInterface(IID_IMarshal, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(p->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(p));
    p->Release();
    p->Release();
}

TEST(ComBase, FreeThreadedMarshalFace) {
    Marshalled* m = NewObject<Marshalled>();
    IMarshal* marshal = nullptr;
    ASSERT_EQ(m->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    EXPECT_NE(static_cast<void*>(marshal), static_cast<void*>(static_cast<Quenmark::Unknown*>(m)));
    EXPECT_TRUE(IsSameObject(marshal, static_cast<Quenmark::Unknown*>(m)));
    CLSID cid = GUID_NULL;
    EXPECT_EQ(marshal->GetUnmarshalClass(IID_IUnknown, nullptr, MSHCTX_LOCAL, nullptr, 0, &cid), S_FALSE);
    EXPECT_EQ(cid, GUID_NULL);
    EXPECT_EQ(marshal->GetUnmarshalClass(IID_IUnknown, nullptr, MSHCTX_INPROC, nullptr, 0, &cid), S_OK);
    EXPECT_EQ(cid, Quenmark::CLSID_InProcFreeMarshaler);
    EXPECT_EQ(marshal->GetUnmarshalClass(IID_IUnknown, nullptr, MSHCTX_INPROC, nullptr, 0, nullptr),
              E_POINTER);
    EXPECT_EQ(marshal->DisconnectObject(0), E_NOTIMPL);
    marshal->Release();
    static_cast<Quenmark::Unknown*>(m)->Release();
}

TEST(ComBase, MixInMarshalerUsesTheOuterObject) {
    Plain* outer = NewObject<Plain>();
    MixInFTMUnknown mixin(outer);
    IMarshal* marshal = nullptr;
    ASSERT_EQ(mixin.QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)), S_OK);
    EXPECT_EQ(outer->CurrentRefCount(), 2);
    IUnknown* identity = nullptr;
    ASSERT_EQ(mixin.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(outer));
    identity->Release();
    marshal->Release();
    EXPECT_EQ(outer->CurrentRefCount(), 1);
    outer->Release();
}

TEST(ComBase, ClassFactoryCreatesAndLocksTheServer) {
    ClassFactory* factory = NewObject<ClassFactory>(nullptr, &CreatePlain);
    IClassFactory* cf = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    IUnknown* made = nullptr;
    EXPECT_EQ(cf->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&made)), S_OK);
    ASSERT_NE(made, nullptr);
    made->Release();
    IUnknown* inner = nullptr;
    ASSERT_EQ(factory->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&inner)), S_OK);
    EXPECT_EQ(inner, factory->InnerFace());
    inner->Release();
    EXPECT_EQ(
        cf->CreateInstance(reinterpret_cast<IUnknown*>(1), IID_IUnknown, reinterpret_cast<void**>(&made)),
        CLASS_E_NOAGGREGATION);
    LONG locks = ServerLockCount();
    cf->LockServer(TRUE);
    cf->LockServer(TRUE);
    cf->LockServer(FALSE);
    EXPECT_EQ(ServerLockCount(), locks + 1);
    EXPECT_EQ(CanUnloadNow(), S_FALSE);
    cf->LockServer(FALSE);
    cf->Release();
    factory->Release();
}

TEST(ComBase, IdentityAndOrderOfObjects) {
    Plain* a = NewObject<Plain>();
    Plain* b = NewObject<Plain>();
    EXPECT_TRUE(IsSameObject(nullptr, nullptr));
    EXPECT_FALSE(IsSameObject(nullptr, a));
    EXPECT_FALSE(IsSameObject(a, b));
    EXPECT_EQ(CompareObjects(a, a), 0);
    EXPECT_LT(CompareObjects(nullptr, a), 0);
    EXPECT_GT(CompareObjects(a, nullptr), 0);
    EXPECT_EQ(CompareObjects(a, b), -CompareObjects(b, a));
    Ordered* one = NewObject<Ordered>(1);
    Ordered* two = NewObject<Ordered>(2);
    EXPECT_LT(CompareObjects(static_cast<Quenmark::Unknown*>(one), static_cast<Quenmark::Unknown*>(two)), 0);
    EXPECT_GT(CompareObjects(static_cast<Quenmark::Unknown*>(two), static_cast<Quenmark::Unknown*>(one)), 0);
    // Only one side orders: the answer keeps the same sign whichever side is asked first.
    int32_t ab = CompareObjects(a, static_cast<Quenmark::Unknown*>(one)),
            ba = CompareObjects(static_cast<Quenmark::Unknown*>(one), a);
    EXPECT_TRUE((ab < 0 && ba > 0) || (ab > 0 && ba < 0));
    one->Release();
    two->Release();
    a->Release();
    b->Release();
}

TEST(ComBase, RegistersAndRemovesAnInprocServer) {
    // {3C2A8A51-6B0E-4C8F-9E35-2D6A0E6C1F01}: a class id used by this test only.
    const CLSID clsid = {0x3C2A8A51, 0x6B0E, 0x4C8F, {0x9E, 0x35, 0x2D, 0x6A, 0x0E, 0x6C, 0x1F, 0x01}};
    EXPECT_EQ(RegisterInprocServer(GetModuleHandleW(nullptr), clsid, nullptr), E_POINTER);
    ASSERT_EQ(RegisterInprocServer(GetModuleHandleW(nullptr), clsid, L"Test class"), S_OK);
    wchar_t text[64], key[128];
    StringFromGUID2(clsid, text, 64);
    wsprintfW(key, L"CLSID\\%s\\InprocServer32", text);
    wchar_t model[32] = {};
    DWORD bytes = sizeof(model);
    EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, key, L"ThreadingModel", RRF_RT_REG_SZ, nullptr, model, &bytes),
              ERROR_SUCCESS);
    EXPECT_STREQ(model, L"Both");
    EXPECT_EQ(UnregisterServer(clsid), S_OK);
    HKEY probe = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &probe), ERROR_SUCCESS);
    EXPECT_EQ(DeleteRegistryKeyTree(nullptr, L"x"), E_POINTER);
    EXPECT_EQ(DeleteRegistryKeyTree(HKEY_CLASSES_ROOT, L""), E_INVALIDARG);
}

} // namespace
