#include "video2/render/stereo3d.h"

#include "video2/render/frameops.h"

#include "video2/render/imagepool/imagebufferpool.h"

#include "hvcore/hvparallel.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rows of a DIB from the top: the kernels' stride convention (0: DWORD-aligned; positive: from the first row in
// memory, the bottom row of a bottom-up DIB; negative: bits is the top row).
struct StereoRows {
    uint8_t* top;
    ptrdiff_t step;
    int width, height, bits;
};

StereoRows RowsOf(const BITMAPINFOHEADER* h, const void* bits, LONG stride) {
    StereoRows r{};
    r.width = h->biWidth;
    r.height = std::abs(h->biHeight);
    r.bits = h->biBitCount;
    const LONG row = stride ? std::abs(stride) : LONG(((h->biWidth * h->biBitCount + 31) / 32) * 4);
    auto* base = static_cast<uint8_t*>(const_cast<void*>(bits));
    if (stride < 0) {
        r.top = base;
        r.step = stride;
    } else if (h->biHeight > 0) {
        r.top = base + ptrdiff_t(row) * (r.height - 1);
        r.step = -ptrdiff_t(row);
    } else {
        r.top = base;
        r.step = row;
    }
    return r;
}

bool SameShape(const StereoRows& a, const StereoRows& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits;
}

uint8_t RoundByte(double v) {
    return uint8_t(std::clamp(std::nearbyint(v), 0.0, 255.0));
}

const double kMatrices[5][19] = {
    // 5 red/cyan
    {0.65, 0.295, 0.055, 0, 0, 0, 0, 0, 0, 0.15, 0.795, 0.055, 0, 0, 0, 0.15, 0.295, 0.555, 0},
    // 6 amber/blue
    {0.65, 0.295, 0.055, 0, 0, 0, 0.15, 0.795, 0.055, 0, 0, 0, 0, 0, 0, 0.15, 0.295, 0.555, 0},
    // 7 green/magenta
    {0, 0, 0, 0.65, 0.295, 0.055, 0.15, 0.795, 0.055, 0, 0, 0, 0, 0, 0, 0.15, 0.295, 0.555, 0},
    // 12 blend
    {0.5, 0, 0, 0.5, 0, 0, 0, 0.5, 0, 0, 0.5, 0, 0, 0, 0.5, 0, 0, 0.5, 0},
    // 13 difference
    {0.15, 0.295, 0.055, -0.15, -0.295, -0.055, 0.15, 0.295, 0.055, -0.15, -0.295, -0.055, 0.15, 0.295, 0.055,
     -0.15, -0.295, -0.055, 0.5},
};

const HvStereoModeKey kKeys[] = {
    {"off", 0, 0},          {"SxS_half", 1, 0},          {"SxS_full", 2, 0},
    {"anaglyphic_red_cyan", 5, 0}, {"line_alt", 8, 0},   {"left_only", 10, 0},
    {"right_only", 11, 0},  {"top_bottom_half", 3, 1},   {"top_bottom_full", 4, 1},
    {"anaglyphic_amber_blue", 6, 1}, {"anaglyphic_green_magenta", 7, 1}, {"checkerboard", 9, 1},
    {"blend", 12, 1},       {"difference", 13, 1},       {"left_and_right", 14, 1},
};

} // namespace

const HvStereoModeKey* HvStereo3D_KeyTable(int* count) {
    if (count) *count = int(sizeof(kKeys) / sizeof(kKeys[0]));
    return kKeys;
}

int HvStereo3D_LabelId(int mode) {
    if (mode < 0 || mode > 14) return 0;
    return mode <= 12 ? 18420 + (mode == 0 ? 0 : mode + 1) : (mode == 13 ? 18434 : 18436);
}

