#include "report.h"

#include "support/child.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace presettest {

const char kReportVariable[] = "ORVANE_PRESET_REPORT";

namespace {

std::string Report::* const kFields[] = {
    &Report::directory,    &Report::extFilter, &Report::extName,  &Report::copyDest,
    &Report::moduleFolder, &Report::cwdBefore, &Report::cwdAfter,
};

} // namespace

void WriteReport(const std::string& path, const Report& report) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::string Report::* field : kFields)
        out << (report.*field).size() << ':' << report.*field << '\n';
}

bool ReadReport(const std::string& path, Report& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    for (std::string Report::* field : kFields) {
        std::string* text = &(report.*field);
        size_t length = 0;
        char colon = 0;
        if (!(in >> length) || !in.get(colon) || colon != ':')
            return false;
        text->assign(length, '\0');
        if (length > 0 && !in.read(&(*text)[0], static_cast<std::streamsize>(length)))
            return false;
        if (in.get() != '\n')
            return false;
    }
    return true;
}

bool RunReporter(const std::string& program, const std::string& folder,
                 const std::string& reportPath, Report& report, std::string& error,
                 const std::string& userConfig, const std::string& systemConfig,
                 const std::string& home) {
    const std::string logPath = reportPath + ".log";
    std::remove(reportPath.c_str());
    // The preset folders are the test's, never the real ones of whoever runs it.
    std::vector<std::pair<std::string, std::string>> environment = {
        {kReportVariable, reportPath},
        {"XDG_CONFIG_HOME", userConfig},
        {"XDG_CONFIG_DIRS", systemConfig}};
    if (!home.empty())
        environment.push_back({"HOME", home});
    const int status = testsupport::RunProgram(program, {"--gtest_filter=PresetChild.*"}, folder,
                                               environment, logPath);
    std::ostringstream why;
    if (status != 0)
        why << "the child " << program << " ended with status " << status;
    else if (!ReadReport(reportPath, report))
        why << "the child wrote no readable report to " << reportPath;
    else
        return true;
    std::ifstream log(logPath, std::ios::binary);
    why << "; its output:\n" << log.rdbuf();
    error = why.str();
    return false;
}

} // namespace presettest
