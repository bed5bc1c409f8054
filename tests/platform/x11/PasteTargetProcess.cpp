// SPDX-License-Identifier: GPL-3.0-or-later
#include "PasteTargetProcess.h"

#include "support/EventLoop.h"

#include <QUrl>

namespace x11test {

// Asks the target to end through its command channel, and kills it only if it has not exited
// within 2 s.
PasteTargetProcess::~PasteTargetProcess()
{
    m_process.write("QUIT\n");
    if (!m_process.waitForFinished(2000))
        m_process.kill();
}

bool PasteTargetProcess::start(const QStringList &arguments)
{
    m_process.setProgram(QStringLiteral(PARLOVOX_PASTE_TARGET));
    m_process.setArguments(arguments);
    // The target's stderr goes straight to the test's stderr, so stdout carries only the report
    // lines that readLines parses.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    // Reading the WINDOW report sets m_window, which id() hands to xdotool below.
    if (!waitForLine("WINDOW "))
        return false;
    // The window may not be mapped yet when its id is announced, and X refuses to focus an
    // unmapped window: try again until the window manager has shown it.
    const bool focusTaken = testsupport::waitUntil(
        [&] {
            QProcess focus;
            focus.start(QStringLiteral("xdotool"), {"windowfocus", "--sync", id()});
            return focus.waitForFinished(3000) && focus.exitCode() == 0;
        },
        3000);
    // The window manager may have focused the window before xdotool did.
    return focusTaken && testsupport::waitUntil([&] { return readLines(), m_focused; }, 3000);
}

// readLines is the only thing that updates m_text, so it runs first. The match is against the
// latest TEXT report only.
bool PasteTargetProcess::waitForText(const QString &text)
{
    return testsupport::waitUntil([&] { return readLines(), m_text == text; }, 3000);
}

// Percent-encoding keeps a newline in `text` from splitting the command. A COPY REFUSED report is
// skipped, so a refusal ends in the 3 s timeout.
bool PasteTargetProcess::copy(const QString &text)
{
    m_process.write("COPY " + QUrl::toPercentEncoding(text) + "\n");
    return waitForLine("COPIED");
}

// Both halves are percent-encoded, so a space or '=' inside them cannot break the list, which the
// target splits on spaces and the first '='.
bool PasteTargetProcess::own(const QList<std::pair<QByteArray, QByteArray>> &flavours,
                             bool answering)
{
    QByteArrayList items;
    for (const auto &[name, data] : flavours)
        items.append(name.toPercentEncoding() + '=' + data.toPercentEncoding());
    m_process.write((answering ? "OWN " : "HOLD ") + items.join(' ') + '\n');
    return waitForLine("OWNED");
}

// Does not wait; callers wait for the report with waitFor.
void PasteTargetProcess::answer()
{
    m_process.write("ANSWER\n");
}

// An empty answer decodes to empty bytes; nullopt comes only when no DATA line for this flavour
// arrives within 3 s.
std::optional<QByteArray> PasteTargetProcess::read(const QString &flavour)
{
    const QByteArray name = QUrl::toPercentEncoding(flavour);
    m_process.write("READ " + name + '\n');
    const QByteArray prefix = "DATA " + name + ' ';
    if (!waitForLine(prefix))
        return std::nullopt;
    return QByteArray::fromPercentEncoding(m_lastMatch.mid(prefix.size()));
}

// Does not wait; only lines already received count.
bool PasteTargetProcess::lostFocus()
{
    readLines();
    return m_blurred;
}

bool PasteTargetProcess::waitForClick()
{
    return testsupport::waitUntil([&] { return readLines(), m_clicks > 0; }, 3000);
}

// A match drops that line and every earlier one. For example, [FOCUS, COPIED, TEXT b] matched on
// "COPIED" leaves [TEXT b].
bool PasteTargetProcess::waitForLine(const QByteArray &prefix)
{
    return testsupport::waitUntil(
        [&] {
            readLines();
            for (qsizetype i = 0; i < m_unmatched.size(); ++i) {
                if (m_unmatched[i].startsWith(prefix)) {
                    m_lastMatch = m_unmatched[i];
                    m_unmatched.remove(0, i + 1);
                    return true;
                }
            }
            return false;
        },
        3000);
}

void PasteTargetProcess::readLines()
{
    while (m_process.canReadLine()) {
        const QByteArray line = m_process.readLine().chopped(1);
        if (line.startsWith("TEXT "))
            m_text = QUrl::fromPercentEncoding(line.mid(5));
        else if (line.startsWith("WINDOW "))
            m_window = line.mid(7).toUInt();
        else if (line == "FOCUS" || line == "BLUR") {
            // m_focused follows the latest report, while m_blurred stays true after the first
            // BLUR.
            m_focused = line == "FOCUS";
            m_blurred = m_blurred || !m_focused;
        } else if (line == "CLICK")
            ++m_clicks;
        // Lines parsed above are kept too, so waitForLine can match them.
        m_unmatched.append(line);
    }
}

} // namespace x11test
