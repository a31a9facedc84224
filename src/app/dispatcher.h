#pragma once
// The command dispatcher: matches a request's name exactly against the one
// command table and enters that command's arm: inline, as a task on the
// runtime's fixed workers, or on its blocking pool, as the row's mode says.

#include <span>

#include "command/command.h"
#include "shell/request.h"

namespace qv::app {

// Every routed command, grouped by the module that owns its arm (command_table.cpp).
std::span<const command::CommandRow> command_table();

// Finds a row by exact, case-sensitive name; nullptr when there is none.
const command::CommandRow* find_command(std::string_view name);

// True when the name matched (the arm now owns the request and answers it);
// false leaves the request unanswered for the shell's "not found" answer.
bool invoke_handler(shell::Request& request);

}  // namespace qv::app
