#pragma once

// File > Render As, and RENDERAS, TIMESELECT, TIMEFORMAT and SAVEAS of the command line served by the rendering
// front end (other command-line handlers are kept).
void Shell_InstallRendering();
void Shell_UninstallRendering();
