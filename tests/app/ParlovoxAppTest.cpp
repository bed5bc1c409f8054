// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ParlovoxApp.h"
#include "GlobalShortcuts/HotKeyHandlers.h"
#include "GlobalShortcuts/ModuleContext.h"
#include "GlobalShortcuts/Recorder.h"
#include "GlobalShortcuts/Storage.h"
#include "engine/AppStateFixture.h"
#include "engine/HotkeyManager.h"
#include "engine/UpdaterManager.h"
#include "platform/linux/SentryCrashReporter.h"
#include "support/FakeEventMonitors.h"
#include "support/FakeHotKeyService.h"
#include "support/FakeUpdater.h"
#include "support/FakeWorkspace.h"
#include "support/FixedLayoutKeyboard.h"
#include "ui/ApplicationScenes.h"
#include "ui/menubar/MenuBarExtra.h"
#include "ui/settings/InputTab.h"
#include "ui/settings/SettingsView.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QRegularExpression>

#include <csignal>

namespace {

// Fixture that fills the shared `services` with fakes before each test builds a ParlovoxApp from
// them, so any install or defaults change a test needs must come before its make_unique.
class ParlovoxAppTest : public AppStateFixture
{
protected:
    // Fake event monitors and a fake updater are installed, and serverURL is pointed at the
    // fixture's server, before any test constructs the app.
    ParlovoxAppTest()
    {
        install<testsupport::FakeEventMonitors>(services.eventMonitors);
        // The raw pointer is kept because services takes ownership, yet tests still read the calls
        // the updater received.
        updater = install<testsupport::FakeUpdater>(services.updater);
        defaults->setString(QStringLiteral("serverURL"), server.url());
    }
    // The app is destroyed first, while services, appLog and the other fixture members it was
    // built from still exist.
    ~ParlovoxAppTest() override { parlovox.reset(); }

    testsupport::FakeUpdater *updater = nullptr;
    // Takes over from the fixture's capture: both "[App]" and "[AppState]" lines land here.
    testsupport::LogCapture appLog{QStringLiteral("parlovox.app")};
    // Empty until a test builds the app; resetting it and building again simulates a second launch
    // over the same defaults.
    std::unique_ptr<ParlovoxApp> parlovox;
};

TEST_F(ParlovoxAppTest, StartsCrashReportingWithAStableUpperCaseUserAndTheBuildsDsn)
{
    // The DSN is read from the bundle info during construction, so it must be set beforehand.
    bundle->setInfoValue(QStringLiteral("SentryDSN"), QStringLiteral("https://key@example.org/4"));
    parlovox = std::make_unique<ParlovoxApp>(services);

    const platform::CrashReporter::Options &options = crashReporter->options();
    EXPECT_TRUE(crashReporter->started());
    EXPECT_EQ(options.dsn, QStringLiteral("https://key@example.org/4"));
    EXPECT_EQ(options.environment, QStringLiteral("production"));

    const QString user = crashReporter->user();
    // Upper-case hex in 8-4-4-4-12 groups; a lower-case identifier would fail here.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(user)
                    .hasMatch())
        << user.toStdString();
    // The generated identifier is persisted under sentryUserId, which is where the next launch
    // finds it.
    EXPECT_EQ(defaults->string(QStringLiteral("sentryUserId")), user);

    // The next launch keeps the identifier.
    parlovox.reset();
    // With the DSN gone, the reporter still gets the stored user but an empty DSN.
    bundle->removeInfoValue(QStringLiteral("SentryDSN"));
    parlovox = std::make_unique<ParlovoxApp>(services);
    EXPECT_EQ(crashReporter->user(), user);
    EXPECT_TRUE(crashReporter->options().dsn.isEmpty());
}