void S3D_IMAGE_BLEND_COEFFICIENTS::Init(int mode, const HvStereoSettings& s) {
    std::memset(m, 0, sizeof(m));
    const int index = mode >= 5 && mode <= 7 ? mode - 5 : mode == 12 ? 3 : mode == 13 ? 4 : -1;
    if (index >= 0) std::memcpy(m, kMatrices[index], sizeof(m));
    if (s.crosstalk > 0) {
        const double k = s.crosstalk;
        for (int row = 0; row < 3; ++row) {
            double* r = m + row * 6;
            double left[3], right[3];
            for (int c = 0; c < 3; ++c) left[c] = r[c], right[c] = r[3 + c];
            for (int c = 0; c < 3; ++c) {
                r[c] = left[c] - k * right[c];
                r[3 + c] = right[c] - k * left[c];
            }
        }
    }
    if (s.swap)
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) std::swap(m[row * 6 + c], m[row * 6 + 3 + c]);
}

HRESULT S3D_DibCombine_MatrixIB(CImageBufferPool&, const GPU_ACCELERATION&, CImageBuffer* destination,
                                CImageBuffer* left, CImageBuffer* right, const S3D_IMAGE_BLEND_COEFFICIENTS& k) {
    if (!destination || !left || !right) return E_POINTER;
    const StereoRows d = RowsOf(destination->GetBitmapInfo(), destination->LockBits(false), destination->GetStride(false));
    const StereoRows l = RowsOf(left->GetBitmapInfo(), left->LockBits(false), left->GetStride(false));
    const StereoRows r = RowsOf(right->GetBitmapInfo(), right->LockBits(false), right->GetStride(false));
    if (!SameShape(d, l) || !SameShape(d, r)) return E_INVALIDARG;
    if (d.bits != 24 && d.bits != 32 && d.bits != 128) return E_INVALIDARG;
    const double* m = k.m;
    HvParallelRows(d.height, 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint8_t* dp = d.top + d.step * y;
            const uint8_t* lp = l.top + l.step * y;
            const uint8_t* rp = r.top + r.step * y;
            for (int x = 0; x < d.width; ++x) {
                if (d.bits == 128) {
                    const float* lf = reinterpret_cast<const float*>(lp) + x * 4;
                    const float* rf = reinterpret_cast<const float*>(rp) + x * 4;
                    float* df = reinterpret_cast<float*>(dp) + x * 4;
                    // Pixels are blue, green, red, alpha; matrix columns red, green, blue.
                    const double in[6] = {lf[2], lf[1], lf[0], rf[2], rf[1], rf[0]};
                    for (int row = 0; row < 3; ++row) {
                        double v = m[18];
                        for (int c = 0; c < 6; ++c) v += m[row * 6 + c] * in[c];
                        df[2 - row] = float(v);
                    }
                    df[3] = (lf[3] + rf[3]) / 2;
                } else {
                    const int bpp = d.bits / 8;
                    const uint8_t* lb = lp + x * bpp;
                    const uint8_t* rb = rp + x * bpp;
                    uint8_t* db = dp + x * bpp;
                    const double in[6] = {double(lb[2]), double(lb[1]), double(lb[0]),
                                          double(rb[2]), double(rb[1]), double(rb[0])};
                    for (int row = 0; row < 3; ++row) {
                        double v = m[18] * 255.0;
                        for (int c = 0; c < 6; ++c) v += m[row * 6 + c] * in[c];
                        db[2 - row] = RoundByte(v);
                    }
                    if (bpp == 4) db[3] = RoundByte((double(lb[3]) + double(rb[3])) / 2);
                }
            }
        }
    });
    return S_OK;
}

