// The test program's frame window and background task queue: background work (peak builds) runs on the
// queue's thread and completes on the test thread while it waits.
#pragma once

// Waits, pumping messages, until no background task is queued or running and every completion has run.
void WaitForBackgroundTasks();
