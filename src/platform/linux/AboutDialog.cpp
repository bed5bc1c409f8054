// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::linux_impl {

namespace {

// Side of the icon in pixels, used both for the pixmap requested and for the label's fixed size.
constexpr int kIconPixels = 64;
// Room beside the title in a title bar for the window manager's icon and buttons.
constexpr int kTitleBarButtonsRoom = 160;

} // namespace

AboutDialog::AboutDialog(const QString &version, QWidget *parent)
    : QDialog(parent), m_icon(new QLabel(this)),
      m_name(new QLabel(QStringLiteral("Parlovox"), this)),
      m_version(new QLabel(tr("Version %1").arg(version), this)),
      m_text(new QLabel(tr("Push-to-talk dictation for the Linux desktop."), this))
{
    // Closing frees the dialog, so whoever keeps a pointer to it must expect that pointer to
    // become dangling.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("About Parlovox"));

    m_icon->setPixmap(QApplication::windowIcon().pixmap(kIconPixels, kIconPixels));
    m_icon->setFixedSize(kIconPixels, kIconPixels);
    QFont nameFont = font();
    // The name is shown 1.5 times the dialog's font size, in bold.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.5);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    // The version can be selected with the mouse and copied.
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setWordWrap(true);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_name);
    texts->addWidget(m_version);
    texts->addSpacing(8);
    texts->addWidget(m_text);
    texts->addStretch(1);

    auto *body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(m_icon, 0, Qt::AlignTop);
    body->addLayout(texts, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button emits rejected, and closing a WA_DeleteOnClose dialog deletes it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(16);
    layout->addLayout(body);
    layout->addWidget(buttons);

    // Title bars draw the title in the window manager's own font, about the size of ours.
    const int titleWidth = fontMetrics().horizontalAdvance(windowTitle());
    // The minimum width is the larger of about 52 average characters and the title plus room for
    // the title bar's icon and buttons. For example, a title 200 pixels wide gives at least 360.
    setMinimumWidth(qMax(fontMetrics().averageCharWidth() * 52, titleWidth + kTitleBarButtonsRoom));
    // The layout fixes the dialog's size to what its contents ask for, so the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace platform::linux_impl
