// COrvaneApp: the application object. Its InitInstance runs the main dialog, inside which the
// process ends.
#pragma once

#include "platform/toolkit.h"

class COrvaneApp : public CWinApp {
public:
    COrvaneApp();
    ~COrvaneApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern COrvaneApp theApp;
