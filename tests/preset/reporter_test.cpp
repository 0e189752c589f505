// The child's side: a test that exists only in a child that a parent test started with the
// report variable set (elsewhere it is not registered at all, so ordinary runs neither run it
// nor list it as disabled). It opens the dialog, whose initialisation reads the preset beside
// this copy of the program, and writes down what reached the dialog.
#include "report.h"

#include "dialog/orvane_dialog.h"
#include "platform/toolkit/model/model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::string CurrentDirectory() {
    std::vector<char> buffer(static_cast<size_t>(sys::kMaxPathBytes) + 1, '\0');
    const uint32_t length =
        sys::GetCurrentDirectoryA(static_cast<uint32_t>(buffer.size()), buffer.data());
    return length > 0 && length < buffer.size() ? std::string(buffer.data(), length)
                                                : std::string();
}

class ReportWhatThePresetReached : public testing::Test {
public:
    void TestBody() override;
};

// Registered while the program starts, before the test list is read.
[[maybe_unused]] const bool kRegistered =
    std::getenv(presettest::kReportVariable) != nullptr &&
    testing::RegisterTest(
        "PresetChild", "ReportWhatThePresetReached", nullptr, nullptr, __FILE__, __LINE__,
        []() -> testing::Test* { return new ReportWhatThePresetReached; }) != nullptr;

} // namespace

void ReportWhatThePresetReached::TestBody() {
    const char* reportPath = std::getenv(presettest::kReportVariable);
    ASSERT_NE(reportPath, nullptr) << "run by a parent test only";

    presettest::Report report;
    report.cwdBefore = CurrentDirectory();
    model::Reset();
    COrvane dialog;
    model::Open(dialog);
    report.directory = model::Text(dialog, IDC_DIRECTORY).str();
    report.extFilter = model::Text(dialog, IDC_EXT_FILTER).str();
    report.extName = model::Text(dialog, IDC_EXT_NAME).str();
    report.copyDest = dialog.m_strCopyDest.str();
    report.cwdAfter = CurrentDirectory();
    report.moduleFolder = dialog.GetModuleFolder().str();
    model::Close(dialog);
    presettest::WriteReport(reportPath, report);
}
