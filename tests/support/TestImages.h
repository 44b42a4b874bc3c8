#pragma once
// Pictures the tests save, to look at: kept in the build's image folder so a
// run from a checkout's root leaves nothing in the source tree.

#include <QDir>
#include <QString>

inline QString TestImagePath(const QString& name) {
    const QDir dir(QStringLiteral(TEST_IMAGE_DIR));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name);
}
