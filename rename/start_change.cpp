// Placeholder until the rename run lands; replaced by its own implementation.
#include "dialog/orvane_dialog.h"

void COrvane::FormatSerial(int, char* out, int) { out[0] = '\0'; }
void COrvane::OnStartChange() {}
