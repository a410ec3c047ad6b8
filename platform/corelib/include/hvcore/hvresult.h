// Result codes shared by the core library and the program. Negative values are failures.
#pragma once
#include <winerror.h>

#define HV_S_NOTHINGDONE ((HRESULT)0x0004E001L)     // success with nothing done
#define HV_S_OFFLINE ((HRESULT)0x0004E003L)         // done, but a media file was missing and stays offline
#define HV_S_UNMATCHED ((HRESULT)0x0004E007L)       // done, but a stored item could not be matched or applied
#define HV_E_INVALIDSKIN ((HRESULT)0x8004E001L)     // invalid skin
#define HV_E_THREADCREATE ((HRESULT)0x8004E003L)    // a thread or event cannot be created
#define HV_E_PENDING ((HRESULT)0x8004E005L)         // pending status
#define HV_E_CREATEFILE ((HRESULT)0x8004E006L)      // a file or folder cannot be created
#define HV_E_OPENFILE ((HRESULT)0x8004E007L)        // a file cannot be opened
#define HV_E_READ ((HRESULT)0x8004E008L)            // read failure or short read
#define HV_E_WRITE ((HRESULT)0x8004E009L)           // write failure, folder not writable
#define HV_E_NOTFOUND ((HRESULT)0x8004E00AL)        // not found
#define HV_E_MALFORMED ((HRESULT)0x8004E00BL)       // a value text or data is malformed
#define HV_E_VOLUMEROOT ((HRESULT)0x8004E00DL)     // the volume root of a path is unknown
#define HV_E_CANCELLED ((HRESULT)0x8004E00CL)       // operation cancelled by the user
#define HV_E_IMAGELIST ((HRESULT)0x8004E00EL)       // a dialog or a menu image list cannot be made
#define HV_E_WINDOWCREATE ((HRESULT)0x8004E00FL)    // a window cannot be created
#define HV_E_OBSOLETEFORMAT ((HRESULT)0x8004E016L)  // a pre-release file format that is no longer read
#define HV_E_EXCEPTION ((HRESULT)0x8004E017L)       // an exception was caught in a guarded region
#define HV_E_NOIMAGEFACTORY ((HRESULT)0x8004E01BL)  // image factory not initialised
#define HV_E_NOTINITIALIZED ((HRESULT)0x8004E01BL)  // the same code for any service or queue not initialised
#define HV_E_TIMEOUT ((HRESULT)0x8004E02CL)         // a wait or a posted message timed out
#define HV_E_METAITEMSHORT ((HRESULT)0x8004E038L)   // a metadata item header is cut short
#define HV_E_PATHTOOLONG ((HRESULT)0x8004E03CL)     // path too long
#define HV_E_RECORDSIZE ((HRESULT)0x8004E083L)      // a record header of a size this program does not read
#define HV_E_DETAIL ((HRESULT)0x8004E084L)          // the code of an added error-detail line
#define HV_E_NEWERFORMAT ((HRESULT)0x8004E089L)     // a file written by a newer version of the program
#define HV_E_ALREADYPRESENT ((HRESULT)0x8004E0A9L)  // already present
#define HV_E_METAITEMBAD ((HRESULT)0x8004E0B0L)     // a metadata item header of the wrong form
#define HV_E_COMMONCONTROLS ((HRESULT)0x8004E701L)  // the common controls cannot be initialised

// A system error code as an HRESULT: 0x80070000 plus the code.
#define HV_HRESULT_FROM_WIN32(e) ((HRESULT)((e) == 0 ? 0 : (0x80070000L | ((e)&0xFFFF))))
