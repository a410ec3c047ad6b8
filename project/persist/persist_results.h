// Result codes of the project file and undo store beside the core library's HV_E_ codes.
#pragma once
#include <windows.h>

#define PERSIST_S_EVENTFXMISSING ((HRESULT)0x0004E000L) // an event's audio FX could not be built
#define PERSIST_S_MEDIAOFFLINE ((HRESULT)0x0004E002L)   // some media went offline while reading
#define PERSIST_S_OFFLINE ((HRESULT)0x0004E003L)        // this media is offline
#define PERSIST_S_PRESETMISSING ((HRESULT)0x0004E009L)  // a plug-in's user preset could not be loaded
#define PERSIST_S_BINRENAMED ((HRESULT)0x0004E00BL)     // a media bin was renamed to a free name
#define PERSIST_S_OLDMIXER ((HRESULT)0x0004E00EL)       // the oldest mixer form was not taken over
#define PERSIST_E_NONAME ((HRESULT)0x8004E00BL)         // a media bin record without a name
#define PERSIST_E_TAG ((HRESULT)0x8004E01CL)            // a record's tag or version is not the expected one
#define PERSIST_E_RECAPTURE ((HRESULT)0x8004E025L)      // recapture information could not be saved or read
#define PERSIST_E_DUPLICATEBIN ((HRESULT)0x8004E032L)   // a media bin of that name exists
#define PERSIST_E_KEPTREAD ((HRESULT)0x8004E038L)       // kept bytes could not be read whole
#define PERSIST_E_KEPTWRITE ((HRESULT)0x8004E039L)      // kept bytes could not be written whole
#define PERSIST_E_TRACKLIMIT ((HRESULT)0x8004E014L)     // the track limit was reached
#define PERSIST_E_UNKNOWNSIZE ((HRESULT)0x8004E083L)    // a record has an unknown size
#define PERSIST_E_NOPLUGIN ((HRESULT)0x8004E084L)       // a plug-in is not available
#define PERSIST_E_FOLDER ((HRESULT)0x80070052L)         // a folder cannot be created
#define PERSIST_E_TOODEEP ((HRESULT)0x800703E9L)        // a tree nests deeper than its readers take (the
                                                        // system's "recursion too deep")
