// Tools > Video: the commands that add video effects to the selected event, the selected track and the
// project's video output through the plug-in chooser.
#pragma once

void Shell_InstallVideoFxCommands();
void Shell_UninstallVideoFxCommands();
