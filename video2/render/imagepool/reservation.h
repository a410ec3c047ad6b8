// Frame reservations of the image buffer pool: outputs announce the frame geometry they will render so that
// the pool keeps buffers of that size ready within a byte budget.
#pragma once
#include <windows.h>
#include <stdint.h>

class CImageBufferPool;

// The pool that reservations register their formats with (video services sets it; null: none yet).
void ImageBufferPool_SetGlobal(CImageBufferPool* pool);
CImageBufferPool* ImageBufferPool_GetGlobal();

// Reserves frames of a geometry; budget 0 leaves the amount to the pool. Reservations of the same geometry
// are counted.
HRESULT ImageBufferPool_Reserve(int width, int height, int pixelFormat, int64_t budgetBytes);
// Returns one reservation of that geometry; S_FALSE when there was none.
HRESULT ImageBufferPool_ReleaseReservation(int width, int height, int pixelFormat);
// Number of reservations held for a geometry.
int ImageBufferPool_GetReservationCount(int width, int height, int pixelFormat);
// The byte budget of the most recent reservation of a geometry (0 when none).
int64_t ImageBufferPool_GetReservationBudget(int width, int height, int pixelFormat);
