// Preference defaults that depend on the machine: a writable projects folder, the RAM preview size from the
// physical memory, and the outside audio editor, capture application and image editor found on it.
#pragma once
#include <stdint.h>

struct tHVAPPPREFS;

// Replaces an unusable projects folder (260 characters) by a writable one; never leaves it empty.
void Prefs_DefaultProjectsFolder(wchar_t* path, int capacity);
// The machine's default dynamic RAM preview size in MB (64 to 200).
uint32_t Prefs_DefaultRamPreviewMB();
// The same computed from a memory size in bytes.
uint32_t Prefs_RamPreviewMBFor(uint64_t physicalBytes);
// Kind of the outside audio editor (0 none or generic, 1 or 2 two editions of the maker's editor); may fill
// "Sound Editor".
int Prefs_DetectAudioEditor(tHVAPPPREFS* prefs);
// Kind of the outside capture application (0 or 1); may fill "Video Capture App".
int Prefs_DetectCaptureApp(tHVAPPPREFS* prefs);
// Kind of the outside image editor (1 the maker's editor, 2 none or another); may fill "Ombrel Path".
int Prefs_DetectImageEditor(tHVAPPPREFS* prefs);
// The registry search of the image editor: 1 with its path in the buffer, else 2.
int Prefs_FindImageEditor(wchar_t* path, int capacity);
