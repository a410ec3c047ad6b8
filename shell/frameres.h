// Resource ids of the frame: its menu, pictures and commands.
#pragma once

#define IDR_CRALE_MAINMENU 276
#define IDB_CRALE_FRAMEGLYPHS 17002 // the menu manager's glyphs (18-pixel images)
#define IDB_CRALE_COMMANDS 17003    // command images of the menus (16-pixel images)
#define IDP_CRALE_SPLASH 17004      // the picture of the splash screen and the about box (PNG)

// Commands of the frame.
#define ID_CRALE_EXIT 32142
#define ID_CRALE_CUSTOMIZEKEYBOARD 33116
#define ID_CRALE_ABOUT 57664

// Images of the command image list.
#define IMG_CRALE_EXIT 0
#define IMG_CRALE_ABOUT 1
#define IMG_CRALE_CUSTOMIZEKEYBOARD 2
