#include "platform/ui/Fonts.h"

#include "platform/core/Exceptions.h"

#include <QDir>
#include <QFontDatabase>

// Outside any namespace, as the resource's initialiser is: a static library
// keeps the faces only when something calls it. The resource's name is the
// library's own, so that a host's resources of its own never meet it.
static void LoadLibraryFonts() {
    Q_INIT_RESOURCE(tarvelo_fonts);
    const QDir faces(QStringLiteral(":/tarvelo/fonts"));
    for (const QString& face : faces.entryList({QStringLiteral("*.ttf")}))
        if (QFontDatabase::addApplicationFont(faces.filePath(face)) < 0)
            throw Exception(QStringLiteral("A fonte %1 da biblioteca não pôde ser carregada.").arg(face));
}

namespace {

// Liberation's faces are metric-compatible with the ones they answer; for
// Tahoma none free is, and DejaVu Sans, of the same family of designs, is
// the face a machine without Tahoma gave the reports they were laid out in.
const std::pair<const char*, const char*> Faces[] = {
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
    {"Tahoma", "DejaVu Sans"},
};

}  // namespace

QFont LibraryFont(QFont font) {
    static const bool loaded = (LoadLibraryFonts(), true);
    Q_UNUSED(loaded);
    for (const auto& [asked, carried] : Faces)
        if (font.family().compare(QLatin1String(asked), Qt::CaseInsensitive) == 0) font.setFamily(QLatin1String(carried));
    return font;
}
