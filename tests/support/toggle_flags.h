// The dialog's checkboxes (toggles.h) with the COrvane member of each one's flag, for the tests
// that hold the dialog itself.
#pragma once

#include "dialog/orvane_dialog.h"
#include "support/toggles.h"

namespace testsupport {

struct ToggleFlag {
    int id;
    const char* label;
    int COrvane::* flag;
};

#define ORVANE_TOGGLE_ROW(id, label, member) ToggleFlag{id, label, &COrvane::member},
inline constexpr ToggleFlag kToggleFlags[] = {ORVANE_TOGGLES(ORVANE_TOGGLE_ROW)};
#undef ORVANE_TOGGLE_ROW

} // namespace testsupport
