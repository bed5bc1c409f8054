// SPDX-License-Identifier: GPL-3.0-or-later
// AppState: the initialiser, the settings, the seed file, the history and the menu-bar icon.
#include "AppState.h"

#include "engine/AudioRecorder.h"
#include "engine/EngineLogging.h"
#include "engine/FloatingIndicator.h"
#include "engine/HotkeyManager.h"
#include "engine/HttpClient.h"
#include "engine/OnboardingPresenter.h"
#include "engine/PasteManager.h"
#include "engine/RetryQueueManager.h"
#include "engine/SoundManager.h"
#include "engine/TranscriptionLogger.h"
#include "engine/TranscriptionService.h"
#include "engine/VocabularyPreset.h"
#include "platform/Bundle.h"
#include "platform/EventMonitors.h"
#include "platform/LoginItem.h"
#include "platform/Permissions.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "platform/UserDefaults.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <cmath>

const QString AppState::defaultServerURL = QStringLiteral("http://127.0.0.1:8080");

namespace {

const QString kServerURL = QStringLiteral("serverURL");
const QString kAutoPaste = QStringLiteral("autoPaste");
const QString kLanguage = QStringLiteral("language");
const QString kPrompt = QStringLiteral("prompt");
const QString kEnabledPresets = QStringLiteral("enabledPresets");
const QString kUseFnKey = QStringLiteral("useFnKey");
const QString kMinimumRecordingDuration = QStringLiteral("minimumRecordingDuration");
const QString kMaxRecordingDuration = QStringLiteral("maxRecordingDuration");
const QString kOnboardingComplete = QStringLiteral("onboardingComplete");
const QString kHasLaunchedBefore = QStringLiteral("hasLaunchedBefore");

// The cache is filled on the first call only. A missing or non-string "PVXAppSecret" is cached as
// an empty string, so the bundle is never asked again. The retry queue's getter shares the same
// cache through the shared pointer.
QString resolveAppSecret(std::optional<QString> &cache, const platform::Bundle &bundle)
{
    if (!cache) {
        const auto value = bundle.infoValue(QStringLiteral("PVXAppSecret"));
        cache = value && value->isString() ? value->toString() : QString();
    }
    return *cache;
}

// The object a seed-file candidate holds, or nothing when it cannot be read or is no object.
std::optional<QJsonObject> readSeedObject(const QString &path)
{
    // Directories and missing paths are rejected here, so a failed open means the file exists but
    // cannot be read.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A parse error or a top-level array gives nothing, and loadSeedDefaults moves on to its next
    // candidate.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

AppState::AppState(platform::Services &services, HttpClient *http, QObject *parent)
    : QObject(parent), m_services(services), m_appSecret(std::make_shared<std::optional<QString>>())
{
    // A client of our own is a child: it goes after every member, when the weak references to
    // AppState are already cleared, and ends the requests still running. Their coroutines then
    // resume, see AppState gone and finish.
    m_http = http ? http : new HttpClient(*services.scheduler, this);

    // The state is set before readSettings, so the machine starts idle whatever the stored
    // settings hold.
    m_state = RecordingState::idle();
    readSettings();
    // The onboarding flag is not among the settings saveSettings writes; setOnboardingComplete
    // keeps it apart from them.
    m_onboardingComplete = services.userDefaults->boolean(kOnboardingComplete).value_or(false);
    m_launchAtLogin = services.loginItem->isEnabled();

    m_recorder =
        std::make_unique<AudioRecorder>(*services.audioInput, *services.scheduler, *services.paths);
    // The guard makes a failure reported after AppState is gone a no-op instead of a call through
    // a dangling pointer.
    QPointer<AppState> self(this);
    m_recorder->setOnRecordingFailed([self](const QString &reason) {
        if (self)
            self->recordingFailed(reason);
    });
    // The service gets m_http, which was settled above, so it must be created after the client is
    // chosen.
    m_transcriptionService = std::make_unique<TranscriptionService>(
        *m_http, *services.scheduler, *services.userDefaults, *services.bundle);
    m_pasteManager = std::make_unique<PasteManager>(
        *services.pasteboard, *services.primarySelection, *services.keyEventPoster,
        *services.scriptRunner, *services.windowSystem, *services.permissions, *services.scheduler);
    m_soundManager = std::make_unique<SoundManager>(*services.soundPlayer);
    m_logger = std::make_unique<TranscriptionLogger>(*services.paths, *services.scheduler);

    // The seed file is read on the first launch only. The flag is set even when no seed file was
    // found, so later launches never look again and keep whatever the user saved.
    if (!services.userDefaults->boolean(kHasLaunchedBefore).value_or(false)) {
        loadSeedDefaults();
        services.userDefaults->setBool(kHasLaunchedBefore, true);
    }
    m_accessibilityGranted = services.permissions->isProcessTrusted();
    m_micPermissionGranted = services.permissions->microphoneAuthorized();
    // createRetryQueue comes last because the queue is built from the transcription service and
    // the logger created above.
    checkFnKeyConflict();
    followFnKeyAvailability();
    createRetryQueue();
}

AppState::~AppState()
{
    // Queued now with the reason it has, rather than recovered at the next start.
    if (m_uploadingRecording && m_retryQueueManager)
        m_retryQueueManager->enqueue(*m_uploadingRecording,
                                     QStringLiteral("Upload interrupted when Parlovox quit"));
    // Transcribed, only not pasted yet: kept in the log, and not transcribed again next time.
    if (m_awaitingPaste) {
        // The transcript is logged as a success through releaseRecording, which removes the
        // recording or keeps it when the record cannot be written.
        const AwaitingPaste &paste = *m_awaitingPaste;
        releaseRecording(paste.filePath, m_logger->successRecord(paste.text, paste.durationMs));
    }
}

void AppState::readSettings()
{
    const platform::UserDefaults &defaults = *m_services.userDefaults;
    // Each setting falls back when absent, for example a fresh profile gets the local server,
    // auto-paste on, "en", an empty prompt, Fn on, and limits of 0.75 s and 300 s.
    m_serverURL = defaults.string(kServerURL).value_or(defaultServerURL);
    m_autoPaste = defaults.boolean(kAutoPaste).value_or(true);
    m_language = defaults.string(kLanguage).value_or(QStringLiteral("en"));
    m_prompt = defaults.string(kPrompt).value_or(QString());
    const QStringList presets = defaults.stringList(kEnabledPresets).value_or(QStringList());
    // Duplicate names in the stored list collapse into one set entry.
    m_enabledPresets = QSet<QString>(presets.cbegin(), presets.cend());
    m_useFnKey = defaults.boolean(kUseFnKey).value_or(true);
    m_minimumRecordingDuration = defaults.number(kMinimumRecordingDuration).value_or(0.75);
    m_maxRecordingDuration = defaults.number(kMaxRecordingDuration).value_or(300.0);
}

void AppState::loadSeedDefaults()
{
    const platform::Bundle &bundle = *m_services.bundle;
    QStringList candidates;
    if (const auto resource =
            bundle.resourcePath(QStringLiteral("local-defaults"), QStringLiteral("json")))
        candidates.append(*resource);
    // Beside a development checkout: three levels above the program's directory.
    QString base = QFileInfo(bundle.bundlePath()).absoluteFilePath();
    // Each path() drops one component. For example, /home/u/src/build/bin/app becomes
    // /home/u/src/build/bin, then /home/u/src/build, then /home/u/src, and the candidate is
    // /home/u/src/local-defaults.json.
    for (int level = 0; level < 3; ++level)
        base = QFileInfo(base).path();
    candidates.append(QFileInfo(base + QStringLiteral("/local-defaults.json")).absoluteFilePath());

    // The bundled resource is tried before the checkout file. The first candidate that reads as an
    // object ends the search, even if it supplies neither value.
    for (const QString &path : std::as_const(candidates)) {
        const auto seed = readSeedObject(path);
        if (!seed)
            continue;
        const QJsonValue url = seed->value(kServerURL);
        // Empty strings are skipped so a seed cannot blank the defaults. Accepted values are
        // written back because later launches skip the seed file.
        if (url.isString() && !url.toString().isEmpty()) {
            m_serverURL = url.toString();
            m_services.userDefaults->setString(kServerURL, m_serverURL);
        }
        const QJsonValue prompt = seed->value(kPrompt);
        if (prompt.isString() && !prompt.toString().isEmpty()) {
            m_prompt = prompt.toString();
            m_services.userDefaults->setString(kPrompt, m_prompt);
        }
        qCInfo(lcAppState, "[AppState] Loaded seed defaults from %s", qUtf8Printable(path));
        return;
    }
}

void AppState::createRetryQueue()
{
    QPointer<AppState> self(this);
    RetryQueueManager::Settings settings;
    // Each getter checks the guard and returns a fallback once AppState is gone, so a retry
    // running late never touches freed members.
    settings.getServerURL = [self] { return self ? self->m_serverURL : QString(); };
    settings.getLanguage = [self] { return self ? self->m_language : QStringLiteral("en"); };
    settings.getPrompt = [self] { return self ? self->buildPrompt() : QString(); };
    // This getter captures only the shared cache and the bundle pointer, not AppState, so the
    // secret stays readable without AppState.
    settings.getAppSecret = [cache = m_appSecret, bundle = m_services.bundle.get()] {
        return resolveAppSecret(*cache, *bundle);
    };
    m_retryQueueManager = std::make_unique<RetryQueueManager>(
        *m_transcriptionService, *m_logger, std::move(settings), *m_services.paths,
        *m_services.scheduler, *m_services.crashReporter);
    // A transcript obtained by a retry joins the history with the stop sound, but is never
    // pasted: the user has long moved on.
    m_retryQueueManager->setOnRetrySuccess([self](const QString &text) {
        // The retry result is dropped if AppState is already gone.
        if (!self)
            return;
        self->addToHistory(text);
        self->m_soundManager->playStopSound();
    });
}

QString AppState::appSecret() const
{
    return resolveAppSecret(*m_appSecret, *m_services.bundle);
}

QString AppState::buildPrompt() const
{
    // The presets follow the set's iteration order here, unlike saveSettings, which sorts them.
    QStringList presets(m_enabledPresets.cbegin(), m_enabledPresets.cend());
    return VocabularyPreset::buildPrompt(m_prompt, presets);
}

QString AppState::currentTranscription() const
{
    // The range check covers a negative index and an empty history, and both give an empty string.
    if (m_historyIndex < 0 || m_historyIndex >= m_transcriptionHistory.size())
        return QString();
    return m_transcriptionHistory.at(m_historyIndex);
}

void AppState::addToHistory(const QString &text)
{
    // The newest entry goes first. With historyLimit 50, the 51st addition drops the oldest.
    m_transcriptionHistory.prepend(text);
    if (m_transcriptionHistory.size() > historyLimit)
        m_transcriptionHistory.removeLast();
    Q_EMIT transcriptionHistoryChanged();
    // transcriptionHistoryChanged always fires. The index moves to the new entry only when it is
    // not already there, so historyIndexChanged is not emitted needlessly.
    if (m_historyIndex != 0)
        setHistoryIndex(0);
}

void AppState::showOlderTranscription()
{
    // The index stops at size() - 1. On an empty history that bound is -1, so nothing moves.
    if (m_historyIndex < m_transcriptionHistory.size() - 1)
        setHistoryIndex(m_historyIndex + 1);
}

void AppState::showNewerTranscription()
{
    if (m_historyIndex > 0)
        setHistoryIndex(m_historyIndex - 1);
}

QString AppState::menuBarIconName() const
{
    // Any state other than idle decides the icon on its own. Idle falls through to the queue and
    // health checks below.
    switch (m_state.kind()) {
    case RecordingState::Kind::processing:
        return QStringLiteral("ellipsis");
    case RecordingState::Kind::recording:
        return QStringLiteral("waveform.circle.fill");
    case RecordingState::Kind::error:
        return QStringLiteral("exclamationmark.triangle");
    case RecordingState::Kind::idle:
        break;
    }
    // Pending retries outrank server health, so an idle app with queued uploads shows the retry
    // symbol even while the server answers.
    if (m_retryQueueManager && m_retryQueueManager->pendingCount() > 0)
        return QStringLiteral("arrow.clockwise.circle");
    if (m_serverReachable)
        return QStringLiteral("waveform");
    return QStringLiteral("waveform.badge.exclamationmark");
}

void AppState::saveSettings()
{
    platform::UserDefaults &defaults = *m_services.userDefaults;
    defaults.setString(kServerURL, m_serverURL);
    defaults.setBool(kAutoPaste, m_autoPaste);
    defaults.setString(kLanguage, m_language);
    defaults.setString(kPrompt, m_prompt);
    // A set has no order; sorting keeps the file stable between saves.
    QStringList presets(m_enabledPresets.cbegin(), m_enabledPresets.cend());
    presets.sort();
    defaults.setStringList(kEnabledPresets, presets);
    defaults.setBool(kUseFnKey, m_useFnKey);
    defaults.setNumber(kMinimumRecordingDuration, m_minimumRecordingDuration);
    defaults.setNumber(kMaxRecordingDuration, m_maxRecordingDuration);
}

void AppState::followFnKeyAvailability()
{
    platform::EventMonitors *monitors = m_services.eventMonitors.get();
    if (!monitors)
        return; // nothing watches the keys, so Fn cannot work
    // The current value is taken before connecting so no change is missed. The `this` context ends
    // the connection when AppState is destroyed.
    m_fnKeyAccess = monitors->fnKeyAccess();
    connect(monitors, &platform::EventMonitors::fnKeyAccessChanged, this,
            [this, monitors] { setFnKeyAccess(monitors->fnKeyAccess()); });
}

void AppState::checkFnKeyConflict()
{
    // The system's Fn-key preference lives in another application's domain; this desktop has
    // none, so unless something provides the domain there is no conflict.
    std::optional<qint64> usage;
    if (const auto domain =
            m_services.userDefaults->persistentDomain(QStringLiteral("com.apple.HIToolbox"))) {
        const QJsonValue value = domain->value(QStringLiteral("AppleFnUsageType"));
        const double number = value.toDouble();
        // Any whole number that fits a 64-bit integer; 2^63 itself does not.
        if (value.isDouble() && std::trunc(number) == number && std::abs(number) < 0x1p63)
            usage = qint64(number);
    }
    // An absent value or 0 means no conflict. Any other whole number, for example 2, is a
    // conflict.
    const bool conflict = usage && *usage != 0;
    // The setter emits fnKeyConflictChanged only when the flag really changes, so repeated checks
    // stay quiet.
    setFnKeyConflict(conflict);
    if (conflict)
        qCInfo(lcAppState, "[AppState] Fn key conflict detected (AppleFnUsageType=%lld)",
               static_cast<long long>(*usage));
}
