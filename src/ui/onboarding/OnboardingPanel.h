// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class AppState;

namespace ui {

class FittingScrollArea;
class OnboardingWindowView;

// The onboarding window: 400 × 480 (taller where a large desktop font needs it), titled
// "Parlovox", closable but neither resizable nor minimisable (a window manager that minimises it
// anyway sees it restored at once), an ordinary window that stays on screen when the program is
// not in front. On a screen too small for it (a scale factor) it shows what fits and scrolls the
// rest. Closing it only hides it; its controller keeps it.
class OnboardingPanel final : public QWidget
{
    Q_OBJECT

public:
    OnboardingPanel(AppState &appState, bool permissionsOnly, QWidget *parent = nullptr);

    OnboardingWindowView *view() const { return m_view; }
    FittingScrollArea *scrollArea() const { return m_scrollArea; }
    // Takes no more than the screen area `available` leaves the window and its frame.
    void fitInto(const QRect &available);

protected:
    void changeEvent(QEvent *event) override;

private:
    OnboardingWindowView *m_view = nullptr;
    FittingScrollArea *m_scrollArea = nullptr;
};

} // namespace ui
