// Placeholder until the preset reader lands; replaced by its own implementation.
#include "dialog/orvane_dialog.h"

CString COrvane::GetModuleFolder() { return CString(); }
void COrvane::LoadPreset() {}
