// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/menubar/MenuBarFixture.h"

#include "ui/kit/BorderlessButton.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/ThemeStyle.h"
#include "ui/onboarding/OnboardingPanel.h"
#include "ui/onboarding/OnboardingPermissionsStep.h"
#include "ui/onboarding/OnboardingTryItStep.h"
#include "ui/onboarding/OnboardingWindowController.h"
#include "ui/onboarding/OnboardingWindowView.h"
#include "ui/settings/InputTab.h"
#include "ui/settings/SettingsView.h"

#include <QHash>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocumentFragment>

#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
           0.0722 * linear(color.blueF());
}

// The contrast ratio of a text of `color` (at its opacity) drawn on `background`.
double ratio(const QColor &color, const QColor &background)
{
    const double alpha = color.alphaF();
    const QColor shown =
        QColor::fromRgbF(float(color.redF() * alpha + background.redF() * (1 - alpha)),
                         float(color.greenF() * alpha + background.greenF() * (1 - alpha)),
                         float(color.blueF() * alpha + background.blueF() * (1 - alpha)));
    const double a = luminance(shown);
    const double b = luminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colour most of `area` of the picture has, inside the frame a button or field may draw
// along its edge: what the text there is drawn on.
QColor backgroundOf(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect inside = area.adjusted(2, 2, -2, -2).intersected(picture.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return QColor::fromRgb(most);
}

// The colour a text widget draws its text in, as the widget says; invalid for what is no text.
std::pair<QString, QColor> textAndColor(const QWidget &widget)
{
    if (qobject_cast<const ui::SymbolLabel *>(&widget))
        return {}; // a symbol, not a text
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        const QString text = QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        const QPalette palette = label->palette();
        return {text, label->isEnabled()
                          ? palette.color(label->foregroundRole())
                          : ui::ThemeStyle::disabledTextColor(palette, label->foregroundRole())};
    }
    if (const auto *button = qobject_cast<const ui::BorderlessButton *>(&widget))
        return {button->text(), button->currentColor()};
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        const QPalette::ColorRole role =
            qobject_cast<const QPushButton *>(button) ? QPalette::ButtonText : QPalette::WindowText;
        return {button->text(), button->isEnabled()
                                    ? button->palette().color(role)
                                    : ui::ThemeStyle::disabledTextColor(button->palette(), role)};
    }
    return {};
}

// Every text on screen in `window` that is under 4.5:1 against what its picture shows behind it.
QStringList unreadableTexts(QWidget &window, const QString &where)
{
    const QImage picture = window.grab().toImage();
    testsupport::saveRender(window, QStringLiteral("contrast-") + where);
    QStringList faults;
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(&window) || widget->visibleRegion().isEmpty())
            continue;
        const auto [text, color] = textAndColor(*widget);
        if (text.trimmed().isEmpty() || !color.isValid())
            continue;
        const QColor background =
            backgroundOf(picture, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
        const double contrast = ratio(color, background);
        if (contrast < 4.5)
            faults << QStringLiteral("%1: “%2” in %3 on %4, %5:1")
                          .arg(where, text.left(40), color.name(QColor::HexArgb), background.name())
                          .arg(contrast, 0, 'f', 2);
    }
    return faults;
}

class TextContrast : public MenuBarFixture
{
protected:
    // Every state of the tray window, the onboarding window and the settings that shows a
    // coloured, faint or disabled text.
    QStringList unreadableTextsOfEveryWindow(const QString &theme)
    {
        QStringList faults;
        const auto check = [&](QWidget &window, const QString &where) {
            settleLayouts();
            faults << unreadableTexts(window, theme + QLatin1Char('-') + where);
        };
        app->setUseFnKey(true);
        app->setMicPermissionGranted(false);
        app->setAccessibilityGranted(false);
        app->setFnKeyAccess(platform::FnKeyAccess::notPermitted);
        app->setOnboardingWindow(ui::createOnboardingWindow(*app, false));
        auto &onboarding = static_cast<ui::OnboardingWindowController &>(*app->onboardingWindow());
        onboarding.createPanel();
        onboarding.show(0);
        ui::OnboardingPanel &panel = *onboarding.panel();
        check(panel, QStringLiteral("onboarding"));
        app->setMicPermissionGranted(true);
        app->setAccessibilityGranted(true);
        check(panel, QStringLiteral("onboarding-granted"));
        panel.view()->setShowTryIt(true);
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                return panel.view()->tryItStep() && panel.view()->permissionsStep()->isHidden();
            },
            5000));
        check(panel, QStringLiteral("onboarding-try-it"));
        app->setUseFnKey(false);
        app->addToHistory(QStringLiteral("hello"));
        check(panel, QStringLiteral("onboarding-try-it-works"));
        app->setOnboardingWindow(nullptr);

        app->setOnboardingComplete(true);
        app->setAccessibilityGranted(false);
        app->setMicPermissionGranted(false);
        app->setFnKeyConflict(true);
        app->addToHistory(QStringLiteral("second words"));
        for (const QString &name : {QStringLiteral("one.wav"), QStringLiteral("two.wav")}) {
            const QString path = paths->temporaryDirectory() + QLatin1Char('/') + theme + name;
            writeFile(path, QByteArray(64, '\0'));
            app->retryQueueManager()->enqueue(path, QStringLiteral("Server error 503: busy"));
        }
        updater->setCanCheck(false);
        {
            ui::MenuBarWindow tray(*app, *updaterManager, [] {});
            tray.showNear(QRect(100, 0, 24, 24));
            view = &tray.view();
            settle();
            check(tray, QStringLiteral("menubar"));
            app->setOnboardingComplete(false);
            app->setMicPermissionGranted(true);
            settle();
            check(tray, QStringLiteral("menubar-setup"));
            app->setAccessibilityGranted(true);
            settle();
            check(tray, QStringLiteral("menubar-setup-granted"));
            view = nullptr;
        }

        ui::SettingsView settings(*app, *updaterManager, services, [this](QWidget *parent) {
            return new ui::InputTab(*app, parent);
        });
        settings.show();
        for (int i = 0; i < settings.tabs().count(); ++i) {
            settings.tabs().setCurrentIndex(i);
            check(settings, QStringLiteral("settings-%1").arg(i));
        }
        return faults;
    }
};

} // namespace

// Every text of every window against what it is drawn on, at least 4.5:1 (the least for body
// text), in a light and in a dark palette: the green and orange of the design's texts, its faint
// hints and its disabled commands are too light for a light window as they stand.
TEST_F(TextContrast, EveryWindowsTextsCanBeReadInALightAndADarkPalette)
{
    defaults->setString(QStringLiteral("serverURL"), server.url());
    permissions->trusted = false;
    create();
    EXPECT_EQ(unreadableTextsOfEveryWindow(QStringLiteral("light")).join(u'\n').toStdString(), "");
    useDarkPalette();
    EXPECT_EQ(unreadableTextsOfEveryWindow(QStringLiteral("dark")).join(u'\n').toStdString(), "");
}
