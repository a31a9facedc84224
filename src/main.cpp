#include "app/program_entry.h"

// Hands the command line to qv::app::program_entry.
int main(int argc, char** argv) { qv::app::program_entry(argc, argv); }
