#include "video2/render/quad.h"

#include <algorithm>
#include <cmath>

namespace {

void RotateAbout(tHVPOINT4* p, float px, float py, float s, float c) {
    const float x = p->x - px, y = p->y - py;
    p->x = x * c - y * s + px;
    p->y = y * c + x * s + py;
}

float Lerp(float a, float b, double t) {
    return float(a + (b - a) * t);
}

// The smooth path through the keyframe centres: a cubic Hermite curve per interval whose tangents come from
// the neighbouring keyframes (Catmull-Rom over uneven times), so it passes every centre at its time with a
// continuous first derivative.
struct CentreSpline {
    const HvQuadKeyframeSource& src;
    int count;

    void Point(int i, double* t, float* xyz) const {
        tHVQUAD q;
        int64_t time = 0;
        src.keyframe(src.context, std::clamp(i, 0, count - 1), &q, &time);
        *t = double(time);
        xyz[0] = q.centre.x, xyz[1] = q.centre.y, xyz[2] = q.centre.z;
    }
    void Tangent(int i, float* m) const {
        double t0, t1, t2;
        float p0[3], p1[3], p2[3];
        Point(i - 1, &t0, p0);
        Point(i, &t1, p1);
        Point(i + 1, &t2, p2);
        const double dt = t2 - t0;
        for (int k = 0; k < 3; ++k) m[k] = dt > 0 ? float((p2[k] - p0[k]) / dt) : 0.0f;
    }
    void Evaluate(double time, float* out, float* velocity) const {
        int i = 0;
        double ti = 0, tn = 0;
        float pi[3], pn[3];
        while (i < count - 1) {
            Point(i + 1, &tn, pn);
            if (tn > time) break;
            ++i;
        }
        Point(i, &ti, pi);
        if (i >= count - 1 || time <= ti) {
            for (int k = 0; k < 3; ++k) out[k] = pi[k], velocity[k] = 0;
            return;
        }
        Point(i + 1, &tn, pn);
        float mi[3], mn[3];
        Tangent(i, mi);
        Tangent(i + 1, mn);
        const double h = tn - ti, u = (time - ti) / h;
        const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
        const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
        const double d00 = (6 * u * u - 6 * u) / h, d10 = 3 * u * u - 4 * u + 1;
        const double d01 = (-6 * u * u + 6 * u) / h, d11 = 3 * u * u - 2 * u;
        for (int k = 0; k < 3; ++k) {
            out[k] = float(h00 * pi[k] + h10 * h * mi[k] + h01 * pn[k] + h11 * h * mn[k]);
            velocity[k] = float(d00 * pi[k] + d10 * mi[k] + d01 * pn[k] + d11 * mn[k]);
        }
    }
};

} // namespace

void HvPoint_Rotate(tHVPOINT2F* p, float s, float c) {
    const float x = p->x, y = p->y;
    p->x = x * c - y * s;
    p->y = x * s + y * c;
}

void HvQuad_Translate(tHVQUAD* q, float dx, float dy) {
    for (tHVPOINT4& c : q->corners) c.x += dx, c.y += dy;
    q->centre.x += dx, q->centre.y += dy;
}

void HvQuad_FlipVertical(tHVQUAD* q) {
    for (tHVPOINT4& c : q->corners) c.y = 2 * q->centre.y - c.y;
}

void HvQuad_FlipHorizontal(tHVQUAD* q) {
    for (tHVPOINT4& c : q->corners) c.x = 2 * q->centre.x - c.x;
}

void HvQuad_Rotate(tHVQUAD* out, const tHVQUAD* q, double angle, const tHVPOINT2F* pivot) {
    tHVQUAD r = *q;
    if (angle != 0) {
        const float s = float(std::sin(angle)), c = float(std::cos(angle));
        const float px = pivot ? pivot->x : q->centre.x, py = pivot ? pivot->y : q->centre.y;
        for (tHVPOINT4& p : r.corners) RotateAbout(&p, px, py, s, c);
        r.rotation += angle;
    }
    *out = r;
}