HRESULT HvStereo3D_CancelCrosstalk(const BITMAPINFOHEADER* lh, void* lbits, LONG lstride, const BITMAPINFOHEADER* rh,
                                   void* rbits, LONG rstride, float k) {
    const StereoRows l = RowsOf(lh, lbits, lstride), r = RowsOf(rh, rbits, rstride);
    if (!SameShape(l, r)) return 0;
    if (l.bits != 24 && l.bits != 32 && l.bits != 128) return 0;
    HvParallelRows(l.height, 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            uint8_t* lp = l.top + l.step * y;
            uint8_t* rp = r.top + r.step * y;
            for (int x = 0; x < l.width; ++x)
                for (int c = 0; c < 3; ++c) {
                    if (l.bits == 128) {
                        float* a = reinterpret_cast<float*>(lp) + x * 4 + c;
                        float* b = reinterpret_cast<float*>(rp) + x * 4 + c;
                        const float av = *a, bv = *b;
                        *a = av - k * bv;
                        *b = bv - k * av;
                    } else {
                        const int bpp = l.bits / 8;
                        uint8_t* a = lp + x * bpp + c;
                        uint8_t* b = rp + x * bpp + c;
                        const double av = *a, bv = *b;
                        *a = RoundByte(av - k * bv);
                        *b = RoundByte(bv - k * av);
                    }
                }
        }
    });
    return S_OK;
}

HRESULT HvStereo3D_InterleaveLines(const BITMAPINFOHEADER* dh, void* dbits, LONG dstride, const BITMAPINFOHEADER* lh,
                                   const void* lbits, LONG lstride, const BITMAPINFOHEADER* rh, const void* rbits,
                                   LONG rstride, int swap) {
    const StereoRows d = RowsOf(dh, dbits, dstride), l = RowsOf(lh, lbits, lstride), r = RowsOf(rh, rbits, rstride);
    if (!SameShape(d, l) || !SameShape(d, r)) return E_NOTIMPL;
    const size_t bytes = size_t(d.width) * d.bits / 8;
    for (int y = 0; y < d.height; ++y) {
        const bool fromLeft = ((y % 2) == 0) != (swap != 0);
        const StereoRows& s = fromLeft ? l : r;
        std::memcpy(d.top + d.step * y, s.top + s.step * y, bytes);
    }
    return S_OK;
}

HRESULT HvStereo3D_Checkerboard(const BITMAPINFOHEADER* dh, void* dbits, LONG dstride, const BITMAPINFOHEADER* lh,
                                const void* lbits, LONG lstride, const BITMAPINFOHEADER* rh, const void* rbits,
                                LONG rstride, int swap) {
    const StereoRows d = RowsOf(dh, dbits, dstride), l = RowsOf(lh, lbits, lstride), r = RowsOf(rh, rbits, rstride);
    if (!SameShape(d, l) || !SameShape(d, r)) return E_NOTIMPL;
    if (d.bits != 24 && d.bits != 32 && d.bits != 128) return 0;
    const int bpp = d.bits / 8;
    HvParallelRows(d.height, 8, [&](int first, int last) {
        for (int y = first; y < last; ++y) {
            for (int x = 0; x < d.width; ++x) {
                const bool fromLeft = (((x + y) % 2) == 0) != (swap != 0);
                const StereoRows& s = fromLeft ? l : r;
                std::memcpy(d.top + d.step * y + x * bpp, s.top + s.step * y + x * bpp, size_t(bpp));
            }
        }
    });
    return S_OK;
}

