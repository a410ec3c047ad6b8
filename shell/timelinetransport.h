// The main timeline and the transport: the view's transport table (play, stop, locate, the jog base and the
// transport commands), and the view operations through which the transport reads the cursor, the selection
// and the loop region and moves the play cursor while playback runs.
#pragma once

struct CHvTrackView;

void Shell_AttachTimelineTransport(CHvTrackView* view);
void Shell_DetachTimelineTransport(CHvTrackView* view);
