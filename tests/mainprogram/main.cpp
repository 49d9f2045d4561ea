// The views' tests run real widgets on the offscreen platform.
#include "QuitChild.h"
#include "common/PointerReset.h"
#include "common/StrictState.h"
#include "common/TestFonts.h"
#include "icondecoder/IconDecoderClient.h"
#include "platform/MotionPreference.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string_view>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    plenwick::test::pinTestFonts();
    plenwick::IconDecoderClient::useProgram(PLENWICK_ICON_DECODER);
    QApplication app(argc, argv);
    // Motion follows no desktop here: what this machine's desktop says must not change
    // what the tests see (and asking it would start a program under the sanitizers).
    plenwick::MotionPreference::setSharedSources({}, {});
    // Started again by the quit test, to be the process that quits.
    if (argc == 4 && std::string_view(argv[1]) == plenwick::test::quitChildFlag)
        return plenwick::test::quitWithABlockedWorker(argv[2], argv[3]);
    ::testing::InitGoogleTest(&argc, argv);
    plenwick::test::failOperationsWhileNotifying();
    plenwick::test::resetPointerAfterEachTest();
    return RUN_ALL_TESTS();
}
