#pragma once
// The two channels behind claim_instance.
#include <gio/gio.h>

#include "plugins/instance_claim.h"

namespace qv::plugins {

// Takes a reference of its own on bus.
Claim claim_on_bus(GDBusConnection* bus, const std::string& id, const Handover& mine, HandoverFn on_handover);
Claim claim_on_socket(const std::string& id, const Handover& mine, HandoverFn on_handover);

}  // namespace qv::plugins