void HvQuad_GetBounds(tHVQUAD* out, const tHVQUAD* q) {
    float minX = 1000000, maxX = -1000000, minY = 1000000, maxY = -1000000;
    for (const tHVPOINT4& c : q->corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    tHVQUAD r = *q;
    const float xs[4] = {minX, maxX, maxX, minX}, ys[4] = {minY, minY, maxY, maxY};
    for (int i = 0; i < 4; ++i) r.corners[i].x = xs[i], r.corners[i].y = ys[i];
    *out = r;
}

void HvQuad_UnionBounds(tHVQUAD* out, const tHVQUAD* a, const tHVQUAD* b) {
    float minX = 1000000, maxX = -1000000, minY = 1000000, maxY = -1000000;
    for (const tHVQUAD* q : {a, b})
        for (const tHVPOINT4& c : q->corners) {
            minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
        }
    tHVQUAD r = *a;
    const float xs[4] = {minX, maxX, maxX, minX}, ys[4] = {minY, minY, maxY, maxY};
    for (int i = 0; i < 4; ++i) r.corners[i].x = xs[i], r.corners[i].y = ys[i];
    r.centre.x = (minX + maxX) / 2;
    r.centre.y = (minY + maxY) / 2;
    r.rotation = b->rotation;
    *out = r;
}

void HvQuad_Scale(tHVQUAD* out, const tHVQUAD* q, const tHVPOINT2F* pivot, float sx, float sy) {
    tHVQUAD r = *q;
    auto scale = [&](tHVPOINT4& p) {
        p.x = (p.x - pivot->x) * sx + pivot->x;
        p.y = (p.y - pivot->y) * sy + pivot->y;
    };
    for (tHVPOINT4& c : r.corners) scale(c);
    scale(r.centre);
    *out = r;
}

void HvQuad_MoveCentreTo(tHVQUAD* q, const tHVQUAD* other) {
    HvQuad_Translate(q, other->centre.x - q->centre.x, other->centre.y - q->centre.y);
}

void HvQuad_GetCenter(float out[3], const tHVQUAD* q) {
    out[0] = (q->corners[0].x + q->corners[2].x) / 2;
    out[1] = (q->corners[0].y + q->corners[2].y) / 2;
    out[2] = (q->corners[0].z + q->corners[2].z) / 2;
}

float HvQuad_GetWidth(const tHVQUAD* q) {
    if (q->rotation == 0) return std::fabs(q->corners[1].x - q->corners[0].x);
    float lo = q->corners[0].x, hi = lo;
    for (const tHVPOINT4& c : q->corners) lo = std::min(lo, c.x), hi = std::max(hi, c.x);
    return hi - lo;
}

float HvQuad_GetHeight(const tHVQUAD* q) {
    if (q->rotation == 0) return std::fabs(q->corners[3].y - q->corners[0].y);
    float lo = q->corners[0].y, hi = lo;
    for (const tHVPOINT4& c : q->corners) lo = std::min(lo, c.y), hi = std::max(hi, c.y);
    return hi - lo;
}

void HvQuad_FitAspect(tHVQUAD* q, double aspect) {
    const double rotation = q->rotation;
    HvQuad_Rotate(q, q, -rotation, nullptr);
    const float w = HvQuad_GetWidth(q), h = HvQuad_GetHeight(q);
    const double e = h == 0 ? 1.0 : std::fabs(double(w) / h);
    for (tHVPOINT4& c : q->corners) {
        if (aspect > e)
            c.y = float((c.y - q->centre.y) * (e / aspect) + q->centre.y);
        else
            c.x = float((c.x - q->centre.x) * (aspect / e) + q->centre.x);
    }
    HvQuad_Rotate(q, q, rotation, nullptr);
    q->rotation = rotation;
}

void HvQuad_Interpolate(tHVQUAD* out, const tHVQUAD* a, const tHVQUAD* b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (!a && !b) return;
    if (!a || !b) {
        *out = a ? *a : *b;
        return;
    }
    tHVQUAD r = *a;
    if (a->rotation != b->rotation) {
        const double rot = a->rotation + (b->rotation - a->rotation) * t;
        const float s = float(std::sin(rot)), c = float(std::cos(rot));
        const float cx = Lerp(a->centre.x, b->centre.x, t), cy = Lerp(a->centre.y, b->centre.y, t);
        const float sa = float(std::sin(-a->rotation)), ca = float(std::cos(-a->rotation));
        const float sb = float(std::sin(-b->rotation)), cb = float(std::cos(-b->rotation));
        for (int i = 0; i < 4; ++i) {
            tHVPOINT2F pa{a->corners[i].x - a->centre.x, a->corners[i].y - a->centre.y};
            tHVPOINT2F pb{b->corners[i].x - b->centre.x, b->corners[i].y - b->centre.y};
            HvPoint_Rotate(&pa, sa, ca);
            HvPoint_Rotate(&pb, sb, cb);
            tHVPOINT2F p{Lerp(pa.x, pb.x, t), Lerp(pa.y, pb.y, t)};
            HvPoint_Rotate(&p, s, c);
            r.corners[i].x = p.x + cx;
            r.corners[i].y = p.y + cy;
        }
        r.centre.x = cx;
        r.centre.y = cy;
        r.rotation = rot;
    } else {
        auto lerp4 = [t](tHVPOINT4& o, const tHVPOINT4& p, const tHVPOINT4& q) {
            o.x = Lerp(p.x, q.x, t), o.y = Lerp(p.y, q.y, t), o.z = Lerp(p.z, q.z, t), o.w = Lerp(p.w, q.w, t);
        };
        for (int i = 0; i < 4; ++i) lerp4(r.corners[i], a->corners[i], b->corners[i]);
        lerp4(r.centre, a->centre, b->centre);
    }
    *out = r;
}

void HvQuad_EvaluateKeyframes(tHVQUAD* out, float* vx, float* vy, float* vz, const HvQuadKeyframeSource& src,
                              int64_t time) {
    const int count = src.count ? src.count(src.context) : 0;
    *out = tHVQUAD{};
    if (count <= 0) return;
    int i = 0;
    tHVQUAD prev{}, next{};
    int64_t pt = 0, nt = 0;
    while (i < count) {
        src.keyframe(src.context, i, &next, &nt);
        if (nt > time) break;
        ++i;
    }
    const bool hasPrev = i > 0, hasNext = i < count;
    if (hasPrev) src.keyframe(src.context, i - 1, &prev, &pt);
    if (hasNext) src.keyframe(src.context, i, &next, &nt);
    double u = 0;
    if (hasPrev && hasNext) {
        u = nt == pt ? 0 : double(time - pt) / double(nt - pt);
        if (src.shape) u = src.shape(src.context, std::max(i - 1, 0), u);
    }
    HvQuad_Interpolate(out, hasPrev ? &prev : nullptr, hasNext ? &next : nullptr, u);
    const CentreSpline spline{src, count};
    float p[3], v[3];
    spline.Evaluate(double(time), p, v);
    const float dx = p[0] - out->centre.x, dy = p[1] - out->centre.y, dz = p[2] - out->centre.z;
    for (tHVPOINT4& c : out->corners) c.x += dx, c.y += dy, c.z += dz;
    out->centre.x = p[0], out->centre.y = p[1], out->centre.z = p[2];
    if (vx) *vx = v[0];
    if (vy) *vy = v[1];
    if (vz) *vz = v[2];
}
