#include "record_bytes.h"

#include "hvcore/hvresult.h"
#include "project/cameraio.h"

#include <gtest/gtest.h>

using namespace recordtest;

namespace {

tCAMERASETTINGS Camera(double fieldOfView, double zoom, int64_t c, int64_t d) {
    tCAMERASETTINGS camera{};
    camera.fieldOfView = fieldOfView;
    camera.zoom = zoom;
    camera.reserved[0] = c;
    camera.reserved[1] = d;
    return camera;
}

bool Same(const tCAMERASETTINGS& a, const tCAMERASETTINGS& b) {
    return a.fieldOfView == b.fieldOfView && a.zoom == b.zoom && a.reserved[0] == b.reserved[0] &&
           a.reserved[1] == b.reserved[1];
}

TEST(CameraRecord, SizeThenTheFourValues) {
    tCAMERASETTINGS camera = Camera(45.0, 1.0, 3, -4);
    MemStream s;
    ASSERT_EQ(Project_WriteCameraSettings(&camera, s, 0), S_OK);
    Bytes expected = ByteBuilder().I32(36).F64(45.0).F64(1.0).I64(3).I64(-4).bytes;
    EXPECT_EQ(s.All(), expected);

    MemStream in(expected);
    tCAMERASETTINGS back{};
    ASSERT_EQ(Project_ReadCameraSettings(in, 0, &back), S_OK);
    EXPECT_TRUE(Same(back, camera));
    EXPECT_EQ(in.Position(), 36u);
}

TEST(CameraRecord, StoredSizesOtherThanTheCurrentOne) {
    const tCAMERASETTINGS before = Camera(60.0, 2.0, 5, 6);
    struct Case {
        const char* what;
        Bytes bytes;
        HRESULT result;
        tCAMERASETTINGS after;
        uint64_t consumed;
    } cases[] = {
        {"size 4: nothing stored", ByteBuilder().I32(4).F64(9.0).bytes, S_OK, before, 4},
        {"size 0", ByteBuilder().I32(0).bytes, S_OK, before, 4},
        {"a negative size", ByteBuilder().I32(-36).F64(9.0).bytes, S_OK, before, 4},
        {"an older record with the first value only", ByteBuilder().I32(12).F64(30.0).F64(9.0).bytes, S_OK,
         Camera(30.0, 2.0, 5, 6), 12},
        {"a newer, longer record: the rest is skipped",
         ByteBuilder().I32(44).F64(10.0).F64(0.5).I64(7).I64(8).I64(-1).I32(0x77).bytes, S_OK,
         Camera(10.0, 0.5, 7, 8), 44},
        {"a cut record", ByteBuilder().I32(36).F64(10.0).bytes, HV_E_READ, before, 12},
        {"no size at all", ByteBuilder().U16(36).bytes, HV_E_READ, before, 2},
    };
    for (const Case& c : cases) {
        MemStream in(c.bytes);
        tCAMERASETTINGS camera = before;
        HRESULT hr = Project_ReadCameraSettings(in, 0, &camera);
        if (SUCCEEDED(c.result)) {
            EXPECT_EQ(hr, c.result) << c.what;
            EXPECT_EQ(in.Position(), c.consumed) << c.what;
        } else {
            EXPECT_TRUE(FAILED(hr)) << c.what;
        }
        EXPECT_TRUE(Same(camera, c.after)) << c.what;
    }
}

} // namespace
