// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AudioInput.h"

#include <memory>

namespace platform::linux_impl {

class PulseAudioServer;

// The default microphone of the audio server (PulseAudio, or PipeWire speaking its protocol),
// recording 16-bit integer PCM WAV files.
class PulseAudioInput final : public AudioInput
{
public:
    explicit PulseAudioInput(std::shared_ptr<PulseAudioServer> server);
    // With a connection of its own to the server.
    PulseAudioInput();

    Creation createRecorder(const QString &filePath, const Settings &settings) override;

private:
    std::shared_ptr<PulseAudioServer> m_server;
};

} // namespace platform::linux_impl
