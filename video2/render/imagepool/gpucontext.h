// The GPU context of the frame operations: the global block the GPU start-up fills once, the snapshot record
// handed to every frame operation, and the OpenCL entry points loaded at run time.
#pragma once
#include <windows.h>

#include <stdint.h>

// OpenCL 1.1 handles and the few constants the image buffers use.
typedef struct _cl_platform_id* cl_platform_id;
typedef struct _cl_device_id* cl_device_id;
typedef struct _cl_context* cl_context;
typedef struct _cl_command_queue* cl_command_queue;
typedef struct _cl_mem* cl_mem;
typedef struct _cl_event* cl_event;
typedef int32_t cl_int;
typedef uint32_t cl_uint;
typedef uint64_t cl_mem_flags;
struct cl_image_format_rec {
    cl_uint order, type;
};
enum : cl_uint {
    HVCL_RGBA = 0x10B5,
    HVCL_BGRA = 0x10B6,
    HVCL_UNORM_INT8 = 0x10D2,
    HVCL_FLOAT = 0x10DE,
    HVCL_MEM_READ_WRITE = 1,
    HVCL_MEM_WRITE_ONLY = 2,
};

class CLog;

struct GPU_ACCELERATION {
    HDC hdc;
    HGLRC hglrc;
    int32_t fGLSharing;
    cl_platform_id clPlatform;
    cl_context clContext;
    cl_device_id clDevice;
    cl_command_queue clQueue; // null: no GPU path
    uint32_t dwKernelCacheId;
    int32_t nPlatformVendor; // 1 AMD, 2 NVIDIA, 3 Intel, 0 other
    uint64_t cxMaxImage, cyMaxImage;
    CLog* pLog;
    uint32_t fNoGpuEffects;
};

// The global block: read-only after the GPU start-up.
GPU_ACCELERATION* HvGpu_ContextBlock();

// The registered OpenCL entry points; a call through an entry that was not loaded fails with -2 (create calls
// give null). With the serialise switch on, each call holds the GPU lock.
struct HvOpenCLEntryPoints {
    cl_mem (*createImage2D)(cl_context, cl_mem_flags, const cl_image_format_rec*, size_t, size_t, size_t, void*,
                            cl_int*);
    cl_mem (*createBuffer)(cl_context, cl_mem_flags, size_t, void*, cl_int*);
    cl_int (*releaseMemObject)(cl_mem);
    cl_int (*enqueueWriteImage)(cl_command_queue, cl_mem, cl_uint, const size_t*, const size_t*, size_t, size_t,
                                const void*, cl_uint, const cl_event*, cl_event*);
    cl_int (*enqueueReadImage)(cl_command_queue, cl_mem, cl_uint, const size_t*, const size_t*, size_t, size_t,
                               void*, cl_uint, const cl_event*, cl_event*);
    cl_int (*enqueueWriteBuffer)(cl_command_queue, cl_mem, cl_uint, size_t, size_t, const void*, cl_uint,
                                 const cl_event*, cl_event*);
    cl_int (*enqueueReadBuffer)(cl_command_queue, cl_mem, cl_uint, size_t, size_t, void*, cl_uint,
                                const cl_event*, cl_event*);
    cl_int (*waitForEvents)(cl_uint, const cl_event*);
    cl_int (*releaseEvent)(cl_event);
    cl_int (*flush)(cl_command_queue);
    cl_int (*finish)(cl_command_queue);
    cl_int (*getDeviceInfo)(cl_device_id, cl_uint, size_t, void*, size_t*);
    CRITICAL_SECTION* gpuLock;
    int32_t serialize;
};
HvOpenCLEntryPoints* HvOpenCL_EntryPoints();

// True when the preference "Enable OpenCL Path" is on and the record has a command queue.
bool HvGpu_PathEnabled(const GPU_ACCELERATION& accel);
