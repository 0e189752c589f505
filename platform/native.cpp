// The shared part of the system contract (platform/system/native.h): the names of the files on
// their way, the one rule that every system backend's rename and copy follow.
#include "platform/system/native.h"

#include "platform/path_limits.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace sys {

void (*native::g_whileBusy)() = nullptr;

std::string native::SpareName(const std::string& folder, const char* kind, unsigned long process) {
    static std::atomic<unsigned long> counter{0};
    // The short form counts on its own: it is wanted only where the path is near its limit,
    // and there it must stay as short as it can, however many copies the process made before.
    static std::atomic<unsigned long> shortCounter{0};
    const std::string name = folder + ".orvane-" + kind + "-" + std::to_string(process) + "-" +
                             std::to_string(counter++);
    return name.size() <= static_cast<size_t>(kMaxPathBytes)
               ? name
               : folder + ".o" + std::to_string(shortCounter++);
}

std::string native::ShortSpareName(const std::string& folder, unsigned long process) {
    static std::atomic<unsigned long> counter{0};
    char name[16];
    std::snprintf(name, sizeof(name), ".orv%04lx%04lx", process & 0xffff, counter++ & 0xffff);
    return folder + name;
}

std::string native::CaseChangeName(const std::string& folder, const std::string& name,
                                   unsigned long n) {
    const size_t dot = name.rfind('.');
    const size_t stemEnd = dot == std::string::npos || dot == 0 ? name.size() : dot;
    const std::string mark = "~orvane-" + std::to_string(n);
    const std::string extension = name.substr(stemEnd);
    // The most bytes the name may have: the name's own limit, and what the path leaves.
    const size_t room = std::min(static_cast<size_t>(kMaxNameBytes),
                                 static_cast<size_t>(kMaxPathBytes) > folder.size()
                                     ? static_cast<size_t>(kMaxPathBytes) - folder.size()
                                     : 0);
    if (mark.size() + extension.size() > room)
        return folder + "~" + std::to_string(n);
    size_t stem = std::min(stemEnd, room - mark.size() - extension.size());
    // A cut inside a character would leave a name that is no text (UTF-8's continuation
    // bytes are 10xxxxxx), which some file systems refuse.
    while (stem > 0 && stem < stemEnd && (static_cast<unsigned char>(name[stem]) & 0xc0) == 0x80)
        --stem;
    return folder + name.substr(0, stem) + mark + extension;
}

} // namespace sys
