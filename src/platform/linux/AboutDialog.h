// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;

namespace platform::linux_impl {

// The About box a Linux desktop expects: the application's icon, its name, its version and a
// line on what it does, with a Close button, wide enough that any window manager's title bar
// shows its whole title. It deletes itself when closed.
class AboutDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(const QString &version, QWidget *parent = nullptr);

    QLabel *iconLabel() const { return m_icon; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *versionLabel() const { return m_version; }
    QLabel *textLabel() const { return m_text; }

private:
    QLabel *m_icon;
    QLabel *m_name;
    QLabel *m_version;
    QLabel *m_text;
};

} // namespace platform::linux_impl
