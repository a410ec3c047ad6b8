// The core library crale120k.dll: shared declarations of every area.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
#include <stdarg.h>
#include <stdint.h>

#ifdef HVCORE_BUILD
#define HVCORE_API __declspec(dllexport)
#else
#define HVCORE_API __declspec(dllimport)
#endif

#ifdef __cplusplus
#define HVCORE_EXTERN_C extern "C"
#else
#define HVCORE_EXTERN_C
#endif

#define HVCORE_FN(ret) HVCORE_EXTERN_C HVCORE_API ret

#include "hvresult.h"
