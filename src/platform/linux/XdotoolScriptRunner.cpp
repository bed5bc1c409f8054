// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdotoolScriptRunner.h"

#include <QProcess>
#include <QRegularExpression>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

namespace platform::linux_impl {

namespace {

// Also bounds the wait after a kill.
constexpr int startTimeoutMs = 3000;
// xdotool types a chord in a few milliseconds; a hang means the display is gone.
constexpr int finishTimeoutMs = 5000;

// Virtual key codes the script may name; any other gives an empty name, which makes translate()
// reject the script.
QString xdotoolKeyName(int virtualKey)
{
    switch (virtualKey) {
    case 9:
        return QStringLiteral("v");
    case 114: // Help, where PC keyboards have Insert
        return QStringLiteral("Insert");
    default:
        return {};
    }
}

QString xdotoolModifier(const QString &appleScriptModifier)
{
    // Command and control both become ctrl, since Control plays Command's part here; an unknown
    // word gives empty and the script is rejected.
    if (appleScriptModifier == QLatin1String("command") ||
        appleScriptModifier == QLatin1String("control"))
        return QStringLiteral("ctrl");
    if (appleScriptModifier == QLatin1String("option"))
        return QStringLiteral("alt");
    if (appleScriptModifier == QLatin1String("shift"))
        return QStringLiteral("shift");
    return {};
}

// Why xdotool cannot type on the display it would use; empty when it can. Without XTEST it
// warns, types nothing and still exits with success, so that is asked first.
std::optional<QString> whyXdotoolCannotType()
{
    // A null display name opens DISPLAY, the same display xdotool would use.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    std::optional<QString> reason;
    if (xcb_connection_has_error(connection)) {
        reason = QStringLiteral("Cannot open the X display");
    } else {
        const xcb_query_extension_reply_t *xtest = xcb_get_extension_data(connection, &xcb_test_id);
        if (!xtest || !xtest->present)
            reason = QStringLiteral("The X server has no XTEST extension: xdotool cannot type");
    }
    // Disconnects on the error path too, since xcb_connect returns an object to release either
    // way.
    xcb_disconnect(connection);
    return reason;
}

class XdotoolScript final : public Script
{
public:
    explicit XdotoolScript(QStringList arguments) : m_arguments(std::move(arguments)) {}

    std::optional<QString> execute() override
    {
        if (std::optional<QString> reason = whyXdotoolCannotType())
            return reason;
        // Blocks the calling thread for at most about 11 s: 3000 ms to start, 5000 ms to finish,
        // 3000 ms after a kill.
        QProcess process;
        process.start(QStringLiteral("xdotool"), m_arguments);
        if (!process.waitForStarted(startTimeoutMs))
            return process.errorString();
        if (!process.waitForFinished(finishTimeoutMs)) {
            process.kill();
            process.waitForFinished(startTimeoutMs);
            return QStringLiteral("xdotool did not finish within %1 ms").arg(finishTimeoutMs);
        }
        // xdotool writes its complaints to stderr, so that text is preferred as the reason over
        // Qt's generic error string.
        const QString stderrText = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (process.exitStatus() != QProcess::NormalExit)
            return stderrText.isEmpty() ? process.errorString() : stderrText;
        if (process.exitCode() != 0)
            return stderrText.isEmpty()
                       ? QStringLiteral("xdotool exited with status %1").arg(process.exitCode())
                       : stderrText;
        return std::nullopt;
    }

private:
    QStringList m_arguments;
};

} // namespace

// Accepts only the exact three-line form; "key code 9 using {command down, shift down}" becomes
// ["key", "--clearmodifiers", "ctrl+shift+v"]. Anything else gives an empty list.
QStringList XdotoolScriptRunner::translate(const QString &source)
{
    const QStringList lines = source.split(QLatin1Char('\n'));
    if (lines.size() != 3 ||
        lines[0].trimmed() != QLatin1String("tell application \"System Events\"") ||
        lines[2].trimmed() != QLatin1String("end tell"))
        return {};
    static const QRegularExpression keyLine(
        QStringLiteral("^key code (\\d+)(?: using \\{?(.*?)\\}?)?$"));
    const QRegularExpressionMatch match = keyLine.match(lines[1].trimmed());
    if (!match.hasMatch())
        return {};
    QStringList chord;
    const QString modifiers = match.captured(2);
    if (!modifiers.isEmpty()) {
        for (const QString &part : modifiers.split(QLatin1Char(','))) {
            const QString word = part.trimmed();
            // Each part must end in " down", whose five characters chopped(5) removes.
            if (!word.endsWith(QLatin1String(" down")))
                return {};
            const QString modifier = xdotoolModifier(word.chopped(5).trimmed());
            if (modifier.isEmpty())
                return {};
            // "command down, control down" both map to ctrl and collapse into one.
            if (!chord.contains(modifier))
                chord.append(modifier);
        }
    }
    const QString key = xdotoolKeyName(match.captured(1).toInt());
    if (key.isEmpty())
        return {};
    chord.append(key);
    // --clearmodifiers makes xdotool lift the modifiers the user holds while it types the chord,
    // then restore them.
    return {QStringLiteral("key"), QStringLiteral("--clearmodifiers"),
            chord.join(QLatin1Char('+'))};
}

std::unique_ptr<Script> XdotoolScriptRunner::createScript(const QString &source)
{
    // An empty list means the source could not be translated, so no script is made.
    QStringList arguments = translate(source);
    if (arguments.isEmpty())
        return nullptr;
    return std::make_unique<XdotoolScript>(std::move(arguments));
}

} // namespace platform::linux_impl
