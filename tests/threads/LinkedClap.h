#pragma once

// The CLAP entry linked into the test program (source/clap), initialised once, as a host
// initialises the entry of a file it loads.

#include "ClapHost.h"
#include "ParameterIds.h"

inline const clap_plugin_entry_t& linkedClapEntry()
{
    static const bool initialised = clap_entry.init ("");
    (void) initialised;
    return clap_entry;
}
