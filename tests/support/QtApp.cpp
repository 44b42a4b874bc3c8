// The main of the tests that need a Qt application: widgets are created on
// the offscreen platform, so the tests run without a display, on a screen
// of 1024 by 768 pixels, the smallest a clerk's workstation has.

#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

namespace {

// The offscreen platform's screen as its configuration file gives it.
QByteArray TelaDe1024Por768(QTemporaryFile& configuracao) {
    if (!configuracao.open()) return "offscreen";
    configuracao.write(R"({"screens": [{"name": "1024x768", "x": 0, "y": 0, "width": 1024, "height": 768, "dpi": 96, "dpr": 1}]})");
    configuracao.flush();
    return "offscreen:configfile=" + QFile::encodeName(configuracao.fileName());
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryFile configuracao;
    const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", plataforma.isEmpty() || plataforma == "offscreen" ? TelaDe1024Por768(configuracao) : plataforma);
    // Qt's own event dispatcher, not glib's: glib's allocator may be locked by
    // another thread when a death test forks, and the child's new threads would
    // then wait on that lock for ever.
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
