#include "project/recordservices.h"

namespace {

// Installed once at start-up, before any record moves.
HVRECORDSERVICES g_services{};

} // namespace

void Project_SetRecordServices(const HVRECORDSERVICES* services) {
    g_services = services ? *services : HVRECORDSERVICES{};
}

const HVRECORDSERVICES& Project_RecordServices() {
    return g_services;
}
