// The modal Plug-In Chooser of video chains: lists the installed video plug-ins that the chain kind takes and
// returns the ones the user picked, in list order.
#pragma once
#include <windows.h>

class CVideoPluginDescriptor;

// Chooser modes of the video chains and the plug-in kind each lists.
enum : int {
    PLUGINCHOOSER_VIDEOFX = 2,     // filters
    PLUGINCHOOSER_TRANSITIONS = 5, // transitions
    PLUGINCHOOSER_GENERATORS = 6,  // media generators
    PLUGINCHOOSER_COMPOSITORS = 7, // compositors
};

// Dialog resource and control ids.
enum : int {
    IDD_PLUGINCHOOSER = 301,
    IDC_PLUGINCHOOSER_LIST = 212,
    IDC_PLUGINCHOOSER_CANCEL = 213,
    IDC_PLUGINCHOOSER_OK = 214,
    IDC_PLUGINCHOOSER_EMPTY = 215,
};

// The plug-in kind a chooser mode lists.
int PlugInChooser_KindOfMode(int mode);
// Shows the chooser over owner with the title; fills chosen (room entries) and returns how many were picked:
// 0 when the user cancelled or nothing is installed, -1 when the dialog could not be shown.
int PlugInChooser_PickVideo(HWND owner, const wchar_t* title, int mode, CVideoPluginDescriptor** chosen, int room);
