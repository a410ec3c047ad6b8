// The undo part savers: inside an undo bracket (undobracket.h) an editor saves, before it changes anything,
// every part of the project the change touches. Each saver turns a request for one part of one object into
// a part descriptor under the part's four-letter tag and hands it to the open record of the project's undo
// log, which stores the part's current state.
//
// Every saver returns 1 while undo is off, 0 when the part was already saved in this step, else the
// result of saving it. A part whose objects this build does not have (no handler serves its tag: the time
// selection "tsel", the edit anchor "ased", plug-ins of effect chains "tkfx", "eafx", "mxf ", "mxfl", a bus's
// envelopes "mxbe", prerendered ranges "vpls", "vprv") is not offered: its saver returns E_NOTIMPL and leaves
// the step and the history as they were. Outside a bracket a saver fails with E_FAIL; a part number the saver does not list
// fails with E_FAIL, a non-track object where a track is needed with E_INVALIDARG. Every failure clears the
// whole edit history and shows the error box (Undo_ReportFailure).
#pragma once
#include "project/persist/undo_log.h"

#include <windows.h>

#include <stdint.h>

struct HVPROJECT;
struct HVTRACK;
struct HVEVENT;
struct HVMEDIA;
struct _hvmarker;

// The part descriptor the savers fill: tag, the two words the log fills (sizes), action, id1, id2, value1,
// value2.
using HVUNDOPART = UndoPartHeader;

// What a part descriptor's action says of the object.
enum : int32_t {
    HVUNDO_ACTION_STATE = 0,   // the state of an existing object
    HVUNDO_ACTION_REMOVED = 1, // removed by the step: saved whole, undoing re-creates it
    HVUNDO_ACTION_ADDED = 2,   // added by the step: undoing removes it
};

// id1 of a part of the project's video bus track.
#define HVUNDO_VIDEOBUS_INDEX 0x80000000u

// Part numbers: the callers' names for the parts.
enum : int {
    HVUNDOPART_TRACKEVENTS = 1,             // "tkls"
    HVUNDOPART_EVENT = 2,                   // "tkev"
    HVUNDOPART_MARKERLIST = 3,              // "mkls"
    HVUNDOPART_MARKER = 4,                  // "mark"
    HVUNDOPART_COMMANDLIST = 5,             // "cmls"
    HVUNDOPART_COMMAND = 6,                 // "cmrk"
    HVUNDOPART_KEYFRAMELIST = 7,            // "kmls"
    HVUNDOPART_KEYFRAME = 8,                // "kmrk"
    HVUNDOPART_CDLIST = 9,                  // "dmls"
    HVUNDOPART_CDMARKER = 10,               // "dmrk"
    HVUNDOPART_TRACKADDED = 11,             // "trak", action 2
    HVUNDOPART_TRACKREMOVED = 12,           // "trak", action 1
    HVUNDOPART_TRACKHEADER = 13,            // "tkhd"
    HVUNDOPART_TRACKAUDIO = 14,             // "tkau"
    HVUNDOPART_TRACKENVELOPES = 15,         // "tkes"
    HVUNDOPART_TRACKAUDIOANDENVELOPES = 16, // "tkau" then "tkes"
    HVUNDOPART_TRACKFXLIST = 20,            // "tkfl"
    HVUNDOPART_VIDEOHEADER = 21,            // "tkvh"
    HVUNDOPART_TRACKORDER = 22,             // "tklo"
    HVUNDOPART_SETTINGS = 23,               // "prja"
    HVUNDOPART_SUMMARY = 24,                // "prjs"
    HVUNDOPART_AUDIOPROPS = 25,             // "prm "
    HVUNDOPART_AUDIOPROPSFULL = 26,         // "prml"
    HVUNDOPART_VIDEOSETTINGS = 27,          // "prjv"
    HVUNDOPART_OUTPUTFX = 28,               // "pvfx"
    HVUNDOPART_RIPPLE = 29,                 // "prpl"
    HVUNDOPART_OUTPUTENVELOPES = 30,        // "pves"
    HVUNDOPART_SUMMARY2 = 31,               // "prjf"
    HVUNDOPART_QUESTIONS = 32,              // "prju"
    HVUNDOPART_BUS = 33,                    // "mxb "
    HVUNDOPART_BUSSTATE1 = 34,              // "mxbl"
    HVUNDOPART_BUSSTATE2 = 35,              // "mxbl"
    HVUNDOPART_BUSINPUT = 36,               // "mxbl"
    HVUNDOPART_BUSADDED = 37,               // "mxb ", action 2
    HVUNDOPART_BUSREMOVED = 38,             // "mxb ", action 1
    HVUNDOPART_BUSFX = 39,                  // "mxf "
    HVUNDOPART_BUSFXLIST = 40,              // "mxfl"
    HVUNDOPART_BUSROUTING = 41,             // "mxrg"
    HVUNDOPART_BUSENVELOPES = 42,           // "mxbe"
    HVUNDOPART_BUSGAIN = 43,                // "mxbg"
    HVUNDOPART_BUSSENDS = 44,               // "mxbs"
    HVUNDOPART_BUSORDER = 45,               // "bklo"
    HVUNDOPART_NODEADDED = 46,              // "mxb " action 2; through a chain context "mxfc" action 2
    HVUNDOPART_NODEREMOVED = 47,            // "mxb " action 1; through a chain context "mxfc" action 1
    HVUNDOPART_NODEADDED2 = 48,             // "mxb ", action 2
    HVUNDOPART_NODEREMOVED2 = 49,           // "mxb ", action 1
    HVUNDOPART_TRACKFX = 50,                // "tkfx"
    HVUNDOPART_MEDIA = 51,                  // "med "
    HVUNDOPART_MEDIAPOOL = 52,              // "medp"
    HVUNDOPART_MEDIAADDED = 53,             // "med ", action 2
    HVUNDOPART_MEDIAREMOVED = 54,           // "med ", action 1
    HVUNDOPART_MEDIABINS = 55,              // "medb"
    HVUNDOPART_MEDIABINSVIEW = 56,          // "medc"
    HVUNDOPART_EVENTVIDEOFX = 57,           // "evfx"
    HVUNDOPART_EVENTMOTION = 58,            // "evvm"
    HVUNDOPART_EVENTPANCROP = 59,           // "evpc"
    HVUNDOPART_EVENTAUDIOFX = 60,           // "eafx"
    HVUNDOPART_PRERENDERLIST = 61,          // "vpls"
    HVUNDOPART_PRERENDER = 62,              // "vprv"
    HVUNDOPART_TRACKLIST = 63,              // "tkli"
};

