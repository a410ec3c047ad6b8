// The program's preferences: the live record that every part of the program reads, its defaults, and its
// persistence in the settings store. The record is written only on the UI thread (at start-up and when an
// edited copy is installed); other threads read its fields without a lock.
#pragma once
#include "dialogs/prefs/prefs_record.h"

#include <stddef.h>

// The live record; the defaults until Prefs_Load has run.
extern tHVAPPPREFS g_AppPrefs;
// The default of every field.
extern const tHVAPPPREFS Prefs_Defaults;

// Fills the record from the settings store (the default store of the core library, the application's key):
// the defaults, the stored values, the reset when the version changed or a reset was asked for (*resetRequest
// set by the caller when the user asked at start-up; set to 1 here when the preferences were reset), the
// normalisation and the colour scheme; then marks the application as running. Returns 1.
int Prefs_Load(tHVAPPPREFS* prefs, int* resetRequest);
// Writes the record back: each field that differs from its default and each always-stored field; the value
// of a field equal to its default is deleted. Returns 1.
int Prefs_Save(tHVAPPPREFS* prefs);
// Deletes the stored window placements and layouts.
void Prefs_ResetWindowLayouts();
// The CRC of the record from the end of its version field to the start of its checksum field.
uint32_t Prefs_Checksum(const tHVAPPPREFS* prefs);
// Table-driven CRC of Prefs_Checksum over any bytes, starting from crc.
uint32_t Prefs_Crc(uint32_t crc, const void* bytes, size_t length);

// Brings a record into a consistent state (legacy ids, folders, forced values, ranges, version).
void Prefs_Normalize(tHVAPPPREFS* prefs);
// The normalisation, for other subsystems after they changed fields of a record.
void Prefs_Validate(tHVAPPPREFS* prefs);

// Stores each user colour set that differs from its default and deletes the value of one equal to it.
void Prefs_SaveUserColorSets(const tHVAPPPREFS* prefs);

// The application-wide folder of a project folder kind (0 media, 1 generated music, 2 rendered media, 3 render,
// 4 prerender, 5 recordings, 6 imported media, 7 VOB import, 8 capture, 9 CD extract, 10 get media,
// 11 snapshots, 12 acquired pictures, 13 mix to new track, 14 new takes, 15 disc images, 16 to 21 the burn and
// render image folders), 260 characters; null for a kind out of range.
wchar_t* Prefs_GetFolderField(tHVAPPPREFS* prefs, int kind);
#define HVPREFS_FOLDER_KINDS 22

// What the command line asks of the preferences load: a reader-pool minimum in bytes (0 none) and the colour
// choice (whether the custom colour scheme is wanted) when the command line gave one.
struct PrefsCommandLine {
    uint32_t readerPoolMin;
    int colorsGiven;
    int wantCustomColors;
};
void Prefs_SetCommandLine(const PrefsCommandLine* options);
