// The model backend's file picker: no window, the answers a test queued (see model.h).
// The shared picker code (platform/filedialog.cpp) writes the answer into the selection
// buffer exactly as it does for the system's picker.
#include "platform/toolkit/backend.h"
#include "platform/toolkit/picker.h"
#include "platform/toolkit/model/model.h"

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

size_t& NameBoxLimit() {
    static size_t limit = 0;
    return limit;
}

} // namespace

void PickFiles(const CString& folder, const std::vector<CString>& names, int unrepresentable) {
    // The picker reports full paths; the folder and name are joined as the system joins them,
    // with nothing between at the root.
    Answer answer{IDOK, {}};
    answer.choice.items.reserve(names.size());
    for (const CString& name : names)
        answer.choice.items.push_back({filedialog::JoinFolderAndName(folder, name), name});
    answer.choice.unrepresentable = unrepresentable;
    Answers().push_back(std::move(answer));
}

void PickPath(const CString& path) {
    const CString name = path.Mid(filedialog::NameOffset(path));
    Answers().push_back(Answer{IDOK, {{{path, name}}, 0}});
}

void PickItems(const std::vector<PickedItem>& items) {
    Answers().push_back(Answer{IDOK, {items, 0}});
}

void SetNameBoxLimit(size_t characters) { NameBoxLimit() = characters; }

void CancelPicker() { Answers().push_back(Answer{IDCANCEL, {}}); }

void FailPicker() { Answers().push_back(Answer{-1, {}}); }

const std::vector<PickerRequest>& PickerRequests() { return Requests(); }

void ResetPicker() {
    Answers().clear();
    Requests().clear();
    NameBoxLimit() = 0;
}

} // namespace model

namespace backend {

int RunFilePicker(const PickerRequest& request, PickerChoice& choice) {
    model::Requests().push_back(request);
    if (model::Answers().empty())
        return IDCANCEL;
    model::Answer answer = std::move(model::Answers().front());
    model::Answers().pop_front();
    if (answer.result == IDOK) {
        choice = std::move(answer.choice);
        // As the system's picker with a name box of a limited length: a choice whose names
        // reach it ends without its last file. Names here are one byte a character.
        std::vector<size_t> characters;
        for (const PickedItem& item : choice.items)
            characters.push_back(static_cast<size_t>(item.name.GetLength()));
        if (!choice.items.empty() &&
            filedialog::FillsNameBox(filedialog::NameBoxCharacters(characters),
                                     model::NameBoxLimit())) {
            choice.items.pop_back();
            choice.cutByNameBox = 1;
        }
    }
    return answer.result;
}

} // namespace backend
