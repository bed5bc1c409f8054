// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppStateFixture.h"

#include "GlobalShortcuts/HotKeyHandlers.h"
#include "GlobalShortcuts/ModuleContext.h"
#include "GlobalShortcuts/Name.h"
#include "engine/HotkeyManager.h"
#include "support/FakeEventMonitors.h"
#include "support/FakeHotKeyService.h"

using platform::HotKeyService;
using testsupport::FakeEventMonitors;

namespace {

// Flags value posted with a flags-changed event to mean the Fn key is held; the fn helper posts
// zero for its release.
constexpr quint64 functionFlag = 0x800000;
constexpr std::uint32_t keyK = 40;
// Modifier mask saved with keyK by storeShortcut; the fake hot key service matches presses and
// releases against this exact pair, so the tests always pass both together.
constexpr std::uint32_t controlOption = 0x1000 | 0x800;

class HotkeyManagerTest : public AppStateFixture
{
protected:
    // The fakes are installed into services here, before SetUp creates the app, so the app and the
    // manager made later use them; handlers is built on the context and the fake hot key service.
    HotkeyManagerTest()
    {
        monitors = install<FakeEventMonitors>(services.eventMonitors);
        hotKeys = install<testsupport::FakeHotKeyService>(services.hotKeys);
        context = std::make_unique<GlobalShortcuts::ModuleContext>(*services.userDefaults);
        handlers = std::make_unique<GlobalShortcuts::HotKeyHandlers>(*context, *hotKeys);
    }
    // The manager is released first, then handlers before the context it was constructed from.
    ~HotkeyManagerTest() override
    {
        manager.reset();
        handlers.reset();
        context.reset();
    }

    void SetUp() override
    {
        AppStateFixture::SetUp();
        create();
        // Each state change is logged as a word, and any state that is not recording, idle or
        // processing is logged as error. The connection is made before the manager exists, so
        // every transition it causes is caught.
        QObject::connect(app.get(), &AppState::stateChanged, [this] {
            const RecordingState state = app->state();
            states << (state.isRecording()    ? QStringLiteral("recording")
                       : state.isIdle()       ? QStringLiteral("idle")
                       : state.isProcessing() ? QStringLiteral("processing")
                                              : QStringLiteral("error"));
        });
        manager = std::make_unique<HotkeyManager>(app.get());
    }

    // Posts an Fn press or release to the global monitor and then runs due work, because the
    // manager only changes state on a later turn, never inside the monitor callback.
    void fn(bool pressed)
    {
        monitors->postGlobal(FakeEventMonitors::flagsChanged(63, pressed ? functionFlag : 0));
        scheduler->runDue();
    }
    // Saves the shortcut in the user defaults only; the tests show that nothing is registered with
    // the hot key service until configure(false) is called.
    void storeShortcut()
    {
        HotkeyManager::shortcutName().setShortcut(GlobalShortcuts::Shortcut(keyK, controlOption));
    }
    // Gives an empty string while no state change has been recorded.
    QString transitions() const { return states.join(QStringLiteral(", ")); }

