#pragma once

// Serves RENDERAS, TIMESELECT, TIMEFORMAT and SAVEAS from the rendering front end (keeps other handlers).
void Shell_InstallRenderCommandLine();
