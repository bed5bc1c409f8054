// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Permissions.h"

#include <QList>
#include <QStringList>

namespace testsupport {

// Permissions the test sets; microphone requests wait until the test answers them.
class FakePermissions final : public platform::Permissions
{
public:
    bool isProcessTrusted() const override { return trusted; }
    // Counts each prompt in trustPrompts and answers with trusted as it stands; prompting never
    // changes trusted, so a test grants trust by setting the field itself.
    bool isProcessTrustedWithPrompt() override
    {
        ++trustPrompts;
        return trusted;
    }
    bool preflightPostEventAccess() const override { return postEvents; }
    // Counts each request in postEventRequests and answers with postEvents unchanged, as the trust
    // prompt above does.
    bool requestPostEventAccess() override
    {
        ++postEventRequests;
        return postEvents;
    }
    bool preflightListenEventAccess() const override { return listenEvents; }
    bool grantFollowsTheBuild() const override { return grantPerBuild; }
    // Records every identifier in call order, repeats included, and changes no grant.
    void resetAccessibilityGrant(const QString &applicationIdentifier) override
    {
        accessibilityResets.append(applicationIdentifier);
    }
    bool microphoneAuthorized() const override { return microphone; }
    // The completion is never called here: it waits until answerMicrophoneRequests, so a test can
    // look at the program while the request is still open.
    void requestMicrophoneAccess(std::function<void(bool granted)> completion) override
    {
        m_pendingMicrophoneRequests.append(std::move(completion));
    }

    int pendingMicrophoneRequests() const { return int(m_pendingMicrophoneRequests.size()); }
    // Answers every waiting microphone request with `granted` (also stored as the status).
    void answerMicrophoneRequests(bool granted);

    // Public answers the test sets before or between calls; all start refused except
    // grantPerBuild.
    bool trusted = false;
    bool postEvents = false;
    bool listenEvents = false;
    bool microphone = false;
    bool grantPerBuild = true;
    int trustPrompts = 0;
    int postEventRequests = 0;
    QStringList accessibilityResets;

private:
    QList<std::function<void(bool)>> m_pendingMicrophoneRequests;
};

} // namespace testsupport
