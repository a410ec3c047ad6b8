// The undo parts whose payloads are records of the project model's object serializer: tracks and their
// parts, events and their parts, event groups, the project settings, the pending ripple, the video output's
// envelopes and effects, the bus order and the media. Registered with the other tags (undo_tags.h).
#pragma once
#include "project/persist/undo_parts.h"

#define UNDOTAG_TRACK UNDO_TAG('t', 'r', 'a', 'k')
#define UNDOTAG_TRACKHEADER UNDO_TAG('t', 'k', 'h', 'd')
#define UNDOTAG_TRACKAUDIO UNDO_TAG('t', 'k', 'a', 'u')
#define UNDOTAG_TRACKVIDEO UNDO_TAG('t', 'k', 'v', 'h')
#define UNDOTAG_TRACKENVELOPES UNDO_TAG('t', 'k', 'e', 's')
#define UNDOTAG_TRACKFXLIST UNDO_TAG('t', 'k', 'f', 'l')
#define UNDOTAG_TRACKEVENTS UNDO_TAG('t', 'k', 'l', 's')
#define UNDOTAG_TRACKLIST UNDO_TAG('t', 'k', 'l', 'i')
#define UNDOTAG_EVENT UNDO_TAG('t', 'k', 'e', 'v')
#define UNDOTAG_EVENTVIDEOFX UNDO_TAG('e', 'v', 'f', 'x')
#define UNDOTAG_EVENTMOTION UNDO_TAG('e', 'v', 'v', 'm')
#define UNDOTAG_EVENTPANCROP UNDO_TAG('e', 'v', 'p', 'c')
#define UNDOTAG_EVENTGROUPS UNDO_TAG('e', 'g', 'l', 's')
#define UNDOTAG_SETTINGS UNDO_TAG('p', 'r', 'j', 'a')
#define UNDOTAG_VIDEOSETTINGS UNDO_TAG('p', 'r', 'j', 'v')
#define UNDOTAG_RIPPLE UNDO_TAG('p', 'r', 'p', 'l')
#define UNDOTAG_OUTPUTENVELOPES UNDO_TAG('p', 'v', 'e', 's')
#define UNDOTAG_OUTPUTFX UNDO_TAG('p', 'v', 'f', 'x')
#define UNDOTAG_BUSORDER UNDO_TAG('b', 'k', 'l', 'o')
#define UNDOTAG_MEDIA UNDO_TAG('m', 'e', 'd', ' ')
#define UNDOTAG_MEDIAPOOL UNDO_TAG('m', 'e', 'd', 'p')

HRESULT UndoTags_RegisterTrackTags();
HRESULT UndoTags_RegisterEventTags();
HRESULT UndoTags_RegisterProjectTags();
