// kestrin-resgen: draws the embedded pictures, synthesizes the chime and
// renders the desktop icons.
//
//   kestrin-resgen [--fonts DIR] RESOURCES_DIR [ICON_THEME_DIR]
//
// writes RESOURCES_DIR/images/*.png and RESOURCES_DIR/sounds/doorbell1.wav,
// and, when given, ICON_THEME_DIR/<N>x<N>/apps/kestrin-control.png.

#include "artwork.h"
#include "chime.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>

namespace {

// A short write counts as a failure too: write returns the number of bytes taken, or -1, and only
// the full size passes. WriteOnly truncates a file that is already there, and f closes itself on
// return.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "kestrin-resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The folder is made first, because QImage::save does not create one. Since || stops at the first
// failure, nothing is saved when mkpath fails, and both failures share one message.
bool writeImage(const QString &path, const QImage &image)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())
        || !image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "kestrin-resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char *argv[])
{
    // This has to come before the QGuiApplication, which picks its platform plugin while it is
    // constructed. With offscreen the tool runs without a display; a value already in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws Kestrin Control's pictures, chime and icons."));
    parser.addHelpOption();
    QCommandLineOption fonts(QStringLiteral("fonts"), QStringLiteral("Folder of the DejaVu faces."),
                             QStringLiteral("DIR"), QStringLiteral("/usr/share/fonts/truetype/dejavu"));
    parser.addOption(fonts);
    parser.addPositionalArgument(QStringLiteral("resources"), QStringLiteral("The resources folder."));
    parser.addPositionalArgument(QStringLiteral("icons"), QStringLiteral("An icon theme folder (optional)."));
    // process ends the program itself for --help and for unknown options.
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    // showHelp does not return but exits with status 2, so args.at(0) below has an element.
    if (args.isEmpty() || args.size() > 2)
        parser.showHelp(2);

    // The faces are loaded from their files, so the output does not depend
    // on what else the font configuration offers.
    const QDir fontDir(parser.value(fonts));
    // Fonts can be added only once the application object exists, and must be in place before the
    // pictures are drawn.
    for (const char *file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        if (QFontDatabase::addApplicationFont(fontDir.filePath(QLatin1String(file))) < 0) {
            std::fprintf(stderr, "kestrin-resgen: cannot load %s\n",
                         qPrintable(fontDir.filePath(QLatin1String(file))));
            return 1;
        }
    }

    const QDir out(args.at(0));
    // Collects the outcome with &=, which evaluates its right side even after a failure, so one
    // unwritable file does not keep the others from being written.
    bool ok = true;
    for (const artwork::Picture &pic : artwork::embeddedPictures())
        ok &= writeImage(out.filePath(QStringLiteral("images/") + pic.fileName), pic.image);
    // Here && is wanted: writeFile does not create folders, so it runs only once the sounds folder
    // is there.
    ok &= QDir().mkpath(out.filePath(QStringLiteral("sounds")))
          && writeFile(out.filePath(QStringLiteral("sounds/doorbell1.wav")),
                       chime::wavFile(chime::doorbellSamples(), chime::sampleRate));

    if (args.size() > 1) {
        const QDir theme(args.at(1));
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            // One arg call replaces both %1 marks, so 16 gives 16x16/apps/.
            const QString dir = QStringLiteral("%1x%1/apps/").arg(size);
            ok &= writeImage(theme.filePath(dir + QStringLiteral("kestrin-control.png")),
                             artwork::appIcon(size));
        }
    }
    return ok ? 0 : 1;
}
