// Resource and control identifiers of the dialog template and its controls.
#pragma once

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

#define IDR_MAINFRAME 128
#define IDD_MAIN 130

#define IDC_DIRECTORY 1000
#define IDC_HEADER 1001
#define IDC_START_NUMBER 1002
#define IDC_BROWSE 1004
#define IDC_PROGRESS 1005
#define IDC_START_CHANGE 1006
#define IDC_SELECTED_LIST 1008
#define IDC_RENAMED_LIST 1009
#define IDC_EXT_ONLY 1010
#define IDC_SELECTED_COUNT 1011
#define IDC_RENAMED_COUNT 1012
#define IDC_EXT_FILTER 1013
#define IDC_COPY_RENAME 1014
#define IDC_THREE_DIGITS 1015
#define IDC_EXT_NAME 1016
#define IDC_MACHINE_NAME 1017
#define IDC_USER_NAME 1018

// Menu commands: items of the window's system menu and of the result list's context menu,
// not controls of the template. A system menu item's identifier keeps its low four bits clear
// (the system uses them in WM_SYSCOMMAND) and stays below 0xF000, where the system's own
// commands begin.
#define IDM_UNDO 0x0110
