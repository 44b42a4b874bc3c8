#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

TEST(PluginLibrary, LoadsWithItsExportsByName) {
    void* plugin = dlopen(TARVELO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(plugin, nullptr) << dlerror();
    for (const char* name : {"DBSync", "LibExit"}) EXPECT_NE(dlsym(plugin, name), nullptr) << name;
    EXPECT_EQ(dlsym(plugin, "LibInit"), nullptr);  // nothing but the exports
    reinterpret_cast<void (*)()>(dlsym(plugin, "LibExit"))();
    EXPECT_EQ(dlclose(plugin), 0);
}

}  // namespace
