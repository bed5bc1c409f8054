// SPDX-License-Identifier: GPL-3.0-or-later
// Shared entry of every test binary: a Qt application object exists for the whole run.
#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The desktop a run is started from must not reach the widgets: its platform theme would bring
// its own palette, fonts and style hints, and its scaling would change every size offscreen.
void forgetTheDesktop(bool scaling)
{
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("QT_STYLE_OVERRIDE");
    if (!scaling)
        return;
    for (const char *name :
         {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
          "QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_USE_PHYSICAL_DPI",
          "QT_FONT_DPI"})
        qunsetenv(name);
}

} // namespace

int main(int argc, char **argv)
{
#ifdef PARLOVOX_TEST_WANTS_X11
    // The X11 tests choose their scale themselves, by starting a copy of the binary with one.
    forgetTheDesktop(false);
    // Tests of the X11 backends need the real platform; without a display they skip themselves.
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
#elif defined(PARLOVOX_TEST_OFFSCREEN)
    forgetTheDesktop(true);
    // A binary whose tests need particular offscreen screens names them itself, so it runs the
    // same by hand as under CTest.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", PARLOVOX_TEST_OFFSCREEN);
#else
    forgetTheDesktop(true);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ParlovoxTests"));
    return RUN_ALL_TESTS();
}
