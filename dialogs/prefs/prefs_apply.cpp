// Installing an edited preferences record over the live one, and the notice for changes that act only after a
// restart. Fields are compared through the field table by their metric ids, so a group is the list of ids
// whose change the running program must act on.
#include "dialogs/prefs/prefs.h"
#include "dialogs/prefs/prefs_apply.h"
#include "dialogs/prefs/prefs_hooks.h"
#include "dialogs/prefs/prefs_table.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace prefs_apply {

enum : unsigned {
    IDS_PREFS_RESTART = 2824,
    IDS_PREFS_CHANGE = 2825,
    IDS_PREFS_REOPEN = 2826,
    IDS_PREFS_RAMPREVIEW = 3661,
};

enum class Compare { Whole, NoCase, Exact };

const tHVPREFFIELD* Row(uint32_t metric) {
    for (const tHVPREFFIELD& row : Prefs_FieldTable)
        if (row.metric == metric && row.size) return &row;
    return nullptr;
}

const uint8_t* At(const tHVAPPPREFS* prefs, const tHVPREFFIELD& row) {
    return reinterpret_cast<const uint8_t*>(prefs) + row.offset;
}

// Whether a field differs; texts compare as the group asks, with or without case, within the field.
bool Differs(const tHVAPPPREFS* a, const tHVAPPPREFS* b, uint32_t metric, Compare how = Compare::Whole,
             size_t bytes = 0) {
    const tHVPREFFIELD* row = Row(metric);
    if (!row) return false;
    const size_t size = bytes ? bytes : row->size;
    if ((row->type & HVPREF_TYPE_MASK) == HVPREF_TEXT && how != Compare::Whole) {
        const auto* x = reinterpret_cast<const wchar_t*>(At(a, *row));
        const auto* y = reinterpret_cast<const wchar_t*>(At(b, *row));
        const size_t chars = size / sizeof(wchar_t);
        return how == Compare::NoCase ? _wcsnicmp(x, y, chars) != 0 : std::wcsncmp(x, y, chars) != 0;
    }
    if ((row->type & HVPREF_TYPE_MASK) == HVPREF_FLOAT && size == sizeof(float)) {
        float x, y;
        std::memcpy(&x, At(a, *row), sizeof x);
        std::memcpy(&y, At(b, *row), sizeof y);
        return !(x == y);
    }
    return std::memcmp(At(a, *row), At(b, *row), size) != 0;
}

bool AnyDiffers(const tHVAPPPREFS* a, const tHVAPPPREFS* b, std::initializer_list<uint32_t> metrics) {
    for (uint32_t metric : metrics)
        if (Differs(a, b, metric)) return true;
    return false;
}

struct Group {
    uint32_t bit;
    std::initializer_list<uint32_t> metrics;
};

} // namespace prefs_apply

