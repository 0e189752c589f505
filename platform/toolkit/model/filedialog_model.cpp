// The model backend's file picker: no window, the answers a test queued (see model.h).
// The shared picker code (platform/filedialog.cpp) writes the answer into the selection
// buffer exactly as it does for the system's picker.
#include "platform/backend.h"
#include "platform/filedialog.h"
#include "platform/toolkit/model/model.h"
#include "platform/system.h"

#include <deque>

namespace model {
namespace {

struct Answer {
    int result;
    PickerChoice choice;
};

std::deque<Answer>& Answers() {
    static std::deque<Answer> answers;
    return answers;
}

std::vector<PickerRequest>& Requests() {
    static std::vector<PickerRequest> requests;
    return requests;
}

} // namespace

void PickFiles(const CString& folder, const std::vector<CString>& names, int unrepresentable) {
    // The picker reports full paths; the folder and name are joined as the system joins them,
    // with nothing between at the root.
    Answer answer{IDOK, {}};
    answer.choice.paths.reserve(names.size());
    const bool root = filedialog::IsRootFolder(folder);
    for (const CString& name : names) {
        CString path = folder;
        if (!root)
            path += sys::kPathSeparator;
        path += name;
        answer.choice.paths.push_back(path);
    }
    answer.choice.unrepresentable = unrepresentable;
    Answers().push_back(std::move(answer));
}

void PickPath(const CString& path) {
    Answers().push_back(Answer{IDOK, {{path}, 0}});
}

void CancelPicker() {
    Answers().push_back(Answer{IDCANCEL, {}});
}

void FailPicker() {
    Answers().push_back(Answer{-1, {}});
}

const std::vector<PickerRequest>& PickerRequests() {
    return Requests();
}

void ResetPicker() {
    Answers().clear();
    Requests().clear();
}

} // namespace model

namespace backend {

int RunFilePicker(const PickerRequest& request, PickerChoice& choice) {
    model::Requests().push_back(request);
    if (model::Answers().empty())
        return IDCANCEL;
    model::Answer answer = std::move(model::Answers().front());
    model::Answers().pop_front();
    if (answer.result == IDOK)
        choice = std::move(answer.choice);
    return answer.result;
}

} // namespace backend
