// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/kit/ShortcutModePicker.h"

#include "engine/AppState.h"
#include "ui/kit/Contrast.h"
#include "ui/kit/Theme.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace ui {

ShortcutModePicker::ShortcutModePicker(AppState &appState, const QString &label, QWidget *parent)
    : QWidget(parent), m_appState(&appState), m_label(new QLabel(label, this)),
      m_segments(new QButtonGroup(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    auto *segmentBox = new QWidget(this);
    // The segments share this fixed box of ShortcutModePicker::width (200) pixels at stretch 1
    // each, so the two options get about 100 pixels apiece whatever their titles, and the label
    // takes what is left.
    segmentBox->setFixedWidth(width);
    auto *segmentRow = new QHBoxLayout(segmentBox);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    // Touching segments read as one control; the chosen one in the selection colour.
    segmentRow->setSpacing(0);
    for (std::size_t i = 0; i < shortcutModeOptions.size(); ++i) {
        const ShortcutModeOption &option = shortcutModeOptions[i];
        auto *segment = new QPushButton(
            QCoreApplication::translate("ShortcutModePicker", option.title), segmentBox);
        segment->setCheckable(true);
        // A click does not move the focus onto a segment; the keyboard still reaches each one with
        // Tab.
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The id is the option's index in shortcutModeOptions, which refresh uses to find the
        // segment again through button(int(i)).
        m_segments->addButton(segment, int(i));
        segmentRow->addWidget(segment, 1);
        const bool value = option.useFnKey;
        // This is connected to clicked rather than toggled, so only the user's press calls pick:
        // setChecked in refresh does not emit clicked, and so it cannot loop back into pick.
        connect(segment, &QPushButton::clicked, this, [this, value] { pick(value); });
    }
    layout->addWidget(segmentBox);
    // Exclusive, checking one segment unchecks the other, and clicking the one already checked
    // leaves it checked.
    m_segments->setExclusive(true);
    // A style sheet takes the palette's colours once: they are written out, and the sheets are
    // written again when the palette changes.
    Theme::follow(this, QStringLiteral("ui.ShortcutModePicker.segments"),
                  [this] { paintSegments(); });
    // This repaints after every change of the chosen segment, whether the user or refresh made it.
    connect(m_segments, &QButtonGroup::idToggled, this, &ShortcutModePicker::paintSegments);
    connect(&appState, &AppState::useFnKeyChanged, this, &ShortcutModePicker::refresh);
    // This runs after the connections, so the first check also triggers paintSegments.
    refresh();
}

void ShortcutModePicker::paintSegments()
{
    const QPalette colors = palette();
    // The chosen one in the selection colour, darkened where its text could not be read on it.
    const QColor chosenText = colors.color(QPalette::HighlightedText);
    const QColor chosenFill = Contrast::readable(colors.color(QPalette::Highlight), chosenText);
    for (QAbstractButton *segment : m_segments->buttons()) {
        const bool chosen = segment->isChecked();
        const QString sheet =
            QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3;"
                           " padding: 3px 8px; }")
                .arg(chosen ? chosenFill.name() : colors.color(QPalette::Mid).name(),
                     chosen ? chosenFill.name() : colors.color(QPalette::Button).name(),
                     chosen ? chosenText.name() : colors.color(QPalette::ButtonText).name());
        // Setting a sheet again repolishes the segment, so it is set only when it differs.
        if (segment->styleSheet() != sheet)
            segment->setStyleSheet(sheet);
    }
}

void ShortcutModePicker::refresh()
{
    // m_appState is a QPointer: once AppState is destroyed it reads as null, and the picker stops
    // touching it.
    if (!m_appState)
        return;
    for (std::size_t i = 0; i < shortcutModeOptions.size(); ++i)
        if (shortcutModeOptions[i].useFnKey == m_appState->useFnKey())
            m_segments->button(int(i))->setChecked(true);
}

void ShortcutModePicker::pick(bool useFnKey)
{
    if (!m_appState)
        return;
    // Picking the trigger already in use changes nothing, and refresh puts the check back on the
    // current one.
    if (m_appState->useFnKey() == useFnKey) {
        refresh();
        return;
    }
    m_appState->setUseFnKey(useFnKey);
    m_appState->saveSettings();
}

} // namespace ui
