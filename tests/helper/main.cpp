// Widgets need an application object; the tests run offscreen.
#include "common/TestFonts.h"
#include "icondecoder/IconDecoderClient.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Keeps any platform already set in the environment and falls back to offscreen; it must be
    // set before QApplication is constructed, which reads it then.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    plenwick::test::pinTestFonts();
    plenwick::IconDecoderClient::useProgram(PLENWICK_ICON_DECODER);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
