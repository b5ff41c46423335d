// The desktop program's entry point.
#include "shell/desktop/run.hpp"

int main() { ostrivel::run(); }
