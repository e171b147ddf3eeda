// The process entry does nothing but start the shell, which never returns.
#include "lib_startup.h"

int main() { qiro::lib::run(); }
