// The CLAP entry point: one plug-in, the product, in a factory of its own.

#include "ClapPlugin.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>

#include <cstring>

namespace
{
const char* kFeatures[] { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_CHORUS, CLAP_PLUGIN_FEATURE_FLANGER,
                          CLAP_PLUGIN_FEATURE_PHASER,       CLAP_PLUGIN_FEATURE_TREMOLO, CLAP_PLUGIN_FEATURE_STEREO,
                          nullptr };

// The id is stored by hosts in projects: never change it.
const clap_plugin_descriptor_t kDescriptor {
    CLAP_VERSION_INIT,
    TESS_CLAP_ID,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    JucePlugin_ManufacturerWebsite,
    "",
    "",
    JucePlugin_VersionString,
    JucePlugin_Desc,
    kFeatures,
};

const clap_plugin_factory_t kFactory {
    [] (const clap_plugin_factory_t*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &kDescriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId) -> const clap_plugin_t*
    {
        if (host == nullptr || pluginId == nullptr || std::strcmp (pluginId, kDescriptor.id) != 0
            || ! clap_version_is_compatible (host->clap_version))
            return nullptr;
        // Everything else is made in the plug-in's init(), on the host's main thread.
        return (new tessclap::Plugin (*host, kDescriptor))->clapPlugin();
    },
};
} // namespace

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) { return true; },
    [] {},
    [] (const char* factoryId) -> const void*
    { return factoryId != nullptr && std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr; },
};
