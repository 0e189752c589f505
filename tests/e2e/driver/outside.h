// What the driver, a Windows program, cannot do itself: acts on the window from the Linux side
// (outside/x11_requests.sh, started by run_e2e.sh for a flow that has outside/FLOW.sh), such as
// a drop of files from a file manager. The driver asks with a request file in the working
// folder and waits for the answer.
#pragma once

#include "harness.h"

#include <string>
#include <vector>

namespace e2e {

// Leaves one request for the Linux side (one line each) and gives the first line of its
// answer. The request is written under another name and renamed, so that it is read whole.
std::string AskOutside(Session& session, const std::vector<std::string>& lines);
// The same, with every line of the answer.
std::vector<std::string> AskOutsideWhole(Session& session, const std::vector<std::string>& lines);

// The attributes that Wine keeps for each file (paths relative to the working folder, as the
// system spells them), read on the Linux side: what the program set, without the hidden
// attribute that Wine adds by itself to every name that begins with a dot. -1 for a file
// that has no attributes of its own (normal).
std::vector<long> KeptAttributes(Session& session, const std::vector<std::string>& items);

// Drops the items (paths relative to the working folder, as the system spells them) on the
// middle of the control; gives what the drag source saw: "accepted" or "refused".
std::string Drop(Session& session, const std::vector<std::string>& items, int over);

} // namespace e2e