// The real reporter against a loopback server: what leaves the machine is read back as it went.
TEST_F(ParlovoxAppTest, TheLastRunsCrashGoesOutWithTheUserAndWithoutTheBinarysFolders)
{
    // The temporary folder is handed to the real reporter as its crash directory, which it scans
    // when the app starts.
    QTemporaryDir crashes;
    QFile record(crashes.filePath(QStringLiteral("crash-4242.record")));
    // The record holds a header, the signal and backtrace frames up to "end"; the first frame's
    // folder contains a space and parentheses, so only the part after the last slash may survive.
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // As glibc writes them: binary, symbol, address.
    record.write("parlovox-crash 1\nsignal 11\nbacktrace\n"
                 "/home/alice/src/parlovox (copy)/build/parlovox(+0x1a2b)[0x55d0c0de1a2b]\n"
                 "/lib/x86_64-linux-gnu/libc.so.6(__libc_start_main+0x85)[0x7f00deadbeef]\n"
                 "[0x7ffd00000000]\n"
                 "end\n");
    record.close();
    // The real reporter replaces the fixture's one before construction, so building the app sends
    // the pending record.
    services.crashReporter = std::make_unique<platform::linux_impl::SentryCrashReporter>(
        crashes.path(), QStringLiteral("parlovox@test"));
    // Every request gets a 200 reply, so the upload counts as delivered.
    server.setDefaultReply(testsupport::HttpReply::json(200, R"({"id":"x"})"));
    bundle->setInfoValue(QStringLiteral("SentryDSN"),
                         QStringLiteral("http://key@127.0.0.1:%1/7").arg(server.port()));
    defaults->setString(QStringLiteral("sentryUserId"),
                        QStringLiteral("0F1E2D3C-0000-4000-8000-00000000ABCD"));

    parlovox = std::make_unique<ParlovoxApp>(services);
    // The record is deleted once sent; waiting on that avoids racing the upload.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !record.exists(); }));
    ASSERT_EQ(server.requestCount(), 1);
    const testsupport::HttpRequest sent = server.requests().constFirst();
    EXPECT_EQ(sent.path, QByteArray("/api/7/envelope/"));
    const QList<QByteArray> lines = sent.body.split('\n');
    ASSERT_GE(lines.size(), 3);
    // The envelope is newline-separated: envelope header, item header, then the event JSON on the
    // third line.
    const QJsonObject event = QJsonDocument::fromJson(lines[2]).object();
    EXPECT_EQ(event[QStringLiteral("user")][QStringLiteral("id")].toString(),
              QStringLiteral("0F1E2D3C-0000-4000-8000-00000000ABCD"));
    // Each frame is cut to what follows its last slash, e.g. "/lib/x86_64-linux-gnu/libc.so.6(…)"
    // becomes "libc.so.6(…)", while the bare address frame stays unchanged.
    EXPECT_EQ(
        event[QStringLiteral("contexts")][QStringLiteral("crash")][QStringLiteral("backtrace")]
            .toArray()
            .toVariantList(),
        QVariantList({QStringLiteral("parlovox(+0x1a2b)[0x55d0c0de1a2b]"),
                      QStringLiteral("libc.so.6(__libc_start_main+0x85)[0x7f00deadbeef]"),
                      QStringLiteral("[0x7ffd00000000]")}));
    // The whole body is searched, not just the backtrace, for the home folder's user name.
    EXPECT_FALSE(sent.body.contains("alice"));

    // And this run records its own crash, should it come.
    struct sigaction onSegfault
    {
    };
    // A null new action reads the current SIGSEGV handler without replacing it.
    ASSERT_EQ(sigaction(SIGSEGV, nullptr, &onSegfault), 0);
    EXPECT_NE(onSegfault.sa_handler, SIG_DFL);
}

