// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

// One endpoint of the speech server: the server URL as the user typed it, without surrounding
// blanks, joined with a path ("/inference", "/health"). The one place that decides whether a
// server URL can be used, and how one is written where others can read it.
class ServerEndpoint final
{
public:
    // How a server URL is written outside the settings: for the user (the password hidden) or
    // for a crash report (no user, password, query or fragment).
    enum class Redaction { forDisplay, forReport };

    // `path` goes after the URL's own path, one slash between them, before its query:
    // "http://host/" and "/health" give "http://host/health", "http://host/?k=1" gives
    // "http://host/health?k=1".
    static ServerEndpoint of(const QString &serverURL, const QString &path);

    // "http://alice:***@host" for display, "http://host" for a report. Texts that are no URL
    // are redacted too: everything up to the last "@" counts as user and password then, so a
    // password is never shown, whatever the typing error around it.
    static QString redacted(const QString &serverURL, Redaction how);

    QUrl url() const { return m_url; }
    // False for a text that is no URL, or a URL without an http or https scheme and a host.
    bool isUsable() const { return m_url.isValid(); }

private:
    explicit ServerEndpoint(QUrl url) : m_url(std::move(url)) {}

    QUrl m_url;
};