CImageBuffer* HvStereo3D_Combine(int mode, const HvStereoSettings& s, CImageBuffer* views[2], CImageBufferPool* pool,
                                 const GPU_ACCELERATION& accel, uint32_t qualityFlags) {
    CImageBuffer* left = views[0];
    CImageBuffer* right = views[1];
    if (!left && mode != 11) return right;
    if (!right && mode != 10) return left;
    if (mode == 10) return left;
    if (mode == 11) return right;
    if (mode == 0 || mode == 14 || mode < 0 || mode > 14) return nullptr;
    const int w = left->GetWidth() * (mode == 2 ? 2 : 1), h = left->GetHeight() * (mode == 4 ? 2 : 1);
    CImageBuffer* dst = pool->Acquire(w, h, left->GetPixelType(), left->GetGamma(), false);
    if (!dst) return nullptr;
    const uint32_t q = qualityFlags & 0xF;
    CImageBuffer* own[2] = {nullptr, nullptr};
    auto cancel = [&] {
        if (!(s.crosstalk > 0 && q > 2)) return;
        for (int i = 0; i < 2; ++i) {
            own[i] = pool->MakeWritable(views[i], accel, views[i]->GetPixelType(), views[i]->GetGamma(), 3, false);
            if (own[i] == views[i]) pool->AddUse(own[i], 1); // the caller keeps its own use
        }
        left = own[0], right = own[1];
        if (left && right)
            HvStereo3D_CancelCrosstalk(left->GetBitmapInfo(), left->LockBits(false), left->GetStride(false),
                                       right->GetBitmapInfo(), right->LockBits(false), right->GetStride(false),
                                       s.crosstalk);
    };
    if (mode >= 1 && mode <= 4) {
        cancel();
        CImageBuffer* eyes[2] = {left, right};
        for (int i = 0; i < 2 && eyes[0] && eyes[1]; ++i) {
            const int slot = s.swap ? 1 - i : i;
            RECT r{0, 0, w, h};
            if (mode <= 2)
                r.left = slot * (w / 2), r.right = r.left + w / 2;
            else
                r.top = slot * (h / 2), r.bottom = r.top + h / 2;
            HvDibCopyIB(pool, accel, &dst, &r, eyes[i], nullptr, q);
        }
    } else if (mode == 8 || mode == 9) {
        cancel();
        if (left && right) {
            auto* kernel = mode == 8 ? HvStereo3D_InterleaveLines : HvStereo3D_Checkerboard;
            kernel(dst->GetBitmapInfo(), dst->LockBits(false), dst->GetStride(false), left->GetBitmapInfo(),
                   left->LockBits(false), left->GetStride(false), right->GetBitmapInfo(), right->LockBits(false),
                   right->GetStride(false), s.swap);
        }
    } else {
        S3D_IMAGE_BLEND_COEFFICIENTS k;
        k.Init(mode, s);
        S3D_DibCombine_MatrixIB(*pool, accel, dst, left, right, k);
    }
    for (CImageBuffer* b : own)
        if (b) pool->Release(b);
    return dst;
}

int HvStereo3D_GetViewCount(int mode) {
    return mode >= 1 && mode <= 14 ? 2 : 1;
}

int HvStereo3D_IsViewUsed(int mode, int view) {
    if (mode == 0 || mode == 10) return view == 0;
    if (mode == 11) return view == 1;
    return 1;
}

int HvStereo3D_IsCombined(int mode) {
    return mode == 10 || mode == 11 || mode == 14 ? 0 : 1;
}

int HvStereo3D_FrameToViewSize(int mode, int32_t size[2]) {
    if (mode == 2) return size[0] /= 2, 1;
    if (mode == 4) return size[1] /= 2, 1;
    return 0;
}

int HvStereo3D_ViewToFrameSize(int mode, int32_t size[2]) {
    if (mode == 2) return size[0] *= 2, 1;
    if (mode == 4) return size[1] *= 2, 1;
    return 0;
}

int HvStereo3D_AdjustPixelAspect(int layout, double* aspect) {
    if (layout == 3) return *aspect *= 0.5, 1;
    if (layout == 5) return *aspect *= 2.0, 1;
    return 0;
}

void HvStereo3D_GetViewRect(RECT* rect, int mode, int swap, int view, int count) {
    if (count <= 0) return;
    const int slot = swap ? count - view - 1 : view;
    if (mode == 1 || mode == 2) {
        const LONG w = (rect->right - rect->left) / count;
        rect->left = slot * w;
        rect->right = rect->left + w;
    } else if (mode == 3 || mode == 4) {
        const LONG h = (rect->bottom - rect->top) / count;
        rect->top = slot * h;
        rect->bottom = rect->top + h;
    }
}

bool HvStereo3D_SameSettings(int recordMode, const HvStereoSettings& a, int mode, const HvStereoSettings& b) {
    return recordMode == mode && a.swap == b.swap && a.crosstalk == b.crosstalk;
}
