// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/settings/SettingsView.h"

#include "ui/kit/FittingScrollArea.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/Symbols.h"
#include "ui/kit/Theme.h"
#include "ui/kit/WindowKeys.h"
#include "ui/settings/Changelog.h"
#include "ui/settings/GeneralTab.h"
#include "ui/settings/PermissionsTab.h"
#include "ui/settings/VocabularyTab.h"
#include "ui/settings/WhatsNewTab.h"

#include "platform/Services.h"

#include <QHideEvent>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ui {

// The tab widget lives on its own page, the page sits in a scroll area, and the scroll area fills
// this widget. The page's fixed size is set only in buildTabs, once every tab exists.
SettingsView::SettingsView(AppState &appState, UpdaterManager &updaterManager,
                           platform::Services &services, InputTabFactory makeInputTab,
                           QWidget *parent)
    : QWidget(parent), m_appState(appState), m_updaterManager(updaterManager), m_services(services),
      m_makeInputTab(std::move(makeInputTab))
{
    m_page = new QWidget;
    auto *pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(m_page);
    m_tabs->setDocumentMode(true);
    // Every title whole, never behind scroll arrows: the window grows instead.
    m_tabs->tabBar()->setUsesScrollButtons(false);
    m_tabs->tabBar()->setElideMode(Qt::ElideNone);
    pageLayout->addWidget(m_tabs);
    m_scrollArea = new FittingScrollArea(m_page, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollArea);
    // As large as the page, or as much of it as the screen has room for; never resizable.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The first build happens here with m_closedSinceBuilt false, so the first show does not build
    // the tabs a second time.
    buildTabs();
    WindowKeys::install(this, WindowKeys::Closing::OnEscapeAndCloseShortcut);
}

void SettingsView::openOn(const QScreen &screen)
{
    const QRect available = screen.availableGeometry();
    // The scroll area is fitted into the free area first, because the frame size read next depends
    // on it.
    m_scrollArea->fitWindowInto(available);
    const QSize frame = ScreenFit::frameSize(*this);
    // Centred the first time; afterwards where the user left it, as far as it still fits.
    QRect wanted(pos(), frame);
    // The window is recentred when it has never been placed, or when its last place no longer
    // touches this screen at all, for example after opening on another monitor.
    if (!m_placed || !available.intersects(wanted))
        wanted.moveCenter(available.center());
    m_placed = true;
    move(ScreenFit::inside(wanted, available));
}

// Each side is the larger of the design size and the tabs' minimum. For example, titles needing
// 610 pixels give a width of 610, while the height stays 520 unless the content needs more.
QSize SettingsView::fittingSize() const
{
    const QSize minimum = m_tabs->minimumSizeHint();
    const int width = qMax(designSize.width(), minimum.width());
    int height = qMax(designSize.height(), minimum.height());
    // The content's height is asked for at the final width, because wrapped text grows taller as
    // the width shrinks.
    if (m_tabs->hasHeightForWidth())
        height = qMax(height, m_tabs->heightForWidth(width));
    return {width, height};
}

void SettingsView::showEvent(QShowEvent *event)
{
    // Only a show of our own: the desktop restoring a minimised window brings back what was left.
    if (!event->spontaneous() && m_closedSinceBuilt)
        buildTabs();
    QWidget::showEvent(event);
}

void SettingsView::hideEvent(QHideEvent *event)
{
    // A minimise is spontaneous and leaves the flag alone, so the matching restore keeps the tabs
    // as they were.
    if (!event->spontaneous())
        m_closedSinceBuilt = true;
    QWidget::hideEvent(event);
}

void SettingsView::buildTabs()
{
    m_closedSinceBuilt = false;
    // removeTab does not delete the page, so each page is deleted here; index 0 is always the next
    // one left.
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    AppState &appState = m_appState;
    UpdaterManager &updaterManager = m_updaterManager;
    platform::Services &services = m_services;
    const InputTabFactory &makeInputTab = m_makeInputTab;
    // Filled in tab order, so entry i names the icon of tab i.
    QStringList symbols;
    const auto addTab = [this, &symbols](QWidget *tab, const QString &symbol,
                                         const QString &title) {
        m_tabs->addTab(tab, title);
        symbols.append(symbol);
    };
    addTab(new GeneralTab(appState, updaterManager, *services.bundle, m_tabs),
           QStringLiteral("gear"), tr("General"));
    addTab(makeInputTab ? makeInputTab(m_tabs) : new QWidget(m_tabs), QStringLiteral("keyboard"),
           tr("Input"));
    addTab(new VocabularyTab(appState, m_tabs), QStringLiteral("text.badge.plus"),
           tr("Vocabulary"));
    addTab(new PermissionsTab(*services.permissions, *services.workspace, m_tabs),
           QStringLiteral("lock.shield"), tr("Permissions"));
    addTab(new WhatsNewTab(loadChangelog(*services.bundle), m_tabs), QStringLiteral("sparkles"),
           tr("What's New"));
    // The icons are pictures in the text colour, so they are drawn again when it changes.
    Theme::follow(m_tabs, QStringLiteral("ui.SettingsView.tabIcons"), [this, symbols] {
        const QColor color = Theme::foreground(m_tabs->palette(), Emphasis::Primary);
        for (int i = 0; i < symbols.size(); ++i)
            m_tabs->setTabIcon(i, Symbols::icon(symbols.at(i), color));
    });
    // A rebuilt set of tabs always opens on General.
    m_tabs->setCurrentIndex(0);
    // Set after all five tabs exist, because their content determines the tabs' minimum size.
    m_page->setFixedSize(fittingSize());
}

} // namespace ui
