// SPDX-License-Identifier: GPL-3.0-or-later
#include "PulseAudioInput.h"

#include "PulseAudioRecorder.h"
#include "PulseAudioServer.h"

namespace platform::linux_impl {

namespace {

constexpr quint32 linearPCM = 1819304813; // 'lpcm'

// Returns the first reason the settings cannot be recorded, or an empty string when every check
// passes. The checks run in order: format, sample type, byte order, then counts. For example,
// 24-bit little-endian integer PCM passes the first check and stops at the second.
QString unsupported(const AudioInput::Settings &settings)
{
    if (settings.formatID != linearPCM)
        return QStringLiteral("Unsupported audio format %1: only linear PCM is recorded")
            .arg(settings.formatID);
    if (settings.linearPCMIsFloat || settings.linearPCMBitDepth != 16)
        return QStringLiteral(
            "Unsupported sample format: only 16-bit integer samples are recorded");
    if (settings.linearPCMIsBigEndian)
        return QStringLiteral("Unsupported byte order: WAV files are little-endian");
    // Rejects zero or negative values here, because they are passed on as ints to the recorder and
    // its WAV header.
    if (settings.numberOfChannels < 1 || settings.sampleRate < 1)
        return QStringLiteral("Unsupported channel count or sample rate");
    return {};
}

} // namespace

PulseAudioInput::PulseAudioInput(std::shared_ptr<PulseAudioServer> server)
    : m_server(std::move(server))
{}

PulseAudioInput::PulseAudioInput() : PulseAudioInput(std::make_shared<PulseAudioServer>()) {}

// Fails in three ways, each returning a null recorder with a text: unsupported settings, a server
// known to list no input, or a file that cannot be created. Only Inputs::none is refused, so a
// press before the server's first answer still gets a recorder.
AudioInput::Creation PulseAudioInput::createRecorder(const QString &filePath,
                                                     const Settings &settings)
{
    if (const QString problem = unsupported(settings); !problem.isEmpty())
        return {nullptr, problem};

    // What the server said last, without asking it again now: one that is away is looked for every
    // second, so one that has come back is found by the next press.
    if (m_server->inputs() == PulseAudioServer::Inputs::none)
        return {nullptr, QStringLiteral("No microphone available: the audio server lists no input "
                                        "device, or no audio server is running")};

    // The recorder shares this server, so its capture starts on the same connection when record()
    // is called.
    auto recorder = std::make_unique<PulseAudioRecorder>(m_server, int(settings.sampleRate),
                                                         settings.numberOfChannels);
    // The file is opened now, not at record(), so a bad path is reported before anyone speaks.
    if (const QString error = recorder->openFile(filePath); !error.isEmpty())
        return {nullptr, error};
    return {std::move(recorder), QString()};
}

} // namespace platform::linux_impl
