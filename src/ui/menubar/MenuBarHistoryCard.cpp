// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menubar/MenuBarHistoryCard.h"

#include "engine/AppState.h"
#include "platform/Pasteboard.h"
#include "platform/Scheduler.h"
#include "platform/Services.h"
#include "ui/kit/BorderlessButton.h"
#include "ui/kit/ElidedLabel.h"
#include "ui/kit/FadeAnimation.h"
#include "ui/kit/Theme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

// Builds the header row (title, older arrow, counter, newer arrow), then the transcript and the
// copy button. The arrows call straight into AppState, and every change to the history or its
// index comes back through refresh, so the card never moves the index itself.
MenuBarHistoryCard::MenuBarHistoryCard(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(appState),
      m_older(new BorderlessButton(QStringLiteral("chevron.left"), QString(), TextStyle::Caption2,
                                   this)),
      m_counter(new QLabel(this)),
      m_newer(new BorderlessButton(QStringLiteral("chevron.right"), QString(), TextStyle::Caption2,
                                   this)),
      m_transcript(new ElidedLabel(this)),
      m_copy(new BorderlessButton(QString(), QString(), TextStyle::Caption, this))
{
    setObjectName(QStringLiteral("historyCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    auto *title = new QLabel(tr("Transcription").toUpper(), this);
    Theme::style(title, TextStyle::Caption2, Emphasis::Tertiary);
    header->addWidget(title);
    header->addStretch(1);
    m_older->setObjectName(QStringLiteral("olderButton"));
    header->addWidget(m_older);
    m_counter->setObjectName(QStringLiteral("historyCounter"));
    Theme::style(m_counter, TextStyle::Caption2, Emphasis::Tertiary);
    // Each digit takes the same advance in this font, so positions with the same number of digits
    // measure alike and the width loop in refresh finds a stable maximum.
    m_counter->setFont(Theme::monospacedDigitFont(TextStyle::Caption2));
    m_counter->setAlignment(Qt::AlignCenter);
    header->addWidget(m_counter);
    m_newer->setObjectName(QStringLiteral("newerButton"));
    header->addWidget(m_newer);
    layout->addLayout(header);

    // A transcript is the user's own words: never a translation key, never markup.
    m_transcript->setObjectName(QStringLiteral("transcript"));
    m_transcript->setMaximumLines(3);
    Theme::style(m_transcript, TextStyle::Callout, Emphasis::Secondary);
    m_transcript->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(m_transcript);

    m_copy->setObjectName(QStringLiteral("copyButton"));
    layout->addWidget(m_copy, 0, Qt::AlignLeft);

    // Stepping only asks AppState to move; the new index comes back through historyIndexChanged,
    // which runs refresh.
    connect(m_older, &BorderlessButton::clicked, &m_appState, &AppState::showOlderTranscription);
    connect(m_newer, &BorderlessButton::clicked, &m_appState, &AppState::showNewerTranscription);
    connect(m_copy, &BorderlessButton::clicked, this, &MenuBarHistoryCard::copyTranscription);
    connect(&m_appState, &AppState::transcriptionHistoryChanged, this,
            &MenuBarHistoryCard::refresh);
    connect(&m_appState, &AppState::historyIndexChanged, this, &MenuBarHistoryCard::refresh);
    // Both are run by hand: setCopied(false) would return early because m_copied already starts
    // false, so the copy button would otherwise get no symbol, text or colour.
    refresh();
    refreshCopyButton();
}

void MenuBarHistoryCard::copyTranscription()
{
    platform::Pasteboard &pasteboard = *m_appState.services().pasteboard;
    // Contents are cleared before the transcript is put on the pasteboard.
    pasteboard.clearContents();
    pasteboard.setString(m_appState.currentTranscription());
    setCopied(true);
    // Every press schedules its own reset and none is cancelled: the label turns back 1.5 s
    // after the first press.
    const QPointer<MenuBarHistoryCard> self(this);
    // The QPointer turns the reset into a no-op if the card is destroyed before the delay runs
    // out.
    m_appState.services().scheduler->after(copiedSeconds, [self] {
        if (self)
            self->setCopied(false);
    });
}

void MenuBarHistoryCard::setCopied(bool copied)
{
    // A press while the label already reads "Copied!" changes nothing and starts no second fade.
    // Any later reset from that press finds m_copied false and returns here.
    if (m_copied == copied)
        return;
    m_copied = copied;
    refreshCopyButton();
    // Fades in on each real change, both to "Copied!" and back to "Copy".
    FadeAnimation::fadeIn(m_copy, animationSeconds);
}

void MenuBarHistoryCard::refresh()
{
    const qsizetype count = m_appState.transcriptionHistory().size();
    const qint64 index = m_appState.historyIndex();
    // With one transcript or none there is nothing to step to, so the arrows and the counter are
    // hidden.
    const bool navigable = count >= 2;
    m_older->setVisible(navigable);
    m_counter->setVisible(navigable);
    m_newer->setVisible(navigable);
    // Older is enabled while index < count - 1 and newer while index > 0. With count 3 and index
    // 2, older is off, newer is on and the counter reads "3/3".
    m_older->setEnabled(index < count - 1);
    m_newer->setEnabled(index > 0);
    m_counter->setText(counterText(index + 1, count));
    // Stepping moves neither arrow: the counter is as wide as its widest position and the
    // transcript as tall as the tallest one. Above a panel at the bottom of the screen, the
    // window grows upwards and would take the arrows from under the pointer.
    const QFontMetrics metrics(m_counter->font());
    int counterWidth = 0;
    // When navigable is false the loop is skipped and the minimum width drops to 0. With 10
    // transcripts, "10/10" is measured as well as "9/10", so moving from 9 to 10 does not widen
    // the counter.
    for (qsizetype position = 1; navigable && position <= count; ++position)
        counterWidth = qMax(counterWidth, metrics.horizontalAdvance(counterText(position, count)));
    m_counter->setMinimumWidth(counterWidth);
    m_transcript->reserveHeightFor(m_appState.transcriptionHistory());
    m_transcript->setFullText(m_appState.currentTranscription());
}

QString MenuBarHistoryCard::counterText(qint64 position, qint64 count)
{
    // Kept translatable so a language can reorder or restyle position and count.
    return tr("%1/%2").arg(position).arg(count);
}

void MenuBarHistoryCard::refreshCopyButton()
{
    // Symbol, text and colour all follow m_copied alone, so this can be run at any time.
    m_copy->setSymbol(m_copied ? QStringLiteral("checkmark.circle.fill")
                               : QStringLiteral("doc.on.doc"));
    m_copy->setText(m_copied ? tr("Copied!") : tr("Copy"));
    m_copy->setColor(m_copied ? ThemeColor(Theme::color(NamedColor::Green))
                              : ThemeColor(Emphasis::Secondary));
}

} // namespace ui
