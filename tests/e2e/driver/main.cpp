// driver.exe FLOW ORVANE WORKDIR: runs one end-to-end flow against the program ORVANE started
// in WORKDIR; exit status 0 when it passed. driver.exe --list names the flows.
#include "harness.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
        for (const e2e::Flow& flow : e2e::Flows())
            std::printf("%s%s\n", flow.name, flow.test ? "" : " (tool)");
        return 0;
    }
    if (argc != 4) {
        std::printf("usage: driver.exe FLOW ORVANE WORKDIR | driver.exe --list\n");
        return 2;
    }
    for (const e2e::Flow& flow : e2e::Flows()) {
        if (std::strcmp(flow.name, argv[1]) != 0)
            continue;
        std::printf("flow %s\n", flow.name);
        try {
            e2e::Session session(argv[2], argv[3]);
            flow.run(session);
        } catch (const e2e::FlowAborted&) {
            // Already reported where it failed.
        }
        std::printf("%s %s\n", e2e::Failed() ? "FAILED" : "PASSED", flow.name);
        return e2e::Failed() ? 1 : 0;
    }
    std::printf("no flow named %s\n", argv[1]);
    return 2;
}
