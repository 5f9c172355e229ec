#pragma once

#include <map>
#include <string>

/** The parameters of limiter slot 1 paired with their limiter-slot-2 twins, both ways. The
    thresholds and the slot-2 enable switch have no twin. */
struct LimiterSlotTwinMaps
{
    std::map<std::string, std::string> l1ToL2;
    std::map<std::string, std::string> l2ToL1;
};

/** The maps, built on first use and kept until the program ends. Any thread. */
const LimiterSlotTwinMaps& buildLimiterSlotTwinMaps();
