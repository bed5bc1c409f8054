// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/onboarding/OnboardingPermissionsStep.h"

#include "engine/AppState.h"
#include "engine/OnboardingPresenter.h"
#include "platform/Permissions.h"
#include "platform/Services.h"
#include "ui/kit/IconLabel.h"
#include "ui/kit/MicrophoneAccess.h"
#include "ui/kit/ProminentButton.h"
#include "ui/kit/Theme.h"
#include "ui/onboarding/OnboardingPermissionRow.h"
#include "ui/onboarding/OnboardingStyle.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

// Stacks the header, two permission rows between dividers, a stretch and the footer, then measures
// its tallest height before wiring buttons and grant signals. It ends with refresh so the rows and
// the footer show the grants as they stand.
OnboardingPermissionsStep::OnboardingPermissionsStep(AppState &appState, bool permissionsOnly,
                                                     QWidget *parent)
    : QWidget(parent), m_appState(&appState), m_permissionsOnly(permissionsOnly)
{
    setFixedWidth(400);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The permissions-only window gets a refresh header instead of the welcome one. The rows below
    // are the same in both cases.
    layout->addWidget(
        permissionsOnly
            ? OnboardingStyle::header(
                  QStringLiteral("arrow.triangle.2.circlepath"), tr("Permission Refresh"),
                  tr("After updating, Parlovox needs an X11\nsession with XTEST "
                     "to paste for you."),
                  28, 24)
            : OnboardingStyle::header(QStringLiteral("waveform"), tr("Parlovox"),
                                      tr("Speech to text, instantly.\nLet’s set up a couple of "
                                         "permissions."),
                                      28, 24));
    layout->addWidget(OnboardingStyle::divider());

    m_microphoneRow = new OnboardingPermissionRow(
        {tr("Microphone"), QStringLiteral("mic.fill"), Theme::color(NamedColor::Blue),
         tr("Required to record speech for transcription."), tr("Grant Access"), QString()},
        this);
    layout->addWidget(m_microphoneRow);
    layout->addWidget(OnboardingStyle::divider());
    m_accessibilityRow = new OnboardingPermissionRow(
        {tr("Accessibility"), QStringLiteral("hand.raised.fill"), Theme::color(NamedColor::Orange),
         tr("Required to paste transcriptions into your active app."), tr("Open Settings"),
         tr("Parlovox pastes through X11: choose an X11 session at login.")},
        this);
    layout->addWidget(m_accessibilityRow);
    layout->addWidget(OnboardingStyle::divider());
    // The stretch pushes the footer to the bottom when the step is given more height than it
    // needs.
    layout->addStretch(1);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(32, 0, 32, 24);
    footer->setSpacing(10);
    m_readyLabel = new IconLabel(QStringLiteral("checkmark.circle.fill"),
                                 permissionsOnly ? tr("Accessibility restored!")
                                                 : tr("All permissions granted!"),
                                 TextStyle::Callout, this);
    m_readyLabel->setColor(Theme::color(NamedColor::Green));
    // A fixed horizontal policy keeps the label at its hint width, so AlignHCenter can centre it
    // rather than stretch it across the footer.
    m_readyLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    footer->addWidget(m_readyLabel, 0, Qt::AlignHCenter);
    m_mainButton =
        new ProminentButton(permissionsOnly ? tr("Done") : tr("Continue"),
                            OnboardingStyle::accent(), 14, ProminentButton::Size::Large, this);
    footer->addWidget(m_mainButton);
    layout->addLayout(footer);

    // Measured before the grants are known, while both rows show their explanation and button
    // (the footer's label shows only once both are granted and the rows are short).
    m_readyLabel->hide();
    // width() is the fixed 400 set above, so the measurement does not depend on the layout the
    // step ends up in.
    m_tallestHeight = OnboardingStyle::neededHeight(*this, width());

    // m_appState is a QPointer: once AppState is gone, the handlers, refresh and finish all return
    // without doing anything.
    connect(m_microphoneRow, &OnboardingPermissionRow::buttonClicked, this, [this] {
        if (m_appState)
            MicrophoneAccess::request(*m_appState);
    });
    connect(m_accessibilityRow, &OnboardingPermissionRow::buttonClicked, this, [this] {
        // Asks the system to prompt; the row follows AppState once access is granted.
        if (m_appState)
            m_appState->services().permissions->isProcessTrustedWithPrompt();
    });
    connect(m_mainButton, &QPushButton::clicked, this, &OnboardingPermissionsStep::finish);
    connect(&appState, &AppState::micPermissionGrantedChanged, this,
            &OnboardingPermissionsStep::refresh);
    connect(&appState, &AppState::accessibilityGrantedChanged, this,
            &OnboardingPermissionsStep::refresh);
    refresh();
}

void OnboardingPermissionsStep::refresh()
{
    if (!m_appState)
        return;
    const bool microphone = m_appState->micPermissionGranted();
    const bool accessibility = m_appState->accessibilityGranted();
    m_microphoneRow->setGranted(microphone);
    m_accessibilityRow->setGranted(accessibility);
    // The permissions-only window needs only Accessibility; full onboarding needs both. With the
    // microphone granted and Accessibility not, the label stays hidden and the button disabled.
    const bool ready = m_permissionsOnly ? accessibility : microphone && accessibility;
    m_readyLabel->setVisible(ready);
    // The button stays disabled until the needed grants arrive, so finish only runs from a ready
    // state.
    m_mainButton->setEnabled(ready);
}

void OnboardingPermissionsStep::finish()
{
    if (!m_appState)
        return;
    // Full onboarding hands the next step to whoever listens for continueRequested.
    if (!m_permissionsOnly) {
        emit continueRequested();
        return;
    }
    // The presenter is dismissed if there is one, and AppState's reference to it is cleared either
    // way.
    if (OnboardingPresenter *window = m_appState->onboardingWindow())
        window->dismiss();
    m_appState->setOnboardingWindow(nullptr);
}

} // namespace ui