// A track part; the key test is skipped only when force is exactly 1.
int UndoSaveTrack(HVPROJECT* project, HVTRACK* track, int part, int force);
// The track's list order (22), the bus order (45) or the whole track list (63): saved at every call.
int UndoSaveTrackOrder(HVPROJECT* project, int part);
// One event (2), its video effect chain (57) or its video motion (58); the key test is skipped when force
// is non-zero.
int UndoSaveEvent(HVPROJECT* project, HVEVENT* event, int part, int force);
// The event's pan/crop data (part 59); value selects which.
int UndoSaveEventPanCrop(HVPROJECT* project, HVEVENT* event, int part, int value, int force);
// One audio effect of an event (part 60).
int UndoSaveEventFx(HVPROJECT* project, HVEVENT* event, int effectIndex, int part);
// A part of a mixer node (kind 2 master, 3 bus, 4 assignable effect, 11 aux input).
int UndoSaveBus(HVPROJECT* project, int nodeKind, int nodeIndex, int part);
// One effect (39) or the chain list (40) of a mixer node.
int UndoSaveBusFx(HVPROJECT* project, int nodeKind, int nodeIndex, int effectSlot, int part);
// One effect of a track's chain (part 50).
int UndoSaveTrackFx(HVPROJECT* project, HVTRACK* track, int effectIndex, int part);
// With a track: parts 14, 15, 16, 21 of it, one key per part. Without: a project-wide part; its key test is
// made only when force is non-zero, but the key is always added.
int UndoSaveProjectPart(HVPROJECT* project, HVTRACK* track, int part, int force);
// Parts saved through an effect chain context: with a track, parts 14, 15, 16, 21 once per track and step;
// without, a chain context added (46) or removed (47) by the step.
int UndoSaveChainPart(HVPROJECT* project, HVTRACK* track, int index, int part);
// The project's audio properties ("prm "), once per step.
int UndoSaveParams(HVPROJECT* project);
// The pending post-edit ripple state (part 29), at every call.
int UndoSavePendingRipple(HVPROJECT* project, int part);
// A marker list or one marker of it; each part at most once per step whichever marker is passed.
int UndoSaveMarker(HVPROJECT* project, _hvmarker* marker, int part);
// A media record, the media pool (once per step) or the bin tree.
int UndoSaveMedia(HVPROJECT* project, int part, HVMEDIA* media);
// The event groups, once per step.
int UndoSaveEventGroups(HVPROJECT* project);
// The timeline's time selection and its edit focus state.
int UndoSaveTimeSelection(HVPROJECT* project);
int UndoSaveTimelineFocus(HVPROJECT* project);
// The context of a timeline drag: the object being edited and two values of the edit.
int UndoSaveEditContext(HVPROJECT* project, void* object, int32_t value1, int32_t value2);
// The prerendered video ranges list (61) or one range of it (62), once per step.
int UndoSavePrerenderedRanges(HVPROJECT* project, void* range, int part);

// Before a track is inserted at index: when the track there is the head of a track group, its header part
// (13, "tkhd"), whose group the new track may join. 0 when there is nothing to save, else the saver's result.
int Project_UndoSaveTrackName(HVPROJECT* project, int index);

// Every project-wide part, before whole-project operations; each part is attempted on its own. 0, or the
// first failure.
int Project_UndoSaveAll(HVPROJECT* project);
// Before deleting many events: the event list of each listed event's track once, and the event groups when
// a listed event is grouped. list holds HVEVENT*.
int UndoSaveEventsOfTracks(HVPROJECT* project, tHVLIST* list);
