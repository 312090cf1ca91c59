// Every symbol the screens name must draw a recognisable icon from the icon theme: a theme that is
// found but whose scalable icons cannot be read (no SVG icon engine) draws nothing at all.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "Views/Common/Icons.h"

namespace {

int opaquePixels(const QPixmap &pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

TEST(Icons, EverySymbolIsDrawnFromTheThemeAndTinted) {
    static int argc = 1;
    static char name[] = "icons-test";
    static char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    const QStringList symbols = Icons::symbols();
    ASSERT_GE(symbols.size(), 15);
    for (const QString &symbol : symbols) {
        EXPECT_TRUE(Icons::fromTheme(symbol)) << symbol.toStdString();
        const QPixmap drawn = Icons::pixmap(symbol, 32, QColor(Qt::red));
        const int pixels = opaquePixels(drawn);
        EXPECT_GT(pixels, 20) << symbol.toStdString() << " draws almost nothing";
        const QImage image = drawn.toImage().convertToFormat(QImage::Format_ARGB32);
        bool tinted = false;
        for (int y = 0; y < image.height() && !tinted; ++y)
            for (int x = 0; x < image.width() && !tinted; ++x)
                tinted = qAlpha(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 60;
        EXPECT_TRUE(tinted) << symbol.toStdString() << " is not drawn in the asked colour";
    }
}

}  // namespace
