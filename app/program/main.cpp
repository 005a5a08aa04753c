// main.cpp - the server program's entry.
#include "app/Startup.h"

int main() { return TolvaneServerMain(); }