    FakeEventMonitors *monitors = nullptr;
    testsupport::FakeHotKeyService *hotKeys = nullptr;
    std::unique_ptr<GlobalShortcuts::ModuleContext> context;
    std::unique_ptr<GlobalShortcuts::HotKeyHandlers> handlers;
    std::unique_ptr<HotkeyManager> manager;
    QStringList states;
};

TEST_F(HotkeyManagerTest, FnPressAndReleaseStartAndStopOnALaterTurn)
{
    manager->configure(true);
    monitors->postGlobal(FakeEventMonitors::flagsChanged(63, functionFlag));
    EXPECT_EQ(transitions(), QString()); // never inside the monitor itself
    scheduler->runDue();
    EXPECT_EQ(transitions(), QStringLiteral("recording"));

    // The local monitor (the program in front) does the same and lets the event through.
    EXPECT_TRUE(monitors->postLocal(FakeEventMonitors::flagsChanged(63, 0)));
    scheduler->runDue();
    EXPECT_EQ(transitions(), QStringLiteral("recording, idle"));
}

TEST_F(HotkeyManagerTest, OtherModifierKeysNeverTrigger)
{
    manager->configure(true);
    // Shift, Control, Option, Command and Caps Lock, even with Fn held.
    for (const quint16 keyCode : {56, 59, 58, 55, 57}) {
        monitors->postGlobal(FakeEventMonitors::flagsChanged(keyCode, functionFlag | 0x20000));
        monitors->postLocal(FakeEventMonitors::flagsChanged(keyCode, 0));
    }
    scheduler->runDue();
    EXPECT_EQ(transitions(), QString());
}

TEST_F(HotkeyManagerTest, ConfiguringFnTwiceInstallsOnePairOfMonitors)
{
    manager->configure(true);
    manager->configure(true);
    EXPECT_EQ(monitors->globalMonitorCount(), 1);
    EXPECT_EQ(monitors->localMonitorCount(), 1);
    fn(true);
    fn(false);
    EXPECT_EQ(transitions(), QStringLiteral("recording, idle"));
}

TEST_F(HotkeyManagerTest, WithoutGlobalMonitoringRepeatedConfiguringAddsNoSecondLocalMonitor)
{
    // With global monitoring unavailable, only the local monitor is installed; monitorsAdded
    // staying at 1 shows the second configure added nothing.
    monitors->setGlobalMonitoringAvailable(false);
    manager->configure(true);
    manager->configure(true);
    EXPECT_FALSE(manager->hasFnMonitor());
    EXPECT_EQ(monitors->localMonitorCount(), 1);
    EXPECT_EQ(monitors->monitorsAdded(), 1);
}

TEST_F(HotkeyManagerTest, SwitchingModesRemovesTheOtherModesHooks)
{
    storeShortcut();
    manager->configure(true);
    EXPECT_TRUE(hotKeys->registered().isEmpty()); // stored, but inert

    manager->configure(false);
    EXPECT_EQ(monitors->globalMonitorCount() + monitors->localMonitorCount(), 0);
    fn(true);
    EXPECT_EQ(transitions(), QString());
    // noErr means a registered handler took the event; after switching back to Fn, the same press
    // is reported as not handled while the stored shortcut remains.
    EXPECT_EQ(hotKeys->press(keyK, controlOption), HotKeyService::noErr);
    EXPECT_EQ(hotKeys->release(keyK, controlOption), HotKeyService::noErr);
    EXPECT_EQ(transitions(), QStringLiteral("recording, idle"));

    states.clear();
    manager->configure(true);
    EXPECT_TRUE(hotKeys->registered().isEmpty());
    EXPECT_EQ(hotKeys->press(keyK, controlOption), HotKeyService::eventNotHandledErr);
    EXPECT_EQ(transitions(), QString());
    EXPECT_TRUE(HotkeyManager::shortcutName().shortcut().has_value());
}

TEST_F(HotkeyManagerTest, SeveralSwitchesToTheShortcutStillMakeOneRecordingPerPress)
{
    storeShortcut();
    // After four switches, a single press must still produce exactly one recording, so the
    // shortcut's handler cannot be registered more than once.
    manager->configure(false);
    manager->configure(true);
    manager->configure(false);
    manager->configure(false);
    hotKeys->press(keyK, controlOption);
    EXPECT_EQ(transitions(), QStringLiteral("recording"));
    hotKeys->release(keyK, controlOption);
    EXPECT_EQ(transitions(), QStringLiteral("recording, idle"));
}

TEST_F(HotkeyManagerTest, NothingHappensOnceAppStateOrTheManagerIsGone)
{
    manager->configure(true);
    monitors->postGlobal(FakeEventMonitors::flagsChanged(63, functionFlag));
    // The event is posted before the reset but only processed by runDue, so the manager must drop
    // work that is still pending once it is destroyed.
    manager.reset(); // its monitors go with it
    scheduler->runDue();
    EXPECT_EQ(transitions(), QString());
    EXPECT_EQ(monitors->globalMonitorCount() + monitors->localMonitorCount(), 0);

    storeShortcut();
    HotkeyManager survivor(app.get());
    survivor.configure(false);
    // With the app gone, the survivor's handler still reports the press as handled, and nothing
    // may be recorded.
    app.reset();
    EXPECT_EQ(hotKeys->press(keyK, controlOption), HotKeyService::noErr);
}

TEST_F(HotkeyManagerTest, WithoutTheShortcutModuleOnlyTheFnKeyWorks)
{
    // Without a handlers object and context, configure(false) has nothing to register, and Fn mode
    // keeps working.
    handlers.reset();
    context.reset();
    manager->configure(false);
    manager->configure(true);
    fn(true);
    EXPECT_EQ(transitions(), QStringLiteral("recording"));
}

} // namespace

namespace {

using testsupport::HttpReply;

// The trigger switched in the settings while it is held: its own hooks are gone, yet its release
// still ends the recording, and the transcript that waited for the release is pasted.
TEST_F(HotkeyManagerTest, ATriggerSwitchedWhileHeldEndsItsRecordingAtItsOwnRelease)
{
    // The two replies are consumed in order, so the first recording is transcribed as first and
    // the second as second.
    server.enqueue(HttpReply::json(200, R"({"text":"first"})"), "/inference");
    server.enqueue(HttpReply::json(200, R"({"text":"second"})"), "/inference");
    storeShortcut();
    manager.reset();
    createDictating();
    // The app owns this manager, so setUseFnKey switches the trigger through it, as the settings
    // would.
    app->setHotkeyManager(std::make_unique<HotkeyManager>(app.get()));
    app->setUseFnKey(true);

    fn(true);
    ASSERT_TRUE(app->state().isRecording());
    // Advances the fake clock so the recording has some length before the switch.
    scheduler->advance(1.5);
    app->setUseFnKey(false);
    EXPECT_TRUE(app->state().isRecording()) << "a switch is no release";
    fn(false);
    EXPECT_FALSE(app->state().isRecording()) << "the recording outlived the Fn key";
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(keys->typed(), QStringLiteral("[Cmd+V]")) << "the paste waits for a release";

    ASSERT_EQ(hotKeys->press(keyK, controlOption), HotKeyService::noErr);
    ASSERT_TRUE(app->state().isRecording());
    scheduler->advance(1.5);
    app->setUseFnKey(true);
    EXPECT_TRUE(app->state().isRecording()) << "a switch is no release";
    // After the switch to Fn the shortcut's registration is removed, so its release is delivered
    // as a keyUp through the global monitor instead of through hotKeys->release.
    platform::Event release;
    release.type = platform::Event::Type::keyUp;
    release.keyCode = keyK;
    monitors->postGlobal(release);
    scheduler->runDue();
    EXPECT_FALSE(app->state().isRecording()) << "the recording outlived the shortcut";
    ASSERT_TRUE(waitUntilSettled());
    EXPECT_EQ(keys->typed(), QStringLiteral("[Cmd+V][Cmd+V]"));
    // The history lists the newest transcript first.
    EXPECT_EQ(app->transcriptionHistory(),
              (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
}

} // namespace
