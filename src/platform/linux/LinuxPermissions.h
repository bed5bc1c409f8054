// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Permissions.h"

#include <memory>
#include <optional>

namespace platform::linux_impl {

class PulseAudioServer;

// On an X11 desktop nothing is granted per application: whoever can talk to the display may
// synthesise input (XTEST) and watch raw input (XInput 2), and whoever can reach the audio server
// may record. So each "permission" is whether the facility exists in this session.
class LinuxPermissions final : public Permissions
{
public:
    explicit LinuxPermissions(std::shared_ptr<PulseAudioServer> audioServer);
    // With a connection of its own to the audio server.
    LinuxPermissions();

    bool isProcessTrusted() const override;
    bool isProcessTrustedWithPrompt() override { return isProcessTrusted(); }
    bool preflightPostEventAccess() const override { return isProcessTrusted(); }
    bool requestPostEventAccess() override { return isProcessTrusted(); }
    bool preflightListenEventAccess() const override;
    // Access is the display's (an X server with or without XTEST): no update changes it.
    bool grantFollowsTheBuild() const override { return false; }
    // No grant is kept per application, so there is none to forget: nothing runs.
    void resetAccessibilityGrant(const QString &) override {}
    // What the audio server said last; never waits for it. Before its first answer (moments after
    // start) the microphone is taken to be there, so a press tries it and says at once if not.
    bool microphoneAuthorized() const override;
    // Asks the audio server again, so one started since is seen at once; answers when it replies.
    void requestMicrophoneAccess(std::function<void(bool granted)> completion) override;

private:
    struct DisplayFacts
    {
        bool xtest = false;
        bool xinput2 = false;
    };
    // The display's extensions do not change while it runs, so one look is enough; a display
    // that could not be reached is looked at again next time.
    DisplayFacts displayFacts() const;

    mutable std::optional<DisplayFacts> m_facts;
    std::shared_ptr<PulseAudioServer> m_audioServer;
};

} // namespace platform::linux_impl
