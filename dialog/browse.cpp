// Placeholder until Browse lands; replaced by its own implementation.
#include "dialog/orvane_dialog.h"

void COrvane::OnBrowse() {}
