// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/onboarding/OnboardingStyle.h"

#include "ui/kit/Divider.h"
#include "ui/kit/SymbolLabel.h"
#include "ui/kit/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ui {

QColor OnboardingStyle::accent()
{
    return Theme::color(NamedColor::Emerald);
}

// Builds an unparented column (icon, title, subtitle) for the caller to place. The two paddings
// become its top and bottom margins. When `subtitleLabel` is non-null, it receives the subtitle
// label so that the caller can change the text later.
QWidget *OnboardingStyle::header(const QString &symbol, const QString &title,
                                 const QString &subtitle, int paddingAbove, int paddingBelow,
                                 QLabel **subtitleLabel)
{
    auto *header = new QWidget;
    auto *layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, paddingAbove, 0, paddingBelow);
    layout->setSpacing(8);

    auto *icon = new SymbolLabel(symbol, Theme::scaled(40), accent());
    QFont iconFont = icon->font();
    iconFont.setWeight(QFont::Medium);
    icon->setFont(iconFont);
    icon->setObjectName(QStringLiteral("headerSymbol"));
    layout->addWidget(icon);

    auto *titleLabel = new QLabel(title);
    QFont titleFont = Theme::font(TextStyle::Title);
    titleFont.setPixelSize(Theme::scaled(22));
    titleFont.setWeight(QFont::Bold);
    titleLabel->setFont(titleFont);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setObjectName(QStringLiteral("headerTitle"));
    layout->addWidget(titleLabel);

    // The text goes through withBold, and rich text is forced so that the inserted `<b>` and
    // `<br>` tags are always rendered rather than left to Qt's format detection.
    auto *subtitleText = new QLabel(withBold(subtitle));
    subtitleText->setTextFormat(Qt::RichText);
    Theme::style(subtitleText, TextStyle::Body, Emphasis::Secondary);
    subtitleText->setAlignment(Qt::AlignCenter);
    subtitleText->setObjectName(QStringLiteral("headerSubtitle"));
    layout->addWidget(subtitleText);
    // A null out-pointer just skips the hand-back.
    if (subtitleLabel)
        *subtitleLabel = subtitleText;
    return header;
}

QWidget *OnboardingStyle::divider()
{
    auto *divider = new Divider(0);
    divider->setContentsMargins(24, 0, 24, 0);
    return divider;
}

QString OnboardingStyle::withBold(const QString &text)
{
    // Escaping comes first, so the tags added below are the only markup: "**Fn** & go" becomes
    // "**Fn** &amp; go", then "<b>Fn</b> &amp; go".
    QString html = text.toHtmlEscaped();
    // The non-greedy match gives "**a** or **b**" two bold runs, not one. `.` stops at a line
    // break, so a pair split across lines keeps its asterisks.
    html.replace(QRegularExpression(QStringLiteral("\\*\\*(.+?)\\*\\*")),
                 QStringLiteral("<b>\\1</b>"));
    // Rich text would collapse a plain line break, so each one becomes an explicit break.
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return html;
}

int OnboardingStyle::neededHeight(const QWidget &step, int width)
{
    QLayout *layout = step.layout();
    // A widget with no layout has nothing to re-measure, so its own minimum size hint answers.
    if (!layout)
        return step.minimumSizeHint().height();
    // What changed since the layout last ran counts too.
    layout->invalidate();
    // Wrapped lines take the height they need at this width, not at their narrowest.
    return layout->hasHeightForWidth() ? layout->totalMinimumHeightForWidth(width)
                                       : layout->totalMinimumSize().height();
}

} // namespace ui
