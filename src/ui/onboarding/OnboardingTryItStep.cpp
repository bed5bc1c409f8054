// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/onboarding/OnboardingTryItStep.h"

#include "GlobalShortcuts/Recorder.h"
#include "engine/AppState.h"
#include "engine/HotkeyManager.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/ShortcutModePicker.h"
#include "ui/kit/Theme.h"
#include "ui/onboarding/OnboardingStatusArea.h"
#include "ui/onboarding/OnboardingStyle.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

OnboardingTryItStep::OnboardingTryItStep(AppState &appState, QWidget *parent)
    : QWidget(parent), m_appState(&appState)
{
    // The width is fixed before anything is measured, because measureTallestHeight measures at
    // width().
    setFixedWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The subtitle starts empty; refresh fills it through the label handed back here.
    layout->addWidget(OnboardingStyle::header(QStringLiteral("waveform"), tr("Try it out!"),
                                              QString(), 28, 20, &m_subtitle));
    layout->addWidget(OnboardingStyle::divider());

    auto *choice = new QVBoxLayout;
    choice->setContentsMargins(32, 12, 32, 0);
    choice->setSpacing(8);
    m_picker = new ShortcutModePicker(appState, tr("Shortcut"), this);
    choice->addWidget(m_picker, 0, Qt::AlignHCenter);
    // Shown only while Fn is the trigger and cannot be used; refresh decides.
    m_fnConflict = new QLabel(this);
    m_fnConflict->setWordWrap(true);
    m_fnConflict->setAlignment(Qt::AlignCenter);
    Theme::style(m_fnConflict, TextStyle::Caption2, Theme::color(NamedColor::Orange));
    choice->addWidget(m_fnConflict);
    m_recorder = new GlobalShortcuts::Recorder(QString(), HotkeyManager::shortcutName(), {}, this);
    choice->addWidget(m_recorder, 0, Qt::AlignHCenter);
    m_recorderHint =
        new QLabel(tr("Click to record — must include Ctrl, Alt, Shift, or Super"), this);
    m_recorderHint->setAlignment(Qt::AlignCenter);
    Theme::style(m_recorderHint, TextStyle::Caption2, Emphasis::Tertiary);
    choice->addWidget(m_recorderHint);
    layout->addLayout(choice);

    m_status = new OnboardingStatusArea(appState, this);
    layout->addWidget(m_status);
    // The window takes the tallest height of its looks, so in a shorter look the stretch keeps the
    // footer at the bottom.
    layout->addStretch(1);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(32, 0, 32, 24);
    m_finish = new ProminentButton(tr("Finish Setup"), OnboardingStyle::accent(), 14,
                                   ProminentButton::Size::Large, this);
    footer->addWidget(m_finish);
    layout->addLayout(footer);

    // After the owning state is gone, the click does nothing.
    connect(m_finish, &QPushButton::clicked, this, [this] {
        if (m_appState)
            m_appState->completeOnboarding();
    });
    connect(&appState, &AppState::useFnKeyChanged, this, &OnboardingTryItStep::refresh);
    connect(&appState, &AppState::fnKeyAccessChanged, this, &OnboardingTryItStep::refresh);
    // Measuring comes first and leaves the widgets in its last look (recorder shown, conflict
    // hidden). The refresh that follows puts back the look the current state calls for.
    measureTallestHeight();
    refresh();
}

void OnboardingTryItStep::measureTallestHeight()
{
    // Each look of the trigger choice in turn, before the step is first shown: the window keeps
    // one height whichever trigger the user picks.
    const auto measure = [this](bool useFnKey, const QString &conflict) {
        m_fnConflict->setText(conflict);
        m_fnConflict->setVisible(useFnKey);
        m_recorder->setVisible(!useFnKey);
        m_recorderHint->setVisible(!useFnKey);
        // Only grows, so the result is the largest height of the looks measured.
        m_tallestHeight = qMax(m_tallestHeight, OnboardingStyle::neededHeight(*this, width()));
    };
    // The two conflict texts differ in length and may wrap to different line counts, so each is
    // measured. The third look is the custom shortcut with its recorder and hint.
    measure(true, fnConflictText(true));
    measure(true, fnConflictText(false));
    measure(false, QString());
}

QString OnboardingTryItStep::fnConflictText(bool notPermitted)
{
    // `true` gives the group-membership message; `false` gives the message about no keyboard
    // reporting Fn.
    return notPermitted ? tr("Fn key can’t be read — join the “input” group, then log in again")
                        : tr("No keyboard here reports an Fn key — choose Custom");
}

void OnboardingTryItStep::refresh()
{
    // Once the state object is gone, the widgets keep their last look.
    if (!m_appState)
        return;
    const bool useFnKey = m_appState->useFnKey();
    m_subtitle->setText(OnboardingStyle::withBold(
        useFnKey ? tr("Hold **Fn** and say “hello”") : tr("Hold your shortcut and say “hello”")));
    // Exactly when holding Fn cannot start anything here.
    m_fnConflict->setVisible(useFnKey && !m_appState->fnKeyAvailable());
    // The text is kept current even while hidden. Only `notPermitted` selects the first message;
    // every other access value gets the second.
    m_fnConflict->setText(
        fnConflictText(m_appState->fnKeyAccess() == platform::FnKeyAccess::notPermitted));
    // The recorder and its hint belong only to the custom shortcut, so they show exactly when Fn
    // is not the trigger.
    m_recorder->setVisible(!useFnKey);
    m_recorderHint->setVisible(!useFnKey);
}

} // namespace ui
