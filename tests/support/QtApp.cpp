// The main of the tests that need a Qt application: widgets are created on
// the offscreen platform, so the tests run without a display.

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // Qt's own event dispatcher, not glib's: glib's allocator may be locked by
    // another thread when a death test forks, and the child's new threads would
    // then wait on that lock for ever.
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
