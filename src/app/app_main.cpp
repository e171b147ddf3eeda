// The process entry does nothing but start the shell, which never returns.
#include "shell_startup.h"

int main() { qiro::lib::run(); }
