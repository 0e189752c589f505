// The process entry point: the toolkit's start-up runs the application object.
#include "platform/toolkit.h"

int main() { return AfxWinMain(); }