TEST_F(ParlovoxAppTest, TheFallbackRunsLateInitHalfASecondAfterTheLoopStartsUnlessItRanAlready)
{
    // As main() has it: the onboarding window that lateInit opens holds a shortcut recorder.
    GlobalShortcuts::ModuleContext shortcuts(services);
    parlovox = std::make_unique<ParlovoxApp>(services);
    // Time alone does not fire the fallback: it is armed only once the event loop turns.
    scheduler->advance(1.0);
    EXPECT_FALSE(parlovox->appState().didLateInit()); // the event loop has not run yet

    // One turn of the loop arms the fallback; its half second counts from here.
    QCoreApplication::processEvents();
    // 0.49 s falls just short of the delay; the next 0.01 s reaches 0.5 and fires it.
    scheduler->advance(0.49);
    EXPECT_FALSE(parlovox->appState().didLateInit());
    scheduler->advance(0.01);
    EXPECT_TRUE(parlovox->appState().didLateInit());
    // The hotkey manager exists only after lateInit has run.
    EXPECT_NE(parlovox->appState().hotkeyManager(), nullptr);
    const QStringList lines = appLog.lines(QStringLiteral("info"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("[App] didFinishLaunching fallback firing lateInit"));
    // A single Bundle line shows lateInit's body ran once.
    EXPECT_EQ(lines.filter(QStringLiteral("[AppState] Bundle: ")).size(), 1);

    // The tray ran it first: the fallback finds the work done.
    parlovox.reset();
    parlovox = std::make_unique<ParlovoxApp>(services);
    // Stands in for the tray calling lateInit before the loop's first turn.
    parlovox->appState().lateInit();
    // Cleared so only what the fallback logs remains.
    appLog.clear();
    QCoreApplication::processEvents();
    scheduler->advance(0.5);
    // The fallback still logs its own line, but lateInit adds nothing because it already ran.
    EXPECT_EQ(appLog.lines(QStringLiteral("info")),
              QStringList{QStringLiteral("[App] didFinishLaunching fallback firing lateInit")});
}

TEST_F(ParlovoxAppTest, TheUpdaterManagerIsMadeOnFirstUseAndKept)
{
    parlovox = std::make_unique<ParlovoxApp>(services);
    // Constructing the app alone must not touch the updater.
    EXPECT_TRUE(updater->calls.isEmpty());
    UpdaterManager &first = parlovox->updaterManager();
    EXPECT_EQ(&parlovox->updaterManager(), &first);
    // Exactly two calls across both accesses, so a second manager would show up as a repeated
    // start.
    EXPECT_EQ(updater->calls,
              QStringList({QStringLiteral("start"), QStringLiteral("interval 3600")}));
}

// The tray is the first user of the update wrapper, so automatic checks start with it; its
// Settings entry opens one settings window whose Input tab is the real one.
TEST_F(ParlovoxAppTest, TheScenesStartTheUpdateCheckAndKeepOneSettingsWindow)
{
    // The workspace fake and shortcut context must exist before showScenes builds windows that use
    // them.
    install<testsupport::FakeWorkspace>(services.workspace);
    GlobalShortcuts::ModuleContext shortcuts(services);
    parlovox = std::make_unique<ParlovoxApp>(services);
    // Showing the scenes creates the tray, whose first use of updaterManager starts the updater.
    parlovox->showScenes();
    EXPECT_TRUE(updater->calls.contains(QStringLiteral("start")));
    ui::ApplicationScenes &scenes = *parlovox->scenes();
    // The settings window is created lazily, on first opening.
    EXPECT_EQ(scenes.settingsWindow(), nullptr);

    QMenu &menu = scenes.menuBarExtra().contextMenu();
    ASSERT_FALSE(menu.actions().isEmpty());
    // The first context menu action is taken to be the Settings entry.
    menu.actions().constFirst()->trigger();
    ui::SettingsView *settings = scenes.settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    // Index 1 of the settings tabs is the Input tab.
    EXPECT_NE(qobject_cast<ui::InputTab *>(settings->tabs().widget(1)), nullptr);
    settings->close();
    scenes.openSettings();
    // After closing, openSettings shows the same window again rather than making a new one.
    EXPECT_EQ(scenes.settingsWindow(), settings);
    EXPECT_TRUE(settings->isVisible());
    // Destroys the app while the local shortcut context still exists.
    parlovox.reset();
}

// The recorder refuses what the program itself answers to or presses: Control+Q, Quit in the
// tray window, and Control+V, which it posts to paste (a hot key of ours would swallow it).
TEST_F(ParlovoxAppTest, TheRecorderRefusesTheTrayWindowsQuitAndThePasteKeystroke)
{
    constexpr quint16 keyQ = 12, keyV = 9;
    constexpr quint32 scanOffset = 1000; // scan codes the test keyboard maps back to key codes
    install<testsupport::FakeWorkspace>(services.workspace);
    auto *hotKeys = install<testsupport::FakeHotKeyService>(services.hotKeys);
    services.keyboard = std::make_unique<testsupport::FixedLayoutKeyboard>(
        testsupport::FixedLayoutKeyboard::usAnsi());
    // Maps a native scan code back to a key code: 1012 gives 12 (Q), while anything below 1000 or
    // from 1128 on gives nullopt.
    static_cast<testsupport::FakeEventMonitors *>(services.eventMonitors.get())
        ->watchApplicationWindows([](quint32 scanCode) -> std::optional<quint16> {
            if (scanCode < scanOffset || scanCode >= scanOffset + 128)
                return std::nullopt;
            return static_cast<quint16>(scanCode - scanOffset);
        });
    GlobalShortcuts::ModuleContext shortcuts(services);
    // Registers with the fake hot key service, where an accepted shortcut would be registered.
    GlobalShortcuts::HotKeyHandlers handlers(shortcuts, *hotKeys);
    QStringList alerts;
    // Alerts are collected as text instead of shown; the presenter answers 0.
    shortcuts.setAlertPresenter([&alerts](QWidget *, const GlobalShortcuts::RecorderAlert &alert) {
        alerts << alert.messageText;
        return 0;
    });
    // Onboarding is marked done and the Fn key off, so settings show the recorder rather than
    // onboarding.
    defaults->setBool(QStringLiteral("onboardingComplete"), true);
    defaults->setBool(QStringLiteral("useFnKey"), false);
    parlovox = std::make_unique<ParlovoxApp>(services);
    parlovox->showScenes();
    parlovox->scenes()->openSettings();
    ui::SettingsView *settings = parlovox->scenes()->settingsWindow();
    ASSERT_NE(settings, nullptr);
    settings->tabs().setCurrentIndex(1);
    settings->activateWindow();
    // The field can only take focus once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(settings));
    QCoreApplication::processEvents(); // the field may take focus from the next turn on
    GlobalShortcuts::RecorderField *field =
        qobject_cast<ui::InputTab *>(settings->tabs().widget(1))->recorder()->field();
    // Focusing the field starts recording.
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(field->isRecording());
    const auto press = [settings](quint16 key, Qt::Key qtKey, Qt::KeyboardModifiers modifiers) {
        // The native scan code is the offset plus the key code, which the watcher above maps back.
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, scanOffset + key, 0, 0);
        // Sent to the window handle so the key passes through the application-window path the
        // monitors watch.
        QApplication::sendEvent(settings->windowHandle(), &event);
    };

    press(keyQ, Qt::Key_Q, Qt::ControlModifier);
    press(keyV, Qt::Key_V, Qt::ControlModifier);
    // The keystroke terminals paste with.
    press(keyV, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    const QString toPaste = QStringLiteral("This keyboard shortcut cannot be used as it's "
                                           "already used by Parlovox to paste.");
    // Three alerts: Quit for Control+Q, and paste for both Control+V and Control+Shift+V.
    EXPECT_EQ(alerts, (QStringList{QStringLiteral("This keyboard shortcut cannot be used as it's "
                                                  "already used by the “Quit Parlovox” menu item."),
                                   toPaste, toPaste}));
    // Nothing is stored under the hotkey manager's name, and the field keeps recording for another
    // try.
    EXPECT_FALSE(GlobalShortcuts::getShortcut(HotkeyManager::shortcutName()));
    EXPECT_TRUE(field->isRecording());

    // With Option added, neither is ours.
    press(keyV, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    // No new alert, so the Control+Option+V press was accepted.
    EXPECT_EQ(alerts.size(), 3);
    EXPECT_EQ(GlobalShortcuts::getShortcut(HotkeyManager::shortcutName()),
              GlobalShortcuts::Shortcut(keyV, 0x1000 | 0x800));
    // Destroys the app while the local handlers and shortcut context still exist.
    parlovox.reset();
}

} // namespace