uint32_t Prefs_ChangedGroups(const tHVAPPPREFS* n, const tHVAPPPREFS* o) {
    using namespace prefs_apply;
    static const Group kPlain[] = {
        {PREFS_CHANGED_RELAYOUT_A, {10093}},
        {PREFS_CHANGED_RELAYOUT_B, {10131, 10230}},
        {PREFS_CHANGED_READER_POOL, {10267}},
        {PREFS_CHANGED_VIDEO_FORMAT, {10177, 10178, 11007}},
        {PREFS_CHANGED_MENUS, {10508}},
        {PREFS_CHANGED_PREVIEW_DEVICE, {10442, 10839, 10917, 11124, 11125}},
        {PREFS_CHANGED_PREVIEW_LAYOUT, {10089, 10132, 10090, 10840, 10841, 11122, 11123}},
        {PREFS_CHANGED_PLUGIN_FILTER, {10363}},
        {PREFS_CHANGED_TRIMMER_HISTORY, {10402}},
        {PREFS_CHANGED_RECENT_FILES, {10069, 10067, 10068}},
        {PREFS_CHANGED_NODE_SWITCH, {10649}},
        {PREFS_CHANGED_TRACK_COLORS, {10752}},
        {PREFS_CHANGED_RENDER_MIXER, {10679, 10680}},
        {PREFS_CHANGED_METERS, {11115, 11116}},
        {PREFS_CHANGED_LAYOUT_MODE, {10587}},
        {PREFS_CHANGED_DOCKING, {10745, 10835}},
    };
    uint32_t changed = 0;
    for (const Group& group : kPlain)
        if (AnyDiffers(n, o, group.metrics)) changed |= group.bit;
    if (AnyDiffers(n, o, {10135, 10750, 10751}) || Differs(n, o, 10977, Compare::NoCase) ||
        Differs(n, o, 10966, Compare::Exact) || n->reloadSkinsIconsOnly)
        changed |= PREFS_CHANGED_SKINS;
    if (changed & PREFS_CHANGED_TRACK_COLORS) changed |= PREFS_CHANGED_SKINS;
    if (Differs(n, o, 10073, Compare::NoCase)) changed |= PREFS_CHANGED_AUDIO_EDITOR;
    if (Differs(n, o, 10410, Compare::NoCase)) changed |= PREFS_CHANGED_CAPTURE_APP;
    if (Differs(n, o, 10427, Compare::NoCase)) changed |= PREFS_CHANGED_IMAGE_EDITOR;
    if (Differs(n, o, 10412, Compare::Exact)) changed |= PREFS_CHANGED_PREVIEW_DEVICE;
    if (Differs(n, o, 10795, Compare::Exact)) changed |= PREFS_CHANGED_SECOND_DEVICE;
    // Only the first 36 envelope kinds have colours of their own.
    if (Differs(n, o, 10639, Compare::Whole, 36 * sizeof(uint32_t))) changed |= PREFS_CHANGED_ENVELOPE_COLORS;
    return changed;
}

unsigned Prefs_CheckRestartNeeded(const tHVAPPPREFS* n, const tHVAPPPREFS* o) {
    using namespace prefs_apply;
    static const std::initializer_list<uint32_t> kRestart = {
        10932, 10534, 10523, 10837, 10681, 10637, 10585, 10856, 10505, 10974, 10963, 10962, 10890, 10809, 10804,
        10785, 10888, 10997, 10979, 11023, 10706, 11161, 10435, 11142, 11140, 11021, 11022, 11013, 10972};
    bool restart = AnyDiffers(n, o, kRestart) || Differs(n, o, 11162, Compare::Exact);
    if (!restart && n->useCraleColorScheme)
        restart = Differs(n, o, 10977, Compare::NoCase) || Differs(n, o, 10973, Compare::NoCase);
    unsigned text = restart ? IDS_PREFS_RESTART : Differs(n, o, 10685) ? IDS_PREFS_REOPEN : 0;
    if (text) Prefs_Hooks().showNotice(text, IDS_PREFS_CHANGE);
    return text;
}

void Prefs_Apply(tHVAPPPREFS* n, tHVAPPPREFS* live) {
    using namespace prefs_apply;
    if (!n || !live) return;
    Prefs_Normalize(n);
    const uint32_t changed = Prefs_ChangedGroups(n, live);
    // A reload request acts once; it is never kept switched on.
    n->reloadSkinsIconsOnly = 0;
    const PrefsHooks& hooks = Prefs_Hooks();
    if (n->maxVideoRamBufferMB != live->maxVideoRamBufferMB && n->maxVideoRamBufferMB > 200)
        hooks.showNotice(IDS_PREFS_RAMPREVIEW, IDS_PREFS_CHANGE);
    if (n->allowWaveRendersUpTo4GB != live->allowWaveRendersUpTo4GB)
        n->maxRecordedBytesBeforeWritingRIFF64 = n->allowWaveRendersUpTo4GB ? 4000000000LL : 2000000000LL;
    Prefs_CheckRestartNeeded(n, live);
    hooks.beforeApply(changed);
    if (n != live) std::memcpy(live, n, sizeof *live);
    hooks.afterApply(changed);
}
