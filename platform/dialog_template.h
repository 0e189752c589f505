// The dialog templates as data, for toolkit backends that build dialogs themselves (the
// model, and the Qt view that shows the model's controls), and for the Win32 backend, which
// gives each icon control its icon at the screen's size.
// The table is generated at build time from res/orvane.rc, so the Windows resource stays the
// one source of truth for every control's identifier, class, text, style and place.
#pragma once

#include <cstdint>

namespace res {

struct ControlTemplate {
    int id;
    const char* className; // "Button", "Edit", "Static", "ListBox", "msctls_progress32"
    const char* text;      // the control's text; empty for an icon
    int resourceId;        // the icon's resource for an SS_ICON static, else 0
    uint32_t style;        // as written in the template (WS_CHILD | WS_VISIBLE are implied)
    int x, y, cx, cy;      // dialog units
};

struct DialogTemplate {
    int id;
    const char* caption;
    uint32_t style;
    const char* fontName;
    int pointSize;
    int cx, cy;
    const ControlTemplate* controls;
    int controlCount;
};

// The template of that identifier, or null.
const DialogTemplate* FindDialogTemplate(int id);

} // namespace res
