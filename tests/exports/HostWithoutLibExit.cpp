// A host that loads the plug-in and ends without calling LibExit: its
// application goes first, the plug-in unloads at exit after it.

#include <QApplication>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!dlopen(TARVELO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL)) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    return 0;
}
