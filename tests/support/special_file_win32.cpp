#include "support/special_file.h"

namespace testsupport {

// Win32 makes neither. Under Wine the host's would do, but the test's own clean-up (the
// folder's removal by std::filesystem) does not get past a FIFO there; the end-to-end flows
// get such files from the host side instead (tests/e2e/setup/), and the Wine unit tests read
// the host's /dev/zero by its own path.
bool MakeFifo(const std::string&) { return false; }
bool MakeHostLink(const std::string&, const std::string&) { return false; }

} // namespace testsupport
